#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// "Alterar senha do prontuário": the current record password, the new one
// twice. Everything sealed under the record is enciphered again under the new
// password; it closes accepted only once that is stored.
class TrocaSenhaProntuarioDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrocaSenhaProntuarioDialog(QWidget* parent = nullptr);

private:
    void confirmar();

    QLineEdit* m_atual = nullptr;
    QLineEdit* m_nova = nullptr;
    QLineEdit* m_repetir = nullptr;
    QLabel* m_erro = nullptr;
};
