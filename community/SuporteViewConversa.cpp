// The support page's conversation: opening a topic, drawing its messages,
// the reply, the correction and the staff's resolve and reopen.
#include "community/SuporteView.h"

#include "community/ForumApi.h"
#include "community/LimitePagina.h"
#include "community/MarcaAssunto.h"
#include "community/RespostaCortada.h"
#include "community/SuporteDados.h"
#include "server/ApiHttp.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/PerguntaDescartar.h"
#include "ui/RotuloNome.h"
#include "ui/RotuloTexto.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Heads the message boxes of the conversation, except those of a correction, which have their own
// title.
const QString kTitulo = QStringLiteral("Fale conosco");

// For values placed in rich text: escaping keeps "<" and "&" from being read as markup. A value
// that is not text becomes an empty string.
QString escapar(const QJsonValue& v)
{
    return v.toString().toHtmlEscaped();
}

// A value of the staff block: its text escaped, or "-" when it is not text.
QString textoOuTraco(const QJsonValue& v)
{
    return v.isString() ? v.toString().toHtmlEscaped() : QStringLiteral("-");
}

} // namespace

// Depends on assuntoAtual, so set that first. The result can be empty when the id does not fit in
// a path; enviarResposta checks for that before it locks the box.
QString SuporteView::caminhoConversa() const
{
    return ForumApi::caminhoComId(
        caminhoBase() + QStringLiteral("/assuntos/"), assuntoAtual, QStringLiteral("/mensagens"));
}

// Selecting the topic already open asks nothing and just loads it again, with the reply being
// written left in place. Another topic opens only once deixarResposta has let the current reply
// go.
void SuporteView::aoSelecionarAssunto()
{
    QListWidgetItem* item = lista->currentItem();
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (id.isEmpty())
        return;
    if (id != assuntoAtual && !deixarResposta()) {
        // The reply stays with its topic, and so does the list's mark.
        marcarAssunto(lista, assuntoAtual);
        return;
    }
    // Set before loading, since the request's path is built from it.
    assuntoAtual = id;
    carregarConversa();
}

// More than text counts as a reply: an attachment alone, a file still uploading or a reply on its
// way would also be lost by changing topic.
bool SuporteView::respostaEscrita() const
{
    return enviandoResposta || !caixaResposta->toPlainText().trimmed().isEmpty() || !pendentes.isEmpty()
        || anexandoResposta > 0;
}

// False means the user chose to keep the reply, and nothing has changed. True means the box is
// empty, unlocked and ready for another topic, with late answers cut off by the two counters.
bool SuporteView::deixarResposta()
{
    if (!PerguntaDescartar::podeFechar(this, kTitulo, respostaEscrita()))
        return false;
    // A reply sent as number 4 finds envioResposta at 5 when its answer comes, so it neither
    // unlocks nor empties the box. That is why the box has to be unlocked here.
    if (enviandoResposta) {
        // The reply on its way is left to its answer, which no longer
        // touches the box.
        ++envioResposta;
        travarResposta(false);
    }
    esvaziarResposta();
    // Uploads still running belong to the old reply. The count restarts at zero and the new number
    // makes their callbacks return before they decrement it or add a file.
    anexandoResposta = 0;
    ++respostaDosAnexos;
    return true;
}

// Forgets the attachments without deleting them on the server: after a successful send they belong
// to the posted message.
void SuporteView::esvaziarResposta()
{
    caixaResposta->clear();
    pendentes.clear();
    mostrarPendentes(&pendentes, faixaPendentes);
}

// Calls depois, when given, with the answer after it has been drawn, or with null if there is no
// topic or the request fails. The pointer is good only during the call.
void SuporteView::carregarConversa(std::function<void(const QJsonObject*)> depois)
{
    if (assuntoAtual.isEmpty()) {
        if (depois)
            depois(nullptr);
        return;
    }
    pedir(
        "GET", caminhoConversa(), nullptr, kTitulo, 200,
        [this, depois](const QJsonObject& corpo) {
            mostrarConversa(corpo);
            if (depois)
                depois(&corpo);
        },
        [depois] {
            if (depois)
                depois(nullptr);
        });
}

