#pragma once

#include "records/ModelosDocumento.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTextEdit;

// The template editor: the templates of each context, their names and their
// rich-text bodies with "{campo}" placeholders. Templates are the practice's
// own texts, not patients' data, so saving them never asks for the badge.
class ModelosDocumentoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModelosDocumentoDialog(QWidget* parent = nullptr);

protected:
    void done(int resultado) override;

private:
    void carregarLista(int selecionar = -1);
    void mostrarModelo(int linha);
    void selecionarNaLista(int id);
    // Before another template is shown: offers to save pending changes;
    // false when the user wants to stay.
    bool resolverPendencias();
    bool salvar();
    void novo();
    void excluir();
    void inserirCampo();
    QString contexto() const;

    QComboBox* m_contexto = nullptr;
    QListWidget* m_lista = nullptr;
    QLineEdit* m_nome = nullptr;
    QTextEdit* m_corpo = nullptr;
    QComboBox* m_campos = nullptr;
    QList<ModelosDocumento::Modelo> m_modelos;
    ModelosDocumento::Modelo m_atual;
    bool m_alterado = false;
    bool m_carregando = false;
};
