#include "ui/LoginDialog.h"

#include "backup/EstadoBackup.h"
#include "backup/RecuperacaoDialog.h"

#include "shell/DialogoNaTela.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/SenhaDesktopDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit* campoSenha(const char* nome, QWidget* pai)
{
    auto* c = new QLineEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEchoMode(QLineEdit::Password);
    return c;
}

} // namespace

LoginDialog::LoginDialog(int modo, QWidget* parent)
    : QDialog(parent)
    , m_modo(modo)
{
    DialogoNaTela::manterNaTela(this);
    static const char* const titulos[]
        = { "Criar acesso ao sistema", "Entrar no Sistema Orvela", "Alterar login e senha" };
    setWindowTitle(QString::fromUtf8(titulos[qBound(0, modo, 2)]));
    setModal(true);
    setMinimumWidth(340);

    auto* layout = new QVBoxLayout(this);

    if (modo == Criar) {
        auto* primeira = new QLabel(QStringLiteral("É a primeira vez que o sistema é usado."), this);
        primeira->setWordWrap(true);
        layout->addWidget(primeira);
        // Recovery of a practice from the cloud backup starts here; after a
        // restore the restarted copy takes over, so this login ends itself.
        m_recuperar = new QPushButton(
            QStringLiteral("Já usava o Orvela em outro computador?\nRecuperar meu consultório"), this);
        m_recuperar->setToolTip(
            QStringLiteral("Para quem tinha o backup na nuvem ativado: use o ID Sistema e a "
                           "senha de backup\n(ou a chave da folha de recuperação)."));
        m_recuperar->setAutoDefault(false);
        connect(m_recuperar, &QPushButton::clicked, this, [this] {
            RecuperacaoDialog recuperacao(false, this);
            recuperacao.exec();
            if (BackupNuvem::reiniciando())
                reject();
        });
        layout->addWidget(m_recuperar);
        auto* ou = new QLabel(
            QStringLiteral("ou cadastre um login e uma senha novos, para proteger o acesso:"), this);
        ou->setStyleSheet(QStringLiteral("color: palette(mid);"));
        layout->addWidget(ou);
    }

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    if (modo == Alterar) {
        m_senhaAtual = campoSenha("senhaAtual", this);
        form->addRow(QStringLiteral("Senha atual:"), m_senhaAtual);
    }
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("login"));
    if (modo == Alterar)
        m_login->setText(AuthSistema::loginAtual());
    form->addRow(modo == Alterar ? QStringLiteral("Novo login:") : QStringLiteral("Login:"), m_login);
    m_senha = campoSenha("senha", this);
    form->addRow(modo == Alterar ? QStringLiteral("Nova senha:") : QStringLiteral("Senha:"), m_senha);
    if (modo != Entrar) {
        m_confirmacao = campoSenha("confirmacao", this);
        form->addRow(
            modo == Alterar ? QStringLiteral("Confirmar nova senha:") : QStringLiteral("Confirmar senha:"),
            m_confirmacao);
    }
    layout->addLayout(form);

    if (modo == Entrar) {
        auto* esqueci = new QPushButton(QStringLiteral("Esqueci minha senha"), this);
        esqueci->setAutoDefault(false);
        layout->addWidget(esqueci);
        connect(esqueci, &QPushButton::clicked, this, [this] {
            // The reset stored a new pair: the user is in without typing it again.
            if (DolvekAcesso::SenhaDesktopDialog::abrir(this))
                accept();
            else
                m_senha->setFocus(Qt::OtherFocusReason); // the password is what is typed next
        });
    }

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &LoginDialog::aceitar);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);

    // Any password is accepted; a new one is only advised to be longer.
    if (modo != Entrar)
        m_senha->setPlaceholderText(QStringLiteral("recomendado: 8 caracteres ou mais"));
    // Without a focused field the dialog would give the focus to OK, and
    // what the user types at once would go nowhere.
    if (m_senhaAtual)
        m_senhaAtual->setFocus();
    else if (m_login->text().isEmpty())
        m_login->setFocus();
    else
        m_senha->setFocus();
}

bool LoginDialog::entrar(QWidget* parent)
{
    LoginDialog d(AuthSistema::temLogin() ? Entrar : Criar, parent);
    return executar(d);
}

bool LoginDialog::alterarLoginSenha(QWidget* parent)
{
    LoginDialog d(Alterar, parent);
    return executar(d);
}

bool LoginDialog::executar(LoginDialog& d)
{
    // A copy of the program started by tests answers its boxes by itself
    // (see Caixa); its login is typed from the environment and checked as
    // usual, and without one the login is cancelled. Nothing is skipped: a
    // wrong pair fails here as it would at the keyboard.
    if (!qEnvironmentVariableIsEmpty("ORVELA_CAIXAS_AUTOMATICAS")) {
        QTimer::singleShot(0, &d, [&d] {
            const QString login = qEnvironmentVariable("ORVELA_LOGIN_AUTOMATICO");
            if (!login.isEmpty()) {
                const QString senha = qEnvironmentVariable("ORVELA_SENHA_AUTOMATICA");
                d.m_login->setText(login);
                for (QLineEdit* campo : { d.m_senhaAtual, d.m_senha, d.m_confirmacao })
                    if (campo)
                        campo->setText(senha);
                d.aceitar();
            }
            if (d.isVisible())
                d.reject();
        });
    }
    return d.exec() == QDialog::Accepted;
}

void LoginDialog::aceitar()
{
    const QString login = m_login->text().trimmed();
    const QString senha = m_senha->text();
    if (login.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Campo obrigatório"), QStringLiteral("Informe o login."));
        return;
    }
    if (senha.isEmpty()) {
        Caixa::aviso(this, QStringLiteral("Campo obrigatório"), QStringLiteral("Informe a senha."));
        return;
    }

    QString erro;
    if (m_modo == Entrar) {
        if (AuthSistema::verificar(login, senha, &erro))
            accept();
        else
            Caixa::aviso(this, QStringLiteral("Não foi possível entrar"), erro);
        return;
    }

    if (m_confirmacao->text() != senha) {
        Caixa::aviso(this, QStringLiteral("Senhas diferentes"),
            QStringLiteral("A senha e a confirmação não coincidem."));
        return;
    }
    // The current password is checked against the login stored now, whatever
    // was typed as the new one.
    if (m_modo == Alterar
        && !AuthSistema::verificar(AuthSistema::loginAtual(), m_senhaAtual->text(), &erro)) {
        Caixa::aviso(this, QStringLiteral("Senha atual incorreta"), erro);
        return;
    }
    if (!AuthSistema::definirLoginSenha(login, senha, &erro)) {
        Caixa::critico(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível salvar:\n") + erro);
        return;
    }
    accept();
}
