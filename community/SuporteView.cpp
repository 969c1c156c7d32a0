// The support page: its frame, the staff check and mode, and the topic list.
#include "community/SuporteView.h"

#include "app/Relogio.h"
#include "community/ForumApi.h"
#include "community/SuporteDados.h"
#include "server/ApiHttp.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"
#include "ui/RotuloNome.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The widgets come first because both requests depend on them: the list's path is built from the
// filter and search fields, and the staff check shows or hides the mode box. The first list is the
// practice's own, since `ehEquipe` is still false when it is asked for.
SuporteView::SuporteView(QWidget* parent)
    : QWidget(parent)
    , rede(new QNetworkAccessManager(this))
{
    montarInterface();
    carregarAssuntos(QString());
    verificarEquipe();
}

// Builds every widget before connecting any signal. A combo box emits `currentIndexChanged` when
// its first item arrives, so a connection made earlier would run `aplicarModo` before the filter
// and search field exist.
void SuporteView::montarInterface()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);

    auto* titulo = new QLabel(QStringLiteral("Fale conosco"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    layout->addWidget(titulo);
    auto* intro
        = new QLabel(QStringLiteral("Converse com a equipe do Orvela: dúvidas, problemas, sugestões. Só "
                                    "você e a equipe veem estas conversas."),
            this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: gray;"));
    layout->addWidget(intro);

    auto* ferramentas = new QHBoxLayout;
    botaoNovo = new QPushButton(QStringLiteral("➕ Novo assunto"), this);
    comboModo = new QComboBox(this);
    // `modoEquipe` tests for index 1, so the order of these two items matters. The box stays
    // hidden until `verificarEquipe` gets a 200.
    comboModo->addItems({ QStringLiteral("Meus assuntos"), QStringLiteral("Equipe: todos os consultórios") });
    comboModo->hide();
    // The item data is what goes into the "situacao" parameter. `aplicarModo` rebuilds these same
    // three items on return from staff mode, so a change here must be made there too.
    comboFiltro = new QComboBox(this);
    comboFiltro->addItem(QStringLiteral("Todos"), QStringLiteral("todos"));
    comboFiltro->addItem(QStringLiteral("Em aberto"), QStringLiteral("abertos"));
    comboFiltro->addItem(QStringLiteral("Resolvidos"), QStringLiteral("resolvidos"));
    campoBusca = new QLineEdit(this);
    campoBusca->setPlaceholderText(QStringLiteral("Buscar: título, consultório ou ID Sistema"));
    campoBusca->setClearButtonEnabled(true);
    campoBusca->hide();
    auto* atualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), this);
    ferramentas->addWidget(botaoNovo);
    ferramentas->addWidget(comboModo);
    ferramentas->addWidget(comboFiltro);
    ferramentas->addWidget(campoBusca, 1);
    ferramentas->addWidget(atualizar);
    ferramentas->addStretch();
    ferramentas->addWidget(voltar);
    layout->addLayout(ferramentas);

    auto* divisor = new QSplitter(Qt::Horizontal, this);
    lista = new QListWidget(divisor);
    lista->setWordWrap(true);
    lista->setMinimumWidth(260);
    auto* painel = new QWidget(divisor);
    auto* conversa = new QVBoxLayout(painel);
    conversa->setContentsMargins(8, 0, 0, 0);
    auto* cabecalho = new QHBoxLayout;
    // The title is the server's: cut and elided to the width the state
    // badge beside it leaves, whole in the tool tip.
    rotuloTituloAssunto = new RotuloNome(QString(), QString(), QString(), painel);
    QFont grande = rotuloTituloAssunto->font();
    grande.setBold(true);
    // A font sized in pixels reports a point size of -1 and is left as it is; one of 10 points
    // becomes 12.
    if (grande.pointSizeF() > 0)
        grande.setPointSizeF(grande.pointSizeF() * 1.2);
    rotuloTituloAssunto->setFont(grande);
    rotuloTituloAssunto->hide();
    cabecalho->addWidget(rotuloTituloAssunto);
    rotuloCabecalho = new QLabel(QStringLiteral("Escolha um assunto à esquerda, ou abra um novo."), painel);
    rotuloCabecalho->setTextFormat(Qt::RichText);
    botaoResolver = new QPushButton(QStringLiteral("Resolver"), painel);
    botaoReabrir = new QPushButton(QStringLiteral("Reabrir"), painel);
    botaoResolver->hide();
    botaoReabrir->hide();
    cabecalho->addWidget(rotuloCabecalho, 1);
    cabecalho->addWidget(botaoResolver);
    cabecalho->addWidget(botaoReabrir);
    conversa->addLayout(cabecalho);
    rotuloEquipe = new QLabel(painel);
    rotuloEquipe->setTextFormat(Qt::RichText);
    rotuloEquipe->setWordWrap(true);
    rotuloEquipe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rotuloEquipe->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(128,128,128,0.10); border-radius: 6px; padding: 6px; }"));
    rotuloEquipe->hide();
    conversa->addWidget(rotuloEquipe);
    auto* rolagem = new QScrollArea(painel);
    rolagem->setWidgetResizable(true);
    auto* interno = new QWidget(rolagem);
    layoutMensagens = new QVBoxLayout(interno);
    // The stretch takes the spare height, so widgets inserted above it stay packed at the top when
    // the conversation is short.
    layoutMensagens->addStretch();
    rolagem->setWidget(interno);
    conversa->addWidget(rolagem, 1);
    ancora = new LimitePagina::Ancora(rolagem);

    areaResposta = new QWidget(painel);
    auto* resposta = new QVBoxLayout(areaResposta);
    resposta->setContentsMargins(0, 6, 0, 0);
    caixaResposta = new QPlainTextEdit(areaResposta);
    caixaResposta->setPlaceholderText(QStringLiteral("Escreva a sua mensagem..."));
    caixaResposta->setFixedHeight(90);
    faixaPendentes = new QWidget(areaResposta);
    (new QVBoxLayout(faixaPendentes))->setContentsMargins(0, 0, 0, 0);
    auto* botoes = new QHBoxLayout;
    botaoAnexar = new QPushButton(QStringLiteral("📎 Anexar"), areaResposta);
    botaoAnexar->setToolTip(QStringLiteral("PDF, JPG ou PNG, até 10 MB. Não envie dados de pacientes."));
    botaoResponderResolver = new QPushButton(QStringLiteral("Responder e resolver"), areaResposta);
    botaoResponderResolver->hide();
    botaoEnviar = new QPushButton(QStringLiteral("Enviar"), areaResposta);
    botoes->addWidget(botaoAnexar);
    botoes->addStretch();
    botoes->addWidget(botaoResponderResolver);
    botoes->addWidget(botaoEnviar);
    resposta->addWidget(caixaResposta);
    resposta->addWidget(faixaPendentes);
    resposta->addLayout(botoes);
    areaResposta->hide();
    conversa->addWidget(areaResposta);
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 3);
    layout->addWidget(divisor, 1);

    connect(botaoNovo, &QPushButton::clicked, this, &SuporteView::novoAssunto);
    connect(comboModo, &QComboBox::currentIndexChanged, this, &SuporteView::aplicarModo);
    // The empty id makes `mostrarAssuntos` fall back to `assuntoAtual`, so changing the filter or
    // searching keeps the open topic marked if the new list still has it.
    connect(comboFiltro, &QComboBox::currentIndexChanged, this, [this] { carregarAssuntos(QString()); });
    connect(campoBusca, &QLineEdit::returnPressed, this, [this] { carregarAssuntos(QString()); });
    connect(atualizar, &QPushButton::clicked, this, [this] { carregarAssuntos(assuntoAtual); });
    connect(voltar, &QPushButton::clicked, this, [this] {
        if (podeSair())
            emit solicitarFechar();
    });
    // Fires for the user's clicks. Changes that `mostrarAssuntos` makes to the list are
    // signal-blocked, and it calls the same handler itself afterwards.
    connect(lista, &QListWidget::itemSelectionChanged, this, &SuporteView::aoSelecionarAssunto);
    connect(botaoResolver, &QPushButton::clicked, this, [this] { resolverOuReabrir(true); });
    connect(botaoReabrir, &QPushButton::clicked, this, [this] { resolverOuReabrir(false); });
    connect(botaoAnexar, &QPushButton::clicked, this, [this] { anexar(this, &pendentes, faixaPendentes); });
    connect(botaoResponderResolver, &QPushButton::clicked, this, [this] { enviarResposta(true); });
    connect(botaoEnviar, &QPushButton::clicked, this, [this] { enviarResposta(false); });
}

