// One message of the forum conversation as a card: author line, text or
// hidden notice, attachments and the actions the user may take on it.
#include "community/ForumView.h"

#include "app/Relogio.h"
#include "community/ForumApi.h"
#include "community/ForumDados.h"
#include "community/LimitePagina.h"
#include "ui/RotuloNome.h"
#include "ui/RotuloTexto.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using ForumDados::logico;
using ForumDados::objeto;
using ForumDados::texto;

namespace {

// The longest an "Editar" stays on a card without a reload.
constexpr qint64 kMaxEdicaoMs = 901000;

// An empty style sets no sheet at all, so the label keeps the look it inherits. Selection is by
// mouse alone.
QLabel* rotuloTexto(const QString& t, const QString& estilo, bool selecionavel, QWidget* pai)
{
    auto* rotulo = new RotuloTexto(t, pai);
    if (!estilo.isEmpty())
        rotulo->setStyleSheet(estilo);
    if (selecionavel)
        rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return rotulo;
}

QPushButton* botaoAcao(const QString& t, QWidget* pai)
{
    auto* b = new QPushButton(t, pai);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The card is a snapshot of `m`: the click handlers copy what they need from it, so they keep
// working after the page's JSON is replaced. Its parent is painelMensagens, so that panel must
// exist first; putting the card into a layout is left to the caller.
QWidget* ForumView::criarCartaoMensagem(const QJsonObject& m)
{
    auto* cartao = new QFrame(painelMensagens);
    cartao->setFrameShape(QFrame::StyledPanel);
    const QJsonObject autor = objeto(m, "autor");
    // QLabel derives from QFrame, so these rules reach the labels inside the card as well as the
    // card itself.
    cartao->setStyleSheet(logico(autor, "eu")
            ? QStringLiteral("QFrame { background: palette(alternate-base); border-radius: 8px; }")
            : QStringLiteral("QFrame { border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(cartao);
    layout->setContentsMargins(10, 8, 10, 8);

    // The author's name is the server's: cut and elided to the width the
    // fixed words leave, whole in the tool tip.
    const ForumDados::ComNome autoria = ForumDados::linhaAutor(m, podeModerar);
    auto* linhaAutor = new RotuloNome(autoria.antes, autoria.nome, autoria.depois, cartao);
    QFont negrito = linhaAutor->font();
    negrito.setWeight(QFont::Bold);
    linhaAutor->setFont(negrito);
    layout->addWidget(linhaAutor);

    const bool oculta = logico(m, "oculta");
    const QJsonObject moderacao = objeto(m, "moderacao");
    const QString corpoTexto = LimitePagina::textoDaMensagem(texto(m, "texto"));
    if (oculta) {
        layout->addWidget(rotuloTexto(LimitePagina::textoDaMensagem(texto(m, "aviso")),
            QStringLiteral("color: palette(mid); font-style: italic;"), false, cartao));
        // The text under the notice needs all three: a moderator looking, "moderacao" as the one
        // who hid it, and a text that came along. With any other value in ocultada_por even a
        // moderator gets the notice alone.
        if (podeModerar && texto(moderacao, "ocultada_por") == QLatin1String("moderacao")
            && !corpoTexto.isEmpty())
            layout->addWidget(rotuloTexto(corpoTexto, QStringLiteral("color: palette(mid);"), true, cartao));
    } else if (!corpoTexto.trimmed().isEmpty()) {
        // A message of blanks, such as one that carries just attachments, gets no empty label
        // here.
        layout->addWidget(rotuloTexto(corpoTexto, QString(), true, cartao));
    }

    for (const QJsonValue& v : m.value(QStringLiteral("anexos")).toArray()) {
        const QJsonObject anexo = v.toObject();
        const QString id = texto(anexo, "id");
        const QString nome = texto(anexo, "nome");
        auto* linha = new QHBoxLayout;
        auto* link = botaoAcao(ForumDados::textoBotaoAnexo(anexo), cartao);
        link->setToolTip(QStringLiteral("Abrir"));
        link->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px 4px; "
                           "color: palette(link); }QPushButton:hover { text-decoration: underline; }"));
        connect(link, &QPushButton::clicked, this, [this, id, nome] { abrirAnexo(id, nome); });
        // origemAnexos in the conversation code passes this same word on for the refusal message,
        // so the two must change together.
        auto* salvar = botaoAcao(QStringLiteral("Salvar"), cartao);
        salvar->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: "
                           "palette(window-text); }QPushButton:hover { text-decoration: underline; }"));
        connect(salvar, &QPushButton::clicked, this, [this, id, nome] { salvarAnexo(id, nome); });
        linha->addWidget(link, 1);
        linha->addWidget(salvar);
        layout->addLayout(linha);
    }

