// Phone change requests applied by a separate process killed at random
// moments, then run again to its end against the same stand-in server: each
// request is applied once and answered "aplicado", however the kill fell.
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorApiTeste.h"

#include "agenda/Agenda.h"
#include "app/Preferencias.h"
#include "db/DbLocal.h"
#include "notices/AvisoDados.h"
#include "phones/CelularPedidos.h"
#include "phones/Celulares.h"
#include "phones/RetratoCelular.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Kills: enough to fall in every phase of a run (opening, applying,
// answering), few enough to keep the test short.
constexpr int kMortes = 20;
const QString kCelular = QStringLiteral("cel-a");
const QByteArray kChave(32, 'k');
const QStringList kHorarios { QStringLiteral("08h00"), QStringLiteral("09h00"), QStringLiteral("10h00"),
    QStringLiteral("11h00"), QStringLiteral("14h00"), QStringLiteral("15h00"), QStringLiteral("16h00"),
    QStringLiteral("17h00") };

// One request and what it changes: a plain cancel, a charged one, or a move
// to the same time on the free day.
struct Pedido {
    QString uuid;
    QString tipo; // "cancelar", "cobrar", "remarcar"
    QDate data;
    QString horario;
    QJsonObject selado;
};

// The first Wednesday at least three days ahead; Thursday and Friday hold
// appointments too, the Monday after is free.
QDate quarta()
{
    QDate d = QDate::currentDate().addDays(3);
    while (d.dayOfWeek() != Qt::Wednesday)
        d = d.addDays(1);
    return d;
}

int contar(const QString& sql, const QVariantList& valores)
{
    return BancoTeste::valor(sql, valores).toInt();
}

// How many times the request's change stands in the agenda; for a move both
// of its writes must agree.
int vezesNaAgenda(const Pedido& p, QString* problema)
{
    const QString dia = p.data.toString(Qt::ISODate);
    if (p.tipo == QLatin1String("cobrar"))
        return contar(QStringLiteral("SELECT COUNT(*) FROM agenda_realizada WHERE data = ? AND horario = ?"),
            { dia, p.horario });
    const int canceladas = contar(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes WHERE data = ? AND "
                                                 "inicio_atendimento = ? AND id_paciente_original > 0"),
        { dia, p.horario });
    if (p.tipo == QLatin1String("cancelar"))
        return canceladas;
    const int encaixes = contar(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes WHERE data = ? AND "
                                               "inicio_atendimento = ? AND id_paciente_substituto > 0"),
        { p.data.addDays(3).toString(Qt::ISODate), p.horario });
    if (encaixes != canceladas)
        *problema = QStringLiteral("remarcação pela metade");
    return canceladas;
}

} // namespace

