#pragma once

#include <QDialog>

class ListaDocumentos;
class CampoAnotacao;

// The editor of one appointment's record entry: the note, sealed under the
// record key, and the files attached to it. The daily agenda and the record
// history open the same editor. It closes, dropping what it shows, when the
// record locks.
class ProntuarioEntradaDialog : public QDialog {
    Q_OBJECT
public:
    // `data` is "yyyy-MM-dd" and `horario` "HHhMM", the appointment's start.
    // Needs the record unlocked; use `editar` to ask for the password first.
    ProntuarioEntradaDialog(int idPaciente, const QString& nomePaciente, const QString& data,
        const QString& horario, QWidget* parent = nullptr);

    // Asks for the record password when needed, then runs the editor; true
    // when the note was saved.
    static bool editar(int idPaciente, const QString& nomePaciente, const QString& data,
        const QString& horario, QWidget* pai);

    // Seals and stores the note; false (after saying why) when nothing was
    // written.
    bool salvar();

    // "Cancelar", Escape and the close button ask before a changed note is
    // thrown away.
    void reject() override;

private:
    void carregar();

    int m_idPaciente;
    QString m_nomePaciente;
    QString m_data;
    QString m_horario;
    bool m_existe = false;
    CampoAnotacao* m_texto = nullptr;
    ListaDocumentos* m_anexos = nullptr;
    QString m_textoCarregado;
};
