// The group invitations window against the loopback stand-in, offscreen,
// boxes answered in advance: the list, answering with and without a
// selection, the notifier before the box, and server text kept as text.
#include "support/AmbienteTeste.h"
#include "support/CaixasVistas.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorForumTeste.h"

#include "community/ConvitesGrupoDialog.h"
#include "community/GruposForum.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTableWidget>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;

namespace {

// Address of the list and the start of the answer addresses. pedidosPara(kConvites) does not count
// the POSTs below it, which lets the tests use it to count how often the list was read.
const QString kConvites = QStringLiteral("/v1/forum/grupos/convites");

// Only the ids and the group name vary. The description and inviter carry markup for the text
// checks, and 17:30 UTC falls on 5 March in local zones from UTC-12 to UTC+6, so the expected day
// does not depend on the machine there.
QJsonObject convite(const QString& id, const QString& grupoId, const QString& nome)
{
    return { { "id", id },
        { "grupo",
            QJsonObject { { "id", grupoId }, { "nome", nome }, { "descricao", "<b>casos</b> & supervisão" },
                { "membros_ativos", 7 } } },
        { "convidado_por", QJsonObject { { "nome", "Ana <i>Lima</i>" }, { "crp", "06/123" } } },
        { "convidado_em", "2025-03-05T17:30:00.000Z" } };
}

Resposta lista(const QJsonArray& convites)
{
    return Resposta::json(200, { { "convites", convites } });
}

} // namespace

class TesteConvites : public QObject {
    Q_OBJECT

    ServidorForumTeste* servidor = nullptr;

    // Opens the window and returns it with its first list loaded, so the GET reply must be
    // registered before the call. Both conditions matter: before the request goes out there is no
    // open request either, and the second alone could pass too early. A timeout only warns, and
    // the caller's own checks then fail on the table.
    std::unique_ptr<ConvitesGrupoDialog> abrir()
    {
        auto d = std::make_unique<ConvitesGrupoDialog>();
        d->show();
        // Its first list asked for and dealt with.
        if (!QTest::qWaitFor(
                [this, &d] { return !servidor->pedidosPara(kConvites).isEmpty() && !pedidoAberto(d.get()); },
                PrazosTeste::kLongoMs))
            qWarning("the dialog's first list was not answered");
        return d;
    }

private Q_SLOTS:
    void init()
    {
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorForumTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-convites"));
    }
    // The dialogs are locals of the tests, so they are gone before the server is deleted.
    void cleanup() { delete servidor; }