class TestePedidosInterrompidos : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    QList<Pedido> pedidos;
    QSet<QString> respondidos;
    QElapsedTimer desdeOLote; // since the batch went out to the running process
    bool loteServido = false;
    qint64 ultimaRespostaMs = 0; // after the batch went out

    void prepararBanco()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, token_api) VALUES (1, 'tok-pedidos')")));
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, "
                                                    "'Ana'), (2, 'Bia'), (3, 'Caio'), (4, 'Davi')")));
        static const char* const kNomes[] = { "Ana", "Bia", "Caio", "Davi" };
        for (int nr : { 2, 4, 5, 6 })
            AgendaTeste::gravarExpediente(nr, QStringLiteral("08h00-12h00|14h00-18h00"));
        for (int nr : { 4, 5, 6 })
            for (int i = 0; i < kHorarios.size(); ++i)
                AgendaTeste::gravarSemanal(nr,
                    kHorarios.at(i) + QLatin1Char('-')
                        + QString(kHorarios.at(i)).replace(3, 2, QStringLiteral("50")) + QLatin1Char(' ')
                        + QLatin1String(kNomes[i % 4]));
        QVERIFY(AgendaCelular::salvarCelular(kCelular, QStringLiteral("Meu celular"), kChave));
        CelularPedidos::criarTabelaLog();
    }

    // Wednesday's appointments cancelled, Thursday's charged, Friday's moved
    // to Monday: every request as the phone would send it now.
    void montarPedidos()
    {
        pedidos.clear();
        const QDate qua = quarta();
        const QList<QPair<QString, QDate>> dias { { QStringLiteral("cancelar"), qua },
            { QStringLiteral("cobrar"), qua.addDays(1) }, { QStringLiteral("remarcar"), qua.addDays(2) } };
        for (const auto& [tipo, dia] : dias)
            for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(dia, QStringLiteral("01h00"))) {
                if (h.tipo() != Agenda::HorarioDia::Tipo::Consulta)
                    continue;
                Pedido p { QStringLiteral("p-%1-%2").arg(tipo, h.semanal.inicio), tipo, dia, h.semanal.inicio,
                    {} };
                const QString inicio = ApiAvisos::horarioIso(h.semanal.inicio);
                QJsonObject documento { { "pedido_uuid", p.uuid }, { "v", 1 },
                    { "tipo", tipo == QLatin1String("remarcar") ? "remarcar" : "cancelar" },
                    { "sessao",
                        QJsonObject { { "id", AgendaCelular::chaveDoItem(h, dia) },
                            { "v", AgendaCelular::versaoDoItem(h, dia) },
                            { "data", dia.toString(Qt::ISODate) }, { "inicio", inicio } } } };
                if (tipo == QLatin1String("cobrar"))
                    documento.insert(QStringLiteral("cobrar"), true);
                if (tipo == QLatin1String("remarcar"))
                    documento.insert(QStringLiteral("nova"),
                        QJsonObject {
                            { "data", dia.addDays(3).toString(Qt::ISODate) }, { "inicio", inicio } });
                p.selado = ServidorApiTeste::pedidoSelado(
                    p.uuid, kCelular, kChave, QJsonDocument(documento).toJson(QJsonDocument::Compact));
                pedidos.append(p);
            }
        QCOMPARE(pedidos.size(), 3 * kHorarios.size());
    }

    // The server as it is: it hands out the requests it has no answer for,
    // and an answer it took is taken for good.
    void prepararServidor()
    {
        servidor = new ServidorApiTeste(this);
        QVERIFY(servidor->ligar());
        Preferencias::loja().sync();
        servidor->concederCracha();
        servidor->quandoListaCelulares(ServidorApiTeste::listaCelulares(
            { QJsonObject { { "id", kCelular }, { "nome", "Meu celular" }, { "pode_alterar", true } } }));
        servidor->quandoRetrato(Resposta::json(200, {}));
        servidor->quandoReferencias({ Resposta::json(200, {}) });
        servidor->quandoTratar(
            "GET", ServidorApiTeste::kPedidosCelular, [this](const ServidorHttpTeste::Pedido&) {
                QJsonArray espera;
                for (const Pedido& p : std::as_const(pedidos))
                    if (!respondidos.contains(p.uuid))
                        espera.append(p.selado);
                loteServido = true;
                desdeOLote.start();
                return ServidorApiTeste::lote(espera);
            });
        servidor->quandoTratar("POST", ServidorApiTeste::kPedidosCelular + QStringLiteral("/*"),
            [this](const ServidorHttpTeste::Pedido& pedido) {
                respondidos.insert(pedido.caminho.section(QLatin1Char('/'), 4, 4));
                ultimaRespostaMs = desdeOLote.elapsed();
                return Resposta::json(200, {});
            });
    }

    // A run of the other process; killed `matarAposMs` after the batch went
    // out when that is 0 or more. How long after the batch the last answer
    // came; -1 when a whole run did not end well.
    qint64 rodar(int matarAposMs = -1)
    {
        loteServido = false;
        ultimaRespostaMs = 0;
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // No secret store: the token stays in the database copy.
        ambiente.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        p.setProcessEnvironment(ambiente);
        p.start(QStringLiteral(AJUDANTE_CONSULTORIO), { QStringLiteral("pedidos") });
        if (matarAposMs >= 0) {
            if (QTest::qWaitFor([&] { return loteServido || p.state() == QProcess::NotRunning; }, 60000)
                && loteServido)
                QTest::qWait(int(qMax<qint64>(0, matarAposMs - desdeOLote.elapsed())));
            p.kill();
        }
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 90000)) {
            p.kill();
            p.waitForFinished();
        }
        if (matarAposMs < 0
            && !QString::fromUtf8(p.readAllStandardOutput()).startsWith(QLatin1String("pedidos ")))
            return -1;
        return loteServido ? ultimaRespostaMs : -1;
    }

    // What must hold whenever the process stops: every answer the server
    // took says "aplicado"; a request is logged as applied exactly when its
    // change stands in the agenda, once; no request is refused.
    void conferir(const QString& rodada, bool terminou)
    {
        QVERIFY2(BancoTeste::problema(DbLocal::caminhoBanco()).isEmpty(), qPrintable(rodada));
        for (const auto& [uuid, corpo] : servidor->resultadosPedidos())
            QVERIFY2(corpo == QJsonObject({ { "resultado", "aplicado" } }),
                qPrintable(rodada + QStringLiteral(": ") + uuid + QStringLiteral(" ")
                    + QString::fromUtf8(QJsonDocument(corpo).toJson(QJsonDocument::Compact))));
        for (const Pedido& p : std::as_const(pedidos)) {
            const QString resultado = BancoTeste::valor(
                QStringLiteral("SELECT resultado FROM celular_pedidos_local WHERE pedido_uuid = ?"),
                { p.uuid })
                                          .toString();
            QString problema;
            const int vezes = vezesNaAgenda(p, &problema);
            const QString onde = rodada + QStringLiteral(": ") + p.uuid + QStringLiteral(" ") + resultado
                + QStringLiteral(" ") + QString::number(vezes) + QStringLiteral(" ") + problema;
            QVERIFY2(problema.isEmpty(), qPrintable(onde));
            QVERIFY2(resultado.isEmpty() || resultado == QLatin1String("aplicado"), qPrintable(onde));
            QVERIFY2(vezes == (resultado.isEmpty() ? 0 : 1), qPrintable(onde));
            if (terminou)
                QVERIFY2(
                    resultado == QLatin1String("aplicado") && respondidos.contains(p.uuid), qPrintable(onde));
        }
    }

