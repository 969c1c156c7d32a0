/*
 * Checks the list of notices that did not reach patients: how a server answer is read into it, how
 * one failure is judged, when the list is fetched again and how an entry is worded. Most tests
 * either hand JSON straight to lerFalhas or let atualizar fetch it from a local test server, then
 * look at the list, at the mudou signal and at the requests the server received. The list, the
 * fetch limit and the WhatsApp state belong to the process, so init and cleanup reset them around
 * each test. Time is a stopped clock that the tests move by hand.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "notices/ApiAvisosPostar.h"
#include "notices/AvisosFalhas.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>

using namespace AvisosFalhas;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// The stopped now of the tests. The dates in the rows are set around it: 9 March has passed, 11
// and 12 March are ahead, and an appointment at this very minute counts as passed.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));

// Builds one failure as the server would send it. Its id is text here; ids sent as numbers are
// tried in leituraDaResposta.
QJsonObject falhaJson(const QString& id, const QString& tipo, const QString& canal, const QString& destino,
    const QJsonObject& referencia = QJsonObject())
{
    QJsonObject o { { QStringLiteral("aviso_id"), id }, { QStringLiteral("tipo"), tipo },
        { QStringLiteral("canal"), canal }, { QStringLiteral("destino"), destino } };
    // An empty reference leaves the key out altogether instead of sending an empty object.
    if (!referencia.isEmpty())
        o.insert(QStringLiteral("referencia"), referencia);
    return o;
}

// The patient's id is a QJsonValue so that a test can send it as a number or as text. A date or
// hour left out still goes, as an empty text, so the key is present with nothing readable in it.
QJsonObject referencia(
    const QJsonValue& idPaciente, const QString& data = QString(), const QString& horario = QString())
{
    return { { QStringLiteral("id_paciente"), idPaciente }, { QStringLiteral("data"), data },
        { QStringLiteral("horario"), horario } };
}

// Joins the ids in the order they come, so "2,3" checks the order of the candidates as well as who
// they are. No candidates give an empty text.
QString idsDe(const QList<Candidato>& cs)
{
    QStringList r;
    for (const Candidato& c : cs)
        r << QString::number(c.id);
    return r.join(QLatin1Char(','));
}

} // namespace

// Each test gets its own server, database and token from init; what it needs beyond that, patients
// included, it sets up itself.
class TesteAvisosFalhas : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;

    // Ana and the two patients who share one mobile written two ways.
    void pacientes()
    {
        // The contacts are stored untidily on purpose: Ana's e-mail has capitals and outer spaces,
        // and Bruno's number has the country code that Carla's lacks. Both numbers come down to
        // 21999990000. A QVERIFY that fails here leaves only this helper, and the calling test
        // goes on.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, celular, email) VALUES "
                           "(1, 'Ana', '(11) 98765-4321', '  Ana.Souza@Exemplo.com '), "
                           "(2, 'Bruno', '+55 21 99999-0000', ''), (3, 'Carla', '21999990000', '')")));
    }

    // The fetches the server has received so far. The tests count these to tell a fetch that was
    // sent from one that was refused, since atualizar itself returns nothing they look at.
    QList<ServidorHttpTeste::Pedido> buscas() const
    {
        return servidor->pedidosPara(ServidorApiTeste::kFalhas);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Sessao::detalhe::zerar();
        detalhe::reiniciar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-falhas"));
        // Stopped, so that no time passes between two calls unless a test moves the clock; the
        // ten-minute limit can then be tried to the millisecond.
        Relogio::parar(kAgora);
    }

    void cleanup()
    {
        QTest::qWait(20); // a discard still in flight ends here
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        detalhe::reiniciar();
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // An idPaciente of 0 means that the patient has to be found by destino. The two flags are
    // separate: descartar marks what can be thrown away without asking, while a failure with both
    // flags false stays on the list, either to wait or for the user to discard.
    void conferir_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("canal");
        QTest::addColumn<int>("idPaciente");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QDateTime>("consulta");
        QTest::addColumn<bool>("linhaCaida");
        QTest::addColumn<QString>("candidatos");
        QTest::addColumn<bool>("podeReenviar");
        QTest::addColumn<bool>("descartar");
        QTest::addColumn<QString>("acao");

        const QDateTime amanha(QDate(2025, 3, 11), QTime(10, 0));
        const QString pode = QStringLiteral("Pode reenviar.");
        QTest::newRow("pelo id") << "lembrete"
                                 << "whatsapp" << 1 << "" << amanha << false << "1" << true << false << pode;
        // The number is Ana's, yet no candidate comes back: an id that is given settles the
        // matter, and the contact is searched only when there is none.
        QTest::newRow("id que não existe não tenta o contato")
            << "lembrete"
            << "whatsapp" << 99 << "5511987654321" << amanha << false << "" << false << false
            << "Paciente não encontrado (o telefone ou e-mail mudou?). Só descartar.";
        // Matches Ana's stored address once outer spaces and letter case are set aside on both
        // sides.
        QTest::newRow("e-mail com outra caixa e espaços")
            << "confirmacao"
            << "email" << 0 << "ana.souza@exemplo.COM" << amanha << false << "1" << true << false << pode;
        // The plus sign, the 55 and the stored punctuation must not count: +5511987654321 has to
        // meet (11) 98765-4321.
        QTest::newRow("celular com +")
            << "lembrete"
            << "whatsapp" << 0 << "+5511987654321" << amanha << false << "1" << true << false << pode;
        QTest::newRow("dois pacientes no mesmo número")
            << "lembrete"
            << "whatsapp" << 0 << "5521999990000" << amanha << false << "2,3" << true << false
            << "Pode reenviar (2 pacientes com este contato: você escolhe).";
        // The candidates are still found while the line is down. Both flags are false, because the
        // notice may go later and must not be thrown away meanwhile.
        QTest::newRow("linha caída") << "lembrete"
                                     << "whatsapp" << 0 << "5521999990000" << amanha << true << "2,3" << false
                                     << false << "Esperando o WhatsApp voltar.";
        QTest::newRow("linha caída não segura o e-mail")
            << "lembrete"
            << "email" << 1 << "" << amanha << true << "1" << true << false << pode;
        QTest::newRow("consulta passada")
            << "lembrete"
            << "whatsapp" << 1 << "" << QDateTime(QDate(2025, 3, 9), QTime(10, 0)) << false << "1" << false
            << true << "A consulta já passou. Só descartar.";
        // The edge of the rule: an appointment at 9:00 with the clock at 9:00 has passed, so the
        // comparison includes equality.
        QTest::newRow("consulta agora conta como passada")
            << "confirmacao"
            << "whatsapp" << 1 << "" << kAgora << false << "1" << false << true
            << "A consulta já passou. Só descartar.";
        // Without a date nothing shows that the appointment has passed, so the notice can't be
        // resent but is not discarded by itself either.
        QTest::newRow("sem data") << "lembrete"
                                  << "whatsapp" << 1 << "" << QDateTime() << false << "1" << false << false
                                  << "Aviso antigo, sem a data da consulta. Só descartar.";
        QTest::newRow("paciente desconhecido")
            << "cobranca"
            << "email" << 0 << "ninguem@exemplo.com" << QDateTime() << false << "" << false << false
            << "Paciente não encontrado (o telefone ou e-mail mudou?). Só descartar.";
        // pacientes() writes no charges, so Ana owes nothing and the notice has lost its purpose.
        QTest::newRow("cobrança já paga") << "cobranca"
                                          << "whatsapp" << 1 << "" << QDateTime() << false << "1" << false
                                          << true << "Já está pago (nada em atraso agora). Só descartar.";
        // Neither patient owes anything here, but what is owed depends on which of the two is
        // meant. With two candidates the payment rule is therefore not applied, and the choice is
        // left to the user.
        QTest::newRow("cobrança de contato partilhado não passa pela regra")
            << "cobranca"
            << "whatsapp" << 0 << "5521999990000" << QDateTime() << false << "2,3" << true << false
            << "Pode reenviar (2 pacientes com este contato: você escolhe).";
    }

    void conferir()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, canal);
        QFETCH(int, idPaciente);
        QFETCH(QString, destino);
        QFETCH(QDateTime, consulta);
        QFETCH(bool, linhaCaida);
        pacientes();
        Relogio::parar(kAgora);
        // Set before the failure is judged, since conferir reads the state of the line from the
        // module and not from the failure. The next init puts it back.
        if (linhaCaida)
            definirWhatsAppDisponivel(false, QString());
        Falha f;
        f.avisoId = QStringLiteral("7");
        f.tipo = tipo;
        f.canal = canal;
        f.idPaciente = idPaciente;
        f.destino = destino;
        f.data = consulta.date();
        // The appointment is split into a date and a text such as "10h00", the form a failure
        // holds after reading. An invalid date and time gives a null date and an empty hour.
        f.horario = consulta.isValid() ? consulta.time().toString(QStringLiteral("HH'h'mm")) : QString();
        // The namespace is written out because inside this class the plain name would find the
        // test slot itself.
        const FalhaConferida c = AvisosFalhas::conferir(f);
        QTEST(idsDe(c.candidatos), "candidatos");
        QTEST(c.podeReenviar, "podeReenviar");
        QTEST(c.descartar, "descartar");
        QTEST(c.acao, "acao");
    }

    // The bodies are raw JSON so that keys can hold the wrong type. The columns after quantidade
    // describe the first failure of the list and are not compared when the list is empty.
    void leituraDaResposta_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("avisoId");
        QTest::addColumn<int>("idPaciente");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("horario");

        QTest::newRow("sem falhas") << QByteArray("{}") << 0 << "" << 0 << QDate() << "";
        // Only an array counts as a list; an object under the same key reads as no failures.
        QTest::newRow("falhas não é lista")
            << QByteArray(R"({"falhas": {"aviso_id": 1}})") << 0 << "" << 0 << QDate() << "";
        // Elements that are not objects are kept as failures with empty fields, so the count is
        // still 3.
        QTest::newRow("elementos que não são objetos")
            << QByteArray(R"({"falhas": [1, "x", null]})") << 3 << "" << 0 << QDate() << "";
        // A number becomes the text "4711", and the hour is brought to two digits with an h:
        // "9:05" turns into "09h05".
        QTest::newRow("ids como números") << QByteArray(
            R"({"falhas": [{"aviso_id": 4711, "referencia": {"id_paciente": 1, "data": "2025-03-11", "horario": "9:05"}}]})")
                                          << 1 << "4711" << 1 << QDate(2025, 3, 11) << "09h05";
        QTest::newRow("ids como textos") << QByteArray(
            R"({"falhas": [{"aviso_id": "a-1", "referencia": {"id_paciente": "3", "data": "2025-03-11", "horario": "14:30"}}]})")
                                         << 1 << "a-1" << 3 << QDate(2025, 3, 11) << "14h30";
        // 99999999999 is above 2147483647, the largest int, so the id reads as 0, which means no
        // id, instead of wrapping round to some other patient.
        QTest::newRow("id de paciente fora de 32 bits")
            << QByteArray(R"({"falhas": [{"aviso_id": "8", "referencia": {"id_paciente": "99999999999"}}]})")
            << 1 << "8" << 0 << QDate() << "";
        // A date in another format becomes a null date, but an hour that can't be read is kept as
        // it came.
        QTest::newRow("id de paciente não numérico, data e hora ilegíveis") << QByteArray(
            R"({"falhas": [{"aviso_id": "9", "referencia": {"id_paciente": "dois", "data": "11/03/2025", "horario": "de manhã"}}]})")
                                                                            << 1 << "9" << 0 << QDate()
                                                                            << "de manhã";
        // A boolean is neither text nor number, so the id stays empty; an array in place of the
        // reference reads as no reference.
        QTest::newRow("chaves de outro tipo")
            << QByteArray(R"({"falhas": [{"aviso_id": true, "tipo": 3, "enviado_em": 5, "referencia": []}]})")
            << 1 << "" << 0 << QDate() << "";
    }

    void leituraDaResposta()
    {
        QFETCH(QByteArray, corpo);
        QSignalSpy mudou(Notificador::instancia(), &Notificador::mudou);
        lerFalhas(200, QJsonDocument::fromJson(corpo).object());
        // The signal comes from inside lerFalhas, before the event loop runs, and comes once even
        // when the answer holds no failures.
        QCOMPARE(mudou.count(), 1);
        QTEST(quantidade(), "quantidade");
        // There is no first failure to look at in an empty list, and first() must not be called on
        // one.
        if (quantidade() == 0)
            return;
        const Falha f = lista().first();
        QTEST(f.avisoId, "avisoId");
        QTEST(f.idPaciente, "idPaciente");
        QTEST(f.data, "data");
        QTEST(f.horario, "horario");
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kDescartarFalhas).isEmpty());
    }

    void leituraDosCampos()
    {
        const QByteArray corpo = R"({"falhas": [{"aviso_id": "5", "tipo": "valor_mes", "canal": "email",
            "enviado_em": "2025-03-09T12:30:00.250Z", "destino": "  x@y.com ", "mensagem": " caixa cheia ",
            "tentar_de_novo": "horas", "referencia": {"id_paciente": 2, "competencia": "2025-02"}}]})";
        lerFalhas(200, QJsonDocument::fromJson(corpo).object());
        QCOMPARE(quantidade(), 1);
        const Falha f = lista().first();
        QCOMPARE(f.tipo, QStringLiteral("valor_mes"));
        QCOMPARE(f.canal, QStringLiteral("email"));
        // The Z marks UTC. The instant is kept to the millisecond, 12:30:00.250, and turned into
        // local time.
        QCOMPARE(f.enviadoEm, QDateTime(QDate(2025, 3, 9), QTime(12, 30, 0, 250), Qt::UTC).toLocalTime());
        // Two QDateTime values are equal when they are the same instant, whatever their time spec,
        // so the line above would pass with UTC too.
        QCOMPARE(f.enviadoEm.timeSpec(), Qt::LocalTime);
        // The outer spaces of the destination and of the message are dropped in reading.
        QCOMPARE(f.destino, QStringLiteral("x@y.com"));
        QCOMPARE(f.mensagem, QStringLiteral("caixa cheia"));
        QCOMPARE(f.tentarDeNovo, QStringLiteral("horas"));
        QCOMPARE(f.competencia, QStringLiteral("2025-02"));
    }

    void milharesDeFalhas()
    {
        // Each failure has a number of its own, such as 5500000000042 for i = 42, and the database
        // has no patients. The list must take them all, with no cap on its size.
        QJsonArray falhas;
        for (int i = 0; i < 5000; ++i)
            falhas.append(falhaJson(QString::number(i), QStringLiteral("lembrete"),
                QStringLiteral("whatsapp"), QStringLiteral("5500000%1").arg(i, 6, 10, QLatin1Char('0'))));
        lerFalhas(200, QJsonObject { { QStringLiteral("falhas"), falhas } });
        QCOMPARE(quantidade(), 5000);
    }

    // Stale failures leave the list and go to the server's discard, in one
    // post; the rest stay in the server's order.
    void descarteAutomatico()
    {
        pacientes();
        // Notice 10 is for an appointment of yesterday and 12 is a charge with nothing owed, so
        // both go. Notice 11 has no date and 13 is for 12 March, so both stay.
        const QJsonArray falhas {
            falhaJson(QStringLiteral("10"), QStringLiteral("lembrete"), QStringLiteral("whatsapp"), QString(),
                referencia(1, QStringLiteral("2025-03-09"), QStringLiteral("10h00"))),
            falhaJson(QStringLiteral("11"), QStringLiteral("lembrete"), QStringLiteral("whatsapp"), QString(),
                referencia(1)),
            falhaJson(QStringLiteral("12"), QStringLiteral("cobranca"), QStringLiteral("email"), QString(),
                referencia(QStringLiteral("1"))),
            falhaJson(QStringLiteral("13"), QStringLiteral("lembrete"), QStringLiteral("whatsapp"), QString(),
                referencia(1, QStringLiteral("2025-03-12"), QStringLiteral("08h00"))),
        };
        servidor->quandoFalhas({ ServidorApiTeste::listaFalhas(falhas) });
        servidor->quandoDescartar(Resposta::json(200, { { QStringLiteral("descartados"), 2 } }));
        QSignalSpy mudou(Notificador::instancia(), &Notificador::mudou);
        atualizar(nullptr, false);
        // wait() looks for a signal that comes after it is called. That works because the answer
        // is handled in the event loop, after atualizar has returned.
        QVERIFY(mudou.wait(5000));
        QCOMPARE(quantidade(), 2);
        QCOMPARE(lista().at(0).avisoId, QStringLiteral("11"));
        QCOMPARE(lista().at(1).avisoId, QStringLiteral("13"));
        // The two requests are the fetch and the discard. The discard may reach the server after
        // the list has changed, so it has to be waited for before its body is read.
        QVERIFY(servidor->esperarPedidos(2));
        const auto descartes = servidor->pedidosPara(ServidorApiTeste::kDescartarFalhas);
        QCOMPARE(descartes.size(), 1);
        QCOMPARE(descartes.first().json().value(QStringLiteral("aviso_ids")).toArray(),
            (QJsonArray { QStringLiteral("10"), QStringLiteral("12") }));
        // The signal comes once, for a list already cleared of the stale entries; listeners don't
        // see them come and go.
        QCOMPARE(mudou.count(), 1);
    }

    // Ten minutes between unforced fetches, counted from the send; a forced
    // one goes at once unless one is in flight; none without a token.
    void limitesDaBusca()
    {
        // The answer is held for 150 ms so that the first fetch is still in flight when the forced
        // one is asked for.
        servidor->quandoFalhas({ Resposta::json(200, {}, 150) });
        QSignalSpy mudou(Notificador::instancia(), &Notificador::mudou);
        atualizar(nullptr, false);
        atualizar(nullptr, true); // in flight: dropped
        QVERIFY(mudou.wait(5000));
        QCOMPARE(buscas().size(), 1);

        // One millisecond short of ten minutes is still too soon; 600000 ms exactly, further down,
        // is enough.
        Relogio::parar(kAgora.addMSecs(599999));
        atualizar(nullptr, false);
        // A fetch that must not happen can only be shown by giving it time to arrive.
        QTest::qWait(50);
        QCOMPARE(buscas().size(), 1);

        Relogio::parar(kAgora.addMSecs(600000));
        atualizar(nullptr, false);
        QVERIFY(mudou.wait(5000));
        QCOMPARE(buscas().size(), 2);

        // The clock has not moved since the last fetch, so this one goes only because it is
        // forced.
        atualizar(nullptr, true);
        QVERIFY(mudou.wait(5000));
        QCOMPARE(buscas().size(), 3);

        ServidorApiTeste::usarToken(QString());
        atualizar(nullptr, true);
        QTest::qWait(50);
        QCOMPARE(buscas().size(), 3);
        // One signal for each of the three fetches that went; the refused calls emit nothing.
        QCOMPARE(mudou.count(), 3);
    }

    // A failed fetch keeps the list and emits nothing, but still counts
    // for the limit.
    void buscaQueFalhaMantemALista()
    {
        const QJsonArray uma { falhaJson(QStringLiteral("1"), QStringLiteral("lembrete"),
            QStringLiteral("whatsapp"), QStringLiteral("5500000000001")) };
        // The first fetch brings one failure and the second gets an error, which must not be taken
        // for an empty list.
        servidor->quandoFalhas({ ServidorApiTeste::listaFalhas(uma),
            ServidorApiTeste::erro(500, QStringLiteral("x")), Resposta::nenhuma() });
        QSignalSpy mudou(Notificador::instancia(), &Notificador::mudou);
        atualizar(nullptr, true);
        QVERIFY(mudou.wait(5000));
        atualizar(nullptr, true);
        // A failed fetch gives no signal to wait for, so the server's count is watched instead,
        // and the short wait below leaves time for the answer to be handled.
        QVERIFY(QTest::qWaitFor([this] { return buscas().size() == 2; }, 5000));
        QTest::qWait(50);
        QCOMPARE(quantidade(), 1);
        QCOMPARE(mudou.count(), 1);
        // One second is far below the limit, so this fetch is refused although the last one
        // failed: a server in trouble is not asked again at once.
        Relogio::parar(kAgora.addMSecs(1000));
        atualizar(nullptr, false);
        QTest::qWait(50);
        QCOMPARE(buscas().size(), 2);
    }

    void estadoDoWhatsApp()
    {
        servidor->quandoFalhas({ Resposta::json(200, {}) });
        QSignalSpy mudou(Notificador::instancia(), &Notificador::mudou);
        atualizar(nullptr, false);
        QVERIFY(mudou.wait(5000));
        QVERIFY(whatsAppDisponivel());
        // The line has not been down yet, so being available is not the same as having come back.
        QVERIFY(!whatsAppVoltou());

        // Setting the state it already has emits nothing and leaves the limit alone, so the fetch
        // below is refused.
        definirWhatsAppDisponivel(true, QString()); // nothing new
        QCOMPARE(mudou.count(), 1);
        atualizar(nullptr, false);
        QTest::qWait(50);
        QCOMPARE(buscas().size(), 1);

        // A real change signals at once. The message is kept as given, markup included, so whoever
        // shows it as rich text has to deal with the tags.
        definirWhatsAppDisponivel(false, QStringLiteral("<b>Manutenção</b>"));
        QCOMPARE(mudou.count(), 2);
        QVERIFY(!whatsAppDisponivel());
        QCOMPARE(mensagemWhatsApp(), QStringLiteral("<b>Manutenção</b>"));
        atualizar(nullptr, false); // the change lifted the limit
        QVERIFY(mudou.wait(5000));
        QCOMPARE(buscas().size(), 2);

        definirWhatsAppDisponivel(true, QString());
        QVERIFY(whatsAppDisponivel());
        // Going from down to up is what sets this mark.
        QVERIFY(whatsAppVoltou());
        // With no message given, a standard text takes its place, so the user still gets a reason.
        // Only its start is compared.
        definirWhatsAppDisponivel(false, QString());
        QVERIFY(mensagemWhatsApp().startsWith(QStringLiteral("O WhatsApp do Orvela está fora do ar")));
    }

    // A finished notice post asks the list for one refresh a while after the
    // last of a burst (3 s; shortened here). The second request comes at half
    // that wait, and a mark three quarters of the wait after it: the event
    // loop serves timers in the order they fall due, however loaded the
    // machine, so the refresh, seen as it leaves, is still to come at the mark
    // (the first request's would have left a quarter of the wait before it),
    // and leaves never before the last request's wait (less 5% for an early
    // timer), though maybe late.
    void atualizacaoAgendada()
    {
        constexpr int kAtrasoMs = 600;
        detalhe::definirAtrasoAtualizacaoMs(kAtrasoMs);
        Notificador::instancia();
        servidor->quandoFalhas({ Resposta::json(200, {}) });
        // A refresh has left if its request is open on this side or has reached the server.
        // Looking at both leaves no gap while it is on its way.
        const auto saiu = [this] { return pedidoAberto(gerenciadorDeRede()) || !buscas().isEmpty(); };
        QElapsedTimer desdeOUltimo;
        bool marcou = false;
        bool saiuAntesDaMarca = false;
        QObject contexto; // the timers go with the locals they write to
        agendarAtualizacao();
        // With 600 ms the second request falls at 300 and the mark at 750. A timer left over from
        // the first request would fire at 600, before the mark; one restarted by the second fires
        // at 900, after it.
        QTimer::singleShot(kAtrasoMs / 2, Qt::PreciseTimer, &contexto, [&] {
            // Started before the request is made, so the measured time can't come out shorter than
            // the real wait.
            desdeOUltimo.start();
            agendarAtualizacao();
            QTimer::singleShot(kAtrasoMs * 3 / 4, Qt::PreciseTimer, &contexto, [&] {
                marcou = true;
                saiuAntesDaMarca = saiu();
            });
        });
        // Both have to happen before anything is judged: the mark, which records whether the
        // refresh was early, and the refresh itself.
        QVERIFY(QTest::qWaitFor([&] { return marcou && saiu(); }, PrazosTeste::kLongoMs));
        QVERIFY(!saiuAntesDaMarca);
        QVERIFY2(desdeOUltimo.elapsed() >= PrazosTeste::minimoDoTimer(kAtrasoMs),
            qPrintable(QString::number(desdeOUltimo.elapsed())));
        // saiu() may have been true for a request still open, so its arrival is awaited. The pause
        // after it would show a second refresh, one for each request instead of one for the burst.
        QVERIFY(QTest::qWaitFor([this] { return !buscas().isEmpty(); }, PrazosTeste::kLongoMs));
        QTest::qWait(100);
        QCOMPARE(buscas().size(), 1);
    }

    void descricao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("cobrança") << "cobranca" << QDate() << ""
                                  << "Cobrança";
        QTest::newRow("atraso") << "inadimplencia" << QDate() << ""
                                << "Aviso de atraso";
        // The month is written out from the text "2025-02". The charge types carry no date in
        // their wording.
        QTest::newRow("valor do mês") << "valor_mes" << QDate() << "2025-02"
                                      << "Valor do mês (fevereiro/2025)";
        // A month that doesn't exist drops the brackets and keeps the rest of the wording.
        QTest::newRow("mês 13") << "valor_mes" << QDate() << "2025-13"
                                << "Valor do mês";
        QTest::newRow("lembrete") << "lembrete" << QDate(2025, 3, 11) << ""
                                  << "Lembrete de consulta (11/03/2025 às 10h00)";
        // descricao() sets the hour to 10h00 in each row, so this shows that an hour without a
        // date is left out too.
        QTest::newRow("lembrete sem data") << "lembrete" << QDate() << ""
                                           << "Lembrete de consulta";
        QTest::newRow("confirmação") << "confirmacao" << QDate(2025, 3, 11) << ""
                                     << "Confirmação de presença (11/03/2025 às 10h00)";
        // Types are compared letter for letter, and one that isn't recognised is worded as an
        // appointment reminder.
        QTest::newRow("tipo com outra caixa") << "Cobranca" << QDate() << ""
                                              << "Lembrete de consulta";
    }

    void descricao()
    {
        QFETCH(QString, tipo);
        QFETCH(QDate, data);
        QFETCH(QString, competencia);
        Falha f;
        f.tipo = tipo;
        f.data = data;
        f.horario = QStringLiteral("10h00");
        f.competencia = competencia;
        QTEST(descricaoAviso(f), "esperado");
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included here as
// well.
ORVELA_TESTE_MAIN(TesteAvisosFalhas)
#include "tst_avisosfalhas.moc"