    void listaComTextoDoServidor()
    {
        // The second invitation lacks the description, the member count and the inviter, and its
        // date is unreadable, so its row shows what each column falls back to.
        servidor->quando("GET", kConvites,
            lista({ convite("c1", "g1", "<b>TCC</b>"),
                QJsonObject { { "id", "c2" },
                    { "grupo", QJsonObject { { "id", "g2" }, { "nome", "Vazio" } } },
                    { "convidado_em", "ontem" } } }));
        auto d = abrir();
        auto* t = d->findChild<QTableWidget*>();
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("<b>TCC</b>"));
        // The first column carries the invitation id and, one role further, the group id.
        // Answering needs both: one goes into the request path, the other into the signal.
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("c1"));
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole + 1).toString(), QStringLiteral("g1"));
        // The tooltip is read as rich text when it looks like markup: escaped, it shows as sent.
        QCOMPARE(t->item(0, 0)->toolTip(), QStringLiteral("&lt;b&gt;casos&lt;/b&gt; &amp; supervisão"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Ana <i>Lima</i> (CRP 06/123)"));
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("7"));
        QCOMPARE(t->item(0, 3)->text(), QStringLiteral("05/03/2025"));
        QCOMPARE(t->item(1, 0)->toolTip(), QString());
        // A missing inviter leaves the fixed frame around two empty texts: a space, then "(CRP )".
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral(" (CRP )"));
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("0"));
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("-"));
        // The first row is selected on loading, which is why the tests below can call responder()
        // without choosing a row.
        QCOMPARE(t->currentRow(), 0);
        bool vazioVisivel = false;
        for (QLabel* l : d->findChildren<QLabel*>())
            vazioVisivel |= l->text() == QStringLiteral("Nenhum convite pendente.") && l->isVisible();
        QVERIFY(!vazioVisivel);
    }

    // A group name, a description and an inviter of a megabyte each show cut
    // as every name from the server is; the column elides the rest.
    void textosDeUmMegabyteCortados()
    {
        const QString longo = QString(1 << 20, QLatin1Char('x'));
        // The expected text comes from the same function that cuts names elsewhere, so the test
        // follows its limit without repeating it. The run of "x" has nothing to escape, so the
        // tooltip equals the cut text too.
        const QString cortado = RotuloNome::cortar(longo);
        servidor->quando("GET", kConvites,
            lista({ QJsonObject { { "id", "c1" },
                { "grupo", QJsonObject { { "id", "g1" }, { "nome", longo }, { "descricao", longo } } },
                { "convidado_por", QJsonObject { { "nome", longo }, { "crp", "06/1" } } } } }));
        auto d = abrir();
        auto* t = d->findChild<QTableWidget*>();
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->item(0, 0)->text(), cortado);
        QCOMPARE(t->item(0, 0)->toolTip(), cortado);
        // The name is cut before the CRP is added; cutting the joined text would lose the number.
        QCOMPARE(t->item(0, 1)->text(), cortado + QStringLiteral(" (CRP 06/1)"));
    }

    // With no rows there is no selection, so both answers must stop at the box: no request and no
    // signal.
    void semConvites()
    {
        servidor->quando("GET", kConvites, lista({}));
        auto d = abrir();
        bool vazioVisivel = false;
        for (QLabel* l : d->findChildren<QLabel*>())
            vazioVisivel |= l->text() == QStringLiteral("Nenhum convite pendente.") && l->isVisible();
        QVERIFY(vazioVisivel);
        QSignalSpy sinal(GruposForum::Notificador::instancia(), &GruposForum::Notificador::convitesMudaram);
        d->responder(true);
        d->responder(false);
        QCOMPARE(caixasVistas(),
            QStringList({ "Convites de grupo | Selecione um convite na lista.",
                "Convites de grupo | Selecione um convite na lista." }));
        // The one request is the list read by abrir().
        QCOMPARE(servidor->pedidos().size(), 1);
        QCOMPARE(sinal.size(), 0);
    }

    // Accepting twice, then refusing: the signal goes out before the box,
    // the list is read again each time, the last acceptance stays.
    void aceitarERecusar()
    {
        // Four replies for four readings: the opening one and one after each answer. Each list
        // drops the invitation just answered, so row 0 is always the next one.
        servidor->quandoSequencia("GET", kConvites,
            { lista(
                  { convite("c1", "g1", "TCC"), convite("c/2", "g2", "Luto"), convite("c3", "g3", "Casal") }),
                lista({ convite("c/2", "g2", "Luto"), convite("c3", "g3", "Casal") }),
                lista({ convite("c3", "g3", "Casal") }), lista({}) });
        servidor->quandoTratar(
            "POST", kConvites + "/*", [](const Pedido&) { return Resposta::json(200, {}); });
        auto d = abrir();
        auto caixasNoSinal = std::make_shared<QList<QStringList>>();
        auto ids = std::make_shared<QStringList>();
        // The slot runs inside the emission, and caixasVistas() hands over the boxes shown since
        // its last call. Each snapshot therefore holds exactly what appeared between the previous
        // signal and this one.
        const auto conexao = connect(GruposForum::Notificador::instancia(),
            &GruposForum::Notificador::convitesMudaram, this, [caixasNoSinal, ids](const QString& g) {
                *ids << g;
                *caixasNoSinal << caixasVistas();
            });

        d->responder(true);
        QTRY_COMPARE(servidor->pedidosPara(kConvites).size(), 2);
        // The server having the list request does not mean the table is refilled. Answering before
        // that would act on the old row 0, the invitation already answered.
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        QCOMPARE(d->findChild<QTableWidget*>()->item(0, 0)->text(), QStringLiteral("Luto"));
        d->responder(true);
        QTRY_COMPARE(servidor->pedidosPara(kConvites).size(), 3);
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        d->responder(false);
        QTRY_COMPARE(servidor->pedidosPara(kConvites).size(), 4);
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        // The notifier and this test object both outlive the test, so a connection left in place
        // would keep emptying the box record during the later ones.
        disconnect(conexao);

        // The signal carries the group id for an acceptance and an empty string for a refusal.
        QCOMPARE(*ids, QStringList({ "g1", "g2", "" }));
        // Refusing c3 last must not clear or replace the g2 of the acceptance before it.
        QCOMPARE(d->grupoAceito, QStringLiteral("g2"));
        // Each signal went out before its own box: the box of an acceptance
        // appears only in what the next signal finds, and a refusal shows none.
        const QString pronto = QStringLiteral("Convites de grupo | Pronto! Agora você faz parte do grupo "
                                              "\"%1\". Ele aparece na lista de áreas das "
                                              "Discussões.");
        // Traced: at g1 nothing has been shown; at g2 the TCC box is found; at the refusal the
        // Luto box. The check after it finds the record empty, so the refusal showed no box.
        QCOMPARE(*caixasNoSinal, QList<QStringList>({ {}, { pronto.arg("TCC") }, { pronto.arg("Luto") } }));
        QVERIFY(Caixa::mostradas().isEmpty());
        QStringList caminhos;
        for (const Pedido& p : servidor->pedidos())
            if (p.metodo == "POST") {
                // The slash in "c/2" must arrive as %2F; sent raw, it would split the id into two
                // path segments. The decision is the last segment, so the body stays empty.
                caminhos << p.caminho;
                QVERIFY(p.corpo.isEmpty());
            }
        QCOMPARE(caminhos,
            QStringList(
                { kConvites + "/c1/aceitar", kConvites + "/c%2F2/aceitar", kConvites + "/c3/recusar" }));
    }

    // A refused answer leaves no trace of acceptance, neither signal nor grupoAceito, but the list
    // is still read again, since the 409 says that the row on screen is out of date.
    void respostaRecusada()
    {
        servidor->quando("GET", kConvites, lista({ convite("c1", "g1", "TCC") }));
        servidor->quando(
            "POST", kConvites + "/c1/aceitar", ServidorApiTeste::erro(409, "convite_ja_respondido"));
        auto d = abrir();
        QSignalSpy sinal(GruposForum::Notificador::instancia(), &GruposForum::Notificador::convitesMudaram);
        d->responder(true);
        QTRY_COMPARE(servidor->pedidosPara(kConvites).size(), 2);
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        QCOMPARE(sinal.size(), 0);
        QCOMPARE(d->grupoAceito, QString());
        QCOMPARE(caixasVistas(),
            QStringList({ "Convites de grupo | Este convite já foi respondido ou cancelado." }));
    }

    // The first reading fills the table and the second fails with a 500 that is not JSON. The user
    // gets the error box, and the row already loaded stays instead of the table being emptied.
    void listaQueFalhaMantemLinhas()
    {
        servidor->quandoSequencia(
            "GET", kConvites, { lista({ convite("c1", "g1", "TCC") }), Resposta::texto(500, "x") });
        auto d = abrir();
        d->carregar();
        QTRY_COMPARE(servidor->pedidosPara(kConvites).size(), 2);
        QVERIFY(QTest::qWaitFor([&d] { return !pedidoAberto(d.get()); }, PrazosTeste::kLongoMs));
        QCOMPARE(d->findChild<QTableWidget*>()->rowCount(), 1);
        QCOMPARE(caixasVistas(), QStringList({ "Convites de grupo | Erro no servidor (código 500)." }));
    }
};

ORVELA_TESTE_MAIN(TesteConvites)
#include "tst_convites.moc"
