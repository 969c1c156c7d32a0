// The forum page's conversation: one page of the open topic's messages at a
// time, the reply box, editing and deleting, and the attachments.
#include "community/ForumView.h"

#include "community/AnexoBaixado.h"
#include "community/AnexosEditor.h"
#include "community/DialogoMensagem.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "community/LimitePagina.h"
#include "community/MarcaAssunto.h"
#include "community/RespostaCortada.h"
#include "server/ApiHttp.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"
#include "ui/RotuloNome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using ForumDados::logico;
using ForumDados::objeto;
using ForumDados::texto;

namespace {

const QString kTitulo = QStringLiteral("Grupo de Discussões");
const QString kNenhumAssunto = QStringLiteral("Escolha um assunto na lista ao lado");

// The forum's attachments, and the card's save button the refusal to open
// one points to.
AnexoBaixado::Origem origemAnexos(QNetworkAccessManager* rede)
{
    return { rede, QStringLiteral("/v1/forum/anexos"), QStringLiteral("Salvar") };
}

// Serves both reading a page of the topic (GET) and posting a reply to it (POST).
QString caminhoMensagens(const QString& assunto)
{
    return ForumApi::caminhoComId(
        QStringLiteral("/v1/forum/assuntos/"), assunto, QStringLiteral("/mensagens"));
}

QString caminhoMensagem(const QString& id)
{
    return ForumApi::caminhoComId(QStringLiteral("/v1/forum/mensagens/"), id);
}

} // namespace

