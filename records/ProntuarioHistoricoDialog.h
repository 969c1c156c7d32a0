#pragma once

#include <QDialog>

class ListaDocumentos;
class QComboBox;
class CampoAnotacao;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

// The history of a patient's record entries, newest first, with the note and
// the attachments of the chosen entry. Nothing deciphered stays on screen
// while the record is locked: the dialog then shows only the locked page and
// fills itself again when the record is unlocked.
class ProntuarioHistoricoDialog : public QDialog {
    Q_OBJECT
public:
    ProntuarioHistoricoDialog(int idPaciente, const QString& nomePaciente, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void pedirSenha();
    void carregar();
    void esvaziar();
    void mostrarEntrada();
    void escrever(const QString& data, const QString& horario);

    int m_idPaciente;
    QString m_nomePaciente;
    bool m_jaPediu = false;
    QStackedWidget* m_paginas = nullptr;
    QTableWidget* m_entradas = nullptr;
    CampoAnotacao* m_texto = nullptr;
    QVBoxLayout* m_lugarAnexos = nullptr;
    ListaDocumentos* m_anexos = nullptr;
    QComboBox* m_atendimentos = nullptr;
    QPushButton* m_nova = nullptr;
    QPushButton* m_editar = nullptr;
};