// Rebuilds the whole conversation area from one answer and keeps the messages in
// mensagensConversa, from which earlier parts are later drawn without another request. The reply
// being written is not touched, so a reload does not lose it.
void SuporteView::mostrarConversa(const QJsonObject& resposta)
{
    const bool equipe = modoEquipe();
    const QJsonObject assunto = resposta.value(QStringLiteral("assunto")).toObject();
    situacaoAtual = assunto.value(QStringLiteral("situacao")).toString();

    // Grey stands for a resolved topic and for a status this code does not know.
    QString cor = QStringLiteral("#888888");
    QString fundo = QStringLiteral("rgba(128,128,128,0.15)");
    if (situacaoAtual == QLatin1String("aguardando_equipe")) {
        cor = QStringLiteral("#b08900");
        fundo = QStringLiteral("rgba(230,170,0,0.18)");
    } else if (situacaoAtual == QLatin1String("respondido")) {
        cor = QStringLiteral("#2f9e44");
        fundo = QStringLiteral("rgba(47,158,68,0.16)");
    }
    const QString selo = QStringLiteral(
        "<span style='color:%1; background:%2; border-radius:8px; padding:1px 8px;'>&nbsp;%3&nbsp;</span>")
                             .arg(cor, fundo,
                                 SuporteDados::rotuloSituacao(situacaoAtual, equipe).toHtmlEscaped());
    rotuloTituloAssunto->mudar(QString(), assunto.value(QStringLiteral("titulo")).toString(), QString());
    rotuloTituloAssunto->show();
    rotuloCabecalho->setText(QStringLiteral("&nbsp;&nbsp;") + selo);

    if (equipe) {
        const QJsonObject c = resposta.value(QStringLiteral("consultorio")).toObject();
        const QJsonObject a = resposta.value(QStringLiteral("ambiente")).toObject();
        // The name is cut before it is escaped, as a cut afterwards could split an entity such as
        // "&amp;". All three values go in a single arg() call, so a name containing "%2" is not
        // filled in by the next value.
        QString linha1
            = QStringLiteral("<b>%1</b> · ID %2 · CRP %3")
                  .arg(RotuloNome::cortar(c.value(QStringLiteral("nome")).toString()).toHtmlEscaped(),
                      escapar(c.value(QStringLiteral("id_sistema"))),
                      escapar(c.value(QStringLiteral("crp"))));
        // Only an explicit false marks the practice inactive.
        if (c.value(QStringLiteral("ativo")) == QJsonValue(false))
            linha1 += QStringLiteral(" · <b>INATIVO</b>");
        const QString linha2 = QStringLiteral("E-mail: %1 · WhatsApp: %2 · Telefone: %3")
                                   .arg(textoOuTraco(c.value(QStringLiteral("email"))),
                                       textoOuTraco(c.value(QStringLiteral("whatsapp"))),
                                       textoOuTraco(c.value(QStringLiteral("telefone"))));
        const QString linha3 = QStringLiteral("Programa %1 · Banco v%2 · %3")
                                   .arg(textoOuTraco(a.value(QStringLiteral("versao_programa"))),
                                       textoOuTraco(a.value(QStringLiteral("versao_banco"))),
                                       textoOuTraco(a.value(QStringLiteral("sistema_operacional"))));
        rotuloEquipe->setText(linha1 + QStringLiteral("<br>") + linha2 + QStringLiteral("<br>") + linha3);
    }
    rotuloEquipe->setVisible(equipe);

    // Released before the loop below disposes of the widgets, one of which it may be holding.
    ancora->prender(nullptr);
    // The button sits in the same column and goes with the loop. Cleared here,
    // atualizarBotaoAnteriores does not try to remove it a second time.
    botaoAnteriores = nullptr;
    // Stops at one because the column's last item is permanent: parts and the button are inserted
    // ahead of it.
    while (layoutMensagens->count() > 1) {
        QLayoutItem* item = layoutMensagens->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A conversation longer than one pass lays out opens on its latest
    // part, the answers it is opened for, under the button that adds the
    // part before.
    mensagensConversa = resposta.value(QStringLiteral("mensagens")).toArray();
    equipeConversa = equipe;
    // The parts are cut by the length of the texts, so the bounds are worked out from the sizes
    // alone, before any widget exists.
    QList<qsizetype> tamanhos;
    tamanhos.reserve(mensagensConversa.size());
    for (const QJsonValue& m : std::as_const(mensagensConversa))
        tamanhos.append(m.toObject().value(QStringLiteral("texto")).toString().size());
    limitesPartes = LimitePagina::partes(tamanhos, true);
    // The bounds enclose the parts, so there is one more bound than parts. With {0, 40, 70} the
    // size is 3 and the last part is 1, messages 40 to 69. At least two bounds are needed, as
    // criarParte reads both ends.
    primeiraParte = int(limitesPartes.size()) - 2;
    QWidget* bloco = criarParte(primeiraParte);
    layoutMensagens->insertWidget(0, bloco);
    bloco->show();
    atualizarBotaoAnteriores();

    const bool resolvido = situacaoAtual == QLatin1String("resolvido");
    areaResposta->show();
    // The staff's buttons follow the mode and the status just received: resolving is offered while
    // the topic is open, reopening once it is resolved. A practice sees neither.
    botaoResponderResolver->setVisible(equipe);
    botaoResolver->setVisible(equipe && !resolvido);
    botaoReabrir->setVisible(equipe && resolvido);
    // A practice's message in a resolved topic reopens it on the server.
    caixaResposta->setPlaceholderText(!equipe && resolvido
            ? QStringLiteral("Escreva aqui para reabrir este assunto...")
            : QStringLiteral("Escreva a sua mensagem..."));
    limparNaoLidas();
}

// Marks the open topic as read in the list without loading the list again. It runs after the
// conversation has arrived, so a failed load leaves the mark in place.
void SuporteView::limparNaoLidas()
{
    for (int i = 0; i < lista->count(); ++i) {
        QListWidgetItem* item = lista->item(i);
        if (item->data(Qt::UserRole).toString() != assuntoAtual)
            continue;
        // Only the count the list added goes; the title stays as sent.
        const QVariant lido = item->data(kLidoRole);
        // An item that carries no plain title keeps its text; an invalid value would turn into an
        // empty line.
        if (lido.isValid())
            item->setText(lido.toString());
        QFont fonte = item->font();
        fonte.setWeight(QFont::Normal);
        item->setFont(fonte);
        return;
    }
}

// Builds the messages from one bound up to, but not including, the next, so neighbouring parts
// neither repeat nor skip a message. The caller inserts the block in the column and shows it.
QWidget* SuporteView::criarParte(int parte)
{
    // Filled before it is shown: the column lays the part out once.
    auto* bloco = new QWidget(layoutMensagens->parentWidget());
    auto* layout = new QVBoxLayout(bloco);
    layout->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = limitesPartes.at(parte); i < limitesPartes.at(parte + 1); ++i)
        layout->addWidget(criarMensagem(mensagensConversa.at(i).toObject(), equipeConversa));
    return bloco;
}

