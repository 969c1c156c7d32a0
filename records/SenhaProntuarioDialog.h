#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the record password, or has the first one created when the
// practice has none yet. It closes accepted only with the record unlocked.
class SenhaProntuarioDialog : public QDialog {
    Q_OBJECT
public:
    explicit SenhaProntuarioDialog(QWidget* parent = nullptr);

    // True at once while the record is unlocked; otherwise asks, and answers
    // whether the record is unlocked when the dialog closes.
    static bool garantirDesbloqueado(QWidget* pai);

private:
    void confirmar();

    bool m_criar;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_repetir = nullptr;
    QLabel* m_erro = nullptr;
};
