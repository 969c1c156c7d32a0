/*
 * Runs a password reset in three pages, each ending in one server call: solicitar() has a code
 * sent, confirmar() trades the code for an authorization, and concluir() spends that authorization
 * and then stores the login and password locally. The calls look synchronous because chamar()
 * waits in a nested event loop, so the window keeps handling events meanwhile; definirOcupado()
 * and reject() keep the user from starting a second call or closing the dialog during that wait.
 * m_autorizacao links the last two steps and is dropped when it is spent, refused or abandoned.
 */
#include "ui/SenhaDesktopDialog.h"

#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/DolvekAcesso.h"
#include "ui/Fmt.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace DolvekAcesso {
namespace {

constexpr int kEsperaMs = 25 * 1000;
const QString kTitulo = QStringLiteral("Esqueci minha senha");

// The text is read as markup, so values from outside are escaped by the callers before they are
// put in. The parent owns the label.
QLabel* rotulo(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    l->setTextFormat(Qt::RichText);
    return l;
}

QString avisoRedefinicao()
{
    const Configuracao& c = configuracao();
    // A configured notice is shown as rich text just as it stands; in the default one the program
    // name is escaped first.
    if (!c.avisoRedefinicao.isEmpty())
        return c.avisoRedefinicao;
    return QStringLiteral(
        "Isto redefine a senha de <b>acesso ao %1</b> neste computador. Os seus dados não mudam.")
        .arg(c.nomePrograma.toHtmlEscaped());
}

// A missing key or a value that is not a string gives an empty string, so callers test only for
// emptiness.
QString textoDaResposta(const QJsonObject& resposta, const char* chave)
{
    return resposta.value(QLatin1String(chave)).toString();
}

} // namespace

bool SenhaDesktopDialog::abrir(QWidget* parent)
{
    const Configuracao& c = configuracao();
    if (!c.chamarServidor || !c.gravarSenha) {
        Caixa::informacao(
            parent, kTitulo, QStringLiteral("Recurso não configurado neste programa. ") + c.contatoSuporte);
        return false;
    }
    // The function is tested before it is called, since it may be unset. An empty token ends here
    // too, before the user is offered a code that could not be requested.
    if (!c.tokenServidor || c.tokenServidor().isEmpty()) {
        Caixa::informacao(parent, kTitulo,
            QStringLiteral("Este computador ainda não tem acesso ao servidor do %1, por isso o código não "
                           "pode ser enviado daqui.")
                    .arg(c.nomePrograma)
                + QStringLiteral("\n\n") + c.contatoSuporte);
        return false;
    }
    // This hook is optional. When it returns false the reset ends with no message from here, so
    // telling the user is left to the hook.
    if (c.prepararRedefinicao && !c.prepararRedefinicao(parent))
        return false;

    SenhaDesktopDialog d(parent);
    d.exec();
    // The result comes from m_concluido, not from exec(): it turns true only after gravarSenha has
    // succeeded.
    return d.m_concluido;
}

