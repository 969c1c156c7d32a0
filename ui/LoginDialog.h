#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The program login, asked at every start before the main window: creating
// the access on first use, entering, and changing the login and password
// from the settings. It stores and checks only through AuthSistema.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    enum Modo { Criar = 0, Entrar = 1, Alterar = 2 };

    LoginDialog(int modo, QWidget* parent = nullptr);

    // At start-up: enters (or creates the access when there is no login yet);
    // true when the dialog ended accepted.
    static bool entrar(QWidget* parent);
    // From the settings: a new login and password; true when stored.
    static bool alterarLoginSenha(QWidget* parent);

public slots:
    void aceitar();

private:
    // Runs the dialog; in a copy of the program started by tests with its
    // boxes answered automatically, the login is typed from the environment.
    static bool executar(LoginDialog& dialogo);

    int m_modo;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_senhaAtual = nullptr;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_confirmacao = nullptr;
    QPushButton* m_recuperar = nullptr;
};