bool SuporteView::podeSair()
{
    // The draft of a refused topic counts although nothing on the page shows it, even when only
    // attachments are left in it.
    const bool escrito = respostaEscrita() || !rascunho.titulo.isEmpty() || !rascunho.texto.isEmpty()
        || !rascunho.anexos.isEmpty();
    return PerguntaDescartar::podeFechar(this, QStringLiteral("Fale conosco"), escrito);
}

// Needs both the server's confirmation and the second item of the mode box. It is read again on
// each call, so code that handles an answer later should use the mode its request was made in.
bool SuporteView::modoEquipe() const
{
    return ehEquipe && comboModo->currentIndex() == 1;
}

// Both modes share the endings added to this base: "/assuntos" gives "/v1/suporte/assuntos" or
// "/v1/suporte/equipe/assuntos".
QString SuporteView::caminhoBase() const
{
    return modoEquipe() ? QStringLiteral("/v1/suporte/equipe") : QStringLiteral("/v1/suporte");
}

void SuporteView::avisarErro(
    const QString& titulo, int status, const QJsonObject& corpo, const QString& erroRede)
{
    Caixa::aviso(this, titulo, SuporteDados::textoDeErro(status, corpo, erroRede));
}

void SuporteView::pedir(const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo,
    const QString& titulo, int sucesso, std::function<void(const QJsonObject&)> aoSucesso,
    std::function<void()> aoFalhar)
{
    // A guarded pointer, because the answer or the return from a warning box may come after the
    // page was destroyed. It is tested again after each warning, before `aoFalhar` runs code that
    // may use the page.
    QPointer<SuporteView> eu(this);
    if (caminho.isEmpty()) {
        Caixa::aviso(this, titulo, ForumApi::textoIdInvalido());
        if (eu && aoFalhar)
            aoFalhar();
        return;
    }
    // The callback holds copies of the title and both functions, since the caller's references may
    // be gone when the answer comes. `aoSucesso` is called without a test and so must not be
    // empty; `aoFalhar` may be.
    ApiHttp::requisitar(rede, metodo, caminho, corpo,
        [eu, titulo, sucesso, aoSucesso, aoFalhar](
            int status, const QJsonObject& resposta, const QString& erroRede) {
            if (!eu)
                return;
            // Just one status is a success: with `sucesso` 201, an answer of 200 takes the failure
            // path.
            if (status == sucesso) {
                aoSucesso(resposta);
                return;
            }
            eu->avisarErro(titulo, status, resposta, erroRede);
            if (eu && aoFalhar)
                aoFalhar();
        });
}

