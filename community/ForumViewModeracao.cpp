// The forum's reports and moderation: report a message, hide or show again
// a message or the open topic, suspend an author of the general area.
#include "community/ForumView.h"

#include "community/DialogoMensagem.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ForumDados::logico;
using ForumDados::objeto;
using ForumDados::texto;

namespace {

const QString kDenunciar = QStringLiteral("Denunciar mensagem");
const QString kSuspender = QStringLiteral("Suspender participação");

// "Cancelar" is connected here, but the confirm button is left to the caller: a report closes the
// dialog directly, while a moderation action first checks its reason.
QDialogButtonBox* botoesConfirmar(QDialog* dialogo, const QString& confirmar)
{
    auto* botoes = new QDialogButtonBox(dialogo);
    botoes->addButton(confirmar, QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(botoes, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);
    return botoes;
}

// The confirmation of a moderation action: a public reason (required) and,
// with `comObservacao`, an internal note. True when confirmed, with both
// written back without surrounding blanks.
bool dialogoModeracao(QWidget* pai, const QString& titulo, const QString& textoExplicacao, bool comObservacao,
    QString* motivo, QString* observacao)
{
    // The dialog lives on the stack and owns its fields, so their values must be copied out before
    // this function returns.
    QDialog dialogo(pai);
    dialogo.setWindowTitle(titulo);
    DialogoNaTela::dimensionar(&dialogo, QSize(520, comObservacao ? 320 : 180));
    auto* layout = new QVBoxLayout(&dialogo);
    auto* explicacao = new QLabel(textoExplicacao, &dialogo);
    explicacao->setTextFormat(Qt::PlainText);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);
    auto* form = new QFormLayout;
    auto* campoMotivo = new QLineEdit(&dialogo);
    // The reason is one line of at most 255 characters; the field itself refuses more.
    campoMotivo->setMaxLength(255);
    campoMotivo->setPlaceholderText(
        QStringLiteral("Aparece para todos: curto, neutro, NUNCA com dado de paciente"));
    form->addRow(QStringLiteral("Motivo (público):"), campoMotivo);
    // Stays null when no internal note is asked for, and is tested again when the results are
    // written.
    QPlainTextEdit* campoObservacao = nullptr;
    if (comObservacao) {
        auto* contador = new QLabel(&dialogo);
        campoObservacao = editorComContador(1000, contador, &dialogo);
        campoObservacao->setPlaceholderText(
            QStringLiteral("Só para os moderadores, no histórico (opcional)"));
        campoObservacao->setMaximumHeight(110);
        form->addRow(QStringLiteral("Observação interna:"), campoObservacao);
        form->addRow(QString(), contador);
    }
    layout->addLayout(form);
    QDialogButtonBox* botoes = botoesConfirmar(&dialogo, QStringLiteral("Confirmar"));
    // Capturing by reference holds because exec() below runs the dialog within this function. An
    // AcceptRole button does not close a QDialog by itself, so a reason of blanks gets the warning
    // and leaves the dialog open with what was typed.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, [&] {
        if (campoMotivo->text().trimmed().isEmpty()) {
            Caixa::aviso(&dialogo, titulo, QStringLiteral("Informe o motivo."));
            campoMotivo->setFocus();
            return;
        }
        dialogo.accept();
    });
    layout->addWidget(botoes);
    campoMotivo->setFocus();
    // On cancel the caller's strings are left untouched.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    *motivo = campoMotivo->text().trimmed();
    // `observacao` may be null, unlike `motivo`, which is written without a check. A caller that
    // passes it without asking for the note gets an empty string.
    if (observacao)
        *observacao = campoObservacao ? campoObservacao->toPlainText().trimmed() : QString();
    return true;
}