// Builds the panel once, with no topic open: the topic buttons and the page row are hidden, the
// reply box is disabled, and mostrarMensagens fills in the rest. The members created here are used
// without null checks by the other methods, so this must run before any of them.
QWidget* ForumView::criarPainelConversa()
{
    auto* painel = new QWidget(this);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(5, 0, 0, 0);

    auto* cabecalho = new QHBoxLayout;
    auto* titulos = new QVBoxLayout;
    // Title and author come from the server: each is cut and elided to the
    // width left, the whole in the tool tip, so no length widens the panel.
    rotuloAssunto = new RotuloNome(QString(), QString(), kNenhumAssunto, painel);
    QFont fonte = rotuloAssunto->font();
    fonte.setWeight(QFont::Bold);
    // pointSize() is -1 for a font sized in pixels, and -1 + 2 would ask for a 1 point font; such
    // a font is just made bold.
    if (fonte.pointSize() > 0)
        fonte.setPointSize(fonte.pointSize() + 2);
    rotuloAssunto->setFont(fonte);
    rotuloInfoAssunto = new RotuloNome(QString(), QString(), QString(), painel);
    rotuloInfoAssunto->setStyleSheet(QStringLiteral("color: palette(mid);"));
    titulos->addWidget(rotuloAssunto);
    titulos->addWidget(rotuloInfoAssunto);
    cabecalho->addLayout(titulos, 1);
    botaoSeguir = new QPushButton(painel);
    botaoSeguir->setToolTip(QStringLiteral(
        "Seguindo um assunto, você é avisado (💬 na barra de status) quando chegam respostas."));
    botaoSeguir->hide();
    connect(botaoSeguir, &QPushButton::clicked, this, &ForumView::alternarSeguir);
    cabecalho->addWidget(botaoSeguir);
    botaoModerarAssunto = new QPushButton(painel);
    botaoModerarAssunto->hide();
    connect(botaoModerarAssunto, &QPushButton::clicked, this, &ForumView::ocultarOuReexibirAssunto);
    cabecalho->addWidget(botaoModerarAssunto);
    layout->addLayout(cabecalho);

    auto* paginas = new QHBoxLayout;
    botaoAnterior = new QPushButton(QStringLiteral("◀ Mensagens anteriores"), painel);
    connect(botaoAnterior, &QPushButton::clicked, this, &ForumView::paginaAnterior);
    rotuloPagina = new QLabel(painel);
    botaoSeguinte = new QPushButton(QStringLiteral("Mensagens seguintes ▶"), painel);
    connect(botaoSeguinte, &QPushButton::clicked, this, &ForumView::proximaPagina);
    paginas->addWidget(botaoAnterior);
    paginas->addStretch();
    paginas->addWidget(rotuloPagina);
    paginas->addStretch();
    paginas->addWidget(botaoSeguinte);
    botaoAnterior->hide();
    rotuloPagina->hide();
    botaoSeguinte->hide();
    layout->addLayout(paginas);

    areaMensagens = new QScrollArea(painel);
    areaMensagens->setWidgetResizable(true);
    painelMensagens = new QWidget(areaMensagens);
    layoutMensagens = new QVBoxLayout(painelMensagens);
    layoutMensagens->setSpacing(8);
    // This stretch stays the last item for good: blocks are inserted before it, and esvaziarColuna
    // stops when it is the one item left. It keeps a short conversation at the top of the area.
    layoutMensagens->addStretch();
    areaMensagens->setWidget(painelMensagens);
    layout->addWidget(areaMensagens, 1);
    ancora = new LimitePagina::Ancora(areaMensagens);

    rotuloBloqueio = new QLabel(painel);
    rotuloBloqueio->setTextFormat(Qt::PlainText);
    rotuloBloqueio->setWordWrap(true);
    rotuloBloqueio->setStyleSheet(QStringLiteral("color: #C0392B;"));
    rotuloBloqueio->hide();
    layout->addWidget(rotuloBloqueio);

    auto* privacidade = new QLabel(
        QStringLiteral("🔒 Não inclua informações que permitam identificar pacientes (nome, iniciais, escola, "
                       "local de trabalho, cidade com idade, datas)."),
        painel);
    privacidade->setWordWrap(true);
    privacidade->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    layout->addWidget(privacidade);

    // The counter is created before the editor because editorComContador takes it, but it is
    // placed later, in the footer beside the send button.
    contadorResposta = new QLabel(painel);
    campoResposta = editorComContador(5000, contadorResposta, painel);
    campoResposta->setPlaceholderText(QStringLiteral("Escreva uma resposta..."));
    campoResposta->setMaximumHeight(110);
    campoResposta->setEnabled(false);
    connect(campoResposta, &QPlainTextEdit::textChanged, this, &ForumView::atualizarBotaoEnviar);
    layout->addWidget(campoResposta);

    anexosResposta = new AnexosEditor(rede, painel);
    // The send button depends on the attachments as well as on the text, so both kinds of change
    // lead to atualizarBotaoEnviar.
    anexosResposta->aoMudar = [this] { atualizarBotaoEnviar(); };
    anexosResposta->setEnabled(false);
    layout->addWidget(anexosResposta);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(contadorResposta);
    rodape->addStretch();
    botaoEnviar = new QPushButton(QStringLiteral("Enviar resposta"), painel);
    botaoEnviar->setEnabled(false);
    connect(botaoEnviar, &QPushButton::clicked, this, &ForumView::enviarResposta);
    rodape->addWidget(botaoEnviar);
    layout->addLayout(rodape);
    return painel;
}