// Asks for the list in the current mode and filter; `abrir` is the topic to mark when it arrives,
// or empty for the one already open. It does not go through `pedir`, because a failure here is
// written in the list instead of a warning box.
void SuporteView::carregarAssuntos(const QString& abrir)
{
    const bool equipe = modoEquipe();
    QString caminho = caminhoBase() + QStringLiteral("/assuntos?situacao=")
        + QString::fromLatin1(QUrl::toPercentEncoding(comboFiltro->currentData().toString()));
    // The search field keeps its text while hidden, hence the mode test below. "São José" is sent
    // as "S%C3%A3o%20Jos%C3%A9".
    const QString busca = campoBusca->text().trimmed();
    // Letters, digits and "-._~" stay; every other UTF-8 byte is escaped.
    if (equipe && !busca.isEmpty())
        caminho += QStringLiteral("&busca=") + QString::fromLatin1(QUrl::toPercentEncoding(busca));
    QPointer<SuporteView> eu(this);
    // `equipe` travels with the request, so the rows are worded for the mode that was asked for
    // even if the user switches before the answer.
    ApiHttp::requisitar(rede, "GET", caminho, nullptr,
        [eu, abrir, equipe](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (eu)
                eu->mostrarAssuntos(abrir, equipe, status, corpo, erroRede);
        });
}

// Finds out whether the user is staff by asking for a staff list and looking at the status alone;
// the topics in the answer are ignored. Anything but 200, a network failure included, counts as
// not staff and keeps the mode box hidden.
void SuporteView::verificarEquipe()
{
    QPointer<SuporteView> eu(this);
    ApiHttp::requisitar(rede, "GET", QStringLiteral("/v1/suporte/equipe/assuntos?situacao=abertos"), nullptr,
        [eu](int status, const QJsonObject&, const QString&) {
            if (!eu)
                return;
            eu->ehEquipe = status == 200;
            eu->comboModo->setVisible(eu->ehEquipe);
        });
}