SenhaDesktopDialog::SenhaDesktopDialog(QWidget* parent)
    : QDialog(parent)
{
    DialogoNaTela::manterNaTela(this);
    const Configuracao& c = configuracao();
    setWindowTitle(kTitulo);
    setModal(true);
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    m_paginas = new QStackedWidget(this);
    m_paginas->setObjectName(QStringLiteral("paginas"));
    layout->addWidget(m_paginas);

    // Page 0: ask for a code.
    auto* p0 = new QWidget(m_paginas);
    auto* l0 = new QVBoxLayout(p0);
    l0->addWidget(
        rotulo(QStringLiteral("Vamos enviar um <b>código de 6 números</b> para o e-mail %1 (o mesmo "
                              "do cadastro no servidor). Ele vale 10 minutos.")
                   .arg(c.emailDoCadastro.toHtmlEscaped()),
            p0));
    l0->addWidget(rotulo(avisoRedefinicao(), p0));
    m_enviar = new QPushButton(QStringLiteral("Enviar o código"), p0);
    l0->addWidget(m_enviar);
    m_paginas->addWidget(p0);

    // Page 1: type the code.
    auto* p1 = new QWidget(m_paginas);
    auto* l1 = new QVBoxLayout(p1);
    m_textoCodigo = rotulo(QString(), p1);
    m_textoCodigo->setObjectName(QStringLiteral("textoCodigo"));
    l1->addWidget(m_textoCodigo);
    auto* f1 = new QFormLayout;
    m_codigo = new QLineEdit(p1);
    m_codigo->setObjectName(QStringLiteral("codigo"));
    m_codigo->setMaxLength(6);
    Fmt::definirMascara(m_codigo, QStringLiteral("999999;_"));
    m_codigo->setPlaceholderText(QStringLiteral("6 números"));
    f1->addRow(QStringLiteral("Código:"), m_codigo);
    l1->addLayout(f1);
    m_confirmar = new QPushButton(QStringLiteral("Confirmar o código"), p1);
    m_reenviar = new QPushButton(QStringLiteral("Enviar um código novo"), p1);
    // Push buttons in a dialog are auto-default, so Return could reach this one and ask for
    // another code instead of confirming the typed one.
    m_reenviar->setAutoDefault(false);
    l1->addWidget(m_confirmar);
    l1->addWidget(m_reenviar);
    m_paginas->addWidget(p1);

    // Page 2: the new login and password.
    auto* p2 = new QWidget(m_paginas);
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(rotulo(QStringLiteral("Código confirmado. Defina o login e a <b>nova senha de acesso ao "
                                        "programa</b>."),
        p2));
    l2->addWidget(rotulo(avisoRedefinicao(), p2));
    auto* f2 = new QFormLayout;
    m_login = new QLineEdit(c.loginAtual ? c.loginAtual() : QString(), p2);
    m_login->setObjectName(QStringLiteral("login"));
    m_senha = new QLineEdit(p2);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_confirmacao = new QLineEdit(p2);
    m_confirmacao->setObjectName(QStringLiteral("confirmacao"));
    m_confirmacao->setEchoMode(QLineEdit::Password);
    f2->addRow(QStringLiteral("Login:"), m_login);
    f2->addRow(QStringLiteral("Nova senha:"), m_senha);
    f2->addRow(QStringLiteral("Confirmar a senha:"), m_confirmacao);
    l2->addLayout(f2);
    m_redefinir = new QPushButton(QStringLiteral("Redefinir a senha"), p2);
    l2->addWidget(m_redefinir);
    m_paginas->addWidget(p2);

    m_falha = new QLabel(this);
    m_falha->setObjectName(QStringLiteral("falha"));
    m_falha->setWordWrap(true);
    // It shows the server's own texts, which are never markup.
    m_falha->setTextFormat(Qt::PlainText);
    m_falha->setStyleSheet(QStringLiteral("color: #C0392B;"));
    m_falha->hide();
    layout->addWidget(m_falha);

    auto* baixo = new QHBoxLayout;
    baixo->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setAutoDefault(false);
    baixo->addWidget(cancelar);
    layout->addLayout(baixo);

    // Return in the code and confirmation fields reaches each page's default
    // button, so one key press is one call.
    connect(m_enviar, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    connect(m_confirmar, &QPushButton::clicked, this, &SenhaDesktopDialog::confirmar);
    connect(m_reenviar, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    connect(m_redefinir, &QPushButton::clicked, this, &SenhaDesktopDialog::concluir);
    connect(cancelar, &QPushButton::clicked, this, &SenhaDesktopDialog::reject);

    mostrarPagina(0, QString());
}

// Moves to a page with its failure text, or hides the failure line when the text is empty.
// `indice` must be 0, 1 or 2, as it also picks the default button. Call it after
// definirOcupado(false): a disabled field does not take the focus.
void SenhaDesktopDialog::mostrarPagina(int indice, const QString& mensagem)
{
    m_paginas->setCurrentIndex(indice);
    QPushButton* padrao[] = { m_enviar, m_confirmar, m_redefinir };
    padrao[indice]->setDefault(true);
    m_falha->setText(mensagem);
    m_falha->setVisible(!mensagem.isEmpty());
    if (indice == 1) {
        // A code typed earlier belongs to an earlier request, so the field starts empty each time
        // this page opens.
        m_codigo->clear();
        m_codigo->setFocus();
    } else if (indice == 2) {
        m_senha->setFocus();
    }
    // Comes last, so that the size takes in the failure line just shown or hidden.
    adjustSize();
}

// Calls must come in pairs, true then false: Qt stacks override cursors, and an unmatched true
// would leave the wait cursor on the whole application. Disabling the pages stops a second click
// while the nested loop runs. The cancel button sits outside them and stays enabled, which is why
// reject() tests the flag as well.
void SenhaDesktopDialog::definirOcupado(bool ocupado)
{
    m_ocupado = ocupado;
    m_paginas->setEnabled(!ocupado);
    if (ocupado)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int SenhaDesktopDialog::chamar(const QString& caminho, const QJsonObject& corpo, QJsonObject* resposta)
{
    QEventLoop loop;
    // The callback holds references to locals of this call. Once the wait is over the loop is
    // destroyed and this pointer turns null, which tells a late answer not to touch them.
    QPointer<QEventLoop> vivo(&loop);
    int status = 0;
    bool chegou = false;
    configuracao().chamarServidor(
        &m_nam, caminho, corpo, [vivo, &status, &chegou, resposta](int s, const QJsonObject& r) {
            if (!vivo)
                return;
            status = s;
            *resposta = r;
            chegou = true;
            vivo->quit();
        });
    // An answer can come before the call returns (no token, an address that
    // may not be used); a quit before exec would be lost.
    if (!chegou) {
        // With the loop as its context, the timer dies with it when the answer comes first. If the
        // time runs out, status is still 0.
        QTimer::singleShot(kEsperaMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return status;
}

// Picks the text from the most specific source to the least: no answer, the server's own message,
// a known error code, a 404, then the caller's default. A 404 that carries a message therefore
// shows that message.
QString SenhaDesktopDialog::mensagemErro(int status, const QJsonObject& resposta, const QString& padrao) const
{
    const Configuracao& c = configuracao();
    if (status == 0)
        return QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo.");
    const QString mensagem = textoDaResposta(resposta, "mensagem").trimmed();
    if (!mensagem.isEmpty())
        return mensagem;
    const QString erro = textoDaResposta(resposta, "erro");
    if (erro == QLatin1String("sessao_nao_ativa"))
        return QStringLiteral("Este computador não está com %1 aberto. Feche esta janela e tente de novo.")
            .arg(nomeDoAberto());
    if (erro == QLatin1String("token_ausente"))
        return QStringLiteral("Este computador não tem acesso ao servidor do %1. ").arg(c.nomePrograma)
            + c.contatoSuporte;
    if (status == 404)
        return QStringLiteral("O servidor do %1 ainda não tem a redefinição da senha. ").arg(c.nomePrograma)
            + c.contatoSuporte;
    return padrao;
}

// Serves both the first request and the request for a new code. A failure leads to the first page
// in either case, even when the user was already on the code page.
void SenhaDesktopDialog::solicitar()
{
    QJsonObject resposta;
    definirOcupado(true);
    const int status = chamar(QStringLiteral("/v1/consultorio/senha/solicitar"), QJsonObject(), &resposta);
    definirOcupado(false);

    if (status != 200) {
        mostrarPagina(0,
            mensagemErro(status, resposta,
                QStringLiteral("Não foi possível enviar o código (erro %1). Tente de novo.").arg(status)));
        return;
    }
    // An authorization obtained with an earlier code must not outlive the request for a new one.
    m_autorizacao.clear();
    // This label reads markup, so the address sent by the server is escaped.
    m_textoCodigo->setText(
        QStringLiteral("Enviamos um código para <b>%1</b>.<br>Digite-o abaixo (vale 10 minutos; são 5 "
                       "tentativas).")
            .arg(textoDaResposta(resposta, "email_mascarado").toHtmlEscaped()));
    mostrarPagina(1, QString());
}

void SenhaDesktopDialog::confirmar()
{
    const QString codigo = m_codigo->text().trimmed();
    // Stops an incomplete code before it costs one of the attempts: five digits fail on the size,
    // and \"123 56\" has six characters but fails on the space.
    if (codigo.size() != 6 || codigo.contains(QLatin1Char('_')) || codigo.contains(QLatin1Char(' '))) {
        m_falha->setText(QStringLiteral("Digite os 6 números do código."));
        m_falha->show();
        return;
    }

    QJsonObject resposta;
    definirOcupado(true);
    const int status = chamar(QStringLiteral("/v1/consultorio/senha/confirmar"),
        QJsonObject { { QStringLiteral("codigo"), codigo } }, &resposta);
    definirOcupado(false);

    const QString autorizacao = textoDaResposta(resposta, "autorizacao");
    // A 200 without an authorization counts as a failure, since the last step would have nothing
    // to send.
    if (status == 200 && !autorizacao.isEmpty()) {
        m_autorizacao = autorizacao;
        mostrarPagina(2, QString());
        return;
    }
    const QString texto = mensagemErro(
        status, resposta, QStringLiteral("Não foi possível confirmar o código (erro %1).").arg(status));
    // With these answers the page returns to the start, where a new code can be requested. Other
    // failures, including a 429 with a different error code, stay on this page with the field
    // emptied for another try.
    if (status == 404 || status == 410
        || (status == 429 && textoDaResposta(resposta, "erro") == QLatin1String("tentativas_esgotadas"))) {
        mostrarPagina(0, texto);
        return;
    }
    m_falha->setText(texto);
    m_falha->show();
    m_codigo->clear();
    m_codigo->setFocus();
}

void SenhaDesktopDialog::concluir()
{
    // The login loses its outer spaces, but the password is kept exactly as typed, spaces
    // included. The checks run before the server call, so a typing mistake does not spend the
    // authorization.
    const QString login = m_login->text().trimmed();
    const QString senha = m_senha->text();
    QString falha;
    if (login.isEmpty())
        falha = QStringLiteral("Informe o login.");
    else if (senha.isEmpty())
        falha = QStringLiteral("Informe a nova senha.");
    else if (m_confirmacao->text() != senha)
        falha = QStringLiteral("A senha e a confirmação não coincidem.");
    if (!falha.isEmpty()) {
        m_falha->setText(falha);
        m_falha->show();
        return;
    }
    if (m_autorizacao.isEmpty()) {
        mostrarPagina(0, QStringLiteral("A confirmação venceu. Peça um código novo."));
        return;
    }

    QJsonObject resposta;
    definirOcupado(true);
    const int status = chamar(QStringLiteral("/v1/consultorio/senha/concluir"),
        QJsonObject { { QStringLiteral("autorizacao"), m_autorizacao } }, &resposta);
    definirOcupado(false);

    if (status == 200) {
        // The authorization is spent once the server accepts it. If storing then fails, a second
        // try with it is not possible, so the user goes back to ask for a new code.
        m_autorizacao.clear();
        QString erro;
        if (!configuracao().gravarSenha(login, senha, &erro)) {
            mostrarPagina(0,
                QStringLiteral(
                    "O servidor confirmou, mas não foi possível gravar a senha neste computador:\n")
                    + erro + QStringLiteral("\n\nPeça um código novo e tente de novo."));
            return;
        }
        // The fields are emptied before the message box, which keeps the dialog open until it is
        // dismissed.
        m_senha->clear();
        m_confirmacao->clear();
        m_concluido = true;
        const Configuracao& c = configuracao();
        QString texto = QStringLiteral("A senha de acesso ao %1 foi redefinida.").arg(c.nomePrograma);
        if (!c.notaAposRedefinir.isEmpty())
            texto += QStringLiteral("\n\n") + c.notaAposRedefinir;
        Caixa::informacao(this, QStringLiteral("Senha redefinida"), texto);
        accept();
        return;
    }
    // The authorization was refused, so it is dropped and the steps start over.
    if (status == 401) {
        m_autorizacao.clear();
        mostrarPagina(
            0, mensagemErro(status, resposta, QStringLiteral("A confirmação venceu. Peça um código novo.")));
        return;
    }
    // After other failures, such as no answer, the authorization and the typed fields are kept, so
    // the same button can try again.
    m_falha->setText(mensagemErro(
        status, resposta, QStringLiteral("Não foi possível concluir (erro %1). Tente de novo.").arg(status)));
    m_falha->show();
}

void SenhaDesktopDialog::reject()
{
    // The cancel button, Escape and closing the window all come through here. During a call the
    // method that started it is still waiting in chamar() and will use the pages when it resumes,
    // so the dialog has to stay open.
    if (m_ocupado)
        return;
    m_autorizacao.clear();
    QDialog::reject();
}

} // namespace DolvekAcesso