// Run after each change of primeiraParte, as the button's count depends on it. The old button is
// replaced rather than edited, and it is deleted later because its own click may be what led here.
void SuporteView::atualizarBotaoAnteriores()
{
    if (botaoAnteriores) {
        layoutMensagens->removeWidget(botaoAnteriores);
        botaoAnteriores->hide();
        botaoAnteriores->deleteLater();
    }
    // Part 0 starts at the first message, so nothing is left to offer.
    if (primeiraParte <= 0)
        return;
    // The number is the size of the part that comes next, not of all that remains: with bounds {0,
    // 40, 70} and part 1 on top, 40 - 0 = 40 messages.
    botaoAnteriores = LimitePagina::botaoMostrar(LimitePagina::Lado::AnterioresDaConversa,
        int(limitesPartes.at(primeiraParte) - limitesPartes.at(primeiraParte - 1)),
        layoutMensagens->parentWidget());
    connect(botaoAnteriores, &QPushButton::clicked, this, &SuporteView::mostrarParteAnterior);
    layoutMensagens->insertWidget(0, botaoAnteriores);
    botaoAnteriores->show();
}

void SuporteView::mostrarParteAnterior()
{
    // Besides ending at the first part, this guarantees the button is at index 0 and the topmost
    // part at index 1, which the lines below count on.
    if (primeiraParte <= 0)
        return;
    // The message shown first until now stays where it is on screen.
    ancora->prender(layoutMensagens->itemAt(1)->widget());
    --primeiraParte;
    QWidget* bloco = criarParte(primeiraParte);
    // Index 1 is just under the button and above the part shown until now, which keeps the
    // messages in order. The button is then renewed for the part before this one.
    layoutMensagens->insertWidget(1, bloco);
    bloco->show();
    atualizarBotaoAnteriores();
}