// For "mensagens" and "ocultar" the id goes between /v1/forum/moderacao/mensagens/ and /ocultar.
// Both `tipo` and `acao` are read as Latin-1 and are meant for fixed words; the id is handed to
// caminhoComId apart from them.
QString caminhoModeracao(const char* tipo, const QString& id, const char* acao)
{
    return ForumApi::caminhoComId(QStringLiteral("/v1/forum/moderacao/%1/").arg(QLatin1String(tipo)), id,
        QLatin1Char('/') + QLatin1String(acao));
}

} // namespace

// Collects a reason and optional details, then posts the report. Nothing is reloaded afterwards,
// so the conversation stays where the reader was.
void ForumView::denunciarMensagem(const QString& id)
{
    QDialog dialogo(this);
    DialogoNaTela::manterNaTela(&dialogo);
    dialogo.setWindowTitle(kDenunciar);
    auto* layout = new QVBoxLayout(&dialogo);
    auto* explicacao
        = new QLabel(QStringLiteral("A denúncia vai para a moderação do grupo. Quem escreveu a mensagem "
                                    "não fica sabendo quem denunciou."),
            &dialogo);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);
    auto* form = new QFormLayout;
    auto* motivos = new QComboBox(&dialogo);
    // Each entry pairs the words shown with the code sent to the server, so the wording can change
    // without touching the request. The first entry added becomes the current one, so a reason is
    // selected from the start.
    motivos->addItem(QStringLiteral("Expõe dados de paciente"), QStringLiteral("dados_de_paciente"));
    motivos->addItem(QStringLiteral("Ofensiva ou desrespeitosa"), QStringLiteral("ofensiva"));
    motivos->addItem(QStringLiteral("Propaganda ou venda"), QStringLiteral("propaganda"));
    motivos->addItem(QStringLiteral("Outro motivo"), QStringLiteral("outro"));
    form->addRow(QStringLiteral("Motivo:"), motivos);
    auto* contador = new QLabel(&dialogo);
    QPlainTextEdit* detalhes = editorComContador(500, contador, &dialogo);
    detalhes->setPlaceholderText(QStringLiteral("Detalhes (opcional)"));
    detalhes->setMaximumHeight(100);
    form->addRow(QStringLiteral("Detalhes:"), detalhes);
    form->addRow(QString(), contador);
    layout->addLayout(form);
    QDialogButtonBox* botoes = botoesConfirmar(&dialogo, QStringLiteral("Enviar denúncia"));
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    layout->addWidget(botoes);
    motivos->setFocus();
    if (dialogo.exec() != QDialog::Accepted)
        return;

    QJsonObject corpo { { QStringLiteral("motivo"), motivos->currentData().toString() } };
    const QString detalhe = detalhes->toPlainText().trimmed();
    // Blank details are left out of the request instead of being sent as an empty text.
    if (!detalhe.isEmpty())
        corpo.insert(QStringLiteral("detalhe"), detalhe);
    // The answer may come after the page is closed; the QPointer is then null and the answer is
    // dropped.
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/forum/mensagens/"), id, QStringLiteral("/denunciar")),
        &corpo, [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                eu->mostrarErro(mensagem, codigo, resposta);
                return;
            }
            // A repeated report is a success for the server, not an error, and is told apart by
            // ja_denunciada in the answer.
            Caixa::informacao(eu, kDenunciar,
                logico(resposta, "ja_denunciada")
                    ? QStringLiteral("Você já tinha denunciado esta mensagem. A moderação vai avaliar.")
                    : QStringLiteral("Denúncia enviada. Obrigado por ajudar a manter o grupo seguro."));
        });
}

// Nothing changes on the card until the server answers: mostrarERecarregar then loads the topic
// again, and the card is rebuilt with the notice.
void ForumView::ocultarMensagem(const QString& id)
{
    QString motivo;
    QString observacao;
    if (!dialogoModeracao(this, QStringLiteral("Ocultar mensagem"),
            QStringLiteral(
                "A mensagem fica oculta para todos, com o aviso \"Mensagem ocultada pela moderação: "
                "<motivo>\". Os moderadores continuam vendo o texto e podem reexibir."),
            true, &motivo, &observacao))
        return;
    QJsonObject corpo { { QStringLiteral("motivo"), motivo } };
    // The internal note travels in a field of its own, apart from the public reason, and is left
    // out when empty.
    if (!observacao.isEmpty())
        corpo.insert(QStringLiteral("observacao"), observacao);
    ForumApi::chamar(
        rede, "POST", caminhoModeracao("mensagens", id, "ocultar"), &corpo, mostrarERecarregar());
}

