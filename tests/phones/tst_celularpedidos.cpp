/*
 * Runs CelularPedidos::processar against a local HTTP server and a fresh database, and checks the
 * four places where a run leaves its mark: the agenda, the log table, the answers sent back and
 * the totals. A case scripts the server's batches and replies first, then starts a run, then reads
 * the database and what the server recorded. The run is asynchronous, so rodar waits for the end
 * callback, which Fim counts. Requests are sealed here with the key that init stores for the
 * phone, so a case makes one unreadable by sealing it with another key or by damaging the element
 * afterwards.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorApiTeste.h"

#include "agenda/Agenda.h"
#include "app/Relogio.h"
#include "phones/CelularPedidos.h"
#include "phones/Celulares.h"
#include "phones/RetratoCelular.h"
#include "reminders/Confirmacoes.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <sodium.h>

#include <cstdlib>
#include <ctime>

using Resposta = ServidorHttpTeste::Resposta;
// Lets a Resposta travel as a test data column and come back through QFETCH. The macro specialises
// a Qt template, so it has to stay at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// A Monday, two days before kQuarta, so the appointment the requests act on still lies ahead of
// the clock.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(10, 0));
const QDate kQuarta(2025, 3, 12);
// Weekdays count from Sunday as 1 here, which makes Wednesday 4. QDate::dayOfWeek gives 3 for the
// same day, so the two must not be mixed.
constexpr int kNrQuarta = 4;
const QString kCelular = QStringLiteral("cel-a");

// The same letter gives the same key: 'k' matches the one init stores for the phone, and 'z'
// stands for a key this computer does not have.
QByteArray chaveFixa(char c)
{
    return QByteArray(32, c);
}

// A document that cancels Ana's Wednesday appointment as the agenda stands,
// with the keys of `extra` on top.
QByteArray cancelarAna(const QString& uuid, const QJsonObject& extra = {})
{
    // The id and version are read from the agenda as it is at this moment, so the call must come
    // after init has written the weekly slot and before a run changes it. With no matching slot
    // the document goes out without the two keys.
    QJsonObject sessao { { "data", "2025-03-12" }, { "inicio", "14:00" } };
    for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(kQuarta, QStringLiteral("01h00")))
        if (h.semanal.nomePaciente == QLatin1String("Ana")) {
            sessao["id"] = AgendaCelular::chaveDoItem(h, kQuarta);
            sessao["v"] = AgendaCelular::versaoDoItem(h, kQuarta);
        }
    // The outer "v" is a constant 1, unlike the "v" inside sessao, which comes from versaoDoItem
    // and follows the appointment.
    QJsonObject documento { { "pedido_uuid", uuid }, { "v", 1 }, { "tipo", "cancelar" },
        { "sessao", sessao } };
    // insert replaces a key that is already there, so an extra of {"tipo": "remarcar"} turns the
    // cancellation into a reschedule of the same session.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        documento.insert(it.key(), it.value());
    return QJsonDocument(documento).toJson(QJsonDocument::Compact);
}

// A document that names a session that does not exist: refused, nothing written.
QByteArray sessaoSumida(const QString& uuid)
{
    // No slot that init writes has the id 999. The date and the 15:00 still matter, because the
    // log's description of the refusal repeats them as "qua 12/03 15h00".
    return QJsonDocument(QJsonObject { { "pedido_uuid", uuid }, { "v", 1 }, { "tipo", "remarcar" },
                             { "sessao",
                                 QJsonObject { { "id", "s:999:2025-03-12" }, { "v", "0" }, { "data", "2025-03-12" },
                                     { "inicio", "15:00" } } } })
        .toJson(QJsonDocument::Compact);
}

// Joins seven columns so that one comparison covers the row. In SQL a NULL in any of them makes
// the whole result NULL, so a match also proves that none of them is NULL.
QString linhaDoLog(const QString& uuid)
{
    return BancoTeste::valor(QStringLiteral("SELECT celular_id || '|' || tipo || '|' || resultado || '|' || motivo || "
                                            "'|' || descricao || '|' || resultado_enviado || '|' || observacao "
                                            "FROM celular_pedidos_local WHERE pedido_uuid = ?"),
        { uuid })
        .toString();
}

int linhasDoLog()
{
    return BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM celular_pedidos_local")).toInt();
}

// A run's end: the totals `fim` got, and how many times.
struct Fim {
    int vezes = 0;
    // Minus one is a total no run reports, so a comparison with 0 cannot pass just because the end
    // never came.
    int aplicados = -1;
    int recusados = -1;
    // The callback holds a pointer to this object, so the Fim has to stay alive and in place until
    // the run has ended.
    CelularPedidos::Fim funcao()
    {
        return [this](int a, int r) {
            ++vezes;
            aplicados = a;
            recusados = r;
        };
    }
};

} // namespace

// QtTest calls init and cleanup around each data row as well as each plain test, so each one gets
// its own database, server and manager.
class TesteCelularPedidos : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // Lent to processar for the run. gerenciadorSome deletes and replaces it, so cleanup has to
    // pass on whatever this points to by then.
    QNetworkAccessManager* nam = nullptr;

    // Runs once and waits for its end.
    void rodar(Fim& fim)
    {
        // The wait stops as soon as the count reaches 1, so a second end arriving later goes
        // unseen here; variosLotes looks for that one. On a timeout the macro returns from this
        // helper, not from the test that called it.
        CelularPedidos::processar(nam, fim.funcao());
        QTRY_COMPARE_WITH_TIMEOUT(fim.vezes, 1, PrazosTeste::kLongoMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any date is converted, and tzset makes the C library read it again. The times
        // expected in formatarMomento rest on this zone.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        // sodium_init gives 0 the first time, 1 when it had already run and -1 on failure, so both
        // of the first two pass.
        QVERIFY(sodium_init() >= 0);
    }
    void init()
    {
        // semRodada leaves somenteConsulta set when it ends, so the session state has to be
        // cleared before each case.
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        Relogio::fixar(kAgora);
        // The afternoon hours run from 14h00 to 18h00, so the 15:00 that a reschedule asks for
        // falls inside them and is free.
        AgendaTeste::gravarExpediente(kNrQuarta, QStringLiteral("08h00-12h00|14h00-18h00"));
        AgendaTeste::gravarSemanal(kNrQuarta, QStringLiteral("14h00-14h50 Ana"));
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana')")));
        AgendaCelular::salvarCelular(kCelular, QStringLiteral("Meu celular"), chaveFixa('k'));
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // Plain successful replies for the calls around a run, so that a case scripts only the
        // reply it is about.
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares({}));
        servidor->quandoRetrato(Resposta::json(200, {}));
        servidor->quandoResultadoPedido(Resposta::json(200, {}));
        ServidorApiTeste::usarToken(QStringLiteral("tok-pedidos"));
        nam = new QNetworkAccessManager;
    }
    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nam);
        nam = nullptr;
        servidor = nullptr;
        ServidorApiTeste::usarToken(QString());
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Without a manager, without a token or on a consult-only computer
    // nothing is sent and the end comes at once with zeros.
    void semRodada_data()
    {
        QTest::addColumn<QString>("falta");
        QTest::newRow("sem gerenciador") << "gerenciador";
        QTest::newRow("sem token") << "token";
        QTest::newRow("só consulta") << "consulta";
    }
    void semRodada()
    {
        QFETCH(QString, falta);
        if (falta == QLatin1String("token"))
            ServidorApiTeste::usarToken(QString());
        if (falta == QLatin1String("consulta"))
            Sessao::detalhe::estado().somenteConsulta = true;
        Fim fim;
        // Calls processar directly instead of through rodar: the count is compared with no event
        // loop in between, so the end must come before the call returns.
        CelularPedidos::processar(falta == QLatin1String("gerenciador") ? nullptr : nam, fim.funcao());
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.aplicados, 0);
        QCOMPARE(fim.recusados, 0);
        // Gives a fetch sent by mistake the time to reach the server before the count of 0 is
        // read.
        QTest::qWait(100);
        QCOMPARE(servidor->buscasDeLote(), 0);
    }

    // One batch of every kind of element: each gets its outcome, its log row
    // and one answer; the run ends once with its totals, a new copy and both
    // signals.
    void umLote()
    {
        const QByteArray chave = chaveFixa('k');
        // Valid base64 whose 40 bytes nobody sealed, whereas the next element is not even base64.
        // Both must end in the same refusal.
        QJsonObject curto = ServidorApiTeste::pedidoSelado("p-curto", kCelular, chave, QByteArray());
        curto["cifrado"] = QString::fromLatin1(QByteArray(40, 'x').toBase64());
        QJsonObject naoBase64 = ServidorApiTeste::pedidoSelado("p-b64", kCelular, chave, cancelarAna("p-b64"));
        naoBase64["cifrado"] = QStringLiteral("@@não é base64@@");
        QJsonObject numero = ServidorApiTeste::pedidoSelado("p-num", QStringLiteral("17"), chave, sessaoSumida("p-num"));
        // The element carries the id as a JSON number although it was sealed for the text "17". It
        // can only open if the number becomes that text before the key is looked up, which is why
        // a phone "17" is saved with the same key.
        numero["celular_id"] = 17;
        AgendaCelular::salvarCelular(QStringLiteral("17"), QStringLiteral("Outro"), chave);
        // Eleven elements but nine outcomes: the one with an empty uuid is passed over, and the
        // repeated p-sumida counts once. That leaves p-ok applied and eight refused, and the same
        // nine rows in the log.
        const QJsonArray pedidos {
            ServidorApiTeste::pedidoSelado("p-ok", kCelular, chave, cancelarAna("p-ok")),
            ServidorApiTeste::pedidoSelado("p-sumida", kCelular, chave, sessaoSumida("p-sumida")),
            ServidorApiTeste::pedidoSelado("p-outra-chave", kCelular, chaveFixa('z'), sessaoSumida("p-outra-chave")),
            ServidorApiTeste::pedidoSelado("p-estranho", "cel-x", chave, sessaoSumida("p-estranho")),
            ServidorApiTeste::pedidoSelado("p-troca", kCelular, chave, cancelarAna("p-outro")),
            ServidorApiTeste::pedidoSelado("p-lixo", kCelular, chave, "[1, 2"),
            ServidorApiTeste::pedidoSelado("", kCelular, chave, cancelarAna("")),
            ServidorApiTeste::pedidoSelado("p-sumida", kCelular, chave, sessaoSumida("p-sumida")),
            curto, naoBase64, numero,
        };
        servidor->quandoLotes({ ServidorApiTeste::lote(pedidos), ServidorApiTeste::lote({}) });
        // A spy records from its construction on, so both must exist before the run starts.
        QSignalSpy processados(CelularPedidos::Notificador::instancia(), &CelularPedidos::Notificador::processados);
        QSignalSpy atualizadas(&Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::atualizadas);

        Fim fim;
        rodar(fim);
        QCOMPARE(fim.aplicados, 1);
        QCOMPARE(fim.recusados, 8);
        // Eleven elements are fewer than kLoteCheio, so the run does not ask again and the empty
        // second batch stays unused.
        QCOMPARE(servidor->buscasDeLote(), 1);
        QCOMPARE(processados.size(), 1);
        QCOMPARE(processados.at(0).at(0).toInt(), 1);
        QCOMPARE(processados.at(0).at(1).toInt(), 8);
        QCOMPARE(atualizadas.size(), 1);
        // The new copy may reach the server after the run's end callback, hence the wait.
        QTRY_VERIFY(!servidor->retratos().isEmpty());

        // The columns from resultado onwards for a request that did not open. Its tipo column is
        // empty, since the type is inside the sealed document, but the refusal is still answered
        // and acknowledged (the 1).
        const QString naoAbre = QStringLiteral("recusado|invalido|Pedido que este computador não consegue abrir|1|");
        QCOMPARE(linhaDoLog("p-ok"), "cel-a|cancelar|aplicado||Cancelada (sem cobrar): Ana, qua 12/03 14h00|1|");
        QCOMPARE(linhaDoLog("p-sumida"),
            "cel-a|remarcar|recusado|sessao_mudou|qua 12/03 15h00 (a sessão não existe mais)|1|");
        QCOMPARE(linhaDoLog("p-outra-chave"), "cel-a||" + naoAbre);
        QCOMPARE(linhaDoLog("p-estranho"), "cel-x||" + naoAbre);
        // The document opened, so its type is logged, but the uuid inside is p-outro while the
        // element says p-troca. p-lixo opens too, but its text is broken JSON, so it has no type
        // to log.
        QCOMPARE(linhaDoLog("p-troca"), "cel-a|cancelar|recusado|invalido|Pedido com identificação diferente|1|");
        QCOMPARE(linhaDoLog("p-lixo"), "cel-a||recusado|invalido|Pedido com identificação diferente|1|");
        QCOMPARE(linhaDoLog("p-curto"), "cel-a||" + naoAbre);
        QCOMPARE(linhaDoLog("p-b64"), "cel-a||" + naoAbre);
        QCOMPARE(linhaDoLog("p-num"), "17|remarcar|recusado|sessao_mudou|qua 12/03 15h00 (a sessão não existe mais)|1|");
        QCOMPARE(linhasDoLog(), 9);
        // The opened document is kept; the one that did not open, not.
        QVERIFY(BancoTeste::valor(QStringLiteral(
            "SELECT conteudo FROM celular_pedidos_local WHERE pedido_uuid = 'p-ok'")).toString().contains("cancelar"));
        // QString treats null and empty as equal, so this passes for a NULL column as well as for
        // an empty text.
        QCOMPARE(BancoTeste::valor(QStringLiteral(
            "SELECT conteudo FROM celular_pedidos_local WHERE pedido_uuid = 'p-curto'")).toString(), QString());

        // One answer per request, with the code of a refusal.
        QHash<QString, QJsonObject> respostas;
        // A second answer for the same uuid would silently replace the first in the hash, so it is
        // caught before the insert.
        for (const auto& r : servidor->resultadosPedidos()) {
            QVERIFY2(!respostas.contains(r.first), qPrintable(r.first));
            respostas.insert(r.first, r.second);
        }
        QCOMPARE(respostas.size(), 9);
        // Compares the whole object, so an applied request must be answered without any "motivo"
        // key.
        QCOMPARE(respostas.value("p-ok"), QJsonObject({ { "resultado", "aplicado" } }));
        QCOMPARE(respostas.value("p-sumida"), QJsonObject({ { "resultado", "recusado" }, { "motivo", "sessao_mudou" } }));
        QCOMPARE(respostas.value("p-curto"), QJsonObject({ { "resultado", "recusado" }, { "motivo", "invalido" } }));
        // The cancellation is in the agenda, and its reminder queued to close.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes")).toInt(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT acao || ' ' || motivo FROM referencias_fila")).toString(),
            QStringLiteral("encerrar desmarcado"));
    }

    // A log row that cannot be written takes its agenda change back: the
    // request is refused, nothing of it stays in the agenda or the reminder
    // queue, and a later run may still apply it.
    void logRecusadoDesfazAMudanca_data()
    {
        QTest::addColumn<QJsonObject>("extra"); // on top of the cancel of Ana's appointment
        QTest::addColumn<QString>("quando"); // the trigger's condition
        QTest::addColumn<QString>("descricao"); // of the refusal, when it could be logged
        // This condition blocks just the row of an applied request, so the refusal that replaces
        // it can still be logged. The condition "1" in the last row blocks each insert, refusals
        // included.
        QTest::newRow("cancelar") << QJsonObject() << "NEW.resultado = 'aplicado'"
                                  << "Cancelar Ana, qua 12/03 14h00";
        QTest::newRow("cobrar") << QJsonObject { { "cobrar", true } } << "NEW.resultado = 'aplicado'"
                                << "Falta cobrada: Ana, qua 12/03 14h00";
        QTest::newRow("remarcar") << QJsonObject { { "tipo", "remarcar" },
            { "nova", QJsonObject { { "data", "2025-03-12" }, { "inicio", "15:00" } } } }
                                  << "NEW.resultado = 'aplicado'"
                                  << "Remarcada: Ana, qua 12/03 14h00 → qua 12/03 15h00";
        QTest::newRow("nenhuma linha") << QJsonObject() << "1"
                                       << "";
    }
    void logRecusadoDesfazAMudanca()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, quando);
        QFETCH(QString, descricao);
        const QByteArray documento = cancelarAna("p-1", extra);
        // The trigger needs an existing table, and no run has taken place yet in this fresh
        // database.
        CelularPedidos::criarTabelaLog();
        // In SQLite, RAISE(ABORT) undoes the failing statement and leaves an open transaction as
        // it was, so the agenda change does not vanish by itself: processar has to take it back.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER disco_cheio BEFORE INSERT ON "
                                                    "celular_pedidos_local WHEN %1 BEGIN SELECT RAISE(ABORT, "
                                                    "'disco cheio'); END")
                                         .arg(quando)));
        servidor->quandoLotes({ ServidorApiTeste::lote(
            { ServidorApiTeste::pedidoSelado("p-1", kCelular, chaveFixa('k'), documento) }) });
        Fim fim;
        rodar(fim);
        QCOMPARE(fim.aplicados, 0);
        QCOMPARE(fim.recusados, 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes")).toInt(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_realizada")).toInt(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM referencias_fila")).toInt(), 0);
        QCOMPARE(servidor->resultadosPedidos().size(), 1);
        // The reason is "outro", not "sessao_mudou" or "invalido": the request itself was good and
        // the write failed.
        QCOMPARE(servidor->resultadosPedidos().at(0).second,
            QJsonObject({ { "resultado", "recusado" }, { "motivo", "outro" } }));
        // Fields 2 to 4 are resultado, motivo and descricao. The description is that of the change
        // that was tried, so the log still says what the phone wanted.
        if (descricao.isEmpty())
            QCOMPARE(linhasDoLog(), 0);
        else
            QCOMPARE(linhaDoLog("p-1").section(QLatin1Char('|'), 2, 4), "recusado|outro|" + descricao);

        // Once the log takes rows again, the request comes back and applies.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER disco_cheio")));
        // A request found in the log is answered from it and not applied, so the refused row has
        // to go before the same request can be tried again.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM celular_pedidos_local")));
        Fim outra;
        rodar(outra);
        QCOMPARE(outra.aplicados, 1);
    }

    // The server's word on each answer decides whether the log row counts as
    // acknowledged, and with which note.
    void respostas_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("aplicado");
        QTest::addColumn<int>("enviado");
        QTest::addColumn<QString>("observacao");
        const QString desistiu = QStringLiteral("O celular desistiu (ou o pedido venceu) depois de aplicado aqui.");
        const auto e409 = [](const char* erro) { return ServidorApiTeste::erro(409, QString::fromLatin1(erro)); };
        QTest::newRow("200") << Resposta::json(200, {}) << true << 1 << "";
        // A 404 or one of the known 409 codes settles the matter as a 200 does, so the row counts
        // as acknowledged.
        QTest::newRow("404") << ServidorApiTeste::erro(404, "nao_encontrado") << true << 1 << "";
        QTest::newRow("já registrado") << e409("resultado_ja_registrado") << true << 1 << "";
        QTest::newRow("não entregue") << e409("nao_entregue") << false << 1 << "";
        // The note depends on the local result: here the agenda was changed for a phone that had
        // given up, while in the next row nothing was changed and there is nothing to note.
        QTest::newRow("encerrado aplicado") << e409("pedido_encerrado") << true << 1 << desistiu;
        QTest::newRow("encerrado recusado") << e409("pedido_encerrado") << false << 1 << "";
        // From here down the reply does not settle the answer, so the row stays at 0 and a later
        // run may answer again, as jaNoLog shows.
        QTest::newRow("409 outro") << e409("qualquer") << true << 0 << "";
        QTest::newRow("500") << ServidorApiTeste::erro(500, "erro_interno") << true << 0 << "";
        QTest::newRow("não JSON") << Resposta::texto(502, "<html>") << true << 0 << "";
        QTest::newRow("sem resposta") << Resposta::nenhuma() << true << 0 << "";
    }
    void respostas()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, aplicado);
        QFETCH(int, enviado);
        QFETCH(QString, observacao);
        // The silent answer waits this out; the batch's answer comes well within it.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        servidor->quandoResultadoPedido(resposta);
        servidor->quandoLotes({ ServidorApiTeste::lote({ ServidorApiTeste::pedidoSelado("p-1", kCelular, chaveFixa('k'),
            aplicado ? cancelarAna("p-1") : sessaoSumida("p-1")) }) });
        Fim fim;
        rodar(fim);
        // The request counts in the totals whatever the server says to its answer, even when it
        // says nothing.
        QCOMPARE(fim.aplicados + fim.recusados, 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT resultado_enviado FROM celular_pedidos_local")).toInt(), enviado);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT observacao FROM celular_pedidos_local")).toString(), observacao);
    }

    // A request the log already holds is answered from the log: not applied,
    // not rewritten, not counted; a batch of 50 of them asks for no more.
    void jaNoLog()
    {
        // The failed reply leaves resultado_enviado at 0 after the first run, so the 1 checked at
        // the end must come from the second.
        servidor->quandoResultadoPedido(ServidorApiTeste::erro(500, "erro_interno"));
        // Built once and reused: after the first run the appointment is cancelled, and cancelarAna
        // would read a different agenda.
        const QJsonObject pedido = ServidorApiTeste::pedidoSelado("p-1", kCelular, chaveFixa('k'), cancelarAna("p-1"));
        servidor->quandoLotes({ ServidorApiTeste::lote({ pedido }) });
        Fim primeira;
        rodar(primeira);
        QCOMPARE(primeira.aplicados, 1);
        const QString recebido
            = BancoTeste::valor(QStringLiteral("SELECT recebido_em FROM celular_pedidos_local")).toString();

        // Two minutes later, a rewritten row would carry another recebido_em than the one saved
        // above.
        Relogio::fixar(kAgora.addSecs(120));
        servidor->quandoResultadoPedido(Resposta::json(200, {}));
        QJsonArray cheio;
        // A full batch normally leads to another fetch. This one holds fifty copies of a request
        // already logged, so nothing new came and the run must stop after one fetch and one
        // answer.
        for (int i = 0; i < CelularPedidos::kLoteCheio; ++i)
            cheio.append(pedido);
        // Clears the server's record, so the counts below cover the second run alone.
        servidor->limparPedidos();
        servidor->quandoLotes({ ServidorApiTeste::lote(cheio), ServidorApiTeste::lote({ pedido }) });
        QSignalSpy processados(CelularPedidos::Notificador::instancia(), &CelularPedidos::Notificador::processados);
        Fim segunda;
        rodar(segunda);
        QCOMPARE(segunda.aplicados, 0);
        QCOMPARE(segunda.recusados, 0);
        QCOMPARE(processados.size(), 0);
        QCOMPARE(servidor->buscasDeLote(), 1);
        QCOMPARE(servidor->resultadosPedidos().size(), 1);
        QCOMPARE(servidor->resultadosPedidos().at(0).second, QJsonObject({ { "resultado", "aplicado" } }));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT recebido_em FROM celular_pedidos_local")).toString(), recebido);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT resultado_enviado FROM celular_pedidos_local")).toInt(), 1);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes")).toInt(), 1);
    }

    // Full batches bring the next one after their last answer; the totals
    // cover the whole run and its end comes once.
    void variosLotes()
    {
        QList<Resposta> lotes;
        // Runs on across the batches, giving p-0 to p-102; a repeated uuid would count once and
        // spoil the total of 103.
        int n = 0;
        for (int tamanho : { 50, 50, 3 }) {
            QJsonArray pedidos;
            for (int i = 0; i < tamanho; ++i) {
                const QString uuid = QStringLiteral("p-%1").arg(n++);
                pedidos.append(ServidorApiTeste::pedidoSelado(uuid, kCelular, chaveFixa('k'), sessaoSumida(uuid)));
            }
            lotes << ServidorApiTeste::lote(pedidos);
        }
        // Should stay unused: the batch of 3 is not full, so the run ends after the third fetch.
        lotes << ServidorApiTeste::lote({});
        servidor->quandoLotes(lotes);
        QSignalSpy processados(CelularPedidos::Notificador::instancia(), &CelularPedidos::Notificador::processados);
        Fim fim;
        CelularPedidos::processar(nam, fim.funcao());
        // A call during the run ends at once and leaves the run alone.
        Fim durante;
        CelularPedidos::processar(nam, durante.funcao());
        QCOMPARE(durante.vezes, 1);
        QCOMPARE(durante.recusados, 0);
        QTRY_COMPARE_WITH_TIMEOUT(fim.vezes, 1, 15000);
        QCOMPARE(fim.recusados, 103);
        QCOMPARE(servidor->buscasDeLote(), 3);
        QCOMPARE(servidor->resultadosPedidos().size(), 103);
        QCOMPARE(processados.size(), 1);
        // Keeps the event loop going for a moment, so a second end would show in the count.
        QTest::qWait(50);
        QCOMPARE(fim.vezes, 1);
    }

    // A server that takes the fetch and never answers cannot hold phone
    // changes back: the run ends within the deadline and the next one starts.
    void servidorMudo()
    {
        // Has to be well below the time rodar waits, or the test would give up before the fetch
        // does.
        ApiHttp::definirTempoLimiteMs(300);
        servidor->quandoLotes({ Resposta::nenhuma() });
        Fim fim;
        rodar(fim);
        // The end must bring real zeros: a Fim that was never called would add up to -2.
        QCOMPARE(fim.aplicados + fim.recusados, 0);
        Fim outra;
        rodar(outra);
        // A call during a run ends without fetching, so a second fetch proves that the failed run
        // is over.
        QCOMPARE(servidor->buscasDeLote(), 2);
    }

    // The manager going away mid-run still ends the run.
    void gerenciadorSome()
    {
        servidor->quandoLotes({ Resposta::json(200, { { "pedidos", QJsonArray() } }, 300) });
        Fim fim;
        CelularPedidos::processar(nam, fim.funcao());
        // Makes sure that the fetch has reached the server, so the manager is deleted while a run
        // is under way.
        QVERIFY(servidor->esperarPedidos(1));
        // Replies are children of their manager, so this destroys the pending one too, and the run
        // cannot count on its finished signal to end.
        delete nam;
        nam = new QNetworkAccessManager;
        QTRY_COMPARE_WITH_TIMEOUT(fim.vezes, 1, PrazosTeste::kLongoMs);
        Fim outra;
        rodar(outra);
    }

    // Only a real list of phones speaks for their permissions.
    void listaSemCelulares()
    {
        servidor->quandoLotes({ ServidorApiTeste::lote({}) });
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares(
            { QJsonObject { { "id", kCelular }, { "pode_alterar", true } } }));
        Fim fim;
        rodar(fim);
        // The phone list is fetched apart from the batch, so the permission may arrive after the
        // run's end.
        QTRY_VERIFY(AgendaCelular::permissaoDoCelular(kCelular));
        // One reply has no "celulares" key and the other has a text in place of the array. Neither
        // may pass for an empty list and change the permission learnt above.
        for (const Resposta& r : { Resposta::json(200, {}), Resposta::json(200, { { "celulares", "nenhum" } }) }) {
            servidor->quandoListaCelulares(r);
            servidor->limparPedidos();
            Fim outra;
            rodar(outra);
            QTRY_COMPARE(servidor->pedidosPara(ServidorApiTeste::kListaCelulares).size(), 1);
            // The count shows that the request arrived, not that its reply was handled, so the
            // reply gets a moment before the permission is read.
            QTest::qWait(50);
            QVERIFY(AgendaCelular::permissaoDoCelular(kCelular));
        }
    }

    void formatarMomento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("visto");
        // Sao Paulo is three hours behind UTC, so 17:07Z shows as 14h07. A text with no zone, as
        // in the "local" row, is taken as local time and only loses its seconds.
        QTest::newRow("UTC") << "2025-03-05T17:07:00Z" << "05/03/2025 14h07";
        QTest::newRow("milissegundos") << "2025-03-05T17:07:00.123Z" << "05/03/2025 14h07";
        QTest::newRow("com fuso") << "2026-03-05T14:30:00-03:00" << "05/03/2026 14h30";
        QTest::newRow("local") << "2025-03-05 14:07:31" << "05/03/2025 14h07";
        QTest::newRow("não é data") << "ontem" << "ontem";
        // Shaped like a date but with an impossible hour, so the text comes back unchanged instead
        // of rolling over to the next day.
        QTest::newRow("hora 25") << "2025-03-05 25:07:31" << "2025-03-05 25:07:31";
        QTest::newRow("vazio") << "" << "";
    }
    void formatarMomento()
    {
        QFETCH(QString, texto);
        QFETCH(QString, visto);
        QCOMPARE(CelularPedidos::formatarMomento(texto), visto);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its generated moc code included after
// it, which is what the last include does.
ORVELA_TESTE_MAIN(TesteCelularPedidos)
#include "tst_celularpedidos.moc"