// The frame is created without a parent; the layout it is added to in criarParte takes it over.
// The side decides the look: staff green, client blue, anything else grey.
QWidget* SuporteView::criarMensagem(const QJsonObject& m, bool equipe)
{
    const QString lado = m.value(QStringLiteral("lado")).toString();
    auto* quadro = new QFrame;
    quadro->setObjectName(QStringLiteral("mensagem"));
    QString fundo = QStringLiteral("rgba(128,128,128,0.08)");
    if (lado == QLatin1String("equipe"))
        fundo = QStringLiteral("rgba(47,158,68,0.10)");
    else if (lado == QLatin1String("cliente"))
        fundo = QStringLiteral("rgba(60,120,200,0.10)");
    quadro->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(fundo));
    auto* layout = new QVBoxLayout(quadro);

    // The author's name is the server's: in bold, cut and elided to the
    // width the date leaves, whole in the tool tip.
    const QString editado = m.value(QStringLiteral("editado_em")).toString();
    auto* linhaAutor = new QHBoxLayout;
    auto* autor = new RotuloNome(
        { { QString(), m.value(QStringLiteral("autor")).toString(), QString() } }, true, quadro);
    autor->setObjectName(QStringLiteral("autor"));
    auto* quando = new QLabel(QStringLiteral(" · ")
            + ForumApi::textoDataHora(m.value(QStringLiteral("criado_em")).toString())
            + (editado.isEmpty() ? QString() : QStringLiteral(" · corrigida")),
        quadro);
    // QLabel guesses the format by itself and could take server text for markup. The attachment's
    // label below is set to plain text for the same reason, as it shows a file name.
    quando->setTextFormat(Qt::PlainText);
    quando->setStyleSheet(QStringLiteral("color: gray;"));
    linhaAutor->addWidget(autor);
    linhaAutor->addWidget(quando);
    linhaAutor->addStretch();
    layout->addLayout(linhaAutor);

    const QString texto = m.value(QStringLiteral("texto")).toString();
    auto* corpo = new RotuloTexto(LimitePagina::textoDaMensagem(texto), quadro);
    corpo->setObjectName(QStringLiteral("texto"));
    corpo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (lado == QLatin1String("sistema"))
        corpo->setStyleSheet(QStringLiteral("font-style: italic; color: gray;"));
    layout->addWidget(corpo);

    // The id and the name are copied into the handlers, since these run long after the loop's
    // variables are gone.
    for (const QJsonValue& v : m.value(QStringLiteral("anexos")).toArray()) {
        const QJsonObject anexo = v.toObject();
        const QString id = anexo.value(QStringLiteral("id")).toString();
        const QString nome = anexo.value(QStringLiteral("nome")).toString();
        auto* linha = new QHBoxLayout;
        auto* rotulo = new QLabel(QStringLiteral("📎 ") + nome + QStringLiteral(" (")
                + ForumApi::textoTamanho(anexo.value(QStringLiteral("tamanho")).toInteger(0))
                + QStringLiteral(")"),
            quadro);
        rotulo->setTextFormat(Qt::PlainText);
        auto* abrir = new QPushButton(QStringLiteral("Abrir"), quadro);
        auto* salvar = new QPushButton(QStringLiteral("Salvar uma cópia..."), quadro);
        connect(abrir, &QPushButton::clicked, this, [this, id, nome] { abrirAnexo(id, nome); });
        connect(salvar, &QPushButton::clicked, this, [this, id, nome] { salvarAnexo(id, nome); });
        linha->addWidget(rotulo);
        linha->addWidget(abrir);
        linha->addWidget(salvar);
        linha->addStretch();
        layout->addLayout(linha);
    }

    // "Own" depends on who is looking: a message from "equipe" is one's own in staff mode, one
    // from "cliente" otherwise. The button also needs the server's pode_corrigir; the time limit
    // in the tool tip is not computed here.
    const bool propria = lado == (equipe ? QLatin1String("equipe") : QLatin1String("cliente"));
    if (propria && m.value(QStringLiteral("pode_corrigir")).toBool()) {
        auto* corrigir = new QPushButton(QStringLiteral("Corrigir"), quadro);
        corrigir->setToolTip(
            QStringLiteral("Dá para corrigir nos primeiros 15 minutos, antes da resposta do outro lado."));
        const QString id = m.value(QStringLiteral("id")).toString();
        // Passes the text as received rather than what the label shows, so the editor starts from
        // the whole message even if the label was given a shortened one.
        connect(corrigir, &QPushButton::clicked, this, [this, id, texto] { corrigirMensagem(id, texto); });
        layout->addWidget(corrigir, 0, Qt::AlignRight);
    }
    return quadro;
}