void ForumView::reexibirMensagem(const QString& id)
{
    QString motivo;
    // Showing a message again needs a public reason too, but has no internal note, hence the null
    // pointer.
    if (!dialogoModeracao(this, QStringLiteral("Reexibir mensagem"),
            QStringLiteral("A mensagem volta a aparecer para todos."), false, &motivo, nullptr))
        return;
    const QJsonObject corpo { { QStringLiteral("motivo"), motivo } };
    ForumApi::chamar(
        rede, "POST", caminhoModeracao("mensagens", id, "reexibir"), &corpo, mostrarERecarregar());
}

// `autor` is the author object copied from the card; it supplies the name and council label for
// the question and the id for the request.
void ForumView::suspenderAutor(const QJsonObject& autor)
{
    QString motivo;
    QString observacao;
    // Both values go into a single arg() call, which fills %1 and %2 together. With two calls in a
    // row, a name containing "%2" would itself be filled in by the second.
    if (!dialogoModeracao(this, kSuspender,
            QStringLiteral(
                "Suspender %1 (%2)? A pessoa continua lendo, mas não pode abrir assuntos, responder nem "
                "editar, até ser reativada.")
                .arg(texto(autor, "nome"), ForumApi::rotuloConselho(autor)),
            true, &motivo, &observacao))
        return;
    // The id is passed on as the JSON value received, so a number stays a number and a text stays
    // a text.
    QJsonObject corpo { { QStringLiteral("id_sistema"), autor.value(QStringLiteral("id_sistema")) },
        { QStringLiteral("motivo"), motivo } };
    if (!observacao.isEmpty())
        corpo.insert(QStringLiteral("observacao"), observacao);
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST", QStringLiteral("/v1/forum/moderacao/suspensoes"), &corpo,
        [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty()) {
                eu->mostrarErro(mensagem, codigo, resposta);
                return;
            }
            // The name comes from the server's answer, so the message names the person the server
            // reports as suspended.
            Caixa::informacao(eu, kSuspender,
                QStringLiteral("%1 foi suspenso(a) no grupo.")
                    .arg(texto(objeto(resposta, "suspenso"), "nome")));
        });
}

// One button does both actions, and the topic's present state picks which.
void ForumView::ocultarOuReexibirAssunto()
{
    if (assuntoAtual.isEmpty())
        return;
    // Read once, from the topic data last loaded, so that the title, the explanation and the path
    // of the request all speak of the same action. A topic without moderation data counts as
    // visible.
    const bool oculto = logico(objeto(dadosAssunto, "moderacao"), "oculto");
    QString motivo;
    if (!dialogoModeracao(this,
            oculto ? QStringLiteral("Reexibir assunto") : QStringLiteral("Ocultar assunto"),
            oculto
                ? QStringLiteral("O assunto volta a aparecer para todos, como estava.")
                : QStringLiteral("O assunto some da lista, da busca e dos avisos de quem não é moderador. As "
                                 "mensagens não mudam, e reexibir devolve tudo como estava."),
            false, &motivo, nullptr))
        return;
    const QJsonObject corpo { { QStringLiteral("motivo"), motivo } };
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST",
        caminhoModeracao("assuntos", assuntoAtual, oculto ? "reexibir" : "ocultar"), &corpo,
        [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            if (!mensagem.isEmpty())
                eu->mostrarErro(mensagem, codigo, resposta);
            eu->recarregarAssunto();
            // The list is reloaded along with the topic, since hiding or showing a topic can
            // change what the list holds.
            eu->carregarAssuntos(1);
        });
}