void SuporteView::aplicarModo()
{
    const bool equipe = modoEquipe();
    {
        // Clearing and refilling the filter changes its index, and each change would start a
        // request. The block ends with these braces, and the single load at the end of the method
        // replaces them all.
        const QSignalBlocker bloqueio(comboFiltro);
        comboFiltro->clear();
        if (equipe) {
            // Staff mode has its own values, "respondido" and "resolvido" in the singular, where
            // the practice's filter sends "resolvidos".
            comboFiltro->addItem(QStringLiteral("Em aberto"), QStringLiteral("abertos"));
            comboFiltro->addItem(QStringLiteral("Aguardando a equipe"), QStringLiteral("aguardando_equipe"));
            comboFiltro->addItem(QStringLiteral("Respondidos"), QStringLiteral("respondido"));
            comboFiltro->addItem(QStringLiteral("Resolvidos"), QStringLiteral("resolvido"));
            comboFiltro->addItem(QStringLiteral("Todos"), QStringLiteral("todos"));
        } else {
            comboFiltro->addItem(QStringLiteral("Todos"), QStringLiteral("todos"));
            comboFiltro->addItem(QStringLiteral("Em aberto"), QStringLiteral("abertos"));
            comboFiltro->addItem(QStringLiteral("Resolvidos"), QStringLiteral("resolvidos"));
        }
        comboFiltro->setCurrentIndex(0);
    }
    campoBusca->setVisible(equipe);
    botaoNovo->setVisible(!equipe);
    // Cleared before the load, so that its answer does not look for a topic of the mode just left.
    assuntoAtual.clear();
    carregarAssuntos(QString());
}

// Replaces the whole list with an answer. On a failure, or when there is no topic to mark, it
// stops before the selection handler is scheduled.
void SuporteView::mostrarAssuntos(
    const QString& abrir, bool equipe, int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Lasts to the end of the method: clearing the list and setting its row would otherwise each
    // run `aoSelecionarAssunto` while the rows are being rebuilt.
    const QSignalBlocker bloqueio(lista);
    lista->clear();
    if (status != 200) {
        // This row, like the one for an empty list, has no id in `Qt::UserRole`, which then reads
        // as an empty string.
        lista->addItem(SuporteDados::textoDeErro(status, corpo, erroRede));
        return;
    }
    const QJsonArray assuntos = corpo.value(QStringLiteral("assuntos")).toArray();
    // Read once, so all the waits in the list are measured from the same instant, in UTC.
    const QDateTime agora = Relogio::agora().toUTC();
    for (const QJsonValue& valor : assuntos) {
        const QJsonObject assunto = valor.toObject();
        auto* item = new QListWidgetItem(SuporteDados::textoLinha(assunto, equipe, agora), lista);
        item->setData(Qt::UserRole, assunto.value(QStringLiteral("id")).toString());
        // The row as it reads once its messages are read, kept apart: the
        // title may hold anything the unread count looks like.
        QJsonObject lido = assunto;
        lido.remove(QStringLiteral("nao_lidas"));
        item->setData(kLidoRole, SuporteDados::textoLinha(lido, equipe, agora));
        if (assunto.value(QStringLiteral("nao_lidas")).toInteger(0) > 0) {
            QFont fonte = item->font();
            fonte.setWeight(QFont::Bold);
            item->setFont(fonte);
        }
    }
    if (assuntos.isEmpty())
        lista->addItem(equipe ? QStringLiteral("Nenhum assunto neste filtro.")
                              : QStringLiteral("Nenhum assunto ainda. Clique em \"Novo assunto\"."));
    const QString alvo = abrir.isEmpty() ? assuntoAtual : abrir;
    // Also keeps the search below from matching a message row, whose id is empty.
    if (alvo.isEmpty())
        return;
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->item(i)->data(Qt::UserRole).toString() == alvo) {
            lista->setCurrentRow(i);
            break;
        }
    }
    // Runs from the event loop, after the signal block above is gone, and not at all if the page
    // is destroyed first. It is scheduled even when the topic was not found, so the handler must
    // cope with a list that has no selection.
    QTimer::singleShot(0, this, &SuporteView::aoSelecionarAssunto);
}

void SuporteView::irParaAssunto(const QString& id)
{
    // Going to the topic already open leaves the reply alone. For another one the user may refuse
    // to drop the reply, and then nothing changes.
    if (id != assuntoAtual && !deixarResposta())
        return;
    // Changing the index runs `aplicarModo` at once, which empties `assuntoAtual` and starts a
    // load of its own. That is why the id is set only afterwards: the answer to that first load
    // then falls back to the same topic as the second.
    if (comboModo->currentIndex() != 0)
        comboModo->setCurrentIndex(0);
    assuntoAtual = id;
    carregarAssuntos(id);
}
