// The forum page's conversation against the scripted forum, offscreen,
// boxes answered in advance: message cards, paging and the unread marker,
// stale pages, the edit deadline, the reply box, attachments opened and
// saved, and the report and moderation actions.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/DesktopTeste.h"
#include "support/Digitar.h"
#include "support/ForumPaginaTeste.h"
#include "support/MedidaTeste.h"
#include "support/Modal.h"
#include "support/PrazosTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "community/AnexosEditor.h"
#include "community/ForumView.h"
#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

using namespace ForumPaginaTeste;
using Pedido = ServidorHttpTeste::Pedido;
// Needed by respostaCortada, whose data column holds a whole scripted reply. QTest can store it in
// its table and fetch it back only as a registered type.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// The title has tags in it on purpose. A test that finds the literal "<b>Sono</b> infantil" on the
// page also shows that the title was not taken for rich text.
const QJsonObject kAssunto = assunto("t1", "<b>Sono</b> infantil");

// A message written by the user of the page. The author is inserted last, so it replaces the one
// that mensagem() or `mais` set. "eu" is what gives its card "Editar" and "Apagar", where the
// cards of others offer "Denunciar".
QJsonObject minha(const QString& id, const QString& texto, const QJsonObject& mais = {})
{
    QJsonObject m = mensagem(id, texto, mais);
    m.insert("autor", QJsonObject { { "eu", true }, { "nome", "Eu" } });
    return m;
}

// The reply box of the forum page.
QPlainTextEdit* campoResposta(QWidget* raiz)
{
    // The box is told apart by its placeholder, as the page may hold other plain text fields. Null
    // comes back if the text was changed on the page, and a test that uses the result would then
    // crash, so both must change together.
    for (QPlainTextEdit* e : raiz->findChildren<QPlainTextEdit*>())
        if (e->placeholderText() == QStringLiteral("Escreva uma resposta..."))
            return e;
    return nullptr;
}

// The visible buttons that show another part of the page, top to bottom.
QStringList botoesDePartes(QWidget* raiz)
{
    // The buttons are found by object name, because their text changes with the counts.
    // isVisibleTo asks whether the button would be seen if `raiz` were shown, so it also leaves
    // out those hidden inside a hidden parent.
    QList<QPushButton*> bs;
    for (QPushButton* b : raiz->findChildren<QPushButton*>(QStringLiteral("mostrarMais")))
        if (b->isVisibleTo(raiz))
            bs << b;
    // findChildren follows the object tree, not the screen. A button made later can sit at the top
    // of the column, so the order is taken from the height of each one measured in `raiz`.
    std::sort(bs.begin(), bs.end(), [raiz](QPushButton* a, QPushButton* b) {
        return a->mapTo(raiz, QPoint()).y() < b->mapTo(raiz, QPoint()).y();
    });
    QStringList r;
    for (QPushButton* b : bs)
        r << b->text();
    return r;
}

// The visible message texts starting "<n>:", top to bottom.
QList<QLabel*> corposVisiveis(QWidget* raiz)
{
    // Works in tests that number their messages in the text, such as "12:aaaa". Labels with names,
    // dates or the marker do not start with digits and a colon, so they are left out. The
    // expression is static so as to be compiled once.
    static const QRegularExpression numero(QStringLiteral("^\\d+:"));
    QList<QLabel*> r;
    for (QLabel* l : raiz->findChildren<QLabel*>())
        if (l->isVisibleTo(raiz) && numero.match(l->text()).hasMatch())
            r << l;
    std::sort(r.begin(), r.end(),
        [raiz](QLabel* a, QLabel* b) { return a->mapTo(raiz, QPoint()).y() < b->mapTo(raiz, QPoint()).y(); });
    return r;
}

// The card whose text starts with `inicio`.
QWidget* cartaoDe(QWidget* raiz, const QString& inicio)
{
    // Takes the first match from the top. `inicio` should include the colon: "1" would also match
    // "12:", while "1:" matches just the second message. The card is the direct parent of the text
    // label, and null means that the message is not shown.
    for (QLabel* l : corposVisiveis(raiz))
        if (l->text().startsWith(inicio))
            return l->parentWidget();
    return nullptr;
}

// How many messages are shown, -1 unless they read 0, 1, 2... from the top.
int ordemDosCartoes(QWidget* raiz)
{
    // Checks presence and order in one go. Cards "0:", "1:", "2:" give 3, and "0:", "2:" give -1
    // because the second card should start with "1:". It works when the first message is on the
    // page, and an empty page gives 0.
    const QList<QLabel*> corpos = corposVisiveis(raiz);
    for (int i = 0; i < corpos.size(); ++i)
        if (!corpos.at(i)->text().startsWith(QStringLiteral("%1:").arg(i)))
            return -1;
    return int(corpos.size());
}

// Reading a topic and replying to it use the same path, as do editing and deleting a message, so
// pedidosPara counts both kinds together. This keeps one method, in the order of arrival.
QList<Pedido> pedidosCom(ServidorForumTeste* s, const QByteArray& metodo, const QString& caminho)
{
    QList<Pedido> r;
    for (const Pedido& p : s->pedidosPara(caminho))
        if (p.metodo == metodo)
            r << p;
    return r;
}

// In the moderation dialog about to open: a blank reason first (which must
// be refused), then `motivo` and `observacao`, and "Confirmar".
void confirmarModeracao(const QString& motivo, const QString& observacao, bool* recusouVazio)
{
    // Must be called before the click that opens the dialog. The lambda copies its arguments
    // because it runs after this function has returned. `recusouVazio` is a pointer, so the
    // caller's variable has to live until the dialog is closed.
    aoAbrirModal([=](QWidget* d) {
        auto* campo = d->findChild<QLineEdit*>();
        // Three spaces, not an empty field: the dialog has to trim the reason before it tests it.
        campo->setText(QStringLiteral("   "));
        Telas::botao(d, QStringLiteral("Confirmar"))->click();
        // The field is the window's focus: it has the keyboard once the
        // window is active, which a loaded machine may not have made it yet.
        *recusouVazio = d->isVisible() && d->focusWidget() == campo;
        campo->setText(motivo);
        // The note is written only if the dialog has a field for it, so the same helper serves the
        // dialogs with and without one.
        if (auto* nota = d->findChild<QPlainTextEdit*>())
            nota->setPlainText(observacao);
        Telas::botao(d, QStringLiteral("Confirmar"))->click();
    });
}

} // namespace

// The page is a local of each test, not a member. It is therefore destroyed when the test function
// returns, before cleanup deletes the server it talks to.
class TesteForumConversa : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;

    // The page with topic t1 open on the reply `r`.
    std::unique_ptr<ForumView> abrirT1(const Resposta& r)
    {
        // The reply is scripted before the page opens, so the request for the topic finds it. Row
        // 0 of the list must be t1, which is how the scripted topic list is laid out. Since this
        // sets a fixed reply for the path, tests whose topic changes between readings script it
        // themselves.
        servidor->quando("GET", caminhoMensagens("t1"), r);
        auto pagina = abrir(*servidor);
        pagina->findChild<QListWidget*>()->setCurrentRow(0);
        esperar(*servidor, caminhoMensagens("t1"), 1);
        return pagina;
    }

