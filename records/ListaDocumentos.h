#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

// The files kept in the database for a patient: the patient's own documents
// (contexto "paciente", stored as they are) or the attachments of one
// appointment's record entry (contexto "prontuario", sealed under the record
// key and readable only while the record is unlocked). Adding, opening with
// the default program, saving a copy and deleting.
class ListaDocumentos : public QWidget {
    Q_OBJECT
public:
    // Larger files are refused: they would bloat the database and its copies.
    static constexpr qint64 kTamanhoMaximo = 20 * 1024 * 1024;

    // `data` ("yyyy-MM-dd") and `horario` ("HHhMM") name the appointment of a
    // record entry; they are ignored for the patient's own documents.
    ListaDocumentos(int idPaciente, const QString& contexto, const QString& data, const QString& horario,
        QWidget* parent = nullptr);

    void recarregar();
    // Forgets what is listed (the record was locked).
    void esvaziar();

Q_SIGNALS:
    void mudou();

private:
    bool cifrado() const;
    int idSelecionado(QString* nome = nullptr) const;
    // The stored bytes of a file, deciphered for the record.
    bool lerConteudo(int id, QByteArray* conteudo);
    void adicionar();
    void abrir();
    void salvarCopia();
    void excluir();
    void atualizarBotoes();

    int m_idPaciente;
    QString m_contexto;
    QString m_data;
    QString m_horario;
    QTableWidget* m_tabela = nullptr;
    QPushButton* m_abrir = nullptr;
    QPushButton* m_salvarCopia = nullptr;
    QPushButton* m_excluir = nullptr;
};
