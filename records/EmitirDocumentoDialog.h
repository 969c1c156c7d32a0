#pragma once

#include "records/ModelosDocumento.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QEventLoop;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Issues a document for one record from a template: the template is filled
// with the record's data, the professional completes the text, and the A4 PDF
// is handed to the caller's save callback.
class EmitirDocumentoDialog : public QDialog {
    Q_OBJECT
public:
    // Stores the PDF under the file name; false with the reason in `erro`.
    using Salvar = std::function<bool(const QString& nomeArquivo, const QByteArray& pdf, QString* erro)>;

    // `titulo` names the record in the window title and the file name;
    // `destino` says where the PDF goes ("nos Documentos do paciente").
    EmitirDocumentoDialog(const QString& contexto, int id, const QString& titulo, Salvar salvar,
        const QString& destino, QWidget* parent = nullptr);

    // Fills the template, lays out the PDF and stores it; true when stored.
    // While the letterhead asked for on opening is still awaited, a wait is
    // shown until it comes (at most its provider's deadline).
    bool gerarPdf();

    // Asks before a text completed but not turned into a PDF is thrown away.
    void reject() override;

private:
    void escolherModelo(int indice);
    void esperarCabecalho();

    QString m_contexto;
    int m_id;
    QString m_titulo;
    Salvar m_salvar;
    QString m_destino;
    QList<ModelosDocumento::Modelo> m_modelos;
    QStringList m_vazios;
    // The template's own placeholders that no field answers to.
    QStringList m_desconhecidos;
    QComboBox* m_modelo = nullptr;
    QTextEdit* m_texto = nullptr;
    QLineEdit* m_arquivo = nullptr;
    QPushButton* m_gerar = nullptr;
    ModelosDocumento::Cabecalho m_cabecalho;
    bool m_temCabecalho = false;
    QEventLoop* m_espera = nullptr; // the wait of gerarPdf, while it runs
    QStringList m_retrato; // the form as the chosen template filled it
};
