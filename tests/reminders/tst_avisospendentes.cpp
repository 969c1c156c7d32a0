/*
 * Exercises the automatic notice scan end to end against a local HTTP server that stands in for
 * the relay, a fresh test database and a clock set by hand. A typical test writes the agenda,
 * charges and settings, sets the clock, runs varrer() and then compares the posts the server
 * received with the rows left in the avisos_ tables. The settings and the clock must be in place
 * before the scan starts, because it reads them as it runs. Database, session token, clock and
 * server are shared state, built in init() and taken down in cleanup(). Functions ending in _data
 * supply the rows for the test of the same name.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "notices/ApiAvisosPostar.h"
#include "notices/AvisoDados.h"
#include "notices/AvisosFalhas.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/ConfigAvisos.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>

using namespace AvisosAutomaticos;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// A week without holidays: Monday 2 June 2025 to Friday 6 June, then 9 to 13 June.
QDate junho(int dia)
{
    return QDate(2025, 6, dia);
}

QDateTime em(int dia, int hora, int minuto = 0)
{
    return QDateTime(junho(dia), QTime(hora, minuto));
}

// Writes the practice's own row, with id fixed at 1. REPLACE lets a test call this again after
// init() has done so: segundaMensagem turns the confirmation request on with cadastro(1) over the
// earlier cadastro(0). The old row is dropped whole, so a column not listed here falls back to its
// default. A failed QVERIFY leaves only this helper, with the running test marked as failed.
void cadastro(int pedirConfirmacao)
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, avisos_automaticos_ativo, telefone, "
                       "celular, pedir_confirmacao) VALUES (1, 'Dra. Lia', 1, '', ' (11) 3333-4444 ', ?)"),
        { pedirConfirmacao }));
}

// Patients 1 to 4 of the agenda fixture; every one takes appointment
// messages and charges by e-mail only.
void pacientes()
{
    const QStringList nomes
        = { QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Davi") };
    // Ids follow the order of the list: Ana is 1, Bia 2, Caio 3 and Davi 4. Tests write these ids
    // straight into their SQL, so a new name belongs at the end, and semearPratica() starts at 5
    // to stay clear of them.
    for (int i = 0; i < nomes.size(); ++i)
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, email, celular, avisar_lembrete_email, "
                           "avisar_lembrete_whats, avisar_cobranca_email, avisar_cobranca_whats) "
                           "VALUES (?, ?, ?, '', 1, 0, 1, 0)"),
            { i + 1, nomes.at(i), nomes.at(i).toLower() + QStringLiteral("@exemplo.com") }));
}

// Monday to Friday, 08h00 to 12h00.
void semanaUtil()
{
    // Weekdays are numbered from Sunday as 1, so 2 is Monday and 6 is Friday. The tests book
    // Friday 6 June by writing weekday 6.
    for (int nrDia = 2; nrDia <= 6; ++nrDia)
        AgendaTeste::gravarExpediente(nrDia, QStringLiteral("08h00-12h00|"));
}

// Stores a day off by day and month alone; the year appears only in the codigo text, which keeps
// one holiday's code apart from another's.
void feriado(const QDate& dia)
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO feriados (codigo, nome, dia, mes, nacional, ativo) VALUES (?, 'Folga', ?, ?, 0, 1)"),
        { QStringLiteral("folga-%1").arg(dia.toString(Qt::ISODate)), dia.day(), dia.month() }));
}

// Runs the query on the default connection and returns the first column of its rows as text, so a
// test that needs two values joins them with || in the SQL. A query that fails and one that finds
// nothing both give an empty list.
QStringList colunas(const QString& sql)
{
    QStringList r;
    QSqlQuery q(sql);
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// The tipos of the relay's posts, in order.
QStringList tiposPostados(const ServidorHttpTeste& s)
{
    // Builds entries such as "email:lembrete" from the last part of the path, which is the
    // channel, and the tipo in the body. Requests outside the notices path are left out, so other
    // traffic doesn't disturb the comparison.
    QStringList r;
    for (const ServidorHttpTeste::Pedido& p : s.pedidos())
        if (p.caminho.startsWith(QLatin1String("/v1/avisos/")))
            r << p.caminho.section(QLatin1Char('/'), -1) + QLatin1Char(':')
                    + p.json().value("tipo").toString();
    return r;
}

// Sixty more patients taking charges by e-mail (every seventh by none),
// with six months of closed appointments each: settled, open, paid in part
// or in credit, in whole reais or with cents; some charged before, a few with
// a charge waiting to be resent.
void semearPratica()
{
    // The fixed seed gives the same practice on every run, so a failure can be repeated. Each draw
    // moves the generator on: adding, removing or reordering one changes all the data after it.
    QRandomGenerator g(57);
    // The amounts with cents matter because they don't add up exactly as doubles, and the 0 gives
    // an appointment that is closed but free.
    const double cobrados[] = { 150, 150.35, 80.1, 99.99, 0 };
    int horario = 0;
    for (int p = 5; p < 65; ++p) {
        const int flag = p % 7 == 0 ? 0 : 1;
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO meus_pacientes (id, nome, email, avisar_cobranca_email) VALUES (?, ?, ?, ?)"),
            { p, QStringLiteral("Paciente %1").arg(p), QStringLiteral("p%1@exemplo.com").arg(p), flag }));
        for (int mes = 0; mes < 6; ++mes) {
            // Months run from December 2024 to May 2025. bounded(28) adds 0 to 27 days to the
            // first of the month, so the date stays within its month, February included.
            const QDate dia = QDate(2024, 12, 1).addMonths(mes).addDays(g.bounded(28));
            // Gives zero, one or two appointments in the month, so some patients have gaps and a
            // few may owe nothing at all.
            for (int k = int(g.bounded(3)); k > 0; --k) {
                const double cobrado = cobrados[g.bounded(5)];
                // In order: settled, open, half paid, 20 in credit, and one cent short. Half of
                // 150.35 leaves 75.175 owed, which checks that rounding to cents happens at the
                // same point on both sides, and the missing cent must still count as debt above
                // the 0.001 tolerance.
                const double pagos[] = { cobrado, 0, cobrado / 2, cobrado + 20, cobrado - 0.01 };
                // The two flags and the payment are drawn inside a braced list, which C++
                // evaluates from left to right, so the order of the draws is fixed. The running
                // number in horario keeps the rows distinct even when two fall on the same day for
                // one patient.
                QVERIFY(BancoTeste::executar(
                    QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, "
                                   "fechamento_dia, valor_cobrado, valor_pago) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    { dia.toString(Qt::ISODate), QStringLiteral("h%1").arg(++horario), p,
                        g.bounded(10) == 0 ? 0 : 1, g.bounded(12) == 0 ? 0 : 1, cobrado,
                        pagos[g.bounded(5)] }));
            }
        }
        // The null entries leave the patient without a row in avisos_cobranca, as one never
        // charged. The dates lie 3 days, 16 days and about three months before 5 June, on both
        // sides of the repeat intervals that atrasosComoAntes uses.
        const QString avisos[]
            = { QString(), QString(), QStringLiteral(""), QStringLiteral("2025-06-02 10:00:00"),
                  QStringLiteral("2025-05-20 10:00:00"), QStringLiteral("2025-03-01 10:00:00") };
        const QString& ultimo = avisos[g.bounded(6)];
        if (!ultimo.isNull())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO avisos_cobranca (id_paciente, data_ultimo_aviso) VALUES (?, ?)"),
                { p, ultimo }));
        // The resend date in 2099 is never due, so the row stays queued through the scan. Patients
        // 11, 22, 33, 44 and 55 must then be passed over by the overdue query, whatever they owe.
        if (p % 11 == 0)
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO avisos_reenvio (tipo, canal, id_paciente, reenviar_a_partir) VALUES "
                    "('cobranca', 'email', ?, '2099-01-01 00:00:00')"),
                { p }));
    }
}

// What the end handler of a run reported. vezes counts the calls, so a test can tell a run that
// ended once from one that ended twice or not at all. The counts start at -1 so that a handler
// never called isn't taken for a run that sent nothing.
struct Fim {
    int vezes = 0;
    int enviados = -1;
    int falhas = -1;
};

} // namespace

// Qt Test calls init() and cleanup() around every data row and not just once per function, so the
// rows of one table don't see each other's bookings, queue or clock.
class TesteAvisosPendentes : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // Runs one scan and waits for its end handler.
    Fim varrer(bool silencioso = true)
    {
        // Shared with the handler because the run may outlive this call: if the wait below gives
        // up, a late handler still writes to live memory and not to a stack frame that is gone.
        auto fim = std::make_shared<Fim>();
        enviarPendentes(nullptr, silencioso, [fim](int e, int f) {
            ++fim->vezes;
            fim->enviados = e;
            fim->falhas = f;
        });
        // Waits up to ten seconds while events keep running, which both the client and the test
        // server need. On a timeout it only warns and returns vezes 0 with counts of -1, so the
        // failure shows in the caller's comparison.
        if (!QTest::qWaitFor([fim] { return fim->vezes > 0; }, 10000))
            qWarning("the scan never ended");
        // One more pass through the event loop lets work already posted when the handler ran take
        // place before the caller reads the tables.
        QTest::qWait(0);
        return *fim;
    }

private Q_SLOTS:
    void initTestCase() { Caixa::ativarModoTeste(); }

    void init()
    {
        // The database comes first because the fixtures at the end of init() write to it. The
        // server must be listening and the token set before a test scans, since without a token
        // the scan books nothing.
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok"));
        // Shortens the client's pause before it tries a post again, so that tests with repeated
        // refusals finish quickly. cleanup() sets it to 5000 ms.
        ApiAvisos::definirEsperaReenvioMs(20);
        // By default both channels accept what they get. A test that needs a refusal or a delay
        // replaces the answers after init().
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e1")) });
        servidor->quandoWhatsApp({ ServidorApiTeste::avisoAceito(QStringLiteral("w1")) });
        cadastro(0);
        pacientes();
        semanaUtil();
    }

    void cleanup()
    {
        // A run still going holds requests to the server and writes to the database, so it must
        // end before either is taken down. This also keeps it from running into the next test,
        // because the running state belongs to the module and not to this object.
        QTRY_VERIFY(!emAndamento());
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        ApiAvisos::definirEsperaReenvioMs(5000);
        Caixa::mostradas();
        Relogio::liberar();
        // After aguardarAoFechar() the module starts no more runs, as fecharComEnvioEmCurso checks
        // at its end. That state outlives the test, so unless it is cleared here the scans of
        // later tests would send nothing.
        AvisosAutomaticos::detalhe::esquecerFechamento();
        AmbienteTeste::limparDados();
    }

    // Which appointments get their first message: the day loop stops at the
    // first day a later working day can still serve, a send moment on a day
    // off looks back for a working day, and nothing goes under two hours.
    void primeiraMensagem_data()
    {
        // Every working day has one appointment, at 10h00 with Ana. agora is the time of the scan,
        // horas the notice wanted before the appointment, folgas the days of June made holidays,
        // and esperado the appointment dates that must be booked.
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<int>("horas");
        QTest::addColumn<QList<int>>("folgas");
        QTest::addColumn<QStringList>("esperado");

        // Friday's slot is three hours away. 48 hours before Monday and Tuesday fall on Saturday
        // and Sunday, so both look back to Friday and go now. Wednesday's moment is Monday, a
        // working day that can still serve it, and the loop stops there.
        QTest::newRow("48 h on a Friday: Friday, Monday, Tuesday")
            << em(6, 7) << 48 << QList<int>() << QStringList { "2025-06-06", "2025-06-09", "2025-06-10" };
        // Thursday's own slot passed an hour ago. Friday's moment was today at 10:00 and has come;
        // Monday's is Sunday, which looks back to Friday and can wait until then.
        QTest::newRow("24 h on a Thursday: Friday only")
            << em(5, 11) << 24 << QList<int>() << QStringList { "2025-06-06" };
        // Monday's moment is Sunday. Looking back skips Sunday, Saturday and the holiday, and
        // lands on Thursday, so the message goes now. The holiday itself gets no reminder, though
        // the weekly agenda still holds a slot on it.
        QTest::newRow("24 h, Friday a holiday: on to Monday")
            << em(5, 11) << 24 << QList<int> { 6 } << QStringList { "2025-06-09" };
        // At 08:01 the 10h00 slot is 119 minutes away and is left out, while Monday's still goes.
        // The next row, at 08:00, has exactly 120 minutes and is let in, so the two hours are an
        // inclusive limit.
        QTest::newRow("1 h 59 min before: none")
            << em(6, 8, 1) << 24 << QList<int>() << QStringList { "2025-06-09" };
        QTest::newRow("2 h before: goes")
            << em(6, 8, 0) << 24 << QList<int>() << QStringList { "2025-06-06", "2025-06-09" };
        // Friday's moment is Thursday at 10:00 and the clock says 09:00, so nothing is booked yet.
        QTest::newRow("before the send moment: waits") << em(5, 9) << 24 << QList<int>() << QStringList();
    }
    void primeiraMensagem()
    {
        QFETCH(QDateTime, agora);
        QFETCH(int, horas);
        QFETCH(QList<int>, folgas);
        for (int nrDia = 2; nrDia <= 6; ++nrDia)
            AgendaTeste::gravarSemanal(nrDia, QStringLiteral("10h00-10h50 Ana"));
        for (int dia : folgas)
            feriado(junho(dia));
        ConfigLembretes cl;
        cl.lembreteHoras = horas;
        QVERIFY(gravarConfigLembretes(cl));
        // Overdue charges are switched off to leave the reminders as the only thing this scan
        // looks at.
        ConfigPagamento cp;
        cp.avisoAtrasoAtivo = false;
        QVERIFY(gravarConfigPagamento(cp));
        Relogio::parar(agora);

        varrer();
        // Reads what was booked and not what was posted: the row in avisos_lembrete is what keeps
        // a later scan from sending the same first message again.
        QTEST(colunas(QStringLiteral("SELECT data FROM avisos_lembrete ORDER BY data")), "esperado");
    }

    // The rows of the day: a missed appointment and a cancelled slot get
    // nothing; a fit-in gets its own patient's message; times the agenda
    // form cannot read are skipped.
    void linhasDoDia()
    {
        AgendaTeste::gravarSemanal(6, QStringLiteral("09h00-09h50 Ana"));
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Bia"));
        AgendaTeste::gravarSemanal(6, QStringLiteral("11h00-11h50 Caio"));
        // An exception replaces the weekly entry for one date. With nothing after the ">" the slot
        // is cancelled; with a name after it, as in the next line, that patient takes the slot, so
        // Davi and not Caio must be reminded.
        AgendaTeste::gravarExcecao(junho(6), QStringLiteral("10h00-10h50 Bia>"));
        AgendaTeste::gravarExcecao(junho(6), QStringLiteral("11h00-11h50 Caio>Davi"));
        // compareceu 0 on the 09h00 row marks Ana as having missed the appointment, which takes
        // her weekly slot out of the scan.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, "
                                                "compareceu) VALUES ('2025-06-06', '09h00', 1, 0)")));
        // Written by plain SQL so that an hour of 25 reaches the table. The scan has to pass over
        // it and go on with the rest of the day.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, inicio_atendimento, "
            "fim_atendimento, id_paciente, nome_paciente) VALUES (6, '25h00', '25h50', 1, 'Ana')")));
        Relogio::parar(em(5, 11));

        const Fim fim = varrer();
        // Only the 11h00 slot is left, with patient 4, Davi. Thursday 11:00 is exactly 24 hours
        // before it.
        QCOMPARE(colunas(QStringLiteral("SELECT horario || ' ' || id_paciente FROM avisos_lembrete")),
            QStringList { "11h00 4" });
        QCOMPARE(fim.enviados, 1);
    }

    // The second message follows only a first one that asked for
    // confirmation at least six hours before, never twice, and never to a
    // patient who said they will not come.
    void segundaMensagem_data()
    {
        QTest::addColumn<int>("comConfirmacao");
        QTest::addColumn<QString>("enviadoEm");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("vai");

        // The first message is already booked in every row, so a post can only be the second one.
        // The six hours run back from 10:00 on Thursday, 24 hours before the appointment, and not
        // from the clock at 11:00: 04:30 is five and a half hours before 10:00 and is refused,
        // 04:00 is exactly six and goes. Counted from 11:00, both would pass.
        QTest::newRow("asked two days before") << 1 << "2025-06-04 00:00:00" << QString() << true;
        QTest::newRow("first without the request") << 0 << "2025-06-04 00:00:00" << QString() << false;
        QTest::newRow("first under six hours before") << 1 << "2025-06-05 04:30:00" << QString() << false;
        QTest::newRow("six hours before") << 1 << "2025-06-05 04:00:00" << QString() << true;
        QTest::newRow("patient will not come") << 1 << "2025-06-04 00:00:00"
                                               << "nao_vai" << false;
        QTest::newRow("patient confirmed") << 1 << "2025-06-04 00:00:00"
                                           << "confirmou" << true;
    }
    void segundaMensagem()
    {
        QFETCH(int, comConfirmacao);
        QFETCH(QString, enviadoEm);
        QFETCH(QString, resposta);
        QFETCH(bool, vai);
        cadastro(1);
        ConfigLembretes cl;
        cl.lembreteAtivo = true;
        QVERIFY(gravarConfigLembretes(cl));
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Ana"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, "
                           "enviado_em, com_confirmacao) VALUES ('2025-06-06', '10h00', 1, ?, ?)"),
            { enviadoEm, comConfirmacao }));
        // Without an answer no row is written at all, which stands for a patient who hasn't
        // replied yet. A patient who confirmed still gets the second message.
        if (!resposta.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, "
                    "resposta, respondido_em) VALUES ('c1', 1, '2025-06-06', '10h00', ?, '2025-06-05 "
                    "08:00:00')"),
                { resposta }));
        Relogio::parar(em(5, 11));

        varrer();
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete_segundo")).toInt(),
            vai ? 1 : 0);
        // The second scan has the same clock and data. The booking in avisos_lembrete_segundo must
        // hold it back, so the total stays at one post and not two.
        varrer();
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), vai ? 1 : 0);
    }

    // Without a server account the scan books nothing, so the patients are
    // reminded once an account exists.
    void semTokenNadaSeAnota()
    {
        ServidorApiTeste::usarToken(QString());
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Ana"));
        Relogio::parar(em(5, 11));
        const Fim fim = varrer();
        // The end handler must be called even when nothing can be sent, since callers wait for it.
        QCOMPARE(fim.vezes, 1);
        QCOMPARE(fim.enviados + fim.falhas, 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete")).toInt(), 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_log")).toInt(), 0);

        // Nothing was booked by the first scan, so the same slot is still found now. A row left in
        // avisos_lembrete would have hidden it and this count would be 0.
        ServidorApiTeste::usarToken(QStringLiteral("tok"));
        QCOMPARE(varrer().enviados, 1);
    }

    // Both channels: the e-mail leg first, then WhatsApp, each with its own
    // send key and log row, and the notice counts once.
    void duasPernas()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET celular = '(11) 98765-4321', "
                                                    "avisar_lembrete_whats = 1 WHERE id = 1")));
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Ana"));
        Relogio::parar(em(5, 11));

        const Fim fim = varrer();
        QCOMPARE(fim.enviados, 1);
        QCOMPARE(fim.falhas, 0);
        // This checks the order in which the posts arrived. The list built below puts e-mail
        // before WhatsApp by construction, so it says nothing about order and serves only to pick
        // out the two keys.
        QCOMPARE(tiposPostados(*servidor), (QStringList { "email:lembrete", "whatsapp:lembrete" }));
        const QList<ServidorHttpTeste::Pedido> pedidos = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail)
            + servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp);
        const QString chaveEmail = pedidos.first().json().value("chave_envio").toString();
        const QString chaveWhats = pedidos.last().json().value("chave_envio").toString();
        QCOMPARE(chaveEmail.size(), 36);
        QCOMPARE(chaveWhats.size(), 36);
        QVERIFY(chaveEmail != chaveWhats);
        QCOMPARE(colunas(QStringLiteral("SELECT canal || sucesso FROM avisos_log ORDER BY id")),
            (QStringList { "email1", "whatsapp1" }));
        // Both legs have been answered, so no entry may remain in avisos_enviando.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")).toInt(), 0);
    }

    // The relay's failures are confined to their leg; the run goes on with
    // the next notice, and the summary promises another try only for what
    // the resend queue holds.
    void falhasDoRelay_data()
    {
        // resposta is what the relay gives for Ana; Bia's post is accepted. naFila is the number
        // of rows expected in the resend queue, and it also selects which text the summary and the
        // log must show.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("naFila");

        // The status alone doesn't queue a notice: this 500 gives no hint and is dropped, while
        // the 503 below asks for another try and is kept.
        QTest::newRow("not JSON, no hint") << Resposta::texto(500, "<html>erro</html>") << 0;
        QTest::newRow("5xx asking for hours")
            << ServidorApiTeste::erro(503, "indisponivel", { { "tentar_de_novo", "horas" } }) << 1;
        QTest::newRow("429 asking for minutes")
            << ServidorApiTeste::erro(429, "limite", { { "tentar_de_novo", "minutos" } }) << 1;
        QTest::newRow("told not to retry")
            << ServidorApiTeste::erro(400, "destino_invalido", { { "tentar_de_novo", "nao" } }) << 0;
        // The answer is the same for every repeat, so the client's own tries run out, 20 ms apart
        // here. The notice is then queued, because the relay never said it was refused for good.
        QTest::newRow("409 until the client gives up")
            << ServidorApiTeste::erro(409, "chave_em_processamento") << 1;
        Resposta nunca;
        nunca.semResposta = true;
        QTest::newRow("never answers") << nunca << 1;
    }
    void falhasDoRelay()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, naFila);
        // The silent relay waits this out; Bia's answer comes well within it.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? PrazosTeste::kCaladoMs : PrazosTeste::kLongoMs);
        AgendaTeste::gravarSemanal(6, QStringLiteral("09h00-09h50 Ana"));
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Bia"));
        // Chooses the answer by the patient's name and not by the order of arrival, since the
        // client may post Ana's notice more than once before it moves on to Bia's. A fixed list of
        // answers would then go out of step.
        servidor->quandoTratar(
            "POST", ServidorApiTeste::kAvisosEmail, [resposta](const ServidorHttpTeste::Pedido& p) {
                return p.json().value("dados").toObject().value("paciente").toString() == QLatin1String("Ana")
                    ? resposta
                    : ServidorApiTeste::avisoAceito(QStringLiteral("e2"));
            });
        Relogio::fixar(em(5, 11));
        RegistroLog log;

        // Not silent, so that the summary box is shown and can be read back below.
        const Fim fim = varrer(false);
        QCOMPARE(fim.enviados, 1);
        // Ana counts as one failure whether she was queued or dropped. Only the wording tells the
        // two apart, so a user isn't promised a retry that will never happen.
        QCOMPARE(fim.falhas, 1);
        QCOMPARE(colunas(QStringLiteral("SELECT nome_paciente || sucesso FROM avisos_log ORDER BY id")),
            (QStringList { "Ana0", "Bia1" }));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_reenvio")).toInt(), naFila);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Avisos Automáticos"));
        const QString inicio = QStringLiteral(
            "1 aviso(s) automático(s) enviado(s) (lembretes de consulta e/ou avisos de pagamento).\n");
        QCOMPARE(caixas.first().texto,
            inicio
                + (naFila ? QStringLiteral("1 falharam e serão tentados de novo mais tarde.")
                          : QStringLiteral("1 não foram enviados e não serão tentados de novo.")));
        QVERIFY(
            log.contem(naFila ? QStringLiteral("1 enviados, 1 com falha (serão tentados de novo")
                              : QStringLiteral("1 enviados, 1 não enviados (não serão tentados de novo).")));
    }

    // A run cut off before its answer: the next run reuses the day's key, so
    // the relay can tell the repeat, and what went is not sent again.
    void repeticaoUsaAMesmaChave()
    {
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Ana"));
        Relogio::parar(em(5, 11));
        // Stands for the earlier run that reserved its key and then stopped. Patient, date, time
        // and channel must match what the scan builds for this slot, and the clock must already be
        // set, or the scan would reserve a different key.
        Item item(TipoItem::Consulta, 1);
        item.data = junho(6);
        item.horario = QStringLiteral("10h00");
        const QString chave = reservarChave(item, QStringLiteral("email"));

        QCOMPARE(varrer().enviados, 1);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail)
                     .last()
                     .json()
                     .value("chave_envio")
                     .toString(),
            chave);
        const Fim outra = varrer();
        QCOMPARE(outra.enviados + outra.falhas, 0);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
    }

    // An overdue notice refused for want of its WhatsApp message goes at once
    // as the plain charge, and the rest of the run skips the refused attempt.
    void inadimplenciaSemModelo()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET celular = '11987654321', "
                                                    "avisar_cobranca_email = 0, avisar_cobranca_whats = 1")));
        // One unpaid appointment each for Ana at 09h00 and Bia at 10h00; arg() pads the hour to
        // two digits. April falls due on 10 May, so both are overdue on 5 June.
        for (int id : { 1, 2 })
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, fechamento_dia, "
                    "valor_cobrado, valor_pago) VALUES ('2025-04-10', ?, ?, 1, 1, '150.00', 0)"),
                { QStringLiteral("%1h00").arg(8 + id, 2, 10, QLatin1Char('0')), id }));
        // The first post gets the refusal and the later ones are accepted. Had Bia's notice tried
        // the overdue type too, it would appear in the list of posts below.
        servidor->quandoWhatsApp({ ServidorApiTeste::erro(400, "tipo_indisponivel"),
            ServidorApiTeste::avisoAceito(QStringLiteral("w")) });
        Relogio::parar(em(5, 11));
        RegistroLog log;

        const Fim fim = varrer();
        // Ana's refused attempt counts neither as a failure nor as a log row: her notice is
        // counted once, by the plain charge that went through.
        QCOMPARE(fim.enviados, 2);
        QCOMPARE(tiposPostados(*servidor),
            (QStringList { "whatsapp:inadimplencia", "whatsapp:cobranca", "whatsapp:cobranca" }));
        const QList<ServidorHttpTeste::Pedido> pedidos
            = servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp);
        // The due date is sent only with the overdue type, so the plain charge has to be built
        // again and not just given another tipo.
        QVERIFY(pedidos.at(0).json().value("dados").toObject().contains("vencimento_iso"));
        QVERIFY(!pedidos.at(1).json().value("dados").toObject().contains("vencimento_iso"));
        QVERIFY(log.contem(QStringLiteral("inadimplência ainda sem modelo no WhatsApp")));
        QCOMPARE(colunas(QStringLiteral("SELECT tipo FROM avisos_log ORDER BY id")),
            (QStringList { "cobranca", "cobranca" }));
    }

    // The overdue query: the due day plus the days after it, the repeat
    // interval, and a newer appointment overdue since the last notice.
    void atrasos_data()
    {
        // data is the day of the appointment still owed, ultimoAviso the last charge sent, if
        // there was one, and repetir the days between charges, where 0 means no repeat.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("ultimoAviso");
        QTest::addColumn<int>("repetir");
        QTest::addColumn<bool>("cobra");

        // May's appointments fall due on 10 June and are overdue from the 11th.
        QTest::newRow("not overdue yet") << "2025-05-20" << QString() << 7 << false;
        QTest::newRow("April's, never charged") << "2025-04-20" << QString() << 7 << true;
        QTest::newRow("charged 3 days ago, repeat 7") << "2025-04-20"
                                                      << "2025-06-02 10:00:00" << 7 << false;
        QTest::newRow("charged 7 days ago, repeat 7") << "2025-04-20"
                                                      << "2025-05-29 10:00:00" << 7 << true;
        // April's appointment fell due on 10 May and is overdue from the 11th. A charge on 12 May
        // already covered it, and with repeats off nothing more goes. In the next row the charge
        // was on 10 May, a day before it became overdue, so it counts as new.
        QTest::newRow("charged, no repeat") << "2025-04-20"
                                            << "2025-05-12 10:00:00" << 0 << false;
        QTest::newRow("newer one overdue since") << "2025-04-20"
                                                 << "2025-05-10 10:00:00" << 0 << true;
    }
    void atrasos()
    {
        QFETCH(QString, data);
        QFETCH(QString, ultimoAviso);
        QFETCH(int, repetir);
        ConfigPagamento cp;
        cp.atrasoRepetirDias = repetir;
        QVERIFY(gravarConfigPagamento(cp));
        // The March appointment is settled, 100 of 100, and must add nothing. The other one has 50
        // paid of 150, so the charge is for 100.00, sent as 10000 cents.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, "
                           "fechamento_dia, valor_cobrado, valor_pago) VALUES ('2025-03-05', "
                           "'10h00', 1, 1, 1, 100, 100), (?, '10h00', 1, 1, 1, 150, 50)"),
            { data }));
        if (!ultimoAviso.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO avisos_cobranca (id_paciente, data_ultimo_aviso) VALUES (1, ?)"),
                { ultimoAviso }));
        Relogio::parar(em(5, 11));

        varrer();
        QFETCH(bool, cobra);
        const QList<ServidorHttpTeste::Pedido> pedidos
            = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail);
        QCOMPARE(pedidos.size(), cobra ? 1 : 0);
        if (cobra)
            QCOMPARE(
                pedidos.first().json().value("dados").toObject().value("valor_centavos").toInteger(), 10000);
    }

    // On a varied practice the scan charges exactly whom, how much and since
    // when the statement that read every closed appointment did (kept here
    // as the reference): settled, open, paid in part and in credit, over
    // several months, charged before or not, with a resend waiting or not.
    void atrasosComoAntes_data()
    {
        // diaVencimento is ignored when ultimoDia is true. diasDepois is how long after the due
        // date a debt counts as overdue.
        QTest::addColumn<int>("diaVencimento");
        QTest::addColumn<bool>("ultimoDia");
        QTest::addColumn<int>("diasDepois");
        QTest::addColumn<int>("repetir");
        QTest::newRow("due on the 10th, a day after, every week") << 10 << false << 1 << 7;
        // Reaches the limit exactly: April's appointments fall due on 31 May, and five days later
        // is 5 June, the day of the scan, which is included.
        QTest::newRow("due on the last day, no repeat") << 10 << true << 5 << 0;
        QTest::newRow("due on the 28th, a month after, every 3 days") << 28 << false << 30 << 3;
    }
    void atrasosComoAntes()
    {
        QFETCH(int, diaVencimento);
        QFETCH(bool, ultimoDia);
        QFETCH(int, diasDepois);
        QFETCH(int, repetir);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET dia_vencimento = ? WHERE id = 1"), { diaVencimento }));
        ConfigPagamento cp;
        cp.vencimentoUltimoDia = ultimoDia;
        cp.atrasoDiasDepois = diasDepois;
        cp.atrasoRepetirDias = repetir;
        QVERIFY(gravarConfigPagamento(cp));
        // Read back because the due day is stored in meu_cadastro and was set by the UPDATE above;
        // the reference query below needs it from cp.
        cp = lerConfigPagamento();
        semearPratica();
        Relogio::parar(em(5, 11));

        // SQLite date modifiers applied to the first of the appointment's month. For 20 May with
        // due day 10: 1 May, one month on is 1 June, plus 9 days is 10 June. For the last day: 1
        // May plus two months is 1 July, less one day is 30 June, which works whatever the month's
        // length.
        const QStringList mods = ultimoDia
            ? QStringList { "+2 months", "-1 day" }
            : QStringList { "+1 month", QStringLiteral("+%1 days").arg(cp.diaVencimento - 1) };
        const QString dias = QStringLiteral("+%1 days").arg(cp.atrasoDiasDepois);
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT mp.nome, SUM(ar.valor_cobrado - ar.valor_pago) AS total, MIN(CASE WHEN ar.valor_cobrado "
            "- "
            "ar.valor_pago > 0.001 THEN date(ar.data, 'start of month', ?, ?) END) AS venc_antigo FROM "
            "agenda_realizada ar JOIN meus_pacientes mp ON mp.id = ar.id_paciente LEFT JOIN avisos_cobranca "
            "ac "
            "ON ac.id_paciente = ar.id_paciente WHERE ar.cobrar = 1 AND ar.fechamento_dia = 1 AND "
            "date(ar.data, "
            "'start of month', ?, ?, ?) <= ? AND (mp.avisar_cobranca_email = 1 OR mp.avisar_cobranca_whats = "
            "1) "
            "AND NOT EXISTS (SELECT 1 FROM avisos_reenvio r WHERE r.tipo = 'cobranca' AND r.id_paciente = "
            "ar.id_paciente) GROUP BY ar.id_paciente HAVING total > 0.001 AND (ac.data_ultimo_aviso IS NULL "
            "OR "
            "ac.data_ultimo_aviso = '' OR (? > 0 AND date(ac.data_ultimo_aviso) <= ?) OR MAX(CASE WHEN "
            "ar.valor_cobrado - ar.valor_pago > 0.001 THEN date(ar.data, 'start of month', ?, ?, ?) END) > "
            "date(ac.data_ultimo_aviso))"));
        // Eleven values in the order of the placeholders: two for the oldest due date, three and
        // today for the overdue limit, the repeat interval and its cut-off date, and three for the
        // newest overdue date. With a repeat of 7 the cut-off is 29 May. With 0 it would be today,
        // but the query's own test for an interval above 0 turns that branch off.
        for (const QVariant& v :
            QVariantList { mods[0], mods[1], mods[0], mods[1], dias, "2025-06-05", cp.atrasoRepetirDias,
                junho(5).addDays(-cp.atrasoRepetirDias).toString(Qt::ISODate), mods[0], mods[1], dias })
            q.addBindValue(v);
        QVERIFY(q.exec());
        QStringList esperadas;
        // Name, cents and oldest due date are joined into one text, so a difference in whom, how
        // much or since when breaks the comparison. The cents are rounded once, after the sum.
        while (q.next())
            esperadas << QStringLiteral("%1|%2|%3")
                             .arg(q.value(0).toString(),
                                 QString::number(ApiAvisos::centavos(q.value(1).toDouble())),
                                 q.value(2).toString());
        // Makes sure the seeded practice really yields charges, because two empty lists would
        // compare as equal.
        QVERIFY(esperadas.size() > 5);

        varrer();
        QStringList enviadas;
        for (const ServidorHttpTeste::Pedido& p : servidor->pedidosPara(ServidorApiTeste::kAvisosEmail)) {
            const QJsonObject dados = p.json().value("dados").toObject();
            if (p.json().value("tipo").toString() == QLatin1String("inadimplencia"))
                enviadas << QStringLiteral("%1|%2|%3")
                                .arg(dados.value("paciente").toString(),
                                    QString::number(dados.value("valor_centavos").toInteger()),
                                    dados.value("vencimento_iso").toString());
        }
        // Both sides are sorted because the order of sending isn't part of what is compared.
        esperadas.sort();
        enviadas.sort();
        QCOMPARE(enviadas, esperadas);
    }

    // The month statement waits for last month's days to be closed and is
    // dropped once its due date has passed.
    void valorDoMes_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<bool>("diaAberto");
        QTest::addColumn<bool>("fechadoTambem"); // the open day also has a row recorded at its closing
        QTest::addColumn<QList<QDate>>("dias");
        QTest::addColumn<bool>("vai");

        // The clock is in June, so the month in question is May, which falls due on 10 June.
        QTest::newRow("every day closed") << em(5, 11) << false << false << QList<QDate>() << true;
        // Bia's open day holds back the statement for the whole practice, Ana's included, although
        // Ana's own appointment is closed.
        QTest::newRow("a day still open")
            << em(5, 11) << true << false << QList<QDate> { QDate(2025, 5, 19) } << false;
        QTest::newRow("a closed day with a row left open")
            << em(5, 11) << true << true << QList<QDate>() << true;
        // On 11 June the due date has passed, so there is no statement left to wait for. That is
        // why the list of open days is empty even though 19 May is still open.
        QTest::newRow("after its due date") << em(11, 11) << true << false << QList<QDate>() << false;
    }
    void valorDoMes()
    {
        QFETCH(QDateTime, agora);
        QFETCH(bool, diaAberto);
        QFETCH(bool, fechadoTambem);
        ConfigPagamento cp;
        cp.avisoMesAtivo = true;
        // On 11 June Ana's debt from May becomes overdue. With these charges on, the last row
        // would post one and the check for no posts would fail.
        cp.avisoAtrasoAtivo = false;
        QVERIFY(gravarConfigPagamento(cp));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, "
                                                "cobrar, fechamento_dia, valor_cobrado, valor_pago) "
                                                "VALUES ('2025-05-12', '10h00', 1, 1, 1, 150, 0)")));
        if (diaAberto)
            AgendaTeste::gravarRealizada(QDate(2025, 5, 19), QStringLiteral("10h00 Bia aberto"));
        // One row recorded at closing is enough to make the day count as closed. cobrar is 0 so
        // that Bia owes nothing and Ana's statement stays the only post.
        if (fechadoTambem)
            QVERIFY(BancoTeste::executar(QStringLiteral(
                "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, fechamento_dia) "
                "VALUES ('2025-05-19', '11h00', 2, 0, 1)")));
        Relogio::parar(agora);

        // Asked before the scan, so the answer comes from the agenda alone and not from anything
        // the scan books.
        QTEST(diasSemFechamento().dias, "dias");
        varrer();
        QFETCH(bool, vai);
        QCOMPARE(tiposPostados(*servidor), vai ? QStringList { "email:valor_mes" } : QStringList());
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT COUNT(*) FROM avisos_valor_mes WHERE competencia = '2025-05'"))
                     .toInt(),
            vai ? 1 : 0);
    }

    // Every day of last month is looked at, its first and last included, and
    // only those: an open day at either end waits, a day with any row recorded
    // at its closing does not, nor do the days around the month.
    void diasDoMesInteiro()
    {
        ConfigPagamento cp;
        cp.avisoMesAtivo = true;
        QVERIFY(gravarConfigPagamento(cp));
        // 30 April and 1 June are both past and open by the clock of 5 June, so only the limits of
        // the month can keep them out. 15 May gets a closing row below and drops out too.
        for (const QDate& d : { QDate(2025, 4, 30), QDate(2025, 5, 1), QDate(2025, 5, 15), QDate(2025, 5, 31),
                 QDate(2025, 6, 1) })
            AgendaTeste::gravarRealizada(d, QStringLiteral("10h00 Bia aberto"));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, "
                                                "fechamento_dia) VALUES ('2025-05-15', '11h00', 2, 1)")));
        Relogio::parar(em(5, 11));
        QCOMPARE(diasSemFechamento().dias, (QList<QDate> { QDate(2025, 5, 1), QDate(2025, 5, 31) }));
    }

    // Due resend rows are checked again: what can still go is sent and
    // released; what can no longer go is deleted unsent.
    void filaDeReenvio_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("horario");
        QTest::addColumn<bool>("vai");

        QTest::newRow("reminder still booked") << "lembrete"
                                               << "2025-06-06"
                                               << "10h00" << true;
        QTest::newRow("reminder of a slot gone") << "lembrete"
                                                 << "2025-06-06"
                                                 << "11h00" << false;
        // The clock is at 10:45 and this slot is at 12h00, 75 minutes away, under the two hours
        // that a first message needs as well.
        QTest::newRow("reminder too near") << "lembrete"
                                           << "2025-06-05"
                                           << "12h00" << false;
        // The patient's refusal is stored for every row of this table. It stops only the second
        // reminder: the first row, a plain reminder for the same slot, still goes.
        QTest::newRow("second reminder, will not come") << "lembrete2"
                                                        << "2025-06-06"
                                                        << "10h00" << false;
        // No appointment was recorded for the patient, so the debt is worked out again as nothing
        // and the row is dropped.
        QTest::newRow("charge with nothing owed") << "cobranca"
                                                  << ""
                                                  << "" << false;
        QTest::newRow("month of a bad date") << "valor_mes"
                                             << "2025-13"
                                             << "" << false;
    }
    void filaDeReenvio()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, data);
        QFETCH(QString, horario);
        QFETCH(bool, vai);
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Ana"));
        AgendaTeste::gravarSemanal(5, QStringLiteral("12h00-12h50 Ana"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, "
                           "data, horario, resposta) VALUES ('c1', 1, '2025-06-06', '10h00', 'nao_vai')")));
        // Only the queued row may go: the scan's own first message is already booked.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO avisos_lembrete (data, horario, id_paciente, enviado_em, com_confirmacao) VALUES "
            "('2025-06-06', '10h00', 1, '2025-06-04 00:00:00', 0), ('2025-06-05', '12h00', 1, '2025-06-04 "
            "00:00:00', 0)")));
        // Due since 10:30, fifteen minutes before the scan, so the row is looked at in this run.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO avisos_reenvio (tipo, canal, id_paciente, data_consulta, "
                           "horario_consulta, reenviar_a_partir, criado_em) VALUES "
                           "(?, 'email', 1, ?, ?, '2025-06-05 10:30:00', '2025-06-05 10:20:00')"),
            { tipo, data, horario }));
        Relogio::parar(em(5, 10, 45));

        varrer();
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), vai ? 1 : 0);
        // The queue must be empty in either case. A row that can no longer go would otherwise be
        // checked again at every scan.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_reenvio")).toInt(), 0);
    }

    // Closing waits for the notice in flight: nothing shows for a short
    // wait, "Fechar agora" ends it at once, the limit ends it anyway, and no
    // run starts afterwards. A wait ended by the button or the limit ends
    // before the relay's answer: with the button, under a limit far past the
    // answer, so that only the button can end it first.
    void fecharComEnvioEmCurso_data()
    {
        // atrasoMs is how long the relay holds its answer, apertar whether the test presses the
        // button, dialogo whether the waiting window must appear, and aindaSaindo whether the log
        // must say that a notice was still on its way.
        QTest::addColumn<int>("atrasoMs");
        QTest::addColumn<bool>("apertar");
        QTest::addColumn<bool>("dialogo");
        QTest::addColumn<bool>("aindaSaindo");

        QTest::newRow("answer within the first poll") << 200 << false << false << false;
        QTest::newRow("slow relay, Fechar agora") << 2500 << true << true << true;
        QTest::newRow("slow relay, limit reached") << 2500 << false << true << true;
    }
    void fecharComEnvioEmCurso()
    {
        QFETCH(int, atrasoMs);
        QFETCH(bool, apertar);
        QWidget janela;
        janela.show();
        AgendaTeste::gravarSemanal(6, QStringLiteral("09h00-09h50 Ana"));
        AgendaTeste::gravarSemanal(6, QStringLiteral("10h00-10h50 Bia"));
        servidor->quandoEmail({ Resposta::json(200, { { "ok", true }, { "aviso_id", "e1" } }, atrasoMs) });
        Relogio::fixar(em(5, 11));
        auto fim = std::make_shared<Fim>();
        // Started directly and not through varrer(), which would wait for the end: here the run
        // must still be going when the window closes.
        enviarPendentes(&janela, true, [fim](int e, int f) {
            ++fim->vezes;
            fim->enviados = e;
            fim->falhas = f;
        });
        // The first post has to be at the relay before closing begins, or there would be no notice
        // in flight to wait for.
        QVERIFY(servidor->esperarPedidos(1));
        bool viuDialogo = false;
        QTimer sonda;
        // The wait below blocks this function but keeps events running, so a timer is the way to
        // see the window and press its button from inside it. A failed QCOMPARE in here leaves
        // only the lambda.
        QObject::connect(&sonda, &QTimer::timeout, &janela, [&] {
            auto* d = janela.findChild<QProgressDialog*>();
            if (!d || !d->isVisible())
                return;
            viuDialogo = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("Avisos"));
            if (!apertar)
                return;
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Fechar agora"))
                    b->click();
        });
        sonda.start(50);
        RegistroLog log;

        // With the button, the limit of ten minutes is far past the 2.5 s answer. Without it, the
        // limit of 1.5 s comes before that answer in the slow row, while the 200 ms answer comes
        // well ahead of it.
        aguardarAoFechar(&janela, apertar ? 600000 : 1500);
        // Taken straight after the wait, before other events can run. A 0 here proves that the
        // wait ended ahead of the relay's answer.
        const int respondidosAoFechar = fim->vezes;
        QTEST(viuDialogo, "dialogo");
        QTEST(log.contem(QStringLiteral("fechado com um aviso ainda saindo")), "aindaSaindo");
        if (viuDialogo)
            QCOMPARE(respondidosAoFechar, 0);

        // The current item finishes; the one still queued is left for the next opening.
        QTRY_COMPARE_WITH_TIMEOUT(fim->vezes, 1, 5000);
        QCOMPARE(fim->enviados, 1);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
        // Bia's slot must not be booked, since a booked row would keep the next opening from
        // reminding her.
        QCOMPARE(colunas(QStringLiteral("SELECT horario FROM avisos_lembrete")), QStringList { "09h00" });
        // A scan asked for after closing still calls its end handler, so that a caller isn't left
        // waiting, but it posts nothing.
        QCOMPARE(varrer().vezes, 1);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
    }

    void motivo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QDateTime>("consulta");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("motivo");

        // The clock is at 11:00, so an appointment at 10:59 has passed and one at 11:01 has not.
        // The two hours that the scan asks for play no part here. An empty motivo means that the
        // notice may be sent again.
        QTest::newRow("reminder a minute ago")
            << "lembrete" << em(5, 10, 59) << QString() << "A consulta já passou";
        QTest::newRow("confirmation ahead") << "confirmacao" << em(5, 11, 1) << QString() << QString();
        // April's due date, 10 May, has passed as well, so being paid must be checked first for
        // this text to come out.
        QTest::newRow("month paid") << "valor_mes" << QDateTime() << "2025-04"
                                    << "Já está pago";
        QTest::newRow("month past due") << "valor_mes" << QDateTime() << "2025-03"
                                        << "O mês já venceu (vale o aviso de atraso)";
        QTest::newRow("month still open") << "valor_mes" << QDateTime() << "2025-05" << QString();
        QTest::newRow("overdue, owing") << "inadimplencia" << QDateTime() << QString() << QString();
    }
    void motivo()
    {
        QFETCH(QString, tipo);
        QFETCH(QDateTime, consulta);
        QFETCH(QString, competencia);
        // March is unpaid and past its due date, April is settled, and May is unpaid but due only
        // on 10 June. March's debt is also what lets the overdue row go.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, fechamento_dia, "
            "valor_cobrado, valor_pago) "
            "VALUES ('2025-03-12', '10h00', 1, 1, 1, 150, 0), ('2025-04-12', '10h00', 1, 1, 1, 150, 150), "
            "('2025-05-12', '10h00', 1, 1, 1, 150, 0)")));
        Relogio::parar(em(5, 11));
        AvisosFalhas::Falha f;
        f.tipo = tipo;
        f.idPaciente = 1;
        // For the monthly and overdue types consulta is null, so the date is null and the time
        // turns into an empty text.
        f.data = consulta.date();
        f.horario = consulta.time().toString(QStringLiteral("HH'h'mm"));
        f.competencia = competencia;
        QTEST(motivoParaNaoReenviar(f), "motivo");
    }
};

// The test class is declared in this .cpp file, so the code that moc generates for its Q_OBJECT is
// included at the end, after the full declaration.
ORVELA_TESTE_MAIN(TesteAvisosPendentes)
#include "tst_avisospendentes.moc"