private Q_SLOTS:
    void init()
    {
        prepararBanco();
        montarPedidos();
        prepararServidor();
    }
    void cleanup()
    {
        delete servidor;
        servidor = nullptr;
        respondidos.clear();
        AmbienteTeste::limparDados();
    }

    void mortesAoAcaso()
    {
        // A whole run first: from its batch to its last answer (applying and
        // answering) is the window the kills fall in, however fast this
        // machine is today.
        const qint64 janela = rodar();
        QVERIFY2(janela > 0, "a primeira rodada não terminou");
        conferir(QStringLiteral("rodada inteira"), true);

        const quint32 semente = QRandomGenerator::global()->generate();
        QRandomGenerator sorte(semente);
        for (int i = 0; i < kMortes; ++i) {
            const QString rodada = QStringLiteral("semente %1, rodada %2").arg(semente).arg(i);
            cleanup();
            init();
            rodar(int(sorte.bounded(qMax<qint64>(janela, 1))));
            conferir(rodada + QStringLiteral(", morta"), false);
            QVERIFY2(rodar() >= 0, qPrintable(rodada + QStringLiteral(": a rodada seguinte não terminou")));
            conferir(rodada + QStringLiteral(", retomada"), true);
        }
    }
};

ORVELA_TESTE_MAIN(TestePedidosInterrompidos)
#include "tst_pedidosinterrompidos.moc"
