#pragma once

#include <QDateTime>
#include <QDialog>

class QLabel;
class QLineEdit;

namespace DolvekAcesso {

// The unlock dialog of the inactivity lock. It cannot be dismissed: it ends
// only with the right password of the current login, a completed password
// reset (both accepted) or a confirmed "Fechar" (result kFechar). Every fifth
// wrong password pauses the attempts for 30 seconds.
class DialogoSenha : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFechar = 2;

    // `minutos` 0 is a manual lock.
    DialogoSenha(int minutos, QWidget* parent);

    void reject() override;

public slots:
    void tentarDesbloquear();

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    void perguntarFechar();

    QLineEdit* m_login = nullptr;
    QLineEdit* m_senha = nullptr;
    QLabel* m_falha = nullptr;
    int m_falhas = 0;
    QDateTime m_fimPausa;
};

} // namespace DolvekAcesso
