/*
 * Runs payment polls against a test server and checks the rows they leave in the database, the
 * signals they send and the lines they log. A test queues one or more server pages, lets a poll
 * run to its end and then reads the tables. The cursor stored in meu_cadastro links one poll to
 * the next, so many tests poll twice: once to book and once to show that nothing is booked or told
 * again. Database, server, network manager and clock are set up afresh before each test. Spies and
 * log recorders must exist before the poll they observe.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/PedidosAbertos.h"
#include "support/RegistroLog.h"
#include "support/ServidorRecebimentosTeste.h"

#include "app/Relogio.h"
#include "receiving/RecebimentosLocal.h"
#include "receiving/RecebimentosSync.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QUrlQuery>

#include <time.h>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;

namespace {

const QString kPagamentos = QStringLiteral("/v1/recebimentos/pagamentos");
// The "desde" value a poll sends while meu_cadastro holds no cursor yet. primeiraBusca checks
// this, and paginas uses it as a cursor that did not move.
const QString kInicio = QStringLiteral("2026-01-01T00:00:00.000Z");

// Builds one payment as the server lists it. The defaults fit the rows made in init(): charge c1
// and account number 17. The default time, 01:30 UTC on April 1, is 22:30 on March 31 in São
// Paulo, which is why the tests expect 31/03/2026. The patient id goes out as text, and
// registrado_em becomes "reg-" plus the id, so a cursor that stopped at p1 reads "reg-p1".
QJsonObject item(const QString& id, int paciente, qint64 valor, const QString& cobranca = QStringLiteral("c1"),
    const QString& pagoEm = QStringLiteral("2026-04-01T01:30:00Z"))
{
    return QJsonObject { { QStringLiteral("pagamento_id"), id }, { QStringLiteral("cobranca_id"), cobranca },
        { QStringLiteral("valor_centavos"), valor }, { QStringLiteral("devolvido_centavos"), 0 },
        { QStringLiteral("ambiente"), QStringLiteral("producao") }, { QStringLiteral("pago_em"), pagoEm },
        { QStringLiteral("registrado_em"), QStringLiteral("reg-") + id },
        { QStringLiteral("conta_id"), QStringLiteral("17") },
        { QStringLiteral("referencia"), QJsonObject { { QStringLiteral("id_paciente"), QString::number(paciente) } } } };
}

// Returns a changed copy. The object comes in by value, so one base payment can serve many cases.
// An undefined value removes the key, which is how a missing field is simulated; a JSON null would
// be stored as null instead.
QJsonObject com(QJsonObject o, const QString& chave, const QJsonValue& v)
{
    if (v.isUndefined())
        o.remove(chave);
    else
        o.insert(chave, v);
    return o;
}

// One successful page. `proximo` is the cursor the client should send as "desde" on its next
// request.
Resposta pagina(const QJsonArray& itens, const QString& proximo)
{
    return Resposta::json(200, { { QStringLiteral("pagamentos"), itens }, { QStringLiteral("proximo_desde"), proximo } });
}

QString desdeDe(const Pedido& p)
{
    // Full decoding turns escapes such as %3A back into characters, so the result compares
    // directly with a plain cursor text.
    return QUrlQuery(p.consulta).queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
}

int contar(const QString& sql, const QVariantList& valores = {})
{
    // A NULL or a value that is not a number comes out as 0, so an expected 0 does not by itself
    // prove that a row exists.
    return BancoTeste::valor(sql, valores).toInt();
}

QString texto(const QString& sql, const QVariantList& valores = {})
{
    // NULL becomes an empty text. The tests use this with group_concat, which yields NULL over an
    // empty table: an expected empty text then means no rows.
    return BancoTeste::valor(sql, valores).toString();
}

// `n` payments the program already knows, "k1".."kn", settled.
QJsonArray conhecidos(int n)
{
    QJsonArray a;
    for (int i = 1; i <= n; ++i)
        a << item(QStringLiteral("k%1").arg(i), 1, 100);
    return a;
}

} // namespace

// The fixture is one patient, one unpaid session, one account with settlement and one open charge.
// The tests expect a payment made by item() with 15000 centavos to match all four.
class TesteRecebimentosSync : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Created in init() and deleted in cleanup(). sincronizar() also asks it whether a request is
    // still open.
    QNetworkAccessManager* nam = nullptr;
    // Must be 1: the session and the charge in init(), and the rows of marcarConhecidos(), write
    // the patient id as a literal 1.
    int ana = 0;
    int consulta = 0;
    int sicoob = 0; // the account with automatic settlement (number "17" on the server)

    // One poll, until its last page was handled: it asked for `pedidos`
    // pages and none of its requests is still open, however loaded the
    // machine.
    void sincronizar(int pedidos = 1)
    {
        // The server counts requests over the whole test, so the helper compares with the count
        // before the poll. A second call in the same test therefore still takes the pages of its
        // own poll.
        const int antes = int(servidor->pedidosPara(kPagamentos).size());
        RecebimentosSync::sincronizar(nam);
        // Both conditions matter: a request that reached the server may not be answered yet, and
        // between two pages there may be no open request although another one follows. A failed
        // check here leaves this helper but not the calling test, which goes on to its next line.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return int(servidor->pedidosPara(kPagamentos).size()) - antes >= pedidos
                    && !pedidoAberto(nam);
            },
            PrazosTeste::kLongoMs));
        // The wait accepts more requests than expected, so this exact comparison is what catches a
        // poll that asks for a page too many.
        QCOMPARE(int(servidor->pedidosPara(kPagamentos).size()) - antes, pedidos);
    }

    // Inserts the same ids that conhecidos(n) lists: for n = 3 the rows are k1, k2 and k3, all
    // "baixado". The recursion emits its first row without testing the limit, so n must be at
    // least 1.
    void marcarConhecidos(int n)
    {
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO recebimento_pagamentos (pagamento_id, situacao, id_paciente) SELECT 'k' || i, 'baixado', 1 FROM n"),
            { n }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Three hours behind UTC: the local date of a payment at 01:30 UTC is the day before.
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library read the TZ variable just set; the expected dates in these tests
        // depend on it.
        tzset();
        qRegisterMetaType<QStringList>();
    }

    // Builds the starting state. The patient goes in before the session and the charge, which
    // refer to it by id, and the poll finds a server token because one is set here. Tests that
    // need other conditions change them afterwards.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Dra. Ana')")));
        ana = BancoTeste::inserir(QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Ana Souza')"));
        // Stops the test early if the first patient did not get id 1, since the statements below
        // rely on it.
        QCOMPARE(ana, 1);
        // A finished session charged at 150 with nothing paid. It is the debt that a 15000 centavo
        // payment is expected to fill, because the ledger holds reais and the server sends
        // centavos.
        consulta = BancoTeste::inserir(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, valor_pago, "
            "fechamento_dia) VALUES ('2026-03-20', '10h00', 1, 1, 150, 0, 1)"));
        sicoob = BancoTeste::inserir(QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, conta_id) VALUES ('Sicoob PJ', 'empresa', '17')"));
        QVERIFY(sicoob > 0);
        // The open charge c1 for the same 150 reais. A booked payment moves its status from ATIVA
        // to CONCLUIDA.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, idempotencia, cobranca_id, status) "
            "VALUES (1, 15000, 'k', 'c1', 'ATIVA')")));
        Caixa::ativarModoTeste();
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
        // Fixes "today" at April 10, 2026, some days after the payment dates in the fixtures, so
        // results do not depend on the day the tests run.
        Relogio::fixar(QDateTime(QDate(2026, 4, 10), QTime(12, 0)));
    }

    // The network manager goes before the server, so no client request outlives the server it
    // talks to. The session state and the clock are global and would otherwise carry over into the
    // next test.
    void cleanup()
    {
        delete nam;
        delete servidor;
        Sessao::detalhe::zerar();
        Relogio::liberar();
    }

    // ---- Settling ------------------------------------------------------------

    void primeiraBusca()
    {
        QSignalSpy baixas(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas);
        const int bia = BancoTeste::inserir(QStringLiteral("INSERT INTO meus_pacientes (nome) VALUES ('Bia')"));
        // Two payments on one page. p1 matches charge c1 and account 17. p2 names a charge that is
        // not in the table, an account number 99 that no row has, and a time with its own offset
        // and milliseconds; it must be booked all the same.
        servidor->quando("GET", kPagamentos,
            pagina({ item(QStringLiteral("p1"), ana, 15000), com(item(QStringLiteral("p2"), bia, 5000, QStringLiteral("c9"),
                                                                   QStringLiteral("2026-04-02T15:00:00.250-03:00")),
                                                                   QStringLiteral("conta_id"), QStringLiteral("99")) },
                QStringLiteral("cur-2")));
        sincronizar();
        QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).at(0)), kInicio);
        // Rows are sorted in the inner query so that the joined text has a fixed order. p1 falls
        // on March 31 by local time and carries the account's row id. p2 stays on April 2, as its
        // offset equals local time, and gets account 0 because 99 is unknown.
        QCOMPARE(texto(QStringLiteral(
                     "SELECT group_concat(id_paciente || '|' || data || '|' || valor_pago || '|' || "
                     "origem || '|' || id_conta_recebimento || '|' || estornado, ' ') FROM "
                     "(SELECT * FROM mp_pagamentos ORDER BY id)")),
            QStringLiteral("1|2026-03-31|150|pix|%1|0 2|2026-04-02|50|pix|0|0").arg(sicoob));
        QCOMPARE(texto(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = 'c1'")),
            QStringLiteral("CONCLUIDA"));
        QCOMPARE(texto(QStringLiteral("SELECT group_concat(pagamento_id || '|' || situacao || '|' || id_mp_pagamento "
                                      "|| '|' || pago_em, ' ') FROM (SELECT * FROM recebimento_pagamentos ORDER BY "
                                      "pagamento_id)")),
            QStringLiteral("p1|baixado|1|2026-04-01T01:30:00Z p2|baixado|2|2026-04-02T15:00:00.250-03:00"));
        // The ledger entry was also applied to the open session: its valor_pago went from 0 to
        // 150.
        QCOMPARE(contar(QStringLiteral("SELECT valor_pago FROM agenda_realizada WHERE id = ?"), { consulta }), 150);
        QCOMPARE(texto(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro")), QStringLiteral("cur-2"));
        QCOMPARE(baixas.size(), 1);
        // The arguments are the number of payments booked, whether they are test payments, and one
        // text line per payment.
        QCOMPARE(baixas.at(0).at(0).toInt(), 2);
        QCOMPARE(baixas.at(0).at(1).toBool(), false);
        QCOMPARE(baixas.at(0).at(2).toStringList(),
            (QStringList { QStringLiteral("Ana Souza — R$ 150,00, pago em 31/03/2026"),
                QStringLiteral("Bia — R$ 50,00, pago em 02/04/2026") }));

        // Listed again, by a server that did not move: known, nothing more.
        servidor->quando("GET", kPagamentos, pagina({ item(QStringLiteral("p1"), ana, 15000) }, QStringLiteral("cur-2")));
        sincronizar();
        QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).at(1)), QStringLiteral("cur-2"));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 2);
        QCOMPARE(baixas.size(), 1);
    }

    // When the server returns the stored cursor and no items, the poll must end without a signal
    // and without a payment record.
    void nadaNovoNaoEscreveNada()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET recebimento_pagamentos_desde = 'cur-1'")));
        QSignalSpy baixas(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas);
        servidor->quando("GET", kPagamentos, pagina({}, QStringLiteral("cur-1")));
        sincronizar();
        QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).at(0)), QStringLiteral("cur-1"));
        QCOMPARE(baixas.size(), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos")), 0);
    }

    void semNadaParaBuscarNaoPergunta_data()
    {
        // Each row gives one condition that is expected to stop a poll before its first request.
        // The first row removes both the account with settlement and the open charge.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("somenteConsulta");
        QTest::newRow("nothing that could be paid")
            << "DELETE FROM contas_recebimento; UPDATE recebimento_cobrancas SET status = 'CONCLUIDA'" << "tok" << false;
        QTest::newRow("no server token") << QString() << QString() << false;
        QTest::newRow("consult-only computer") << QString() << "tok" << true;
    }
    void semNadaParaBuscarNaoPergunta()
    {
        QFETCH(QString, sql);
        QFETCH(QString, token);
        QFETCH(bool, somenteConsulta);
        // The text is cut at "; " and run one statement at a time. Empty parts are skipped, so a
        // row without SQL runs nothing.
        for (const QString& s : sql.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            QVERIFY(BancoTeste::executar(s));
        ServidorApiTeste::usarToken(token);
        Sessao::detalhe::estado().somenteConsulta = somenteConsulta;
        // A payment is ready on the server, so a request sent by mistake would find something to
        // fetch.
        servidor->quando("GET", kPagamentos, pagina({ item(QStringLiteral("p1"), ana, 15000) }, QStringLiteral("x")));
        RecebimentosSync::sincronizar(nam);
        // Nothing signals that a request was not sent, so the test gives it 100 ms to appear.
        // sincronizar(0) would not do here: with no request open its wait is over at once.
        QTest::qWait(100);
        QVERIFY(servidor->pedidosPara(kPagamentos).isEmpty());
        Sessao::detalhe::zerar();
    }

    // ---- Pages ---------------------------------------------------------------

    void paginas_data()
    {
        // A further page is requested after exactly this combination: 500 items and a cursor that
        // is present and different from the one sent. With 500 items and "cur-2" the poll asks
        // twice; with 499 items, the same cursor or an empty one, it asks once and stops.
        QTest::addColumn<int>("itens");
        QTest::addColumn<QString>("proximo");
        QTest::addColumn<int>("pedidos");
        QTest::newRow("full page, cursor moved: one more") << 500 << "cur-2" << 2;
        QTest::newRow("499: the last page") << 499 << "cur-2" << 1;
        QTest::newRow("full page, cursor did not move") << 500 << kInicio << 1;
        QTest::newRow("full page, no cursor") << 500 << "" << 1;
    }
    void paginas()
    {
        QFETCH(int, itens);
        QFETCH(QString, proximo);
        QFETCH(int, pedidos);
        // All listed payments are already recorded, so the pages have nothing to book and the test
        // is about paging alone.
        marcarConhecidos(itens);
        servidor->quandoSequencia("GET", kPagamentos, { pagina(conhecidos(itens), proximo), pagina({}, proximo) });
        sincronizar(pedidos);
        if (pedidos == 2)
            QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).at(1)), proximo);
        // A cursor equal to the one sent is not stored: the field stays empty. The other rows
        // expect the value the server returned, which is empty in the last one.
        QCOMPARE(texto(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro")),
            proximo == kInicio ? QString() : proximo);
    }

    // The first page holds 497 known and 3 new payments, 500 in all, so a second request follows.
    // If that one brings 2 more, the single signal reports 5; if it fails, it still reports the 3
    // already booked.
    void umAvisoPorBusca_data()
    {
        QTest::addColumn<bool>("segundaFalha");
        QTest::addColumn<int>("quantidade");
        QTest::newRow("both pages answered") << false << 5;
        QTest::newRow("second request fails") << true << 3;
    }
    void umAvisoPorBusca()
    {
        QFETCH(bool, segundaFalha);
        QFETCH(int, quantidade);
        marcarConhecidos(497);
        QJsonArray primeira = conhecidos(497);
        for (int i = 1; i <= 3; ++i)
            primeira << item(QStringLiteral("n%1").arg(i), ana, 1000);
        // Here 500 is the HTTP status of a server error and has nothing to do with the page size.
        const Resposta segunda = segundaFalha ? Resposta::json(500, { { "erro", "interno" } })
                                              : pagina({ item(QStringLiteral("n4"), ana, 1000), item(QStringLiteral("n5"), ana, 1000) },
                                                  QStringLiteral("cur-3"));
        servidor->quandoSequencia("GET", kPagamentos, { pagina(primeira, QStringLiteral("cur-2")), segunda });
        QSignalSpy baixas(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas);
        RegistroLog log;
        sincronizar(2);
        QCOMPARE(baixas.size(), 1);
        QCOMPARE(baixas.at(0).at(0).toInt(), quantidade);
        QCOMPARE(baixas.at(0).at(2).toStringList().size(), quantidade);
        // The cursor is kept page by page. After a failed second request it stands at "cur-2", so
        // the next poll starts behind the page that was handled.
        QCOMPARE(texto(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro")),
            segundaFalha ? QStringLiteral("cur-2") : QStringLiteral("cur-3"));
        QCOMPARE(log.contem(QStringLiteral("RecebimentosSync: falha ao buscar pagamentos -")), segundaFalha);
    }

    void buscaSemResposta()
    {
        servidor->quando("GET", kPagamentos, Resposta::nenhuma());
        // Shortens the client's time limit so that an unanswered request ends after 300 ms. It
        // must be set before the poll and put back afterwards, or the next request would run under
        // the short limit too.
        ApiHttp::definirTempoLimiteMs(300);
        RegistroLog log;
        sincronizar();
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
        // Running out of time is not logged with the text used for a server error, unlike in
        // umAvisoPorBusca.
        QVERIFY(!log.contem(QStringLiteral("falha ao buscar pagamentos")));
        // The poll ended: the next one asks again, from the same cursor.
        servidor->quando("GET", kPagamentos, pagina({}, kInicio));
        sincronizar();
        QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).last()), kInicio);
    }

    // ---- Test payments ---------------------------------------------------------

    void pagamentoDeTeste_data()
    {
        // A sandbox payment is booked when the stored preference or the screen is set to sandbox;
        // one of the two is enough. With both in production it is recorded as "ignorado_teste".
        QTest::addColumn<QString>("preferencia");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("situacao");
        QTest::newRow("both in production: ignored") << "producao" << "producao" << "ignorado_teste";
        QTest::newRow("stored in test") << "sandbox" << "producao" << "baixado";
        QTest::newRow("screen in test") << "producao" << "sandbox" << "baixado";
    }
    void pagamentoDeTeste()
    {
        QFETCH(QString, preferencia);
        QFETCH(QString, tela);
        QFETCH(QString, situacao);
        RecebimentosLocal::salvarPreferencia({ QStringLiteral("empresa"), preferencia });
        RecebimentosLocal::salvarAmbienteDaTela(tela);
        QSignalSpy baixas(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas);
        servidor->quando("GET", kPagamentos,
            pagina({ com(item(QStringLiteral("t1"), ana, 15000), QStringLiteral("ambiente"), QStringLiteral("sandbox")) },
                QStringLiteral("cur-2")));
        sincronizar();
        QCOMPARE(texto(QStringLiteral("SELECT situacao FROM recebimento_pagamentos")), situacao);
        const bool baixado = situacao == QLatin1String("baixado");
        // A booked test payment is marked "pix_teste" in the ledger, which keeps it apart from the
        // "pix" of a real one.
        QCOMPARE(texto(QStringLiteral("SELECT group_concat(origem) FROM mp_pagamentos")),
            baixado ? QStringLiteral("pix_teste") : QString());
        // An ignored test payment must not close the charge, since no real money arrived for it.
        QCOMPARE(texto(QStringLiteral("SELECT status FROM recebimento_cobrancas")),
            baixado ? QStringLiteral("CONCLUIDA") : QStringLiteral("ATIVA"));
        QCOMPARE(baixas.size(), baixado ? 1 : 0);
        if (baixado) {
            // The second argument tells the receiver that the payments are tests; the text line
            // carries "(TESTE)" as well.
            QCOMPARE(baixas.at(0).at(1).toBool(), true);
            QCOMPARE(baixas.at(0).at(2).toStringList(),
                QStringList { QStringLiteral("Ana Souza — R$ 150,00, pago em 31/03/2026 (TESTE)") });
        }
    }

    // ---- Money that cannot be booked by itself ---------------------------------

    void pagamentoSemBaixa_data()
    {
        // Each row is one item as the server might send it. An expected situation of "baixado"
        // marks the case that is booked after all; an empty one means that no record is written,
        // because the item has no usable payment id.
        QTest::addColumn<QJsonValue>("item");
        QTest::addColumn<QString>("situacao"); // the record's; empty: none
        QTest::addColumn<QString>("trecho"); // of the text for the user

        const QJsonObject base = item(QStringLiteral("p1"), 1, 15000, QStringLiteral("c1"));
        // The patient id is read as text, so the number 1 does not count as patient 1 although
        // that patient exists.
        const QJsonObject numero { { QStringLiteral("id_paciente"), 1 } };
        QTest::newRow("patient id as a number") << QJsonValue(com(base, QStringLiteral("referencia"), numero))
                                                << "paciente_nao_encontrado"
                                                << "Chegou no banco um PIX de R$ 150,00, pago em 31/03/2026 (cobrança nº c1)";
        QTest::newRow("deleted patient") << QJsonValue(item(QStringLiteral("p1"), 42, 15000)) << "paciente_nao_encontrado"
                                         << "o paciente desta cobrança não foi encontrado";
        QTest::newRow("no reference") << QJsonValue(com(base, QStringLiteral("referencia"), QJsonValue::Undefined))
                                      << "paciente_nao_encontrado" << "Registre esse pagamento à mão no Financeiro";
        // Without an id there is nothing to store the payment under, but the user is still told
        // the amount, the date and the charge.
        QTest::newRow("no payment id") << QJsonValue(com(base, QStringLiteral("pagamento_id"), QJsonValue::Undefined))
                                       << "" << "R$ 150,00, pago em 31/03/2026 (cobrança nº c1)";
        QTest::newRow("payment id an object")
            << QJsonValue(com(base, QStringLiteral("pagamento_id"), QJsonObject { { "a", 1 } })) << "" << "ilegíveis";
        QTest::newRow("zero amount") << QJsonValue(com(base, QStringLiteral("valor_centavos"), 0)) << "dados_invalidos"
                                     << "um PIX de valor ilegível, pago em 31/03/2026";
        QTest::newRow("negative amount") << QJsonValue(com(base, QStringLiteral("valor_centavos"), -500))
                                         << "dados_invalidos" << "valor ilegível";
        // This amount still fits a signed 64-bit integer, whose limit is about 9.22e18, yet it is
        // refused as unreadable.
        QTest::newRow("huge amount") << QJsonValue(com(base, QStringLiteral("valor_centavos"), 9.0e18))
                                     << "dados_invalidos" << "valor ilegível";
        // A fraction of a centavo makes the amount unreadable; it is not rounded to 150 or 151.
        QTest::newRow("amount a fraction") << QJsonValue(com(base, QStringLiteral("valor_centavos"), 150.5))
                                           << "dados_invalidos" << "valor ilegível";
        QTest::newRow("amount a word") << QJsonValue(com(base, QStringLiteral("valor_centavos"), QStringLiteral("cem")))
                                       << "dados_invalidos" << "valor ilegível";
        // Digits sent as text are accepted: "15000" is booked like the number 15000 and gives no
        // warning.
        QTest::newRow("amount as text is read") << QJsonValue(com(base, QStringLiteral("valor_centavos"), QStringLiteral("15000")))
                                                << "baixado" << "";
        QTest::newRow("unreadable date") << QJsonValue(com(base, QStringLiteral("pago_em"), QStringLiteral("ontem")))
                                         << "dados_invalidos" << "R$ 150,00, pago em data ilegível";
        // The digits look like a date, but a JSON number is not accepted as one.
        QTest::newRow("date a number") << QJsonValue(com(base, QStringLiteral("pago_em"), 20260401))
                                       << "dados_invalidos" << "data ilegível";
        // An item that is not an object has no fields at all, so amount, date and charge number
        // are all replaced by their fallback words.
        QTest::newRow("item a number") << QJsonValue(7) << "" << "valor ilegível, pago em data ilegível (cobrança nº sem número)";
        QTest::newRow("item an array") << QJsonValue(QJsonArray { 1, 2 }) << "" << "ilegíveis";
    }
    void pagamentoSemBaixa()
    {
        // This local name hides the item() helper for the rest of the method; what goes into the
        // page below is the value from the data row.
        QFETCH(QJsonValue, item);
        QFETCH(QString, situacao);
        QFETCH(QString, trecho);
        QSignalSpy avisos(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::pagamentoSemBaixa);
        servidor->quando("GET", kPagamentos, pagina({ item }, QStringLiteral("cur-2")));
        sincronizar();
        const bool baixado = situacao == QLatin1String("baixado");
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), baixado ? 1 : 0);
        QCOMPARE(texto(QStringLiteral("SELECT group_concat(situacao) FROM recebimento_pagamentos")), situacao);
        // Money that was not booked must be reported exactly once, and booked money not at all.
        QCOMPARE(avisos.size(), baixado ? 0 : 1);
        if (!baixado)
            QVERIFY2(avisos.at(0).at(0).toString().contains(trecho), qPrintable(avisos.at(0).at(0).toString()));
        // Told once: the same payment listed again says nothing more.
        if (!situacao.isEmpty()) {
            // The server lists the same item again. The record written by the first poll lets the
            // second one recognise it, so rows without a record are left out of this check.
            sincronizar();
            QCOMPARE(avisos.size(), baixado ? 0 : 1);
            QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), baixado ? 1 : 0);
        }
    }

    // ---- Refunds ---------------------------------------------------------------

    void devolucoes()
    {
        QSignalSpy devolucoes(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::devolucao);
        // Kept in a variable because the second page lists it again with a refund. No test
        // preference is set, so this sandbox payment is not booked.
        QJsonObject teste = com(item(QStringLiteral("t1"), ana, 9000, QStringLiteral("c7")), QStringLiteral("ambiente"),
            QStringLiteral("sandbox"));
        servidor->quando("GET", kPagamentos,
            pagina({ item(QStringLiteral("p1"), ana, 15000), teste,
                       com(item(QStringLiteral("p2"), ana, 4000, QStringLiteral("c8")), QStringLiteral("devolvido_centavos"), 1500) },
                QStringLiteral("cur-2")));
        sincronizar();
        // p2 arrives with 15 of its 40 reais already refunded and is still booked at 40. The
        // refund is left to the user, who gets one message about it.
        QCOMPARE(texto(QStringLiteral("SELECT group_concat(valor_pago, ' ') FROM (SELECT valor_pago FROM "
                                      "mp_pagamentos ORDER BY id)")),
            QStringLiteral("150 40"));
        QCOMPARE(devolucoes.size(), 1);
        QCOMPARE(devolucoes.at(0).at(0).toString(),
            QStringLiteral("O PIX de R$ 40,00 recebido de Ana Souza em 31/03/2026 já veio com R$ 15,00 DEVOLVIDOS pelo "
                           "app do banco.\n\nA baixa foi feita pelo valor pago. Confira e corrija o pagamento desse "
                           "paciente."));

        // p1 now has a new refund, p2 repeats the 1500 centavos already reported, and t1 was not
        // booked. One more message is therefore expected, for p1.
        servidor->quando("GET", kPagamentos,
            pagina({ com(item(QStringLiteral("p1"), ana, 15000), QStringLiteral("devolvido_centavos"), 3000),
                       com(teste, QStringLiteral("devolvido_centavos"), 9000),
                       com(item(QStringLiteral("p2"), ana, 4000), QStringLiteral("devolvido_centavos"), 1500) },
                QStringLiteral("cur-3")));
        sincronizar();
        QCOMPARE(devolucoes.size(), 2);
        QCOMPARE(devolucoes.at(1).at(0).toString(),
            QStringLiteral("O PIX de R$ 150,00 recebido de Ana Souza em 31/03/2026 teve R$ 30,00 DEVOLVIDOS pelo app "
                           "do banco.\n\nO Financeiro não foi alterado sozinho: confira e corrija o pagamento desse "
                           "paciente (por exemplo, estornando e registrando o valor que ficou)."));
        // The refund of an ignored test payment is not written to its record, nor is it reported.
        QCOMPARE(contar(QStringLiteral("SELECT devolvido_centavos FROM recebimento_pagamentos WHERE pagamento_id = 't1'")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 2);

        sincronizar(); // the same refunds again
        QCOMPARE(devolucoes.size(), 2);
    }

    // ---- A payment is booked at most once ----------------------------------------

    void falhaNaBaixaDesfazTudo_data()
    {
        // Each trigger makes a different write of the booking fail. All rows expect the same end
        // state, so the writes must stand or fall together wherever the error comes. The triggers
        // share one name, so that the test can drop any of them.
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QString>("erro");
        QTest::newRow("ledger applications fail")
            << "CREATE TRIGGER falha BEFORE INSERT ON mp_pagamento_consulta BEGIN SELECT RAISE(ABORT, 'sem aplicar'); END"
            << "sem aplicar";
        QTest::newRow("record write fails")
            << "CREATE TRIGGER falha BEFORE INSERT ON recebimento_pagamentos BEGIN SELECT RAISE(ABORT, 'sem registro'); END"
            << "sem registro";
        QTest::newRow("charge update fails")
            << "CREATE TRIGGER falha BEFORE UPDATE ON recebimento_cobrancas BEGIN SELECT RAISE(ABORT, 'sem cobranca'); END"
            << "sem cobranca";
        QTest::newRow("ledger insert fails")
            << "CREATE TRIGGER falha BEFORE INSERT ON mp_pagamentos BEGIN SELECT RAISE(ABORT, 'sem pagamento'); END"
            << "sem pagamento";
    }
    void falhaNaBaixaDesfazTudo()
    {
        QFETCH(QString, gatilho);
        QFETCH(QString, erro);
        QVERIFY(BancoTeste::executar(gatilho));
        const QJsonArray itens { item(QStringLiteral("p1"), ana, 15000), item(QStringLiteral("p2"), ana, 5000) };
        servidor->quandoSequencia("GET", kPagamentos, { pagina(itens, QStringLiteral("cur-9")), pagina(itens, QStringLiteral("cur-9")) });
        QSignalSpy baixas(RecebimentosSync::Notificador::instancia(), &RecebimentosSync::Notificador::baixasFeitas);
        RegistroLog log;
        sincronizar();
        // Neither payment may leave a trace: no ledger entry, no application to a session, no
        // record, no paid amount and no closed charge.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamento_consulta")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT valor_pago FROM agenda_realizada WHERE id = ?"), { consulta }), 0);
        QCOMPARE(texto(QStringLiteral("SELECT status FROM recebimento_cobrancas WHERE cobranca_id = 'c1'")), QStringLiteral("ATIVA"));
        // Both failed; the next poll starts at the first.
        QCOMPARE(texto(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro")), QStringLiteral("reg-p1"));
        QVERIFY(log.contem(QStringLiteral("RecebimentosSync: falha ao dar baixa no pagamento p1 - ")));
        QVERIFY(log.contem(erro));
        // The signal reports bookings that were made, so a poll in which every one failed sends
        // none.
        QCOMPARE(baixas.size(), 0);

        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        // With the trigger gone, the same two payments are fetched from "reg-p1" and booked. A
        // further poll then leaves the count at 2, as both have their records by now.
        sincronizar();
        QCOMPARE(desdeDe(servidor->pedidosPara(kPagamentos).last()), QStringLiteral("reg-p1"));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 2);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM recebimento_pagamentos WHERE situacao = 'baixado'")), 2);
        sincronizar();
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 2);
    }

    // Not knowing whether a payment was booked is no reason to book it.
    void consultaQueFalhaNaoBaixa()
    {
        servidor->quando("GET", kPagamentos, pagina({ item(QStringLiteral("p1"), ana, 15000) }, QStringLiteral("cur-2")));
        sincronizar();
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 1);
        // The table gives way to a view of the same name that has just the pagamento_id column.
        // Reading any other column from it fails, so the lookup ends in an error and not in "not
        // found".
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE recebimento_pagamentos RENAME TO guardado")));
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE VIEW recebimento_pagamentos AS SELECT 1 AS pagamento_id")));
        RegistroLog log;
        sincronizar();
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM mp_pagamentos")), 1);
        QVERIFY(log.contem(QStringLiteral("RecebimentosSync: falha ao procurar o pagamento p1")));
        // The first poll had stored "cur-2". The failed lookup moves the cursor back to the
        // payment's own mark, so that a later poll asks for it again.
        QCOMPARE(texto(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro")), QStringLiteral("reg-p1"));
    }
};

ORVELA_TESTE_MAIN(TesteRecebimentosSync)
#include "tst_recebimentossync.moc"