private Q_SLOTS:
    void init()
    {
        // preparar hands over a running server or null. The test class owns it and deletes it in
        // cleanup.
        servidor = preparar();
        QVERIFY(servidor);
    }
    void cleanup()
    {
        delete servidor;
        // The time limit is shared by the whole process and respostaCortada shortens it for some
        // rows. Put back after each test, it cannot make a later one fail on a slow machine.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
    }

    void cartoesEPaginas()
    {
        const QJsonArray anexos { QJsonObject {
            { "id", "x1" }, { "nome", "a&b.pdf" }, { "tipo", "pdf" }, { "tamanho", 12345 } } };
        // One page with everything a card can show: markup and a control character in the text, an
        // attachment, an edited message, and the first unread message, m2, which is neither the
        // first nor on page 1.
        auto pagina = abrirT1(mensagens(kAssunto,
            { minha("m1", "<i>oi</i>\u0007 " + QString(5000, QChar('x')), { { "anexos", anexos } }),
                mensagem("m2", "segunda", { { "editado_em", "2025-03-05T18:00:00.000Z" } }) },
            { { "pagina", 2 }, { "total_paginas", 3 }, { "primeira_nao_lida_id", "m2" } }));
        QWidget* p = pagina.get();
        // The title and names are drawn as plain text.
        QVERIFY(mostrado(p, QStringLiteral("<b>Sono</b> infantil")));
        QVERIFY(!mostradoQueComeca(p, QStringLiteral("Aberto por Ana (CRP 06/1) em ")).isEmpty());
        QVERIFY(rotulo(p, QStringLiteral("Página 2 de 3")));
        QVERIFY(rotulo(p, QStringLiteral("—— novas mensagens ——")));
        // m2 was edited, so its author line ends in " (editada)". The start is enough to find it,
        // as the date between the two depends on the time zone.
        QVERIFY(
            mostradoQueComeca(p, QStringLiteral("Bia · CRP 06/2 · ")).endsWith(QStringLiteral(" (editada)")));
        QLabel* corpo = nullptr;
        // Found by its start because the rest is 5,000 characters and the control character may be
        // shown in another way. The format is checked as well: as rich text the label could hold
        // the same string and still draw it in italics.
        for (QLabel* l : p->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("<i>oi</i>")))
                corpo = l;
        QVERIFY(corpo);
        QCOMPARE(corpo->textFormat(), Qt::PlainText);
        const QStringList botoes = botoesVisiveis(p);
        // In a button text "&" marks the shortcut key, so it has to be doubled to be seen:
        // "a&b.pdf" becomes "a&&b.pdf". The size is 12345 / 1024 = 12.05, cut to 12 KB.
        QVERIFY(botoes.contains(QStringLiteral("📎 a&&b.pdf  (PDF, 12 KB)")));
        // "Apagar" comes from m1, the user's own message, and "Denunciar" from m2. The user is no
        // moderator here, so the moderation buttons must not appear.
        QVERIFY(botoes.contains(QStringLiteral("Apagar")));
        QVERIFY(botoes.contains(QStringLiteral("Denunciar")));
        QVERIFY(!botoes.contains(QStringLiteral("🛡️ Ocultar")));
        QVERIFY(!botoes.contains(QStringLiteral("Ocultar assunto")));
        QVERIFY(botoes.contains(QStringLiteral("☆ Seguir")));

        Telas::botao(p, QStringLiteral("Mensagens seguintes ▶"))->click();
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 2));
        // The reply said page 2, so the next one is 3. The first request had no page at all, which
        // leaves the choice to the server: that is how a topic can open on the page with the first
        // unread message.
        QCOMPARE(servidor->pedidosPara(caminhoMensagens("t1")).last().consulta, QStringLiteral("pagina=3"));
        QVERIFY(servidor->pedidosPara(caminhoMensagens("t1")).first().consulta.isEmpty());
    }

    // A page far longer than one pass lays out (at most 100 cards and about
    // 60,000 characters, each card at most 20,000) opens on one part: the
    // first, or the one with the first unread message, under the button
    // for the part before; the buttons at the column's ends reach every
    // message, in order, within a bounded memory.
    void paginaLongaEmPartes_data()
    {
        QTest::addColumn<int>("quantas");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<int>("enorme"); // the one message of 1 MB, -1 for none
        QTest::addColumn<int>("naoLida"); // the first unread message, -1 for none
        QTest::addColumn<int>("cartoes"); // shown on opening
        QTest::addColumn<QStringList>("botoes"); // offered on opening
        QTest::addColumn<bool>("todas"); // pressed until the page is whole
        QTest::newRow("100 short") << 100 << 10 << -1 << -1 << 100 << QStringList() << true;
        // Ten thousand messages are 100 parts. Pressing through all of them would take too long,
        // so `todas` is false and one press is enough.
        QTest::newRow("10,000 short") << 10000 << 10 << -1 << -1 << 100
                                      << QStringList { "Mostrar mais 100 mensagens desta página" } << false;
        // One message over the limit, which also checks the singular: "mais 1 mensagem", not
        // "mensagens".
        QTest::newRow("101 short") << 101 << 10 << -1 << -1 << 100
                                   << QStringList { "Mostrar mais 1 mensagem desta página" } << true;
        // The limit of characters decides here. Each text is its number, a colon and 5,000
        // letters, so 11 messages come to 55,023 and the 12th takes the sum to 60,026. The 30 are
        // then split into 12, 12 and 6.
        QTest::newRow("30 of 5,000") << 30 << 5000 << -1 << -1 << 12
                                     << QStringList { "Mostrar mais 12 mensagens desta página" } << true;
        // Message 20 is in the second part, which holds 12 to 23. That part opens with 12 messages
        // before it and 6 after it, so there is a button at each end.
        QTest::newRow("30 of 5,000, unread in the second part")
            << 30 << 5000 << -1 << 20 << 12
            << QStringList { "Mostrar 12 mensagens anteriores desta página",
                   "Mostrar mais 6 mensagens desta página" }
            << true;
        // It counts with what its card shows, and leaves the rest in.
        QTest::newRow("one of 1 MB among short") << 3 << 10 << 1 << -1 << 3 << QStringList() << true;
    }
    void paginaLongaEmPartes()
    {
        QFETCH(int, quantas);
        QFETCH(int, tamanho);
        QFETCH(int, enorme);
        QFETCH(int, naoLida);
        QFETCH(int, cartoes);
        QFETCH(QStringList, botoes);
        QFETCH(bool, todas);
        QJsonArray lista;
        // The index at the start of each text is what corposVisiveis and ordemDosCartoes read.
        // Without it the order of the cards could not be checked.
        for (int i = 0; i < quantas; ++i) {
            const QString inicio = QStringLiteral("%1:").arg(i);
            lista.append(mensagem(QStringLiteral("m%1").arg(i),
                inicio
                    + (i == enorme ? QString(1 << 20, QLatin1Char('y'))
                                   : QString(tamanho, QLatin1Char('a')))));
        }
        // Measured from here, after the list was built, so the difference below is what the reply
        // and the page take. The peak is used, not the current size, because a short burst while
        // laying out counts too.
        QVERIFY(MedidaTeste::zerarPicoMemoria());
        const qint64 antes = MedidaTeste::picoMemoria();
        // No unread message is sent as an empty id, and the marker must then not be shown, which
        // is checked below.
        auto pagina = abrirT1(mensagens(kAssunto, lista,
            { { "primeira_nao_lida_id", naoLida < 0 ? QString() : QStringLiteral("m%1").arg(naoLida) } }));
        QWidget* p = pagina.get();
        // A part is shown in one go: a count is never partial.
        QTRY_COMPARE_WITH_TIMEOUT(botoesVisiveis(p).count(QStringLiteral("Denunciar")), cartoes, 30000);
        QVERIFY(MedidaTeste::picoMemoria() - antes < 300 * 1024 * 1024);
        QCOMPARE(botoesDePartes(p), botoes);
        QCOMPARE(mostrado(p, QStringLiteral("—— novas mensagens ——")), naoLida >= 0);
        // The card is cut at 20,000 characters with an ellipsis after them. "1:" already takes two
        // of these, hence 20000 - 2 letters.
        if (enorme >= 0)
            QVERIFY(mostrado(
                p, QStringLiteral("%1:").arg(enorme) + QString(20000 - 2, QLatin1Char('y')) + QChar(0x2026)));

        if (naoLida >= 0) {
            // Opened at the marker; scrolled back to the top, the part
            // before is added above without moving what is on screen.
            auto* area = p->findChild<QScrollArea*>();
            // The page scrolls once it has been laid out, hence the repeated check. A point 5
            // pixels down in the label is tested, so a marker that merely touches the upper edge
            // does not count.
            QLabel* marcador = rotulo(p, QStringLiteral("—— novas mensagens ——"));
            QTRY_VERIFY(area->viewport()->rect().contains(marcador->mapTo(area->viewport(), QPoint(0, 5))));
            area->verticalScrollBar()->setValue(0);
            // Message 12 is the first of the second part, so it is on top now. Its height in the
            // viewport, not in the column, is noted, because the column grows above it.
            QWidget* primeira = cartaoDe(p, QStringLiteral("12:"));
            const int naTela = primeira->mapTo(area->viewport(), QPoint()).y();
            Telas::botao(p, botoes.first())->click();
            QTRY_COMPARE(botoesVisiveis(p).count(QStringLiteral("Denunciar")), 24);
            // Twelve cards were added above. For message 12 to stay where it was, the scroll bar
            // must move down by the height they take. The layout may settle in more than one pass,
            // so the check is repeated.
            QTRY_COMPARE(primeira->mapTo(area->viewport(), QPoint()).y(), naTela);
        }
        if (!todas) {
            // The lower button adds a second full part and keeps the first: 100 cards become 200.
            Telas::botao(p, botoes.last())->click();
            QTRY_COMPARE(botoesVisiveis(p).count(QStringLiteral("Denunciar")), 2 * cartoes);
            return;
        }
        // Presses whichever button is on top until none is left. From 12 cards, 30 messages take
        // two presses, to 24 and then 30. The limit of 10 ends the loop if a button never goes
        // away, and the check after it then fails.
        for (int i = 0; i < 10 && !botoesDePartes(p).isEmpty(); ++i) {
            const int vistos = int(botoesVisiveis(p).count(QStringLiteral("Denunciar")));
            Telas::botao(p, botoesDePartes(p).first())->click();
            // The next press has to wait until this part is shown. Pressing earlier could count
            // the same part twice or hit a button about to be replaced.
            QTRY_VERIFY(botoesVisiveis(p).count(QStringLiteral("Denunciar")) > vistos);
        }
        QCOMPARE(botoesDePartes(p), QStringList());
        // Whichever way the parts were added, above or below, the messages must read 0, 1, 2 and
        // so on without a gap or a repeat.
        QCOMPARE(ordemDosCartoes(p), quantas);
    }

    // Names and titles of any length cost what short ones do: cut to 150
    // characters as they come in, elided to the width, and the page keeps
    // its width.
    void nomesLongos()
    {
        const QString longo(1 << 20, QLatin1Char('N'));
        // 149 letters and the ellipsis make the 150 characters, so the ellipsis is part of the
        // limit and not added to it.
        const QString cortado = QString(149, QLatin1Char('N')) + QChar(0x2026);
        const QJsonObject autor { { "nome", longo }, { "crp", "06/2" } };
        // The long name goes both into the topic list and into the open topic, since each of the
        // two replies is read on its own and each has to cut it.
        servidor->quando(
            "GET", ServidorForumTeste::kAssuntos, assuntos({ assunto("t1", longo, { { "autor", autor } }) }));
        auto pagina = abrirT1(mensagens(assunto("t1", longo, { { "autor", autor } }),
            { mensagem("m1", "um", { { "autor", autor } }),
                mensagem("m2", "dois", { { "autor", autor } }) }));
        QWidget* p = pagina.get();
        QTRY_VERIFY(mostrado(p, cortado));
        QVERIFY(
            !mostradoQueComeca(p, QStringLiteral("Aberto por ") + cortado + QStringLiteral(" (CRP 06/2) em "))
                 .isEmpty());
        QVERIFY(!mostradoQueComeca(p, cortado + QStringLiteral(" · CRP 06/2 · ")).isEmpty());
        auto* lista = p->findChild<QListWidget*>();
        // The item holds the title, a line break and the author's name, both cut. Its tooltip is
        // checked too, as a full megabyte there would be just as slow to lay out.
        QVERIFY(
            lista->item(0)->text().startsWith(cortado + QLatin1Char('\n') + cortado + QStringLiteral(" · ")));
        QVERIFY(lista->item(0)->toolTip().size() < 400);
        // A label that asked for the width of its whole text would push the window wider. The
        // minimum width has to stay below that of a 1024-pixel screen.
        QVERIFY(p->minimumSizeHint().width() < 1024);
    }

    // Opening a page with new messages marks them read: the topic list is
    // asked again to show it; any other page leaves the list alone.
    void listaSoRecarregaComNovas_data()
    {
        // `listas` counts the requests for the topic list, with the one made when the page opens
        // included. So 1 means no reload and 2 means one.
        QTest::addColumn<QString>("primeiraNaoLida");
        QTest::addColumn<int>("listas");
        QTest::newRow("sem novas") << "" << 1;
        QTest::newRow("com novas") << "m2" << 2;
    }
    void listaSoRecarregaComNovas()
    {
        QFETCH(QString, primeiraNaoLida);
        QFETCH(int, listas);
        auto pagina = abrirT1(mensagens(kAssunto, { mensagem("m1", "um"), mensagem("m2", "dois") },
            { { "primeira_nao_lida_id", primeiraNaoLida } }));
        QTRY_VERIFY(rotulo(pagina.get(), QStringLiteral("dois")));
        // A reload is asked for as the page is shown: once the lists asked
        // for so far are answered, the count is final.
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas));
        // Exact on purpose: reaching the count is not enough, as a reload without new messages
        // would be one too many and would pass a check for "at least".
        QCOMPARE(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size(), listas);
    }

    void paginaAntigaDescartada()
    {
        // The reply for t1 is held for 400 ms while the one for t2 comes at once, so they arrive
        // in the opposite order of the clicks.
        servidor->quando("GET", caminhoMensagens("t1"),
            Resposta::json(
                200, { { "assunto", assunto("t1", "Atrasado") }, { "mensagens", QJsonArray() } }, 400));
        servidor->quando("GET", caminhoMensagens("t2"), mensagens(assunto("t2", "Último"), {}));
        auto pagina = abrir(*servidor);
        auto* lista = pagina->findChild<QListWidget*>();
        lista->setCurrentRow(0);
        lista->setCurrentRow(1);
        QVERIFY(esperar(*servidor, caminhoMensagens("t2"), 1));
        // Longer than the 400 ms of the late reply, so it has surely come in by the time the title
        // is checked. Without the wait the test would pass before the dangerous moment.
        QTest::qWait(500);
        QVERIFY(mostrado(pagina.get(), QStringLiteral("Último")));
        QVERIFY(!mostrado(pagina.get(), QStringLiteral("Atrasado")));
    }

    void editarSomeNoPrazo()
    {
        // Sent in UTC and taken from Relogio, the application's own clock. 1.5 seconds are enough
        // to see the button once and short enough to wait for its end.
        const QString prazo = Relogio::agora().toUTC().addMSecs(1500).toString(Qt::ISODateWithMs);
        auto pagina = abrirT1(mensagens(kAssunto,
            { minha("m1", "oi", { { "editavel_ate", prazo } }),
                minha("m2", "velha", { { "editavel_ate", "2020-01-01T00:00:00.000Z" } }) }));
        QPushButton* editar = Telas::botao(pagina.get(), QStringLiteral("Editar"));
        QVERIFY(editar && editar->isVisibleTo(pagina.get()));
        QVERIFY(editar->toolTip().startsWith(QStringLiteral("Você pode editar até ")));
        // Two messages of the user, one "Editar": the deadline of m2 passed long ago, so its
        // button is not offered even for a moment.
        QCOMPARE(botoesVisiveis(pagina.get()).count(QStringLiteral("Editar")), 1);
        // Nothing is clicked and no reply comes in. The button has to go away by itself when the
        // deadline of m1 passes.
        QTRY_VERIFY_WITH_TIMEOUT(!editar->isVisibleTo(pagina.get()), 4000);
    }

    void editarEApagar()
    {
        // The server refuses the edit although the button was still there: its clock decides, not
        // the one of the page. The deletion on the same path is accepted.
        servidor->quando("PATCH", QStringLiteral("/v1/forum/mensagens/m1"),
            ServidorApiTeste::erro(403, "prazo_edicao_encerrado"));
        servidor->quando("DELETE", QStringLiteral("/v1/forum/mensagens/m1"), Resposta::json(200, {}));
        const QString prazo = Relogio::agora().toUTC().addSecs(600).toString(Qt::ISODateWithMs);
        auto pagina = abrirT1(mensagens(kAssunto,
            { minha("m1", "antes",
                { { "editavel_ate", prazo },
                    { "anexos", QJsonArray { QJsonObject { { "id", "x" } } } } }) }));
        // With attachments an empty text is accepted.
        aoAbrirModal([](QWidget* d) {
            d->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("   "));
            Telas::botao(d, QStringLiteral("Salvar"))->click();
        });
        Telas::botao(pagina.get(), QStringLiteral("Editar"))->click();
        // Even a refused edit reads the topic again, since the refusal shows that what is on
        // screen is out of date. The first request was the opening.
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 2));
        // The three spaces are trimmed to "", and the text is still sent, because the message has
        // an attachment to keep it from being empty.
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/mensagens/m1"))[0].json(),
            (QJsonObject { { "texto", "" } }));
        QCOMPARE(Caixa::mostradas().size(), 1);

        // A refused change leaves the topic list as it was; a deleted
        // message changes its count.
        const int listas = int(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size());
        // The answer has to be ready before the click, as the question is asked inside it.
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(pagina.get(), QStringLiteral("Apagar"))->click();
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 3));
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas + 1));
        // The edit went to the same path, so the requests are told apart by their method.
        QCOMPARE(pedidosCom(servidor, "DELETE", QStringLiteral("/v1/forum/mensagens/m1")).size(), 1);
        // After a deletion the page that was being read is asked for by number, so the user stays
        // there. The opening request had none.
        QCOMPARE(servidor->pedidosPara(caminhoMensagens("t1")).last().consulta, QStringLiteral("pagina=1"));
    }

    // The reply box keeps its text through a refusal; a sent reply clears it,
    // reopens the topic where the server chooses and brings the topic list
    // up to date.
    void responder()
    {
        // Two replies used in turn: the first attempt meets the hourly limit and the second goes
        // through.
        servidor->quandoSequencia("POST", caminhoMensagens("t1"),
            { ServidorApiTeste::erro(429, "muitas_mensagens"), Resposta::json(201, {}) });
        auto pagina = abrirT1(mensagens(kAssunto, {}));
        QPlainTextEdit* campo = nullptr;
        for (QPlainTextEdit* e : pagina->findChildren<QPlainTextEdit*>())
            if (e->placeholderText() == QStringLiteral("Escreva uma resposta..."))
                campo = e;
        QPushButton* enviar = Telas::botao(pagina.get(), QStringLiteral("Enviar resposta"));
        QVERIFY(campo->isEnabled() && !enviar->isEnabled());
        digitar(campo, QStringLiteral(" Olá ☺ "));
        QVERIFY(enviar->isEnabled());
        enviar->click();
        // The count covers both methods on this path: the opening GET and the refused POST. There
        // is no third request, as a refused reply changes nothing in the topic.
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 2));
        // The box keeps the text as typed, with its spaces. Trimming is done for what is sent, not
        // in the field, so a refusal leaves nothing changed under the user's cursor.
        QCOMPARE(campo->toPlainText(), QStringLiteral(" Olá ☺ "));
        QCOMPARE(caixasVistas().size(), 1);
        const int listas = int(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size());
        enviar->click();
        // Four by now: GET, the two POSTs and the GET that reopens the topic.
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 4));
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas + 1));
        const QList<Pedido> posts = pedidosCom(servidor, "POST", caminhoMensagens("t1"));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[1].json(), (QJsonObject { { "texto", "Olá ☺" } }));
        QVERIFY(campo->toPlainText().isEmpty());
        // Reopened without a page number, unlike after a deletion. The new reply may be on a later
        // page, and the server knows which one.
        QVERIFY(pedidosCom(servidor, "GET", caminhoMensagens("t1")).last().consulta.isEmpty());
    }

    // A reply belongs to the topic it was typed for: choosing another topic
    // or area while the box or its strip holds something asks first; "Não"
    // keeps everything as it was, "Sim" empties them (nothing deleted on
    // the server) and goes on; an empty box asks nothing.
    void trocarComRespostaEscrita_data()
    {
        QTest::addColumn<QString>("onde"); // "assunto" or "area"
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("anexo");
        QTest::addColumn<int>("resposta"); // the answer, 0 when nothing may be asked
        // Kept as int so that 0 can stand for "no question". It is also what lets the test leave
        // the answer unset, and then an unexpected box shows up in the list of boxes seen.
        const int nao = QMessageBox::No;
        const int sim = QMessageBox::Yes;
        // Two spaces are no reply: blank text is treated like an empty box. The switch goes on
        // without a question and the spaces are cleared.
        QTest::newRow("topic, blank box") << "assunto"
                                          << "  " << false << 0;
        QTest::newRow("topic, text, Não") << "assunto"
                                          << "rascunho" << false << nao;
        QTest::newRow("topic, text, Sim") << "assunto"
                                          << "rascunho" << false << sim;
        QTest::newRow("topic, attachment, Não") << "assunto"
                                                << "" << true << nao;
        QTest::newRow("topic, attachment, Sim") << "assunto"
                                                << "" << true << sim;
        QTest::newRow("area, blank box") << "area"
                                         << "" << false << 0;
        QTest::newRow("area, text, Não") << "area"
                                         << "rascunho" << false << nao;
        QTest::newRow("area, text, Sim") << "area"
                                         << "rascunho" << false << sim;
    }
    void trocarComRespostaEscrita()
    {
        QFETCH(QString, onde);
        QFETCH(QString, texto);
        QFETCH(bool, anexo);
        QFETCH(int, resposta);
        servidor->quando("GET", caminhoMensagens("t2"), mensagens(assunto("t2", "Segundo"), {}));
        auto pagina = abrirT1(mensagens(kAssunto, { mensagem("m1", "um") }));
        QWidget* p = pagina.get();
        QTRY_VERIFY(mostrado(p, QStringLiteral("<b>Sono</b> infantil")));
        QPlainTextEdit* campo = campoResposta(p);
        auto* strip = p->findChild<AnexosEditor*>();
        campo->setPlainText(texto);
        // Puts a finished attachment straight into the strip, with no upload. An attachment
        // without text must be enough for the question.
        if (anexo)
            strip->adicionarChip({ { "id", "a1" }, { "nome", "x.pdf" }, { "tamanho", 10 } });
        // Takes out the boxes seen so far, so that the list compared below holds just what the
        // switch itself shows.
        caixasVistas();
        if (resposta)
            Caixa::responder(QMessageBox::StandardButton(resposta));
        auto* lista = p->findChild<QListWidget*>();
        auto* combo = p->findChild<QComboBox*>();
        const int listas = int(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size());
        if (onde == QLatin1String("assunto"))
            lista->setCurrentRow(1);
        else
            combo->setCurrentIndex(1);
        QCOMPARE(caixasVistas(),
            resposta ? QStringList { "Grupo de Discussões | Descartar as alterações?" } : QStringList());
        // True for "Sim" and also for 0, when nothing was asked. Only "Não" keeps the user where
        // they were.
        const bool trocou = resposta != QMessageBox::No;
        if (onde == QLatin1String("assunto")) {
            // The wait makes sense just when a request is due. For "Não" the counts further down
            // check that none was made.
            if (trocou)
                QVERIFY(esperar(*servidor, caminhoMensagens("t2"), 1));
            QCOMPARE(mostrado(p, QStringLiteral("Segundo")), trocou);
            // By the time of the question the list has already moved to the new row. After "Não"
            // the selection has to go back to t1, or the list would point to one topic while the
            // other is open. The combo box has the same duty below.
            QCOMPARE(lista->currentItem()->data(Qt::UserRole).toString(), trocou ? "t2" : "t1");
        } else {
            if (trocou)
                QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas + 1));
            QCOMPARE(combo->currentIndex(), trocou ? 1 : 0);
            QCOMPARE(mostrado(p, QStringLiteral("Escolha um assunto na lista ao lado")), trocou);
        }
        QCOMPARE(mostrado(p, QStringLiteral("<b>Sono</b> infantil")), !trocou);
        QCOMPARE(servidor->pedidosPara(caminhoMensagens("t2")).size(), onde == "assunto" && trocou ? 1 : 0);
        QCOMPARE(
            servidor->pedidosPara(ServidorForumTeste::kAssuntos).size() > listas, onde == "area" && trocou);
        QCOMPARE(campo->toPlainText(), trocou ? QString() : texto);
        QCOMPARE(strip->ids(), anexo && !trocou ? QStringList { "a1" } : QStringList());
        // Dropping the reply takes the attachment off the strip and sends no request for it, not
        // even a DELETE.
        QVERIFY(servidor->pedidosPara(QStringLiteral("/v1/forum/anexos/a1")).isEmpty());
    }

    // While a reply is on its way the box and its strip take nothing and it
    // cannot be sent again; sent, they are emptied; refused, they stay as
    // they were for another try.
    void respostaEmEnvio_data()
    {
        QTest::addColumn<bool>("aceita");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }
    void respostaEmEnvio()
    {
        QFETCH(bool, aceita);
        // The switch that lets the held reply go. It is shared because the server's condition
        // keeps its own copy, which may be asked again after this function has returned.
        auto liberada = std::make_shared<bool>(false);
        Resposta r = aceita ? Resposta::json(201, {}) : ServidorApiTeste::erro(429, "muitas_mensagens");
        // The server has the request but holds its answer until the flag is set. The state in
        // between then lasts as long as the checks need, with no timing to guess.
        r.liberarQuando = [liberada] { return *liberada; };
        servidor->quando("POST", caminhoMensagens("t1"), r);
        auto pagina = abrirT1(mensagens(kAssunto, {}));
        QWidget* p = pagina.get();
        QPlainTextEdit* campo = campoResposta(p);
        auto* strip = p->findChild<AnexosEditor*>();
        QPushButton* enviar = Telas::botao(p, QStringLiteral("Enviar resposta"));
        QTRY_VERIFY(campo->isEnabled());
        digitar(campo, QStringLiteral("Olá"));
        enviar->click();
        // Only from here is the reply surely on its way, and the checks that follow look at that
        // state.
        QTRY_COMPARE(pedidosCom(servidor, "POST", caminhoMensagens("t1")).size(), 1);
        QVERIFY(campo->isReadOnly());
        QVERIFY(!strip->isEnabled());
        QVERIFY(!enviar->isEnabled());
        campo->setFocus();
        // Real key events, not setPlainText, because a read-only field ignores the keyboard but
        // would still take text set by code.
        QTest::keyClicks(campo, QStringLiteral("xyz"));
        QCOMPARE(campo->toPlainText(), QStringLiteral("Olá"));
        enviar->click();
        *liberada = true;
        QTRY_VERIFY_WITH_TIMEOUT(!campo->isReadOnly(), PrazosTeste::kLongoMs);
        // The second click, made while the first was under way, must not have sent anything.
        QCOMPARE(pedidosCom(servidor, "POST", caminhoMensagens("t1")).size(), 1);
        QCOMPARE(campo->toPlainText(), aceita ? QString() : QStringLiteral("Olá"));
        QVERIFY(strip->isEnabled());
        // Follows from the text: after a success the box is empty and there is nothing to send,
        // while after a refusal the text is still there and the button must work again.
        QCOMPARE(enviar->isEnabled(), !aceita);
        QCOMPARE(caixasVistas().size(), aceita ? 0 : 1);
    }

    void anexos_data()
    {
        // The tests send "pdf" as the type of the attachment in every row, while the names differ.
        // Whether it may be opened is therefore decided by the extension in the name, in any case,
        // and not by what the server says.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("baixa");
        QTest::addColumn<QString>("caixa"); // the start of the box shown, empty: none
        QTest::newRow("open a pdf") << "laudo.PDF"
                                    << "abrir" << true << "";
        // A file that may not be opened is refused before it is downloaded. The same file can
        // still be saved, as the last row shows, because saving does not start anything.
        QTest::newRow("open an executable") << "../x.exe"
                                            << "abrir" << false << "Anexo | Este anexo não é PDF";
        QTest::newRow("open without extension") << "LEIAME"
                                                << "abrir" << false << "Anexo | Este anexo não é PDF";
        QTest::newRow("save an executable") << "../x.exe"
                                            << "salvar" << true << "Anexo | Anexo salvo em:\n";
    }
    void anexos()
    {
        QFETCH(QString, nome);
        QFETCH(QString, acao);
        QFETCH(bool, baixa);
        QFETCH(QString, caixa);
        const QByteArray dados("%PDF-1.4 conteudo");
        // The hash that goes with the bytes is computed from them, so the download passes as
        // complete.
        servidor->quando("GET", QStringLiteral("/v1/forum/anexos/x1"),
            ServidorForumTeste::anexo(
                dados, QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex()));
        // Stands in for the system's programs: a "file" address that would be opened goes to its
        // slot "abrir" and is recorded, and nothing is started on the machine.
        DesktopTeste desktop;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "abrir");
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(QStringLiteral("salvo.bin"));
        auto pagina = abrirT1(mensagens(kAssunto,
            { mensagem("m1", "",
                { { "anexos",
                    QJsonArray {
                        QJsonObject { { "id", "x1" }, { "nome", nome }, { "tipo", "pdf" } } } } }) }));
        Caixa::mostradas();
        QPushButton* alvo = nullptr;
        // The two buttons are known by different things: the one that opens has the file's name as
        // its text and so is found by its tooltip, the other by its text.
        for (QPushButton* b : pagina->findChildren<QPushButton*>())
            if (acao == QLatin1String("abrir") ? b->toolTip() == QStringLiteral("Abrir")
                                               : b->text() == QStringLiteral("Salvar"))
                alvo = b;
        // The question where to save is answered in advance with this path, inside a temporary
        // folder that is removed at the end. The attachment's own name, "../x.exe", plays no part
        // in where the file goes.
        if (acao == QLatin1String("salvar"))
            Caixa::responder(destino);
        alvo->click();
        if (baixa)
            QVERIFY(esperar(*servidor, QStringLiteral("/v1/forum/anexos/x1"), 1));
        // Time for the downloaded file to be handed over and, in the refused rows, for a request
        // that should not exist to reach the server.
        QTest::qWait(100);
        // The handler is set for the whole process and `desktop` is a local, so it has to be taken
        // off before that object is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/anexos/x1")).size(), baixa ? 1 : 0);
        const QStringList caixas = caixasVistas();
        QCOMPARE(caixas.isEmpty() ? QString() : caixas.first().left(caixa.size()), caixa);
        if (acao == QLatin1String("abrir")) {
            QCOMPARE(desktop.pedidos.size(), baixa ? 1 : 0);
        } else {
            QFile salvo(destino);
            QVERIFY(salvo.open(QIODevice::ReadOnly));
            // The file must hold the bytes of the reply unchanged.
            QCOMPARE(salvo.readAll(), dados);
        }
    }

    void moderarMensagem()
    {
        // The role comes with the scripted replies the page reads on opening, so it has to be set
        // before abrirT1.
        roteirizar(*servidor, { { "moderador", true } });
        servidor->quando(
            "POST", QStringLiteral("/v1/forum/moderacao/mensagens/m2/ocultar"), Resposta::json(200, {}));
        auto pagina = abrirT1(mensagens(kAssunto,
            { mensagem("m2", "texto", { { "moderacao", QJsonObject { { "denuncias_abertas", 2 } } } }),
                mensagem("m3", "escondida",
                    { { "oculta", true }, { "aviso", "Mensagem ocultada pela moderação: x" },
                        { "moderacao", QJsonObject { { "ocultada_por", "moderacao" } } } }) }));
        QVERIFY(rotulo(pagina.get(), QStringLiteral("⚠ 2 denúncia(s)")));
        // The text of a message that is already hidden is still shown to a moderator, who needs it
        // to decide whether to bring it back.
        QVERIFY(rotulo(pagina.get(), QStringLiteral("escondida")));
        QVERIFY(mostradoQueComeca(pagina.get(), QStringLiteral("Bia · CRP 06/2 · "))
                    .endsWith(QStringLiteral(" · ID BIA000000001")));
        const QStringList botoes = botoesVisiveis(pagina.get());
        // Both authors can be suspended, whether their message is hidden or not. The hidden one
        // offers "Reexibir" and the other "Ocultar", so the button clicked below can only be that
        // of m2.
        QCOMPARE(botoes.count(QStringLiteral("🛡️ Suspender autor")), 2);
        QCOMPARE(botoes.count(QStringLiteral("🛡️ Reexibir")), 1);
        QVERIFY(botoes.contains(QStringLiteral("Ocultar assunto")));

        bool recusou = false;
        confirmarModeracao(QStringLiteral("  spam  "), QStringLiteral("   "), &recusou);
        Telas::botao(pagina.get(), QStringLiteral("🛡️ Ocultar"))->click();
        // Hiding reads the topic again, so the card shows its new state as the server has it.
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 2));
        QVERIFY(recusou);
        QCOMPARE(caixasVistas(), (QStringList { "Ocultar mensagem | Informe o motivo." }));
        // The reason is trimmed, and an observation of blanks is left out of the body altogether
        // instead of being sent as "".
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/moderacao/mensagens/m2/ocultar"))[0].json(),
            (QJsonObject { { "motivo", "spam" } }));
    }

    void denunciarESuspender()
    {
        roteirizar(*servidor, { { "moderador", true } });
        servidor->quando("POST", QStringLiteral("/v1/forum/mensagens/m2/denunciar"),
            Resposta::json(200, { { "ja_denunciada", true } }));
        // The name in the reply has tags, and the box at the end must show them as they are.
        servidor->quando("POST", QStringLiteral("/v1/forum/moderacao/suspensoes"),
            Resposta::json(200, { { "suspenso", QJsonObject { { "nome", "Bia <b>S</b>" } } } }));
        auto pagina = abrirT1(mensagens(kAssunto, { mensagem("m2", "texto") }));
        // Only blank details are given and the reason is left as the dialog offers it. The body
        // then has that first reason and no key for the details.
        aoAbrirModal([](QWidget* d) {
            d->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  "));
            Telas::botao(d, QStringLiteral("Enviar denúncia"))->click();
        });
        Telas::botao(pagina.get(), QStringLiteral("Denunciar"))->click();
        QVERIFY(esperar(*servidor, QStringLiteral("/v1/forum/mensagens/m2/denunciar"), 1));
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/mensagens/m2/denunciar"))[0].json(),
            (QJsonObject { { "motivo", "dados_de_paciente" } }));

        bool recusou = false;
        confirmarModeracao(QStringLiteral("ofensas"), QStringLiteral(" reincidente "), &recusou);
        Telas::botao(pagina.get(), QStringLiteral("🛡️ Suspender autor"))->click();
        QVERIFY(esperar(*servidor, QStringLiteral("/v1/forum/moderacao/suspensoes"), 1));
        // The suspension names the author by ID and not by message. The observation has real text
        // this time, so it is sent, trimmed.
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/moderacao/suspensoes"))[0].json(),
            (QJsonObject { { "id_sistema", "BIA000000001" }, { "motivo", "ofensas" },
                { "observacao", "reincidente" } }));
        // All three boxes in order. A repeated report is no error: the server answers 200 and the
        // user is told that it had been made before. The middle one comes from the blank reason of
        // confirmarModeracao.
        QCOMPARE(caixasVistas(),
            (QStringList {
                "Denunciar mensagem | Você já tinha denunciado esta mensagem. A moderação vai avaliar.",
                "Suspender participação | Informe o motivo.",
                "Suspender participação | Bia <b>S</b> foi suspenso(a) no grupo." }));
        // Neither reloads the conversation.
        QCOMPARE(servidor->pedidosPara(caminhoMensagens("t1")).size(), 1);
    }

    void ocultarAssunto()
    {
        roteirizar(*servidor, { { "moderador", true } });
        // The action fails on purpose, with no code. What follows shows that the topic and the
        // list are read again after a failure too, so the page ends up showing what the server
        // has.
        servidor->quando("POST", QStringLiteral("/v1/forum/moderacao/assuntos/t1/ocultar"),
            ServidorApiTeste::erro(500, QString()));
        auto pagina = abrirT1(mensagens(kAssunto, {}));
        const int listas = int(servidor->pedidosPara(ServidorForumTeste::kAssuntos).size());
        bool recusou = false;
        confirmarModeracao(QStringLiteral("fora do tema"), QString(), &recusou);
        Telas::botao(pagina.get(), QStringLiteral("Ocultar assunto"))->click();
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 2));
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, listas + 1));
        // The empty observation passed above leaves no key in the body.
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/forum/moderacao/assuntos/t1/ocultar"))[0].json(),
            (QJsonObject { { "motivo", "fora do tema" } }));
    }

    // Replies of the wrong shape show the defaults, never a crash.
    void respostaSemForma_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>");
        // Each key has a type other than the expected one, and 1e40 does not fit in an int. The
        // number of pages must fall back to a value that offers no next page.
        QTest::newRow("keys of other types")
            << QByteArray(R"({"assunto": [], "mensagens": {"a": 1}, "pagina": "x", "total_paginas": 1e40,
                            "primeira_nao_lida_id": 7, "pode_escrever": "sim"})");
        // Of the four entries only the last is an object and makes a card. Its author is a number,
        // one attachment is a number too, and its deadline is a date that does not exist, which
        // must not give an "Editar" button.
        QTest::newRow("messages of other types")
            << QByteArray(R"({"assunto": {"titulo": 5, "autor": "x"}, "mensagens": [1, "a", null,
                            {"autor": 3, "anexos": [7, {"tamanho": "x"}], "editavel_ate": "2999-99-99"}]})");
    }
    void respostaSemForma()
    {
        QFETCH(QByteArray, corpo);
        auto pagina = abrirT1(Resposta::texto(200, corpo));
        // Shown: the title is no longer the hint of no topic open.
        QTRY_VERIFY(!mostrado(pagina.get(), QStringLiteral("Escolha um assunto na lista ao lado")));
        // A reply with status 200 is a success, whatever its shape, so no error box is shown.
        QVERIFY(Caixa::mostradas().isEmpty());
        const QStringList botoes = botoesVisiveis(pagina.get());
        QVERIFY(!botoes.contains(QStringLiteral("Mensagens seguintes ▶")));
        QVERIFY(!botoes.contains(QStringLiteral("Editar")));
        // Only the one message object makes a card, with its author line.
        QCOMPARE(botoes.count(QStringLiteral("Denunciar")), corpo.contains("\"autor\": 3") ? 1 : 0);
    }

    // A topic gone on the server: the box, the panel emptied, the list reloaded.
    void assuntoSumiu()
    {
        auto pagina = abrirT1(ServidorApiTeste::erro(404, "assunto_nao_encontrado"));
        // The first request for the list is the opening and the second the reload, which takes the
        // missing topic off the list.
        QVERIFY(esperar(*servidor, ServidorForumTeste::kAssuntos, 2));
        const QStringList caixas = caixasVistas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas[0].startsWith(QStringLiteral("Grupo de Discussões | ")));
        QVERIFY(mostrado(pagina.get(), QStringLiteral("Escolha um assunto na lista ao lado")));
        QVERIFY(!botoesVisiveis(pagina.get()).contains(QStringLiteral("☆ Seguir")));
    }

    // A reply whose 201 came cut may be stored on the server: the box says
    // what happened, offers nothing until the topic is read again, and is
    // emptied when the topic holds it as this professional's, newer than
    // what was shown, so "Enviar" cannot post it twice. Not there (or only
    // an older one with the same text), the reply stays for another try.
    void respostaCortada_data()
    {
        // The cases are kept with the scripted server, so other tests of cut replies can share
        // them. The argument is the title that the expected box starts with.
        ServidorForumTeste::casosDeRespostaCortada(QStringLiteral("Grupo de Discussões"));
    }
    void respostaCortada()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, guardada);
        QFETCH(bool, igualAntes);
        QFETCH(QString, caixa);
        // Only a reply that stalls waits a deadline out.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        // The message known before the reply is from 17:40, and the one the server stores below is
        // from 18:00. That difference is what tells the new reply from an older one with the same
        // text.
        QJsonArray noServidor { mensagem("m1", "oi", { { "criado_em", "2025-03-05T17:40:00.000Z" } }) };
        // An earlier message of the same user with the very text about to be sent. If the page
        // compared the text alone, it would take this one for the new reply and throw away what
        // was typed.
        if (igualAntes)
            noServidor.prepend(minha("m0", QStringLiteral("Olá ☺")));
        // The server's memory in this test: the POST adds to it and the GET reads it, so the
        // reading after the cut shows whether the reply was stored. It is shared because both
        // handlers outlive the statement that made them.
        auto lista = std::make_shared<QJsonArray>(noServidor);
        servidor->quandoTratar(
            "GET", caminhoMensagens("t1"), [lista](const Pedido&) { return mensagens(kAssunto, *lista); });
        auto releituraTravada = std::make_shared<QList<bool>>();
        servidor->quandoTratar("POST", caminhoMensagens("t1"), [lista, guardada, resposta](const Pedido& p) {
            // Stored first and answered with the cut reply after, as when the connection drops on
            // the way back. The text is taken from the request, so it is the trimmed one, "Olá ☺".
            if (guardada)
                lista->append(minha("m2", p.json().value("texto").toString(),
                    { { "criado_em", "2025-03-05T18:00:00.000Z" } }));
            return resposta;
        });
        // Opened by hand and not with abrirT1, which would put a fixed reply in place of the
        // handler above.
        auto pagina = abrir(*servidor);
        pagina->findChild<QListWidget*>()->setCurrentRow(0);
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 1));
        QPlainTextEdit* campo = campoResposta(pagina.get());
        QPushButton* enviar = Telas::botao(pagina.get(), QStringLiteral("Enviar resposta"));
        // The reading again must find the box still offering nothing.
        const QMetaObject::Connection espia
            = connect(servidor, &ServidorHttpTeste::pedidoRecebido, this, [=] {
                  // The signal comes as each request arrives, so its own request is the last one.
                  // The POST has the same path and is left out by its method.
                  const QList<Pedido> ps = servidor->pedidos();
                  if (ps.last().metodo == "GET" && ps.last().caminho == caminhoMensagens("t1"))
                      releituraTravada->append(campo->isReadOnly() && !enviar->isEnabled());
              });
        digitar(campo, QStringLiteral(" Olá ☺ "));
        enviar->click();
        // Three requests: the opening, the POST and the reading that finds out what became of it.
        QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 3));
        // Stopped here, because the second attempt below may read the topic again, and exactly one
        // observation is expected.
        disconnect(espia);
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas[0].startsWith(caixa), qPrintable(vistas[0]));
        // The server did receive the request, so the text for no connection would mislead the user
        // into sending it again.
        QVERIFY(!vistas[0].contains(QStringLiteral("Sem conexão")));
        QCOMPARE(*releituraTravada, QList<bool> { true });
        QVERIFY(!campo->isReadOnly());
        // Cleared only when the reply was found on the server. Otherwise it is still there as
        // typed, with its spaces.
        QCOMPARE(campo->toPlainText(), guardada ? QString() : QStringLiteral(" Olá ☺ "));
        QCOMPARE(enviar->isEnabled(), !guardada);
        // Sent again, it goes again only when it was not there.
        enviar->click();
        // The second attempt adds a POST and a reading, which makes five. When the reply was
        // stored, the button is disabled and the click does nothing, so there is no request to
        // wait for.
        if (!guardada)
            QVERIFY(esperar(*servidor, caminhoMensagens("t1"), 5));
        QCOMPARE(pedidosCom(servidor, "POST", caminhoMensagens("t1")).size(), guardada ? 1 : 2);
    }

    // A page of 20 MB is cut at the reply's cap: the usual box says so, and
    // no empty topic is shown as if it were the page.
    void paginaGrandeDemais()
    {
        // 20 << 20 is 20,971,520 bytes, above the cap of 16 MB. The text is whole and valid JSON,
        // so its size is the one reason to refuse it.
        const QByteArray enorme
            = "{\"mensagens\":[{\"id\":\"m1\",\"texto\":\"" + QByteArray(20 << 20, 'a') + "\"}]}";
        auto pagina = abrirT1(Resposta::texto(200, enorme));
        QStringList vistas;
        // caixasVistas hands over the boxes and forgets them, and the macro evaluates its
        // condition many times. Adding each result to `vistas` keeps a box seen in one round for
        // the comparison after it.
        QTRY_VERIFY_WITH_TIMEOUT((vistas += caixasVistas(), !vistas.isEmpty()), PrazosTeste::kLongoMs);
        QCOMPARE(vistas,
            QStringList { QStringLiteral(
                "Grupo de Discussões | A resposta do servidor é grande demais (mais de 16 MB).") });
        QVERIFY(!botoesVisiveis(pagina.get()).contains(QStringLiteral("Denunciar")));
        QVERIFY(!botoesVisiveis(pagina.get()).contains(QStringLiteral("☆ Seguir")));
    }

    // A page closed with requests in flight: the late replies do nothing.
    void paginaFechadaComPedidos()
    {
        servidor->quando(
            "GET", caminhoMensagens("t1"), Resposta::json(200, { { "mensagens", QJsonArray() } }, 300));
        auto pagina = abrir(*servidor);
        pagina->findChild<QListWidget*>()->setCurrentRow(0);
        // The page may be closed only after the server has the request. Closed earlier, there
        // might be nothing in flight and the test would show nothing.
        QVERIFY(QTest::qWaitFor(
            [this] { return !servidor->pedidosPara(caminhoMensagens("t1")).isEmpty(); }, 5000));
        // Destroys the page with its reply still 300 ms away. A callback that kept a bare pointer
        // to the page would now use freed memory.
        pagina.reset();
        // Longer than the delay of the reply, so it is due while the test is still running. No box
        // may appear either, since there is no page left to show it for.
        QTest::qWait(400);
        QVERIFY(Caixa::mostradas().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteForumConversa)
#include "tst_forumconversa.moc"
