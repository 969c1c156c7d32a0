/*
 * Sends phone requests to cancel, charge for or move an appointment through
 * CelularPedidos::aplicar, then checks the answer and what the database holds afterwards. Each row
 * of aplicar_data gives setup steps, a request and the expected outcome. aplicar writes the steps
 * first, and pedidoPara then builds the request from the resulting agenda. excecoes, realizadas
 * and fila flatten one table each into a string, so a row also shows which tables stayed
 * untouched. bancoRecusa sends the same kind of request while a trigger refuses a write. Clock and
 * dates are fixed, so past and future do not depend on the day of the run.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"

#include "agenda/Agenda.h"
#include "app/Relogio.h"
#include "notices/AvisoDados.h"
#include "phones/PedidoCelular.h"
#include "phones/RetratoCelular.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace CelularPedidos;

namespace {

// Monday 10/03/2025, 10h00; the requests are mostly about Wednesday 12/03.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(10, 0));
// Must stay the date of kAgora: the rows about an appointment that has already begun use this day
// with starts at or before 10h00.
const QDate kHoje(2025, 3, 10);
const QDate kQuarta(2025, 3, 12);
// The agenda's weekday numbers, one above those of QDate::dayOfWeek(), which gives 1 for Monday
// and 3 for Wednesday.
constexpr int kNrSegunda = 2;
constexpr int kNrQuarta = 4;

// The request a phone would send for the appointment that starts at `inicio`
// on `dia` as the agenda stands now, with `extra`'s keys on top (those of an
// object under "sessao" go into the session). `inicio` that matches no
// appointment gives a key of an appointment that does not exist.
QJsonObject pedidoPara(const QDate& dia, const QString& inicio, const QJsonObject& extra)
{
    // These defaults survive only when the loop below finds no appointment at `inicio`; the
    // request then names a session that the agenda cannot match.
    QJsonObject sessao { { "id", "s:999:" + dia.toString(Qt::ISODate) }, { "v", "000000000000" },
        { "data", dia.toString(Qt::ISODate) }, { "inicio", ApiAvisos::horarioIso(inicio) } };
    for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(dia, QStringLiteral("01h00"))) {
        const auto tipo = h.tipo();
        // The type is checked as well as the start, since a day's list can hold entries that are
        // not appointments. A cancelled 14h00 therefore yields no key, even though the weekly
        // entry is still there.
        if (h.semanal.inicio == inicio
            && (tipo == Agenda::HorarioDia::Tipo::Encaixe || tipo == Agenda::HorarioDia::Tipo::Consulta)) {
            // Key and version come from the same functions the agenda offers for its items, so an
            // unmodified request agrees with the agenda as it stands at this moment. Any setup
            // must be written before this call.
            sessao["id"] = AgendaCelular::chaveDoItem(h, dia);
            sessao["v"] = AgendaCelular::versaoDoItem(h, dia);
        }
    }
    // With an empty `extra` this is a complete cancellation without charge, which is why many rows
    // pass just QJsonObject().
    QJsonObject pedido { { "pedido_uuid", "p-1" }, { "v", 1 }, { "tipo", "cancelar" } };
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.key() == QLatin1String("sessao")) {
            const QJsonObject s = it.value().toObject();
            // Merged after the lookup, so a row can falsify one field and keep the others true.
            // With `inicio` 09h00 and an extra start of 23:00, the key and version still belong to
            // the 09h00 appointment.
            for (auto j = s.begin(); j != s.end(); ++j)
                sessao[j.key()] = j.value();
        } else {
            pedido[it.key()] = it.value();
        }
    }
    // A session that is not an object replaces the whole of it.
    pedido["sessao"] = extra.contains(QLatin1String("sessao")) && !extra.value(QLatin1String("sessao")).isObject()
        ? extra.value(QLatin1String("sessao"))
        : QJsonValue(sessao);
    return pedido;
}

QString juntar(const QString& sql)
{
    // group_concat over no rows gives NULL, which becomes an empty string here, so "" in an
    // expected column means that the table has no rows.
    return BancoTeste::valor(sql).toString();
}

// "data inicio original>substituto" per exception, in order.
QString excecoes()
{
    // A missing substitute is shown as 0, so "1>0" is patient 1's slot set free and "0>1" is
    // patient 1 placed where nobody had a weekly slot. The inner ORDER BY fixes the order in which
    // rows are joined.
    return juntar(QStringLiteral(
        "SELECT group_concat(t, '|') FROM (SELECT data || ' ' || inicio_atendimento || ' ' || "
        "id_paciente_original || '>' || IFNULL(id_paciente_substituto, 0) AS t FROM agenda_excecoes "
        "ORDER BY data, inicio_atendimento)"));
}

// "horario paciente compareceu cobrar valor_atendimento valor_cobrado" per row.
QString realizadas()
{
    return juntar(QStringLiteral(
        "SELECT group_concat(t, '|') FROM (SELECT horario || ' ' || id_paciente || ' ' || compareceu || ' ' || "
        "cobrar || ' ' || valor_atendimento || ' ' || valor_cobrado AS t FROM agenda_realizada "
        "ORDER BY data, horario)"));
}

// "acao motivo paciente data horario" per queued reference.
QString fila()
{
    // Ordered by id, so the string also checks the order of queueing. An empty motivo leaves two
    // spaces in a row, as in "reabrir  1 2025-03-12 09:00".
    return juntar(QStringLiteral(
        "SELECT group_concat(t, '|') FROM (SELECT acao || ' ' || IFNULL(motivo, '') || ' ' || id_paciente || ' ' "
        "|| data || ' ' || horario AS t FROM referencias_fila ORDER BY id)"));
}

QJsonObject json(const char* texto)
{
    // Text that does not parse gives an empty object, so a typing slip in a row's JSON would turn
    // it into the plain cancellation instead of raising an error.
    return QJsonDocument::fromJson(QByteArray(texto)).object();
}

} // namespace

// Qt Test runs initTestCase once, and init and cleanup around every data row, so no row sees the
// agenda, queue or trigger left by another.
class TesteAplicarPedido : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // tzset makes the C library take up the new TZ value; it has to happen before the tests
        // start working with local times.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
    }
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Relogio::fixar(kAgora);
        // Both weekdays get the same hours, so a destination on a Monday or a Wednesday is not
        // refused merely because the day has no working hours.
        for (int nr : { kNrSegunda, kNrQuarta })
            AgendaTeste::gravarExpediente(nr, QStringLiteral("08h00-12h00|14h00-18h00"));
        // The ids matter: they appear in the expected strings, as in "2025-03-12 15h00 3>1", where
        // Caio's slot goes to Ana.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana'), (2, 'Bia'), (3, 'Caio'), (4, 'Davi')")));
        // The appointment most rows act on. It belongs to Wednesdays in general, so a change to
        // 12/03 alone shows up as an exception for that date.
        AgendaTeste::gravarSemanal(kNrQuarta, QStringLiteral("14h00-14h50 Ana"));
        // Makes the reference queue, so an empty one reads as "".
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS referencias_fila ( id INTEGER PRIMARY KEY AUTOINCREMENT, acao "
            "VARCHAR(10) NOT NULL, motivo VARCHAR(20) DEFAULT '', id_paciente VARCHAR(40) NOT NULL, data "
            "VARCHAR(10) NOT NULL, horario VARCHAR(5) NOT NULL, criado_em DATETIME DEFAULT '')")));
    }
    void cleanup() { Relogio::liberar(); }

    void aplicar_data()
    {
        // Steps are separated by ";" and run from left to right, so the SQL of a "sql:" step
        // cannot contain a semicolon.
        QTest::addColumn<QString>("antes"); // extra agenda: "semanal:..." "excecao:..." "realizada:..." "sql:..."
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("excecoesDepois");
        QTest::addColumn<QString>("realizadasDepois");
        QTest::addColumn<QString>("filaDepois");

        const QString base = QStringLiteral("Ana, qua 12/03 14h00");
        // Cancelling the weekly 14h00 of Ana, patient 1, leaves one exception without a
        // substitute, while the weekly entry itself stays.
        const QString cancelada = QStringLiteral("2025-03-12 14h00 1>0");
        const QString encerrada = QStringLiteral("encerrar desmarcado 1 2025-03-12 14:00");

        // Cancelling and charging.
        QTest::newRow("cancela a semanal") << "" << kQuarta << "14h00" << QJsonObject() << "" << "Cancelada (sem cobrar): " + base
                                           << cancelada << "" << encerrada;
        QTest::newRow("cobrar falso") << "" << kQuarta << "14h00" << json(R"({"cobrar": false, "valor": 80})") << ""
                                      << "Cancelada (sem cobrar): " + base << cancelada << "" << encerrada;
        // A charged absence writes no exception. It records the session instead: "14h00 1 0 1 150
        // 80" is patient 1, absent, charged, with a price of 150 and 80 actually charged. The
        // reminder is closed just as in a cancellation.
        QTest::newRow("falta com valor") << "" << kQuarta << "14h00" << json(R"({"cobrar": true, "valor": 80})") << ""
                                         << "Falta cobrada (R$ 80,00): " + base << "" << "14h00 1 0 1 150 80" << encerrada;
        QTest::newRow("falta pelo preço") << "" << kQuarta << "14h00" << json(R"({"cobrar": true})") << ""
                                          << "Falta cobrada (R$ 150,00): " + base << "" << "14h00 1 0 1 150 150"
                                          << encerrada;
        // An amount may also arrive as text: surrounding spaces are ignored and the decimal sign
        // is a point, so " 1500.5 " is charged as 1500.5 and shown as R$ 1.500,50.
        QTest::newRow("falta com texto") << "" << kQuarta << "14h00" << json(R"({"cobrar": true, "valor": " 1500.5 "})")
                                         << "" << "Falta cobrada (R$ 1.500,50): " + base << ""
                                         << "14h00 1 0 1 150 1500.5" << encerrada;
        // Refused amounts: a decimal comma, negatives, an empty text and what is not a finite
        // number; 1e999 is too large for a double. The array around the value is needed because a
        // QJsonDocument holds only an array or an object. The description is still filled in,
        // unlike in the malformed requests below.
        for (const QJsonValue& valor : { QJsonValue("80,5"), QJsonValue(-1), QJsonValue("-0.01"), QJsonValue("nan"),
                 QJsonValue("inf"), QJsonValue("1e999"), QJsonValue("") })
            QTest::newRow(qPrintable("valor " + QJsonDocument(QJsonArray { valor }).toJson(QJsonDocument::Compact)))
                << "" << kQuarta << "14h00" << QJsonObject { { "cobrar", true }, { "valor", valor } } << "invalido"
                << base << "" << "" << "";

        // The document itself.
        QTest::newRow("v 2") << "" << kQuarta << "14h00" << json(R"({"v": 2})") << "invalido" << "" << "" << "" << "";
        // The version must be the number 1 itself: neither the text "1" nor 1.5 is accepted. These
        // refusals carry an empty description, as do the other malformed requests of this group.
        QTest::newRow("v texto") << "" << kQuarta << "14h00" << json(R"({"v": "1"})") << "invalido" << "" << "" << ""
                                 << "";
        QTest::newRow("v 1.5") << "" << kQuarta << "14h00" << json(R"({"v": 1.5})") << "invalido" << "" << "" << "" << "";
        QTest::newRow("Cancelar") << "" << kQuarta << "14h00" << json(R"({"tipo": "Cancelar"})") << "invalido" << ""
                                  << "" << "" << "";
        QTest::newRow("sem inicio") << "" << kQuarta << "14h00" << json(R"({"sessao": {"inicio": ""}})") << "invalido"
                                    << "" << "" << "" << "";
        QTest::newRow("data inválida") << "" << kQuarta << "14h00" << json(R"({"sessao": {"data": "2025-02-30"}})")
                                       << "invalido" << "" << "" << "" << "";
        QTest::newRow("sessao não é objeto") << "" << kQuarta << "14h00" << json(R"({"sessao": 3})") << "invalido"
                                             << "" << "" << "" << "";

        // The appointment as the phone saw it.
        QTest::newRow("cancelada no computador")
            << "excecao:14h00-14h50 Ana>" << kQuarta << "14h00" << QJsonObject() << "sessao_mudou"
            << "qua 12/03 14h00 (a sessão não existe mais)" << cancelada << "" << "";
        // The key still finds Ana's appointment, so the description names her; the differing
        // version alone is enough to refuse.
        QTest::newRow("versão mudou") << "" << kQuarta << "14h00" << json(R"({"sessao": {"v": "abcdefabcdef"}})")
                                      << "sessao_mudou" << base << "" << "" << "";
        QTest::newRow("já registrada") << "realizada:14h00 Ana aberto" << kQuarta << "14h00" << QJsonObject()
                                       << "sessao_mudou" << base << "" << "14h00 1 1 1 0 0" << "";
        // The same recorded session as in the row above, but without "aberto". The closed day then
        // decides the answer, so the reason is data_passou and not sessao_mudou.
        QTest::newRow("dia fechado") << "realizada:14h00 Ana" << kQuarta << "14h00" << QJsonObject() << "data_passou"
                                     << base << "" << "14h00 1 1 1 0 0" << "";
        // The limit itself: the clock stands at 10h00 and the appointment starts at 10h00, which
        // already counts as past.
        QTest::newRow("começou agora")
            << "semanal2:10h00-10h50 Bia" << kHoje << "10h00" << QJsonObject() << "data_passou"
            << "Bia, seg 10/03 10h00" << "" << "" << "";
        // A wrong start sent by the phone does not make a begun appointment ahead.
        QTest::newRow("início falso do celular")
            << "semanal2:09h00-09h50 Bia" << kHoje << "09h00" << json(R"({"sessao": {"inicio": "23:00"}})")
            << "data_passou" << "Bia, seg 10/03 23h00" << "" << "" << "";

        // Fit-ins.
        QTest::newRow("encaixe em horário livre") << "excecao:09h00-10h00 >Bia" << kQuarta << "09h00" << QJsonObject()
                                                  << "" << "Cancelada (sem cobrar): Bia, qua 12/03 09h00" << ""
                                                  << "" << "encerrar desmarcado 2 2025-03-12 09:00";
        // Cancelling Bia's fit-in brings back Ana's cancellation, "1>0", rather than dropping the
        // exception; otherwise Ana's weekly slot would be taken as kept again. In the row above
        // there was no weekly patient, so nothing remains.
        QTest::newRow("encaixe em vaga cancelada")
            << "excecao:14h00-14h50 Ana>Bia" << kQuarta << "14h00" << QJsonObject() << ""
            << "Cancelada (sem cobrar): Bia, qua 12/03 14h00" << cancelada << ""
            << "encerrar desmarcado 2 2025-03-12 14:00";

        // Rescheduling.
        const QString movida = QStringLiteral("Remarcada: Ana, qua 12/03 14h00 → ");
        // A move leaves two exceptions, the new 09h00 slot and the freed 14h00, listed by start.
        // The queue gets two entries as well: the old time is closed with the reason "remarcado"
        // and the new one reopened.
        QTest::newRow("remarca para livre")
            << "" << kQuarta << "14h00" << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-12", "inicio": "09:00"}})")
            << "" << movida + "qua 12/03 09h00" << "2025-03-12 09h00 0>1|" + cancelada << ""
            << "encerrar remarcado 1 2025-03-12 14:00|reabrir  1 2025-03-12 09:00";
        // Caio's cancelled 15h00 can be taken: its exception ends up as "3>1", which keeps Caio as
        // the original patient and makes Ana the substitute.
        QTest::newRow("remarca para vaga cancelada")
            << "semanal:15h00-15h50 Caio;excecao:15h00-15h50 Caio>" << kQuarta << "14h00"
            << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-12", "inicio": "15:00"}})") << ""
            << movida + "qua 12/03 15h00" << cancelada + "|2025-03-12 15h00 3>1" << ""
            << "encerrar remarcado 1 2025-03-12 14:00|reabrir  1 2025-03-12 15:00";
        // A start that cannot be booked is reported as horario_ocupado, not invalido, even when
        // badly written. 09:10 is refused although it lies within 08h00-12h00. The description
        // repeats the start as sent, so "9:00" reads 9h00.
        for (const QString& inicio : { QStringLiteral("09:10"), QStringLiteral("9:00"), QStringLiteral("24:00") })
            QTest::newRow(qPrintable("remarca para " + inicio))
                << "" << kQuarta << "14h00"
                << QJsonObject { { "tipo", "remarcar" }, { "nova", QJsonObject { { "data", "2025-03-12" }, { "inicio", inicio } } } }
                << "horario_ocupado" << movida + "qua 12/03 " + QString(inicio).replace(QLatin1Char(':'), QLatin1Char('h'))
                << "" << "" << "";
        QTest::newRow("remarca para ocupado")
            << "semanal:15h00-15h50 Caio" << kQuarta << "14h00"
            << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-12", "inicio": "15:00"}})") << "horario_ocupado"
            << movida + "qua 12/03 15h00" << "" << "" << "";
        // 19/03 is also a Wednesday with working hours, so the period without appointments is what
        // causes the refusal.
        QTest::newRow("remarca para dia sem atendimento")
            << "sql:INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES ('2025-03-19', "
               "'2025-03-19', 'Congresso')" << kQuarta
            << "14h00" << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-19", "inicio": "09:00"}})")
            << "horario_ocupado" << movida + "qua 19/03 09h00" << "" << "" << "";
        QTest::newRow("remarca para o passado")
            << "" << kQuarta << "14h00" << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-10", "inicio": "08:00"}})")
            << "data_passou" << movida + "seg 10/03 08h00" << "" << "" << "";
        // 17/03 09h00 is still ahead of the clock, but the session recorded at 08h00 closes that
        // day, and a closed destination is answered like a past one.
        QTest::newRow("remarca para dia fechado")
            << "realizada2:08h00 Bia" << kQuarta << "14h00"
            << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-17", "inicio": "09:00"}})") << "data_passou"
            << movida + "seg 17/03 09h00" << "" << "08h00 2 1 1 0 0" << "";
        // The destination is in the past too, so this row fixes the precedence: a missing patient
        // is reported before a past date. The description can still name Ana after her row in
        // meus_pacientes is gone.
        QTest::newRow("paciente apagado")
            << "sql:DELETE FROM meus_pacientes WHERE id = 1" << kQuarta << "14h00"
            << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-10", "inicio": "08:00"}})")
            << "paciente_inexistente" << movida + "seg 10/03 08h00" << "" << "" << "";
        // A move to the appointment's own date and start is invalid, not occupied, and the
        // description leaves out the arrow and the destination.
        QTest::newRow("remarca para o mesmo") << "" << kQuarta << "14h00"
                                              << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-12", "inicio": "14:00"}})")
                                              << "invalido" << base << "" << "" << "";
        QTest::newRow("remarca sem nova") << "" << kQuarta << "14h00" << json(R"({"tipo": "remarcar"})") << "invalido"
                                          << base << "" << "" << "";
    }
    void aplicar()
    {
        QFETCH(QString, antes);
        QFETCH(QDate, dia);
        QFETCH(QString, inicio);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, motivo);
        QFETCH(QString, descricao);
        QFETCH(QString, excecoesDepois);
        QFETCH(QString, realizadasDepois);
        QFETCH(QString, filaDepois);

        for (const QString& passo : antes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString tipo = passo.section(QLatin1Char(':'), 0, 0);
            // Takes everything after the first colon, so later colons within the step survive.
            const QString resto = passo.section(QLatin1Char(':'), 1);
            if (tipo == QLatin1String("semanal"))
                AgendaTeste::gravarSemanal(kNrQuarta, resto);
            else if (tipo == QLatin1String("semanal2"))
                AgendaTeste::gravarSemanal(kNrSegunda, resto);
            else if (tipo == QLatin1String("excecao"))
                AgendaTeste::gravarExcecao(kQuarta, resto);
            else if (tipo == QLatin1String("realizada"))
                AgendaTeste::gravarRealizada(kQuarta, resto);
            else if (tipo == QLatin1String("realizada2"))
                AgendaTeste::gravarRealizada(QDate(2025, 3, 17), resto);
            else
                QVERIFY2(BancoTeste::executar(resto), qPrintable(resto));
        }

        // The request is built only now, after the setup steps, so its key and version reflect
        // them.
        const Resultado r = CelularPedidos::aplicar(pedidoPara(dia, inicio, extra));
        // Compared first because the reason tells the most when a row fails; aplicado must be true
        // exactly when the reason is empty.
        QCOMPARE(r.motivo, motivo);
        QCOMPARE(r.aplicado, motivo.isEmpty());
        QCOMPARE(r.descricao, descricao);
        QCOMPARE(excecoes(), excecoesDepois);
        QCOMPARE(realizadas(), realizadasDepois);
        QCOMPARE(fila(), filaDepois);
    }

    // A database that refuses a write: "outro", the database's words in the
    // log, nothing half-written and no reminder touched.
    void bancoRecusa_data()
    {
        QTest::addColumn<QString>("gatilho");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("cancelar")
            << "BEFORE INSERT ON agenda_excecoes" << QJsonObject() << "Cancelar Ana, qua 12/03 14h00" << "desmarcar:";
        QTest::newRow("falta") << "BEFORE INSERT ON agenda_realizada" << json(R"({"cobrar": true})")
                               << "Falta cobrada: Ana, qua 12/03 14h00" << "falta:";
        // The second write of a reschedule fails: the first one is undone.
        QTest::newRow("remarcar")
            << "BEFORE INSERT ON agenda_excecoes WHEN NEW.id_paciente_substituto > 0"
            << json(R"({"tipo": "remarcar", "nova": {"data": "2025-03-12", "inicio": "09:00"}})")
            << "Remarcada: Ana, qua 12/03 14h00 → qua 12/03 09h00" << "remarcar:";
    }
    void bancoRecusa()
    {
        QFETCH(QString, gatilho);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, descricao);
        QFETCH(QString, aviso);
        // ABORT undoes only the failing statement and leaves an open transaction's earlier writes
        // in place. The reschedule row therefore ends with an empty table only if the code takes
        // back its first write itself.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER recusa %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END").arg(gatilho)));
        // Created before the call, since the checks below look for lines logged while it runs.
        RegistroLog log;
        const Resultado r = CelularPedidos::aplicar(pedidoPara(kQuarta, QStringLiteral("14h00"), extra));
        QVERIFY(!r.aplicado);
        QCOMPARE(r.motivo, QStringLiteral("outro"));
        QCOMPARE(r.descricao, descricao);
        QVERIFY(log.contem(QStringLiteral("[CelularPedidos] ") + aviso));
        QVERIFY(log.contem(QStringLiteral("disco cheio")));
        QCOMPARE(excecoes(), QString());
        QCOMPARE(realizadas(), QString());
        QCOMPARE(fila(), QString());
    }
};

ORVELA_TESTE_MAIN(TesteAplicarPedido)
#include "tst_aplicarpedido.moc"
