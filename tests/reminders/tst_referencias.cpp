#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "reminders/Referencias.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>

using Resposta = ServidorHttpTeste::Resposta;

Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

const QDate kDia(2025, 3, 12);

int naFila()
{
    return BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM referencias_fila")).toInt();
}

// `n` rows of `acao`/`motivo` at the end of the queue, patients from `primeiro`.
bool semear(int n, const QString& acao, const QString& motivo, int primeiro = 1)
{
    return BancoTeste::executar(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                       "INSERT INTO referencias_fila (acao, motivo, id_paciente, data, horario, criado_em) "
                       "SELECT ?, ?, CAST(? + i AS TEXT), '2025-03-12', '14:00', '' FROM n"),
        { n, acao, motivo.isNull() ? QVariant() : QVariant(motivo), primeiro });
}

// Each post as "path-end motivo size", and the patient ids it carried.
QStringList resumo(const QList<ServidorHttpTeste::Pedido>& pedidos, QStringList* pacientes = nullptr)
{
    QStringList r;
    for (const ServidorHttpTeste::Pedido& p : pedidos) {
        const QJsonObject c = p.json();
        const QJsonArray refs = c.value(QLatin1String("referencias")).toArray();
        r << QStringLiteral("%1 %2 %3")
                 .arg(p.caminho.section(QLatin1Char('/'), -1),
                     c.contains(QLatin1String("motivo")) ? c.value(QLatin1String("motivo")).toString()
                                                         : QStringLiteral("-"))
                 .arg(refs.size());
        if (pacientes)
            for (const QJsonValue& v : refs)
                *pacientes << v.toObject().value(QLatin1String("id_paciente")).toString();
    }
    return r;
}

} // namespace

