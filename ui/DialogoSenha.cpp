/*
 * Builds an application-modal lock screen and decides how it can be left. A correct password, or a
 * true return from the forgotten-password dialog, ends it with accept(); a confirmed request to
 * close the program ends it with kFechar, so the caller tells the two apart by the result code.
 * Names, tool tips, the current login and the password check itself come from configuracao(). The
 * count of failures and the end of the current pause live in the dialog object, so they carry over
 * from one attempt to the next.
 */
#include "ui/DialogoSenha.h"

#include "app/Relogio.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/DolvekAcesso.h"
#include "ui/SenhaDesktopDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace DolvekAcesso {
namespace {

// Failures 1 to 4 only show a message, the 5th starts a pause of kPausaS seconds, and so does the
// 10th, since the count goes on after a pause.
constexpr int kFalhasAtePausa = 5;
constexpr int kPausaS = 30;

} // namespace

// `minutos` only picks the message: 0 means no idle time is mentioned, 1 gives "1 minuto", 5 gives
// "5 minutos". CustomizeWindowHint with just the title hint leaves the title bar without a close
// button.
DialogoSenha::DialogoSenha(int minutos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    DialogoNaTela::manterNaTela(this);
    const Configuracao& c = configuracao();
    setWindowTitle(c.nomePrograma + QStringLiteral(" bloqueado"));
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(10);

    auto* titulo = new QLabel(QStringLiteral("🔒 ") + c.nomePrograma + QStringLiteral(" bloqueado"), this);
    QFont fonte = titulo->font();
    fonte.setWeight(QFont::Bold);
    fonte.setPointSizeF(fonte.pointSizeF() + 4);
    titulo->setFont(fonte);
    titulo->setAlignment(Qt::AlignCenter);
    layout->addWidget(titulo);

    const QString mensagem = minutos == 0
        ? QStringLiteral("Programa bloqueado.\nDigite a sua senha para continuar.")
        : QStringLiteral("Bloqueado após %1 minuto%2 sem uso.\nDigite a sua senha para continuar.")
              .arg(minutos)
              .arg(minutos == 1 ? QString() : QStringLiteral("s"));
    auto* texto = new QLabel(mensagem, this);
    texto->setObjectName(QStringLiteral("mensagem"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    layout->addWidget(texto);

    layout->addWidget(new QLabel(QStringLiteral("Login:"), this));
    // The loginAtual callback may be unset, which leaves the field empty. Being read-only, the
    // field keeps the login of the moment the dialog was built.
    m_login = new QLineEdit(c.loginAtual ? c.loginAtual() : QString(), this);
    m_login->setObjectName(QStringLiteral("login"));
    m_login->setReadOnly(true);
    layout->addWidget(m_login);

    layout->addWidget(new QLabel(QStringLiteral("Senha:"), this));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_senha);

    m_falha = new QLabel(this);
    m_falha->setObjectName(QStringLiteral("falha"));
    m_falha->setStyleSheet(QStringLiteral("color: #C0392B;"));
    m_falha->setWordWrap(true);
    m_falha->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_falha);

    // Return in the password field reaches this default button: one key
    // press, one attempt.
    auto* desbloquear = new QPushButton(QStringLiteral("Desbloquear"), this);
    desbloquear->setDefault(true);
    layout->addWidget(desbloquear);

    auto* esqueci = new QPushButton(QStringLiteral("Esqueci minha senha"), this);
    // Push buttons in a QDialog are auto-default: without this, Return pressed while one has the
    // focus would click it.
    esqueci->setAutoDefault(false);
    esqueci->setToolTip(c.dicaEsqueciSenha.isEmpty()
            ? QStringLiteral(
                "Redefine a senha de acesso ao programa por um código enviado ao e-mail do cadastro")
            : c.dicaEsqueciSenha);
    layout->addWidget(esqueci);

    auto* fechar = new QPushButton(QStringLiteral("Fechar o ") + c.nomePrograma, this);
    fechar->setAutoDefault(false);
    fechar->setToolTip(c.dicaFechar.isEmpty()
            ? QStringLiteral("Fecha o %1 (como ao fechar normalmente)").arg(c.nomePrograma)
            : c.dicaFechar);
    layout->addWidget(fechar);

    connect(desbloquear, &QPushButton::clicked, this, &DialogoSenha::tentarDesbloquear);
    connect(esqueci, &QPushButton::clicked, this, [this] {
        if (SenhaDesktopDialog::abrir(this))
            accept();
        else
            m_senha->setFocus(Qt::OtherFocusReason); // the password is what is typed next
    });
    connect(fechar, &QPushButton::clicked, this, &DialogoSenha::perguntarFechar);

    m_senha->setFocus();
}

// An attempt made during a pause returns before the password is checked: it neither adds to the
// failures nor extends the pause, and the typed text stays in the field.
void DialogoSenha::tentarDesbloquear()
{
    const QDateTime agora = Relogio::agora();
    if (m_fimPausa.isValid() && agora < m_fimPausa) {
        const qint64 restantes = agora.msecsTo(m_fimPausa) / 1000;
        m_falha->setText(QStringLiteral("Muitas tentativas. Aguarde %1 segundos.").arg(restantes));
        return;
    }

    const Configuracao& c = configuracao();
    const QString atual = c.loginAtual ? c.loginAtual() : QString();
    QString mensagem;
    // loginAtual is asked again at each attempt, so a login that changed since the dialog opened
    // fails here without its password being checked. Letter case does not matter.
    if (m_login->text().trimmed().compare(atual, Qt::CaseInsensitive) != 0) {
        // Stays empty for a wrong password, which gets the generic text below.
        mensagem = QStringLiteral("Só quem estava usando desbloqueia (") + atual
            + QStringLiteral("). Outra pessoa: feche o ") + c.nomePrograma
            + QStringLiteral(" e entre com o seu login.");
    } else if (c.verificarSenha) {
        // What the check writes is not shown: the lock only says "wrong".
        QString ignorado;
        if (c.verificarSenha(m_login->text(), m_senha->text(), &ignorado)) {
            m_senha->clear();
            accept();
            return;
        }
    }

    // Reached by every failed attempt, also when no verificarSenha is set: the field is emptied
    // and focused for the next try.
    m_senha->clear();
    m_senha->setFocus();
    ++m_falhas;
    if (m_falhas % kFalhasAtePausa != 0) {
        m_falha->setText(mensagem.isEmpty() ? QStringLiteral("Senha incorreta.") : mensagem);
        return;
    }
    m_fimPausa = agora.addSecs(kPausaS);
    m_falha->setText(QStringLiteral("Senha incorreta. Muitas tentativas: aguarde %1 segundos.").arg(kPausaS));
}

void DialogoSenha::perguntarFechar()
{
    const QString nome = configuracao().nomePrograma;
    if (Caixa::perguntar(this, QStringLiteral("Fechar o ") + nome,
            QStringLiteral(
                "Fechar o %1 agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido.")
                .arg(nome)))
        done(kFechar);
}

// QDialog calls this on Escape; the empty body keeps the dialog open.
void DialogoSenha::reject() { }

void DialogoSenha::closeEvent(QCloseEvent* evento)
{
    // An ignored close event leaves the window open, whichever way the window system asked for it
    // to close.
    evento->ignore();
}

} // namespace DolvekAcesso