// Checks, locks the box, then posts. The answer ends in one of three ways: stored, refused, or cut
// short so that nobody knows, which conferirResposta settles.
void SuporteView::enviarResposta(bool resolver)
{
    if (assuntoAtual.isEmpty())
        return;
    const QString texto = caixaResposta->toPlainText().trimmed();
    // Measured after trimming: 5000 passes and 5001 is refused here, before anything is locked or
    // sent.
    if (texto.size() > 5000) {
        Caixa::aviso(this, kTitulo, QStringLiteral("A mensagem pode ter até 5.000 caracteres."));
        return;
    }
    if (texto.isEmpty() && pendentes.isEmpty()) {
        Caixa::informacao(this, kTitulo, QStringLiteral("Escreva a mensagem (ou anexe um arquivo)."));
        return;
    }
    const QString caminho = caminhoConversa();
    if (caminho.isEmpty()) {
        Caixa::aviso(this, kTitulo, ForumApi::textoIdInvalido());
        return;
    }
    QJsonArray anexos;
    for (const Pendente& p : pendentes)
        anexos.append(p.first);
    QJsonObject corpo { { "texto", texto }, { "anexos", anexos } };
    // Only the staff's request carries this key; a practice's body leaves it out whatever the
    // argument says.
    if (modoEquipe())
        corpo.insert(QStringLiteral("resolver"), resolver);
    // What is being sent stays as it is until the answer says whether it
    // went: then it is emptied, or kept for another try.
    travarResposta(true);
    // Ties the answer to what the box holds now. Letting the reply go raises the counter, and so
    // does another send.
    const int numero = ++envioResposta;
    // The time of the latest message known before sending. It lets conferirResposta tell this
    // reply from an older one with the same text.
    const QDateTime antes = RespostaCortada::maisRecente(mensagensConversa);
    QPointer<SuporteView> eu(this);
    ApiHttp::requisitar(rede, "POST", caminho, &corpo,
        [eu, numero, texto, antes](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (!eu)
                return;
            // False when this reply was let go. Its answer may still show an error or refresh the
            // list, but the lock and the text in the box may by then belong to another reply.
            const bool daCaixa = numero == eu->envioResposta;
            if (daCaixa && ApiHttp::respostaIncompleta(status, resposta)) {
                // The server may have stored it: sent again, it could be
                // posted twice. The box stays locked until the conversation
                // tells.
                eu->avisarErro(kTitulo, status, resposta, erroRede);
                // Tested again because the page may be destroyed while the error is on display.
                if (eu)
                    eu->conferirResposta(numero, texto, antes);
                return;
            }
            if (daCaixa)
                eu->travarResposta(false);
            // A refused reply keeps its text and attachments for another try.
            if (status != 201) {
                eu->avisarErro(kTitulo, status, resposta, erroRede);
                return;
            }
            if (daCaixa)
                eu->esvaziarResposta();
            // Uses the topic open now, not the one replied to, so a late answer does not pull the
            // user back.
            eu->carregarAssuntos(eu->assuntoAtual);
        });
}