class TesteReferencias : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        Relogio::fixar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        servidor->quandoReferencias({ Resposta::json(200, { { QStringLiteral("ok"), true } }) });
        ServidorApiTeste::usarToken(QStringLiteral("tok-referencias"));
        // Creates the queue, which has nothing to send yet.
        Referencias::reenviar();
    }
    void cleanup()
    {
        QTRY_VERIFY(!Referencias::enviando());
        ServidorApiTeste::encerrar(servidor, nullptr);
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Only a patient, a valid date and a time that reads are queued, the time
    // in the server's form; a reopening carries no reason.
    void fila_data()
    {
        QTest::addColumn<int>("paciente");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("horario");
        QTest::addColumn<QString>("guardado"); // empty: not queued
        QTest::newRow("agenda") << 7 << kDia << "07h00"
                                << "07:00";
        QTest::newRow("one-digit hour") << 7 << kDia << "7:00"
                                        << "07:00";
        QTest::newRow("trailing blank") << 7 << kDia << "07h00 "
                                        << "07:00";
        QTest::newRow("not a time") << 7 << kDia << "xx"
                                    << "";
        QTest::newRow("empty") << 7 << kDia << ""
                               << "";
        QTest::newRow("hour 24") << 7 << kDia << "24h00"
                                 << "";
        QTest::newRow("patient 0") << 0 << kDia << "07h00"
                                   << "";
        QTest::newRow("invalid date") << 7 << QDate() << "07h00"
                                      << "";
    }
    void fila()
    {
        QFETCH(int, paciente);
        QFETCH(QDate, data);
        QFETCH(QString, horario);
        QFETCH(QString, guardado);
        // Each row is stamped to the second: a clock that runs on would make
        // the stamp depend on how long the set-up took.
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        ServidorApiTeste::usarToken(QString());
        Referencias::encerrar({ { paciente, data, horario }, { 9, kDia, QStringLiteral("15h30") } },
            QStringLiteral("desmarcado"));
        Referencias::reabrir({ { paciente, data, horario } });
        QCOMPARE(naFila(), guardado.isEmpty() ? 1 : 3);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(acao || ' ' || IFNULL(motivo, 'NULL') "
                                                  "|| ' ' || id_paciente || ' ' || data || ' ' || horario || "
                                                  "' ' || criado_em, '|') FROM referencias_fila"))
                     .toString(),
            guardado.isEmpty()
                ? QStringLiteral("encerrar desmarcado 9 2025-03-12 15:30 2025-03-10 09:00:00")
                : QStringLiteral(
                    "encerrar desmarcado 7 2025-03-12 %1 2025-03-10 09:00:00|encerrar "
                    "desmarcado 9 2025-03-12 15:30 2025-03-10 09:00:00|reabrir NULL 7 2025-03-12 "
                    "%1 2025-03-10 09:00:00")
                      .arg(guardado));
        QVERIFY(servidor->pedidosReferencias().isEmpty());
    }

    // A request the database refuses leaves a trace in the log.
    void insercaoRecusada()
    {
        QVERIFY(
            BancoTeste::executar(QStringLiteral("CREATE TEMP TRIGGER cheia BEFORE INSERT ON "
                                                "referencias_fila BEGIN SELECT RAISE(ABORT, 'disco cheio'); "
                                                "END")));
        RegistroLog log;
        Referencias::encerrar({ { 7, kDia, QStringLiteral("07h00") } }, QStringLiteral("desmarcado"));
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER cheia")));
        QVERIFY(log.contem(QStringLiteral("[Referencias] pedido não guardado na fila: encerrar desmarcado "
                                          "paciente 7 2025-03-12 07:00 - disco cheio")));
        QCOMPARE(naFila(), 0);
    }

    // Groups of up to 100 rows of one action and reason, oldest first, each
    // posted after the previous answer; every value goes as text.
    void grupos_data()
    {
        QTest::addColumn<QStringList>("filas"); // "n acao motivo" in queue order
        QTest::addColumn<QStringList>("posts");
        QTest::newRow("250 closed then 30 reopened")
            << QStringList { "250 encerrar desmarcado", "30 reabrir -" }
            << QStringList { "encerrar desmarcado 100", "encerrar desmarcado 100", "encerrar desmarcado 50",
                   "reabrir - 30" };
        QTest::newRow("alternating reasons") << QStringList { "1 encerrar desmarcado", "1 encerrar remarcado",
            "1 encerrar desmarcado", "1 encerrar remarcado" }
                                             << QStringList { "encerrar desmarcado 1", "encerrar remarcado 1",
                                                    "encerrar desmarcado 1", "encerrar remarcado 1" };
    }
    void grupos()
    {
        QFETCH(QStringList, filas);
        QFETCH(QStringList, posts);
        int primeiro = 1;
        for (const QString& f : filas) {
            const QStringList p = f.split(QLatin1Char(' '));
            QVERIFY(semear(
                p.at(0).toInt(), p.at(1), p.at(2) == QLatin1String("-") ? QString() : p.at(2), primeiro));
            primeiro += p.at(0).toInt();
        }
        // Each answer waits: a post that came before the previous answer would
        // arrive less than that after it.
        constexpr int kAtrasoMs = 60;
        servidor->quandoReferencias({ Resposta::json(200, { { QStringLiteral("ok"), true } }, kAtrasoMs) });
        QList<qint64> chegadas;
        QElapsedTimer relogio;
        relogio.start();
        QObject contexto; // the connection goes with the locals it writes to
        connect(servidor, &ServidorHttpTeste::pedidoRecebido, &contexto, [&] {
            if (servidor->pedidos().last().caminho.startsWith(QLatin1String("/v1/avisos/referencias/")))
                chegadas << relogio.elapsed();
        });

        Referencias::encerrar({}, QStringLiteral("desmarcado")); // an empty list drains what waits
        QVERIFY(Referencias::enviando());
        QTRY_VERIFY_WITH_TIMEOUT(!Referencias::enviando(), 10000);
        QStringList pacientes;
        const QList<ServidorHttpTeste::Pedido> recebidos = servidor->pedidosReferencias();
        QCOMPARE(resumo(recebidos, &pacientes), posts);
        QCOMPARE(pacientes.size(), primeiro - 1);
        for (int i = 0; i < pacientes.size(); ++i)
            QCOMPARE(pacientes.at(i), QString::number(i + 1));
        const QJsonObject ref
            = recebidos.first().json().value(QLatin1String("referencias")).toArray().first().toObject();
        QCOMPARE(ref,
            (QJsonObject { { QStringLiteral("id_paciente"), QStringLiteral("1") },
                { QStringLiteral("data"), QStringLiteral("2025-03-12") },
                { QStringLiteral("horario"), QStringLiteral("14:00") } }));
        QCOMPARE(recebidos.first().cabecalho("Authorization"), QByteArray("Bearer tok-referencias"));
        QCOMPARE(naFila(), 0);
        QCOMPARE(chegadas.size(), recebidos.size());
        for (int i = 1; i < chegadas.size(); ++i)
            QVERIFY2(chegadas.at(i) - chegadas.at(i - 1) >= kAtrasoMs - 5,
                qPrintable(QStringLiteral("post %1 came %2 ms after the one before")
                               .arg(i)
                               .arg(chegadas.at(i) - chegadas.at(i - 1))));
    }

    // One drain takes the oldest 300 rows; the rest goes with the next.
    void trezentosPorVez()
    {
        QVERIFY(semear(350, QStringLiteral("encerrar"), QStringLiteral("desmarcado")));
        Referencias::reenviar();
        QTRY_VERIFY(!Referencias::enviando());
        QCOMPARE(servidor->pedidosReferencias().size(), 3);
        QCOMPARE(naFila(), 50);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT MIN(CAST(id_paciente AS INTEGER)) FROM "
                                                  "referencias_fila"))
                     .toInt(),
            301);
        Referencias::reenviar();
        QTRY_VERIFY(!Referencias::enviando());
        QCOMPARE(resumo(servidor->pedidosReferencias()).last(), QStringLiteral("encerrar desmarcado 50"));
        QCOMPARE(naFila(), 0);
    }

    // The second of three groups is answered with `resposta`: a refusal for
    // good drops it and goes on; anything else keeps it and the later rows
    // in order for the next drain.
    void segundoGrupo_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("segue");
        QTest::newRow("400 refused") << ServidorApiTeste::erro(400, QStringLiteral("referencia_invalida"))
                                     << true;
        QTest::newRow("500") << ServidorApiTeste::erro(500, QStringLiteral("interno")) << false;
        QTest::newRow("401") << ServidorApiTeste::erro(401, QStringLiteral("token_invalido")) << false;
        QTest::newRow("429") << ServidorApiTeste::erro(429, QStringLiteral("muitas_requisicoes")) << false;
        QTest::newRow("502 not JSON") << Resposta::texto(502, "<html>Bad Gateway</html>") << false;
        QTest::newRow("no answer") << Resposta::nenhuma() << false;
    }
    void segundoGrupo()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, segue);
        // The silent answer waits this out; the others come well within it.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        QVERIFY(semear(100, QStringLiteral("encerrar"), QStringLiteral("desmarcado")));
        QVERIFY(semear(2, QStringLiteral("reabrir"), QString(), 101));
        QVERIFY(semear(3, QStringLiteral("encerrar"), QStringLiteral("remarcado"), 103));
        const Resposta ok = Resposta::json(200, { { QStringLiteral("ok"), true } });
        servidor->quandoReferencias({ ok, resposta, ok });
        RegistroLog log;
        Referencias::reenviar();
        QTRY_VERIFY_WITH_TIMEOUT(!Referencias::enviando(), PrazosTeste::kLongoMs);
        QCOMPARE(
            log.contem(QStringLiteral("[Referencias] recusado pelo servidor: referencia_invalida")), segue);
        if (segue) {
            QCOMPARE(resumo(servidor->pedidosReferencias()),
                (QStringList { "encerrar desmarcado 100", "reabrir - 2", "encerrar remarcado 3" }));
            QCOMPARE(naFila(), 0);
            return;
        }
        QCOMPARE(servidor->pedidosReferencias().size(), 2);
        QCOMPARE(naFila(), 5);
        servidor->limparPedidos();
        Referencias::reenviar();
        QTRY_VERIFY(!Referencias::enviando());
        QCOMPARE(
            resumo(servidor->pedidosReferencias()), (QStringList { "reabrir - 2", "encerrar remarcado 3" }));
        QCOMPARE(naFila(), 0);
    }

    // A call during a drain only queues; its rows wait for a later drain,
    // and rows in flight stay queued until their answer.
    void duranteUmDreno()
    {
        // Long enough that the drain is still on when the call below comes.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kCaladoMs);
        QVERIFY(semear(1, QStringLiteral("encerrar"), QStringLiteral("desmarcado")));
        servidor->quandoReferencias(
            { Resposta::nenhuma(), Resposta::json(200, { { QStringLiteral("ok"), true } }) });
        Referencias::reenviar();
        QTRY_COMPARE(servidor->pedidosReferencias().size(), 1);
        QVERIFY(Referencias::enviando());
        Referencias::reabrir({ { 8, kDia, QStringLiteral("10h00") } });
        QCOMPARE(naFila(), 2);
        QTRY_VERIFY(!Referencias::enviando());
        QCOMPARE(servidor->pedidosReferencias().size(), 1);
        QCOMPARE(naFila(), 2);
        // The silent request is over: the next drain's answers get their time.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
        Referencias::reenviar();
        QTRY_VERIFY(!Referencias::enviando());
        QCOMPARE(resumo(servidor->pedidosReferencias()).mid(1),
            (QStringList { "encerrar desmarcado 1", "reabrir - 1" }));
        QCOMPARE(naFila(), 0);
    }

    // Without a token, or on a consult-only computer, nothing leaves.
    void semPermissao_data()
    {
        QTest::addColumn<bool>("soConsulta");
        QTest::newRow("no token") << false;
        QTest::newRow("consult-only") << true;
    }
    void semPermissao()
    {
        QFETCH(bool, soConsulta);
        if (soConsulta)
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        else
            ServidorApiTeste::usarToken(QString());
        Referencias::encerrar({ { 7, kDia, QStringLiteral("07h00") } }, QStringLiteral("desmarcado"));
        QVERIFY(!Referencias::enviando());
        QTest::qWait(50);
        QVERIFY(servidor->pedidosReferencias().isEmpty());
        QCOMPARE(naFila(), 1);
    }

private:
    ServidorApiTeste* servidor = nullptr;
};

ORVELA_TESTE_MAIN(TesteReferencias)
#include "tst_referencias.moc"
