/*
 * Runs the confirmation sync against a test HTTP server and checks the requests sent, the rows and
 * cursor stored and the signals given. A test queues replies with quandoConfirmacoes(), calls
 * sincronizar(), lets the event loop run and then reads the database. The cursor in meu_cadastro
 * links the pages: the proximo_desde of one reply is the desde of the next request, in the same
 * sync or a later one. The signal atualizadas tells that answers were stored and conferidas that
 * the sync reached its end, so their counts tell partial, empty and failed syncs apart. The later
 * tests read the state of an appointment, its label and the text about the last conference.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "reminders/Confirmacoes.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QUrlQuery>

using Resposta = ServidorHttpTeste::Resposta;

// Needed to carry replies in test data: addColumn and QFETCH work through Qt's metatype system.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

const QString kToken = QStringLiteral("tok-confirmacoes");

// Builds one answer as the server sends it. The patient number goes as text and the time as 14:00,
// while the tables hold 14h00, so the sync has to convert both.
QJsonObject resposta(const QString& id, const QString& resposta, const QString& em, int idPaciente = 7,
    const QString& data = QStringLiteral("2025-03-12"), const QString& horario = QStringLiteral("14:00"))
{
    return { { QStringLiteral("confirmacao_id"), id }, { QStringLiteral("resposta"), resposta },
        { QStringLiteral("respondido_em"), em },
        { QStringLiteral("referencia"),
            QJsonObject { { QStringLiteral("id_paciente"), QString::number(idPaciente) },
                { QStringLiteral("data"), data }, { QStringLiteral("horario"), horario } } } };
}

// Gives each answer its own number and patient, so that pages neither overwrite each other nor
// share an appointment: pagina(501, 3) yields answers 501 to 503 for patients 1501 to 1503.
QJsonArray pagina(int primeiro, int quantas)
{
    QJsonArray a;
    for (int i = 0; i < quantas; ++i)
        a.append(resposta(QString::number(primeiro + i), QStringLiteral("confirmou"),
            QStringLiteral("2025-03-10T10:00:00Z"), 1000 + primeiro + i));
    return a;
}

QString cursor()
{
    return BancoTeste::valor(QStringLiteral("SELECT confirmacoes_desde FROM meu_cadastro WHERE id = 1"))
        .toString();
}

int respostas()
{
    return BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM confirmacoes_consulta")).toInt();
}

// Decoding turns %2B into a plus but leaves a bare plus as it is, so this value alone cannot tell
// whether the plus was escaped in the request.
QString desdeDe(const ServidorHttpTeste::Pedido& p)
{
    return QUrlQuery(p.consulta).queryItemValue(QStringLiteral("desde"), QUrl::FullyDecoded);
}

} // namespace

class TesteConfirmacoes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The session and the conference times live in the process and not in the database, so a
        // new database alone would not clear them.
        Sessao::detalhe::zerar();
        Confirmacoes::esquecerConferencias();
        QVERIFY(BancoTeste::abrirNovo());
        // The cursor is a column of this row. Without it the updates that set 'c0' would change
        // nothing.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Dra. Ana')")));
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(kToken);
        nam = new QNetworkAccessManager;
        // The notifier is one instance shared by all the tests; new spies make the counts start at
        // zero.
        atualizadas = new QSignalSpy(
            &Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::atualizadas);
        conferidas
            = new QSignalSpy(&Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::conferidas);
    }
    void cleanup()
    {
        delete atualizadas;
        delete conferidas;
        // The manager goes before the server and takes its open replies with it, so no request
        // outlives the server it was sent to.
        delete nam;
        nam = nullptr;
        delete servidor;
        Sessao::detalhe::zerar();
        // The limit holds for the whole process, and servidorCalado() lowers it to as little as
        // 400 ms.
        ApiHttp::definirTempoLimiteMs(30000);
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // The request: the bearer, the installation, and the cursor of the last
    // 7 days in UTC with milliseconds when none is stored.
    void primeiroPedido()
    {
        // Stopped: the cursor carries the clock's milliseconds.
        Relogio::parar(QDateTime(QDate(2025, 3, 8), QTime(9, 30), Qt::UTC));
        // The time comes as 9:05, with one digit, and must be found below as 09h05. The cursor is
        // a minute behind the stopped clock, which shows that the server's value is stored and not
        // the local time.
        servidor->quandoConfirmacoes({ ServidorApiTeste::paginaConfirmacoes(
            { resposta(QStringLiteral("1"), QStringLiteral("confirmou"),
                QStringLiteral("2025-03-08T09:00:00Z"), 7, QStringLiteral("2025-03-12"),
                QStringLiteral("9:05")) },
            QStringLiteral("2025-03-08T09:29:00.000+00:00")) });
        Confirmacoes::sincronizar(nam);
        // wait() counts only signals given after it starts, so this relies on sincronizar()
        // returning before the reply is handled.
        QVERIFY(conferidas->wait(5000));
        const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kConfirmacoes);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.first().metodo, QByteArray("GET"));
        QCOMPARE(pedidos.first().cabecalho("Authorization"), "Bearer " + kToken.toUtf8());
        QCOMPARE(pedidos.first().cabecalho("X-Instalacao"), Sessao::idInstalacao().toUtf8());
        QCOMPARE(desdeDe(pedidos.first()), QStringLiteral("2025-03-01T09:30:00.000Z"));
        QCOMPARE(atualizadas->count(), 1);
        QCOMPARE(conferidas->count(), 1);
        // The cursor is kept as the server wrote it, with +00:00 and not rewritten to Z.
        QCOMPARE(cursor(), QStringLiteral("2025-03-08T09:29:00.000+00:00"));
        // The time as the agenda writes it, so the agenda finds the answer.
        QCOMPARE(Confirmacoes::estadoDaConsulta(7, QDate(2025, 3, 12), QStringLiteral("09h05")),
            int(Confirmacoes::Confirmou));

        // The next sync starts from the stored cursor; its '+' reaches the
        // server as a plus, not as a space.
        servidor->limparPedidos();
        servidor->quandoConfirmacoes({ ServidorApiTeste::paginaConfirmacoes({}) });
        Confirmacoes::sincronizar(nam);
        QVERIFY(conferidas->wait(5000));
        const auto segundo = servidor->pedidosPara(ServidorApiTeste::kConfirmacoes);
        QCOMPARE(segundo.size(), 1);
        // Looks at the raw query, because desdeDe() would show a correct cursor even with an
        // unescaped plus.
        QVERIFY(!segundo.first().consulta.contains(QLatin1Char('+')));
        QCOMPARE(desdeDe(segundo.first()), QStringLiteral("2025-03-08T09:29:00.000+00:00"));
        // An empty page: conferred, nothing announced, the cursor kept.
        QCOMPARE(atualizadas->count(), 1);
        QCOMPARE(conferidas->count(), 2);
        QCOMPARE(cursor(), QStringLiteral("2025-03-08T09:29:00.000+00:00"));
    }

    // Nothing leaves without a token, on a consult-only computer or without a manager.
    void naoSincroniza()
    {
        // A good reply is ready although none should be fetched: a request sent by mistake would
        // then succeed and show up in the counts.
        servidor->quandoConfirmacoes({ ServidorApiTeste::paginaConfirmacoes({}) });
        Confirmacoes::sincronizar(nullptr);
        // Each call has a single reason to stay quiet. The flag is therefore put back before the
        // token is emptied; otherwise the last call would not prove that the token matters.
        Sessao::detalhe::estado().somenteConsulta = true;
        Confirmacoes::sincronizar(nam);
        Sessao::detalhe::estado().somenteConsulta = false;
        ServidorApiTeste::usarToken(QString());
        Confirmacoes::sincronizar(nam);
        // No signal can be awaited when nothing is sent, so a stray request gets 200 ms to arrive.
        QTest::qWait(200);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kConfirmacoes).isEmpty());
        QCOMPARE(conferidas->count(), 0);
        QCOMPARE(atualizadas->count(), 0);
    }

    // A full page asks for the next one, at most ten in one sync.
    void paginas_data()
    {
        QTest::addColumn<QList<int>>("tamanhos"); // answers per page the server has
        QTest::addColumn<int>("esperados");
        QTest::newRow("499 ends there") << QList<int> { 499 } << 1;
        // 500 answers make a full page, after which there may be more; 499 end the sync without a
        // second request.
        QTest::newRow("500 asks again") << QList<int> { 500, 3 } << 2;
        // The parentheses matter: they make eleven pages of 500, while braces would make two
        // pages, of 11 and 500.
        QTest::newRow("ten full pages, no eleventh") << QList<int>(11, 500) << 10;
    }
    void paginas()
    {
        QFETCH(QList<int>, tamanhos);
        QList<Resposta> rs;
        int primeiro = 1;
        for (int i = 0; i < tamanhos.size(); ++i) {
            rs << ServidorApiTeste::paginaConfirmacoes(
                pagina(primeiro, tamanhos.at(i)), QStringLiteral("cursor-%1").arg(i + 1));
            // The numbering goes on across pages: with sizes 500 and 3, the second page starts at
            // 501.
            primeiro += tamanhos.at(i);
        }
        servidor->quandoConfirmacoes(rs);
        Confirmacoes::sincronizar(nam);
        QVERIFY(conferidas->wait(20000));
        const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kConfirmacoes);
        QFETCH(int, esperados);
        QCOMPARE(pedidos.size(), esperados);
        // Request i must carry the cursor of the page before it. Request 0 is left out, as it
        // starts from the clock and not from a page.
        for (int i = 1; i < pedidos.size(); ++i)
            QCOMPARE(desdeDe(pedidos.at(i)), QStringLiteral("cursor-%1").arg(i));
        // After ten pages the cursor is cursor-10, so the next sync can take up the eleventh.
        QCOMPARE(cursor(), QStringLiteral("cursor-%1").arg(esperados));
        // One announcement covers the whole sync, however many pages stored answers.
        QCOMPARE(atualizadas->count(), 1);
        QCOMPARE(conferidas->count(), 1);
    }

    // A page that fails after stored answers: announced once, not conferred,
    // the cursor of the last good page kept.
    void segundaPaginaFalha()
    {
        // The first page must hold 500 answers, or the sync would end there and never meet the
        // error.
        servidor->quandoConfirmacoes(
            { ServidorApiTeste::paginaConfirmacoes(pagina(1, 500), QStringLiteral("c1")),
                ServidorApiTeste::erro(500, QStringLiteral("interno")) });
        Confirmacoes::sincronizar(nam);
        QVERIFY(atualizadas->wait(10000));
        // Gives a conferidas that came after atualizadas time to be counted before the check for
        // zero.
        QTest::qWait(100);
        QCOMPARE(atualizadas->count(), 1);
        QCOMPARE(conferidas->count(), 0);
        // The 500 answers stay stored, and the next sync starts after them instead of asking for
        // them again.
        QCOMPARE(cursor(), QStringLiteral("c1"));
        QCOMPARE(respostas(), 500);
    }

    // No answer is lost: when the database refuses one, the page's answers and
    // its cursor stay out together, and the page comes again.
    void respostaRecusadaSeguraCursor()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET confirmacoes_desde = 'c0'")));
        // Refuses answer 2 alone, so that the page fails halfway and not as a whole.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TRIGGER recusa BEFORE INSERT ON confirmacoes_consulta WHEN NEW.confirmacao_id = '2' "
            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        const Resposta r = ServidorApiTeste::paginaConfirmacoes(
            { resposta(QStringLiteral("1"), QStringLiteral("confirmou"), QStringLiteral("t1")),
                resposta(QStringLiteral("2"), QStringLiteral("nao_vai"), QStringLiteral("t2"), 8) },
            QStringLiteral("c1"));
        servidor->quandoConfirmacoes({ r });
        Confirmacoes::sincronizar(nam);
        // No signal is expected, so the wait is for the request to reach the server, and then 200
        // ms for its reply to be handled.
        QTRY_COMPARE_WITH_TIMEOUT(servidor->pedidosPara(ServidorApiTeste::kConfirmacoes).size(), 1, 5000);
        QTest::qWait(200);
        QCOMPARE(cursor(), QStringLiteral("c0"));
        // The trigger lets answer 1 through, so zero rows means that it was held back along with
        // answer 2.
        QCOMPARE(respostas(), 0);
        QCOMPARE(conferidas->count(), 0);
        QCOMPARE(atualizadas->count(), 0);

        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER recusa")));
        // No new reply is queued; this sync relies on the server giving the same page again.
        Confirmacoes::sincronizar(nam);
        QVERIFY(conferidas->wait(5000));
        // The list still holds the request of the first sync, so the last one is read. Starting
        // again from c0 is what brings the refused page back.
        QCOMPARE(
            desdeDe(servidor->pedidosPara(ServidorApiTeste::kConfirmacoes).last()), QStringLiteral("c0"));
        QCOMPARE(respostas(), 2);
        QCOMPARE(cursor(), QStringLiteral("c1"));
    }

    // Replies the program must survive: nothing stored wrongly, the cursor
    // as it should be, the next sync free to try again.
    void respostasRuins_data()
    {
        QTest::addColumn<Resposta>("r");
        QTest::addColumn<bool>("conferida");
        QTest::addColumn<QString>("cursorDepois");
        QTest::addColumn<int>("gravadas");
        // Sends the body with status 200, so these rows test the content and not the error path.
        const auto json = [](const QByteArray& b) { return Resposta::texto(200, b); };
        // Counts as an empty page: the conference took place, nothing is stored and the cursor
        // stays.
        QTest::newRow("not JSON") << json("<html>erro</html>") << true << "c0" << 0;
        // The two fields are read apart: a respostas of the wrong type yields no answers, but the
        // valid cursor beside it is still stored.
        QTest::newRow("respostas not an array")
            << json(R"({"respostas": {"a": 1}, "proximo_desde": "c1"})") << true << "c1" << 0;
        QTest::newRow("cursor not a string")
            << json(R"({"respostas": [], "proximo_desde": 17})") << true << "c0" << 0;
        // An HTTP error, unlike an odd body with status 200, does not count as a conference.
        QTest::newRow("401") << ServidorApiTeste::erro(401, QStringLiteral("token_invalido")) << false << "c0"
                             << 0;
        QTest::newRow("500") << ServidorApiTeste::erro(500, QStringLiteral("interno")) << false << "c0" << 0;
        // Values of other types are stored as empty text, never as null, so
        // one malformed answer does not stall the sync.
        QTest::newRow("mistyped values")
            << json("{\"respostas\": [{\"confirmacao_id\": \"9\", \"resposta\": 1, \"respondido_em\": null, "
                    "\"referencia\": {\"id_paciente\": 7, \"data\": [\"x\"], \"horario\": \"25h99\"}}, "
                    "{\"confirmacao_id\": \"10\"}, 5], \"proximo_desde\": \"c1\"}")
            << true << "c1" << 3;
    }
    void respostasRuins()
    {
        QFETCH(Resposta, r);
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET confirmacoes_desde = 'c0'")));
        servidor->quandoConfirmacoes({ r });
        Confirmacoes::sincronizar(nam);
        // Some rows give no signal at all, so the wait follows the request and not a spy.
        esperarPagina();
        QFETCH(bool, conferida);
        QCOMPARE(conferidas->count(), conferida ? 1 : 0);
        QTEST(cursor(), "cursorDepois");
        // In the mistyped page the array holds two objects and the bare number 5, and all three
        // become rows.
        QTEST(respostas(), "gravadas");
        QCOMPARE(
            BancoTeste::valor(
                QStringLiteral(
                    "SELECT COUNT(*) FROM confirmacoes_consulta WHERE confirmacao_id IS NULL OR id_paciente "
                    "IS "
                    "NULL OR data IS NULL OR horario IS NULL OR resposta IS NULL OR respondido_em IS NULL"))
                .toInt(),
            0);
        // A time that does not read is kept as received and matches no row.
        if (respostas() > 0)
            QCOMPARE(
                BancoTeste::valor(
                    QStringLiteral("SELECT horario FROM confirmacoes_consulta WHERE confirmacao_id = '9'"))
                    .toString(),
                QStringLiteral("25h99"));
    }

    // A silent server, or a body above the envelope's limit, ends the page
    // as a failure: no conference, no stored answer.
    void servidorCalado_data()
    {
        QTest::addColumn<Resposta>("r");
        QTest::newRow("never answers") << Resposta::nenhuma();
        // Apart from its size the body is a valid empty page with cursor c1. If it were accepted,
        // the cursor would move and conferidas would count one.
        QByteArray grande = "{\"respostas\": [], \"proximo_desde\": \"c1\", \"x\": \"";
        // The filler alone passes the limit by 10 bytes, before the rest of the JSON is added.
        grande += QByteArray(ApiHttp::kMaxCorpoResposta + 10, 'a');
        grande += "\"}";
        QTest::newRow("over 16 MiB") << Resposta::texto(200, grande);
    }
    void servidorCalado()
    {
        QFETCH(Resposta, r);
        if (r.corpo.isEmpty())
            r.semResposta = true;
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET confirmacoes_desde = 'c0'")));
        servidor->quandoConfirmacoes({ r });
        // Only the silent server waits a deadline out.
        ApiHttp::definirTempoLimiteMs(r.calada() ? 400 : PrazosTeste::kLongoMs);
        Confirmacoes::sincronizar(nam);
        esperarPagina();
        QCOMPARE(conferidas->count(), 0);
        QCOMPARE(cursor(), QStringLiteral("c0"));
        // A failed page leaves no time of conference, so the text is the same as before the first
        // sync.
        QCOMPARE(Confirmacoes::textoConferencia(),
            QStringLiteral("Ainda não houve conferência desde que o Orvela foi aberto"));
    }

    // The latest answer wins; then whether a reminder asked.
    void estado_data()
    {
        QTest::addColumn<QStringList>("linhas"); // confirmacao_id|resposta|respondido_em
        QTest::addColumn<bool>("pediu");
        // 0 is nothing asked, 1 waiting, 2 confirmed and 3 not going.
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("rotulo");
        // An answer also outranks the request: a reminder asked here, yet the state is 3 and not
        // 1.
        QTest::newRow("later answer wins")
            << QStringList { "1|confirmou|2025-03-10T10:00:00Z", "2|nao_vai|2025-03-10T11:00:00Z" } << true
            << 3 << "❌ Não vai";
        // The numbers are compared as numbers: 10 beats 9, although as text "9" would come last.
        QTest::newRow("same time: larger number wins")
            << QStringList { "10|confirmou|2025-03-10T10:00:00Z", "9|nao_vai|2025-03-10T10:00:00Z" } << false
            << 2 << "✅ Confirmou";
        // An unknown answer is passed over, and the state falls back to the request.
        QTest::newRow("other answer while asked")
            << QStringList { "1|talvez|2025-03-10T10:00:00Z" } << true << 1 << "⏳ Aguardando";
        // Only the lower-case word is recognized, and with no request to fall back on the state is
        // 0.
        QTest::newRow("case matters")
            << QStringList { "1|Confirmou|2025-03-10T10:00:00Z" } << false << 0 << "-";
        QTest::newRow("nothing asked") << QStringList {} << false << 0 << "-";
        QTest::newRow("asked, no answer") << QStringList {} << true << 1 << "⏳ Aguardando";
    }
    void estado()
    {
        QFETCH(QStringList, linhas);
        for (const QString& l : linhas) {
            const QStringList p = l.split(QLatin1Char('|'));
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, "
                    "resposta, respondido_em) VALUES (?, 7, '2025-03-12', '14h00', ?, ?)"),
                { p.at(0), p.at(1), p.at(2) }));
        }
        QFETCH(bool, pediu);
        // A reminder row exists even when pediu is false, with com_confirmacao 0, so it is the
        // flag that counts and not the row. The 15h00 request must not leak into the 14h00
        // appointment of the same patient.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, com_confirmacao) VALUES "
                           "('2025-03-12', '14h00', 7, ?), ('2025-03-12', '15h00', 7, 1)"),
            { pediu ? 1 : 0 }));
        const int e = Confirmacoes::estadoDaConsulta(7, QDate(2025, 3, 12), QStringLiteral("14h00"));
        QTEST(e, "estado");
        QTEST(Confirmacoes::rotuloEstado(e), "rotulo");
        // Patient 8 has no rows, so the answers of patient 7 at the same day and time must not
        // show.
        QCOMPARE(Confirmacoes::estadoDaConsulta(8, QDate(2025, 3, 12), QStringLiteral("14h00")), 0);
    }

    // The states run from 0 to 3; a number just outside gets the same dash as 0.
    void rotulosForaDaFaixa()
    {
        QCOMPARE(Confirmacoes::rotuloEstado(-1), QStringLiteral("-"));
        QCOMPARE(Confirmacoes::rotuloEstado(4), QStringLiteral("-"));
    }

    void conferencia()
    {
        Relogio::fixar(QDateTime(QDate(2025, 3, 10), QTime(14, 5)));
        // 14:05 plus 300 seconds gives the 14h10 in the text.
        Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(300));
        QCOMPARE(Confirmacoes::textoConferencia(),
            QStringLiteral("Ainda não houve conferência desde que o Orvela foi aberto · Próxima: 14h10"));
        // A next conference at 14:04 is already past, so that part of the text is dropped.
        Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(-60));
        QCOMPARE(Confirmacoes::textoConferencia(),
            QStringLiteral("Ainda não houve conferência desde que o Orvela foi aberto"));

        // An empty page is enough to count as a conference; its time is the fixed 14:05.
        servidor->quandoConfirmacoes({ ServidorApiTeste::paginaConfirmacoes({}) });
        Confirmacoes::sincronizar(nam);
        QVERIFY(conferidas->wait(5000));
        Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(300));
        QCOMPARE(
            Confirmacoes::textoConferencia(), QStringLiteral("Última conferência: 14h05 · Próxima: 14h10"));
    }

private:
    // Runs the loop until the page was asked for and its answer, or its
    // deadline, dealt with: no request of the sync is still open.
    void esperarPagina()
    {
        // Both conditions are needed: a request the server has seen may still be waiting for its
        // reply, so the manager must have none open either.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return !servidor->pedidosPara(ServidorApiTeste::kConfirmacoes).isEmpty()
                    && !pedidoAberto(nam);
            },
            PrazosTeste::kLongoMs));
        // Exactly one request also shows that a failed page is not asked for again within the same
        // sync.
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kConfirmacoes).size(), 1);
    }

    // The four objects are made in init() and deleted in cleanup(), so they are valid only while a
    // test runs.
    ServidorApiTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    QSignalSpy* atualizadas = nullptr;
    QSignalSpy* conferidas = nullptr;
};

ORVELA_TESTE_MAIN(TesteConfirmacoes)
#include "tst_confirmacoes.moc"