// Settles a reply whose answer was cut short by loading the conversation and looking there for a
// message from this side, with this text, later than depoisDe.
void SuporteView::conferirResposta(int numero, const QString& texto, const QDateTime& depoisDe)
{
    carregarConversa([this, numero, texto, depoisDe](const QJsonObject* conversa) {
        // A reply the user let go meanwhile left the box already.
        if (numero != envioResposta)
            return;
        // Unlocked whatever the outcome. If the conversation could not be loaded or does not show
        // the reply, the text and attachments stay for the user to send again.
        travarResposta(false);
        // Read here, after the load, because mostrarConversa has just set equipeConversa along
        // with the messages being searched.
        const QString meuLado = equipeConversa ? QStringLiteral("equipe") : QStringLiteral("cliente");
        const auto minha = [&meuLado](const QJsonObject& m) {
            return m.value(QLatin1String("lado")).toString() == meuLado;
        };
        if (!conversa
            || !RespostaCortada::publicada(
                conversa->value(QStringLiteral("mensagens")).toArray(), minha, texto, depoisDe))
            return;
        // Found, so the reply was posted after all: the rest is the same as after a normal
        // success.
        esvaziarResposta();
        carregarAssuntos(assuntoAtual);
    });
}

// The flag and the widgets change together, since respostaEscrita and deixarResposta read the
// flag. Disabling the strip also disables its remove buttons, so the attachments being sent cannot
// be taken out midway.
void SuporteView::travarResposta(bool travar)
{
    enviandoResposta = travar;
    caixaResposta->setReadOnly(travar);
    faixaPendentes->setEnabled(!travar);
    botaoAnexar->setEnabled(!travar);
    botaoEnviar->setEnabled(!travar);
    botaoResponderResolver->setEnabled(!travar);
}

// The status on screen is not changed here; it follows from the reload once the server has
// accepted, so a refusal leaves the buttons as they were.
void SuporteView::resolverOuReabrir(bool resolver)
{
    if (assuntoAtual.isEmpty())
        return;
    pedir("POST",
        ForumApi::caminhoComId(QStringLiteral("/v1/suporte/equipe/assuntos/"), assuntoAtual,
            resolver ? QStringLiteral("/resolver") : QStringLiteral("/reabrir")),
        nullptr, kTitulo, 200, [this](const QJsonObject&) { carregarAssuntos(assuntoAtual); });
}

// Edits a copy in a modal dialog; cancelling sends nothing.
void SuporteView::corrigirMensagem(const QString& id, const QString& texto)
{
    const QString tituloCorrigir = QStringLiteral("Corrigir mensagem");
    QDialog dialogo(this);
    DialogoNaTela::manterNaTela(&dialogo);
    dialogo.setWindowTitle(tituloCorrigir);
    auto* layout = new QVBoxLayout(&dialogo);
    auto* editor = new QPlainTextEdit(texto, &dialogo);
    editor->setMinimumSize(480, 160);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialogo);
    botoes->button(QDialogButtonBox::Save)->setText(QStringLiteral("Salvar a correção"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    layout->addWidget(editor);
    layout->addWidget(botoes);
    editor->setFocus();
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // The server judges length and emptiness and words its refusal.
    const QJsonObject corpo { { "texto", editor->toPlainText().trimmed() } };
    // The conversation is loaded again to show the text as the server stored it and whether it can
    // still be corrected. A reply being written in the box stays.
    pedir("PATCH", ForumApi::caminhoComId(QStringLiteral("/v1/suporte/mensagens/"), id), &corpo,
        tituloCorrigir, 200, [this](const QJsonObject&) { carregarConversa(); });
}