// Drops the page shown and all that points into it. The marker and the anchor are let go first,
// since they would otherwise refer to widgets about to be deleted.
void ForumView::esvaziarColuna()
{
    marcadorNovas = nullptr;
    ancora->prender(nullptr);
    mensagensPagina = QJsonArray();
    limitesPartes.clear();
    // With two blocks the count goes from 3 to 1, and the closing stretch remains. deleteLater
    // acts once control is back in the event loop, so each widget is hidden at once to keep it
    // from showing over the new page. The layout item does not own its widget and is deleted
    // separately.
    while (layoutMensagens->count() > 1) {
        QLayoutItem* item = layoutMensagens->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Returns the panel to its state without a topic. It leaves assuntoAtual alone, so a caller that
// closes the topic must clear that itself, as abrirAssunto does when the topic is not found.
void ForumView::limparConversa()
{
    esvaziarColuna();
    dadosAssunto = QJsonObject();
    rotuloAssunto->mudar(QString(), QString(), kNenhumAssunto);
    rotuloInfoAssunto->mudar(QString(), QString(), QString());
    botaoSeguir->hide();
    botaoModerarAssunto->hide();
    botaoAnterior->hide();
    rotuloPagina->hide();
    botaoSeguinte->hide();
    aplicarPermissao(podeEscrever, motivoBloqueio, detalhesBloqueio);
}

void ForumView::assuntoSelecionado()
{
    QListWidgetItem* item = listaAssuntos->currentItem();
    if (!item)
        return;
    const QString id = item->data(Qt::UserRole).toString();
    // Selecting the topic that is already open does nothing, so putting the list's mark back on it
    // cannot load it again or ask about the reply.
    if (id.isEmpty() || id == assuntoAtual)
        return;
    if (!deixarResposta()) {
        // The reply stays with its topic, and so does the list's mark.
        marcarAssunto(listaAssuntos, assuntoAtual);
        return;
    }
    abrirAssunto(id, 0);
}

// Tells whether leaving would lose something: a reply on its way, text other than blanks, an
// attachment already sent or one still uploading. A box with just spaces does not count.
bool ForumView::respostaEscrita() const
{
    return enviandoResposta || !campoResposta->toPlainText().trimmed().isEmpty()
        || !anexosResposta->ids().isEmpty() || anexosResposta->enviando() > 0;
}

// Asks before a written reply is dropped. False means the user stays, and nothing has been
// changed; true means the box is empty and unlocked, ready for another topic.
bool ForumView::deixarResposta()
{
    if (!PerguntaDescartar::podeFechar(this, kTitulo, respostaEscrita()))
        return false;
    if (enviandoResposta) {
        // The reply on its way is left to its answer, which no longer
        // touches the box.
        ++envioResposta;
        travarResposta(false);
    }
    esvaziarResposta();
    return true;
}

void ForumView::esvaziarResposta()
{
    campoResposta->clear();
    anexosResposta->limpar(false);
}

// Fetches one page of a topic and shows it. Page 0 sends no page number and leaves the choice to
// the server. `depois` gets the page's JSON, or null when it was not shown, and the pointer holds
// just for that call. If the view is gone, `depois` is not called at all.
void ForumView::abrirAssunto(const QString& id, int pagina, std::function<void(const QJsonObject*)> depois)
{
    // Set before the request, so an answer can be compared with what is open when it arrives. If A
    // is opened and then B, the answer for A finds B here and is dropped.
    assuntoAtual = id;
    QString caminho = caminhoMensagens(id);
    // An empty path is left empty, so that a page number alone is never sent as a path.
    if (!caminho.isEmpty() && pagina > 0)
        caminho += QStringLiteral("?pagina=%1").arg(pagina);
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "GET", caminho, nullptr,
        [eu, id, depois](int, const QJsonObject& corpo, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            // Captures by reference, which holds because it is called just within this callback.
            // It looks at `eu` again because the view may have been destroyed while an error was
            // on show.
            const auto terminar = [&eu, &depois](const QJsonObject* pagina) {
                if (eu && depois)
                    depois(pagina);
            };
            // A page of a topic no longer open is dropped without a word.
            if (eu->assuntoAtual != id) {
                terminar(nullptr);
            } else if (mensagem.isEmpty()) {
                eu->mostrarMensagens(corpo);
                terminar(&corpo);
            } else if (codigo == QLatin1String("assunto_nao_encontrado")) {
                Caixa::informacao(eu, kTitulo, mensagem);
                if (!eu)
                    return;
                // The id is cleared before the panel and the list are refreshed, so that neither
                // works with a topic the server no longer finds.
                eu->assuntoAtual.clear();
                eu->limparConversa();
                eu->carregarAssuntos(1);
                terminar(nullptr);
            } else {
                eu->mostrarErro(mensagem, codigo, corpo);
                terminar(nullptr);
            }
        });
}

// Asks for the page on screen again, so an edit or a moderation action does not send the reader to
// another page.
void ForumView::recarregarAssunto()
{
    if (!assuntoAtual.isEmpty())
        abrirAssunto(assuntoAtual, paginaMensagens);
}

// Pages count from 1, so page 1 has none before it; proximaPagina does the same at the other end.
void ForumView::paginaAnterior()
{
    if (paginaMensagens > 1)
        abrirAssunto(assuntoAtual, paginaMensagens - 1);
}

void ForumView::proximaPagina()
{
    if (paginaMensagens < totalPaginasMensagens)
        abrirAssunto(assuntoAtual, paginaMensagens + 1);
}

// Replaces the conversation with the page in `corpo`: empties the column, refreshes header and
// page row, gathers the messages, then builds one block of them. The old page must go first,
// because mensagensPagina and limitesPartes are filled again from empty.
void ForumView::mostrarMensagens(const QJsonObject& corpo)
{
    esvaziarColuna();
    dadosAssunto = objeto(corpo, "assunto");
    // The page number comes from the answer and not from the request, as a request for page 0
    // names none.
    const ForumDados::Paginacao p = ForumDados::lerPaginacao(corpo);
    paginaMensagens = p.pagina;
    totalPaginasMensagens = p.total;

    const bool oculto = logico(objeto(dadosAssunto, "moderacao"), "oculto");
    rotuloAssunto->mudar(
        oculto ? QStringLiteral("[OCULTO] ") : QString(), texto(dadosAssunto, "titulo"), QString());
    const ForumDados::ComNome info = ForumDados::textoInfoAssunto(dadosAssunto);
    rotuloInfoAssunto->mudar(info.antes, info.nome, info.depois);
    botaoSeguir->setText(
        logico(dadosAssunto, "seguindo") ? QStringLiteral("★ Seguindo") : QStringLiteral("☆ Seguir"));
    // A hidden topic offers no follow button, even to a moderator.
    botaoSeguir->setVisible(!oculto);
    botaoModerarAssunto->setText(
        oculto ? QStringLiteral("Reexibir assunto") : QStringLiteral("Ocultar assunto"));
    botaoModerarAssunto->setVisible(podeModerar);
    const bool paginado = totalPaginasMensagens > 1;
    botaoAnterior->setVisible(paginado);
    rotuloPagina->setVisible(paginado);
    botaoSeguinte->setVisible(paginado);
    botaoAnterior->setEnabled(paginaMensagens > 1);
    botaoSeguinte->setEnabled(paginaMensagens < totalPaginasMensagens);
    rotuloPagina->setText(QStringLiteral("Página %1 de %2").arg(paginaMensagens).arg(totalPaginasMensagens));

    primeiraNaoLida = texto(corpo, "primeira_nao_lida_id");
    QList<qsizetype> tamanhos;
    qsizetype naoLida = -1;
    for (const QJsonValue& v : corpo.value(QStringLiteral("mensagens")).toArray()) {
        // Anything but a message object would make an empty card.
        if (!v.isObject())
            continue;
        const QJsonObject m = v.toObject();
        // The index is taken before the append and counts the messages kept, not the entries
        // received. If the first entry is not an object and the unread message is the fourth,
        // naoLida is 2, its place in mensagensPagina.
        if (naoLida < 0 && !primeiraNaoLida.isEmpty() && texto(m, "id") == primeiraNaoLida)
            naoLida = mensagensPagina.size();
        mensagensPagina.append(m);
        // One size for each message kept, in the same order, so that the limits computed from them
        // are indexes into mensagensPagina. A text of 1200 characters with a notice of 40 weighs
        // 1240.
        tamanhos.append(texto(m, "texto").size() + texto(m, "aviso").size());
    }
    limitesPartes = LimitePagina::partes(tamanhos, false);
    // The column opens on the part that holds the first unread message.
    int parte = 0;
    // Part k runs from limit k up to, but not including, limit k + 1. With limits 0, 20, 45 and
    // the unread message at 20, 20 <= 20 moves on to part 1 and 45 <= 20 stops there. Without an
    // unread message naoLida is -1 and part 0 is used.
    while (naoLida >= 0 && limitesPartes.at(parte + 1) <= naoLida)
        ++parte;
    // One part is built for now, so the first and the last part on screen are the same.
    primeiraParte = ultimaParte = parte;
    QWidget* bloco = criarParte(parte);
    layoutMensagens->insertWidget(0, bloco);
    bloco->show();
    atualizarBotoesPartes();
    aplicarPermissao(logico(corpo, "pode_escrever"), texto(corpo, "motivo"), QString());
    rolarAoAbrir = true;
    // The wait lets the layout give the new block its size; before that, the scroll bar's maximum
    // would still be that of the old content.
    QTimer::singleShot(50, this, &ForumView::rolarParaNovas);
    // Only a page with new messages changes the list: they are read now.
    if (!primeiraNaoLida.isEmpty())
        carregarAssuntos(1);
}

// Runs once for each opening: the flag is cleared here, so a second timer from a quick reopening
// does not move the reader again. With new messages it scrolls to their marker, keeping 40 pixels
// around it, and otherwise to the end of the column.
void ForumView::rolarParaNovas()
{
    if (!rolarAoAbrir)
        return;
    rolarAoAbrir = false;
    if (marcadorNovas)
        areaMensagens->ensureWidgetVisible(marcadorNovas, 0, 40);
    else
        areaMensagens->verticalScrollBar()->setValue(areaMensagens->verticalScrollBar()->maximum());
}

void ForumView::enviarResposta()
{
    const QString textoResposta = campoResposta->toPlainText().trimmed();
    const QStringList ids = anexosResposta->ids();
    // Text or attachments are enough on their own. The lock also stops a second click from posting
    // the same reply twice.
    if (enviandoResposta || assuntoAtual.isEmpty() || (textoResposta.isEmpty() && ids.isEmpty()))
        return;
    if (anexosResposta->enviando() >= 1) {
        Caixa::informacao(
            this, QStringLiteral("Enviar resposta"), QStringLiteral("Aguarde terminar o envio dos anexos."));
        return;
    }
    QJsonObject corpo { { QStringLiteral("texto"), textoResposta } };
    if (!ids.isEmpty())
        corpo.insert(QStringLiteral("anexos"), QJsonArray::fromStringList(ids));
    // What is being sent stays as it is until the answer says whether it
    // went: then it is emptied, or kept for another try.
    travarResposta(true);
    // The number ties the answer to this sending. deixarResposta raises the counter when the user
    // lets the reply go, and a new sending raises it too.
    const int numero = ++envioResposta;
    // Read before the request, since loading the topic again replaces mensagensPagina. It comes
    // back as `depoisDe` if the reply has to be looked up.
    const QDateTime antes = RespostaCortada::maisRecente(mensagensPagina);
    QPointer<ForumView> eu(this);
    ForumApi::chamar(rede, "POST", caminhoMensagens(assuntoAtual), &corpo,
        [eu, numero, textoResposta, antes](
            int status, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
            if (!eu)
                return;
            const bool daCaixa = numero == eu->envioResposta;
            // This test comes before the common handling of errors, which would unlock the box and
            // invite a second sending.
            if (daCaixa && ApiHttp::respostaIncompleta(status, resposta)) {
                // The server may have stored it: sent again, it could be
                // posted twice. The box stays locked until the topic tells.
                eu->mostrarErro(mensagem, codigo, resposta);
                if (eu)
                    eu->conferirResposta(numero, textoResposta, antes);
                return;
            }
            if (daCaixa)
                eu->travarResposta(false);
            if (!mensagem.isEmpty()) {
                eu->mostrarErro(mensagem, codigo, resposta);
                return;
            }
            if (daCaixa) {
                eu->esvaziarResposta();
                eu->abrirAssunto(eu->assuntoAtual, 0);
            }
            // The topic's count and last activity changed, and so may its place.
            eu->carregarAssuntos(1);
        });
}

// Settles a sending whose answer was cut short by loading the topic and looking for the reply
// there. Found, the box is emptied; not found, or with the page not loaded, the text stays for
// another try. Either way the box is unlocked.
void ForumView::conferirResposta(int numero, const QString& texto, const QDateTime& depoisDe)
{
    // The plain `this` relies on abrirAssunto, which calls this function just while its QPointer
    // still holds the view.
    abrirAssunto(assuntoAtual, 0, [this, numero, texto, depoisDe](const QJsonObject* pagina) {
        // A reply the user let go meanwhile left the box already.
        if (numero != envioResposta)
            return;
        travarResposta(false);
        const auto minha = [](const QJsonObject& m) { return logico(objeto(m, "autor"), "eu"); };
        if (!pagina
            || !RespostaCortada::publicada(
                pagina->value(QStringLiteral("mensagens")).toArray(), minha, texto, depoisDe))
            return;
        esvaziarResposta();
        carregarAssuntos(1);
    });
}

void ForumView::travarResposta(bool travar)
{
    // The flag is set before aplicarPermissao runs, so that the controls are worked out from the
    // new state. The box becomes read-only, which leaves the text visible and selectable.
    enviandoResposta = travar;
    campoResposta->setReadOnly(travar);
    aplicarPermissao(podeEscrever, motivoBloqueio, detalhesBloqueio);
}

void ForumView::editarMensagem(const QJsonObject& mensagem)
{
    QString textoMensagem = texto(mensagem, "texto");
    // A message with attachments may be left without text, as the attachments still give it
    // content.
    const bool opcional = !mensagem.value(QStringLiteral("anexos")).toArray().isEmpty();
    if (!dialogoMensagem(
            this, QStringLiteral("Editar mensagem"), nullptr, &textoMensagem, nullptr, nullptr, opcional))
        return;
    const QJsonObject corpo { { QStringLiteral("texto"), textoMensagem } };
    ForumApi::chamar(rede, "PATCH", caminhoMensagem(texto(mensagem, "id")), &corpo, mostrarERecarregar());
}

void ForumView::apagarMensagem(const QString& id)
{
    if (!Caixa::perguntar(this, QStringLiteral("Apagar mensagem"),
            QStringLiteral(
                "Apagar esta mensagem?\n\nO texto é apagado de verdade, e não dá para desfazer. Na "
                "conversa, fica só o aviso \"Mensagem removida pelo autor\".")))
        return;
    ForumApi::chamar(rede, "DELETE", caminhoMensagem(id), nullptr, mostrarERecarregar());
}

// The common ending of edit, delete, hide and show again for a message. The list is reloaded just
// after a success, while the topic is fetched again after a refusal too, because the card may be
// showing an action that no longer applies.
ForumApi::Retorno ForumView::mostrarERecarregar()
{
    QPointer<ForumView> eu(this);
    return [eu](int, const QJsonObject& resposta, const QString& mensagem, const QString& codigo) {
        if (!eu)
            return;
        if (!mensagem.isEmpty())
            eu->mostrarErro(mensagem, codigo, resposta);
        else
            eu->carregarAssuntos(1);
        eu->recarregarAssunto();
    };
}

void ForumView::abrirAnexo(const QString& id, const QString& nome)
{
    AnexoBaixado::abrir(this, origemAnexos(rede), id, nome);
}

void ForumView::salvarAnexo(const QString& id, const QString& nome)
{
    AnexoBaixado::salvar(this, origemAnexos(rede), id, nome);
}