    // One instant serves both the choice of actions and the timer of "Editar", so the two cannot
    // disagree about the time left.
    const QDateTime agora = Relogio::agora().toUTC();
    const ForumDados::Acoes acoes
        = ForumDados::acoesDaMensagem(m, podeModerar, moderador, grupoAtual.isEmpty(), agora);
    const QString id = texto(m, "id");
    auto* acoesLinha = new QHBoxLayout;
    // The stretch pushes the buttons to the right and counts as one item, which the check at the
    // end relies on.
    acoesLinha->addStretch();
    if (acoes.editar) {
        const QDateTime ate = ForumDados::editavelAte(m);
        auto* editar = botaoAcao(QStringLiteral("Editar"), cartao);
        editar->setToolTip(
            QStringLiteral("Você pode editar até ") + ForumApi::textoDataHora(texto(m, "editavel_ate")));
        // Editing needs the message's text and attachments, so the whole object is copied; the
        // other message actions take the id.
        connect(editar, &QPushButton::clicked, this, [this, m] { editarMensagem(m); });
        acoesLinha->addWidget(editar);
        // The button goes when the edit period ends, even if nobody reloads. With 5 minutes left
        // the wait is 300000 ms; with 20 left, 1200000 is cut to 901000, which also keeps the
        // value within an int. The button is the timer's context, so nothing runs if the card is
        // deleted first.
        QTimer::singleShot(int(qMin(agora.msecsTo(ate), kMaxEdicaoMs)), editar, &QWidget::hide);
    }
    if (acoes.apagar) {
        auto* apagar = botaoAcao(QStringLiteral("Apagar"), cartao);
        connect(apagar, &QPushButton::clicked, this, [this, id] { apagarMensagem(id); });
        acoesLinha->addWidget(apagar);
    }
    if (acoes.denunciar) {
        auto* denunciar = botaoAcao(QStringLiteral("Denunciar"), cartao);
        connect(denunciar, &QPushButton::clicked, this, [this, id] { denunciarMensagem(id); });
        acoesLinha->addWidget(denunciar);
    }
    if (acoes.ocultar) {
        auto* ocultar = botaoAcao(QStringLiteral("🛡️ Ocultar"), cartao);
        connect(ocultar, &QPushButton::clicked, this, [this, id] { ocultarMensagem(id); });
        acoesLinha->addWidget(ocultar);
    }
    if (acoes.reexibir) {
        auto* reexibir = botaoAcao(QStringLiteral("🛡️ Reexibir"), cartao);
        connect(reexibir, &QPushButton::clicked, this, [this, id] { reexibirMensagem(id); });
        acoesLinha->addWidget(reexibir);
    }
    if (acoes.suspender) {
        auto* suspender = botaoAcao(QStringLiteral("🛡️ Suspender autor"), cartao);
        connect(suspender, &QPushButton::clicked, this, [this, autor] { suspenderAutor(autor); });
        acoesLinha->addWidget(suspender);
    }
    if (acoes.denuncias > 0) {
        auto* alerta = new QLabel(QStringLiteral("⚠ %1 denúncia(s)").arg(acoes.denuncias), cartao);
        alerta->setStyleSheet(QStringLiteral("color: #C0392B;"));
        // Placed before the stretch, the count of reports stays at the left, away from the
        // buttons.
        acoesLinha->insertWidget(0, alerta);
    }
    // A count of 1 is the stretch alone: no action and no reports. The row then has no parent to
    // delete it, so it is deleted here; addLayout hands it to the card. With "Editar" and "Apagar"
    // the count is 3 and the row is kept.
    if (acoesLinha->count() > 1)
        layout->addLayout(acoesLinha);
    else
        delete acoesLinha;
    return cartao;
}
