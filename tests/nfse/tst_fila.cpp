/*
 * Drives the note queue singleton Nfse::Fila from queuing to its terminou signal against a local
 * HTTP server that plays the Sefin service. init gives the run three patients with billable
 * sessions and a scripted answer by CPF, the tests queue them, and the results are read back from
 * status texts, signal counters and the nfse_notas table. The queue outlives a single test, so
 * init requires it to be empty and cleanup drains what a failed test left. The e-mail step is
 * replaced by a callback that records what would be delivered.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/SefinTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseFila.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kEnvio = QStringLiteral("/SefinNacional/nfse");
const QString kNaFila = QStringLiteral("⏳ Na fila");

// Reads one column of the patient's newest note. The column name goes in through arg() because SQL
// placeholders can stand for values but not for identifiers, so pass only literal column names
// here.
QVariant daNota(int idPaciente, const QString& coluna)
{
    return BancoTeste::valor(
        QStringLiteral("SELECT %1 FROM nfse_notas WHERE id_paciente = ? ORDER BY id DESC LIMIT 1")
            .arg(coluna),
        { idPaciente });
}

} // namespace

// Shares one server and one certificate among the tests. The patients, answers and deliveries are
// rebuilt by init, and tests may change respostas_ while a batch is running.
class TesteFila : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    std::shared_ptr<NfseCore::Certificado> certificado_;
    QList<int> pacientes_;
    QHash<QString, Resposta> respostas_; // by the patient's CPF digits
    // Pairs of note id and deadline in minutes, in the order the queue handed them over.
    QList<QPair<int, int>> entregues_;
    // Raised before use, so the first key is built from 101. The fixed numbers 98 and 99 used in
    // two tests stay below the counter and cannot clash with it.
    int chave_ = 100;

    Nfse::Fila* fila() { return Nfse::Fila::instancia(); }

    // Returns the new patient's id. The two realized sessions of 150 in October 2026 make a month
    // total of 300, the value the tests expect on a note when no other value is passed.
    int paciente(const QString& nome, const QString& cpf)
    {
        const int id = BancoTeste::inserir(
            QStringLiteral("INSERT INTO meus_pacientes (nome, cpf) VALUES (?, ?)"), { nome, cpf });
        // The hour comes from the id, padded to two digits: id 1 gives 08h00 and id 2 gives 09h00,
        // so patients do not share a slot on the same day.
        for (const char* dia : { "2026-10-07", "2026-10-14" })
            if (!BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
                    "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, "
                    "cobrar, valor_cobrado, fechamento_dia) VALUES (?, ?, 0, 'Psicoterapia', "
                    "'01h00', 150, ?, 'x', 1, 1, 150, 1)"),
                { QString::fromLatin1(dia), QStringLiteral("%1h00").arg(7 + id, 2, 10, QLatin1Char('0')),
                    id }))
                return -1; // no patient: the test's checks fail on it
        return id;
    }

    // Waits for the end of the batch; its counters.
    QPair<int, int> esperarFim(QSignalSpy& fim, int ms = 30000)
    {
        // The signal may already have been recorded before this call, and wait() reacts only to a
        // new one, so the list is looked at first. On a timeout the pair is -1 and -1, which no
        // real count of emitted and failed notes can equal.
        if (fim.isEmpty() && !fim.wait(ms))
            return { -1, -1 };
        return { fim.last().at(0).toInt(), fim.last().at(1).toInt() };
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
        // Set once for the whole run. The lambda stores into this object, so entregues_ has to be
        // cleared between tests.
        fila()->definirEntregaEmail(
            [this](int idNota, int prazo) { entregues_ << qMakePair(idNota, prazo); });
    }
    void init()
    {
        // Leftover items would mix with this test's counters and take its answers, so the test
        // stops here if the queue is not empty.
        QCOMPARE(fila()->quantidade(), 0);
        QVERIFY(SefinTeste::recomecar(servidor_));
        // Each patient's answer is chosen by the CPF in the declaration.
        servidor_.quandoTratar("POST", kEnvio, [this](const ServidorHttpTeste::Pedido& p) {
            // The answer is looked up at the time of the request, not when the handler is
            // installed. That lets a test replace an entry of respostas_ between two attempts of
            // the same note.
            const QByteArray xml = SefinTeste::documentoEnviado(p, QStringLiteral("dpsXmlGZipB64"));
            for (auto it = respostas_.cbegin(); it != respostas_.cend(); ++it)
                if (xml.contains("<CPF>" + it.key().toUtf8() + "</CPF>"))
                    return it.value();
            // A declaration without any scripted CPF gets a 400, so an unexpected patient shows up
            // as a refusal instead of a success.
            return Resposta::texto(400, "sem roteiro");
        });
        respostas_.clear();
        entregues_.clear();
        // The waits are shared settings reached by reference and would otherwise slow the batches
        // down. Tests that depend on the longer retry wait set filaNovaTentativaMs themselves.
        Nfse::esperas().tentativaMs = 20;
        Nfse::esperas().entrePacientesMs = 10;
        Nfse::esperas().filaEntreItensMs = 50;
        pacientes_ = { paciente(QStringLiteral("Ana"), QStringLiteral("111.444.777-35")),
            paciente(QStringLiteral("Bia"), QStringLiteral("123.456.789-09")),
            paciente(QStringLiteral("Caio"), QStringLiteral("987.654.321-00")) };
        // The keys are bare digits, as the handler searches for them inside the CPF element,
        // although the patients were registered with punctuation. By default each of the three
        // gets a 201 with its own access key.
        for (const char* cpf : { "11144477735", "12345678909", "98765432100" })
            respostas_.insert(QString::fromLatin1(cpf),
                Resposta::json(201,
                    QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(++chave_) } }));
    }
    void cleanup()
    {
        // prazoVencido may have left the clock fixed.
        Relogio::liberar();
        // A failed test must not leave items for the next one.
        if (fila()->quantidade() > 0) {
            QSignalSpy fim(fila(), &Nfse::Fila::terminou);
            // No patient is queued here, only a certificate whose key is wiped. semCertificado
            // shows that items with such a certificate end as failures without a request, which is
            // how the leftovers are meant to run out.
            auto semChave = SefinTeste::certificado();
            semChave->apagarChave();
            fila()->enfileirar(semChave, 2026, 10, 0, 0, {}, {}, 0);
            QVERIFY(QTest::qWaitFor([this] { return fila()->quantidade() == 0; }, 60000));
        }
    }

    // A month of three patients: queued at once, issued one at a time, each
    // emitted note handed to the e-mail queue with the deadline setting.
    void loteDeTres()
    {
        QSignalSpy mudou(fila(), &Nfse::Fila::mudou);
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(certificado_, 2026, 10, 0, 0, pacientes_, {}, 60);
        // One change signal for the whole call, not one for each patient. These checks run before
        // control returns to the event loop, so all three items still read as queued.
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(fila()->quantidade(), 3);
        for (int id : pacientes_)
            QCOMPARE(fila()->status(id, 2026, 10), kNaFila);
        QCOMPARE(fila()->textoBarra(), QStringLiteral("🧾 Notas fiscais: 0 de 3 emitida(s)"));
        int ano = 0, mes = 0;
        QVERIFY(fila()->primeiroMes(&ano, &mes));
        QCOMPARE(qMakePair(ano, mes), qMakePair(2026, 10));
        // The second change is the first item starting to send. The bar then still counts 0 of 3,
        // because only finished notes are counted.
        QVERIFY(QTest::qWaitFor([&] { return mudou.size() >= 2; }, PrazosTeste::kLongoMs));
        QCOMPARE(fila()->status(pacientes_[0], 2026, 10), QStringLiteral("⏳ Enviando..."));
        QCOMPARE(
            fila()->textoBarra(), QStringLiteral("🧾 Notas fiscais: 0 de 3 emitida(s) — enviando..."));
        QCOMPARE(esperarFim(fim), qMakePair(3, 0));
        QCOMPARE(fim.size(), 1);
        QCOMPARE(fila()->quantidade(), 0);
        QCOMPARE(fila()->textoBarra(), QString());
        // With nothing left to issue, the queue no longer holds the certificate.
        QVERIFY(!fila()->certificadoAtual());
        QCOMPARE(entregues_.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(entregues_[i], qMakePair(daNota(pacientes_[i], QStringLiteral("id")).toInt(), 60));
        // When the queue is empty the call returns false and leaves its output arguments alone, so
        // the earlier 2026 and 10 are still there.
        QVERIFY(!fila()->primeiroMes(&ano, &mes));
        QCOMPARE(qMakePair(ano, mes), qMakePair(2026, 10));
    }

    // Queuing a queued patient again merges: the new value and competência,
    // the later deadline; a chosen-appointments note for it adds nothing.
    void reenfileirarJunta()
    {
        QSignalSpy mudou(fila(), &Nfse::Fila::mudou);
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(
            certificado_, 2026, 10, 0, 0, pacientes_.mid(0, 2), { { pacientes_[0], 100.0 } }, 0);
        fila()->enfileirar(certificado_, 2026, 10, 2026, 11, { pacientes_[0] }, {}, 60);
        // This call must not emit a change, which is why the spy stops at two signals for three
        // calls.
        fila()->enfileirarSessoes(
            certificado_, 2026, 10, 0, 0, 50, pacientes_[0], QStringLiteral("x"), {}, 60);
        QCOMPARE(mudou.size(), 2);
        QCOMPARE(fila()->quantidade(), 2);
        QCOMPARE(fila()->textoBarra(), QStringLiteral("🧾 Notas fiscais: 0 de 2 emitida(s)"));
        QCOMPARE(esperarFim(fim), qMakePair(2, 0));
        // The first call's 100.00 is gone, because the second call for the same patient gave no
        // value. The note falls back to the two sessions, 2 x 150 = 300.
        QCOMPARE(daNota(pacientes_[0], QStringLiteral("valor")).toDouble(), 300.0);
        QCOMPARE(
            daNota(pacientes_[0], QStringLiteral("competencia_nota")).toString(), QStringLiteral("2026-11"));
        // The other patient was not queued again and keeps the month of the sessions.
        QCOMPARE(
            daNota(pacientes_[1], QStringLiteral("competencia_nota")).toString(), QStringLiteral("2026-10"));
    }

    // What an item passes to the issuer: a value above 0.004, a competência
    // only when it is a month.
    void valorECompetencia_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("competenciaAno");
        QTest::addColumn<int>("competenciaMes");
        QTest::addColumn<double>("valorNota");
        QTest::addColumn<QString>("competencia");
        // The value is dropped and the note takes the 300 of the sessions, while the valid month
        // 12 is still passed on. The two settings are judged separately.
        QTest::newRow("0.004 ignored") << 0.004 << 2026 << 12 << 300.0 << "2026-12";
        // Just above the limit the value is used, and it reaches the note rounded to cents: 0.005
        // becomes 0.01.
        QTest::newRow("0.005 passed") << 0.005 << 2026 << 12 << 0.01 << "2026-12";
        // An invalid month or year falls back to the month being billed, 2026-10, instead of
        // failing the item.
        QTest::newRow("month 13") << 0.0 << 2026 << 13 << 300.0 << "2026-10";
        QTest::newRow("month 0") << 0.0 << 2026 << 0 << 300.0 << "2026-10";
        QTest::newRow("year 0") << 0.0 << 0 << 11 << 300.0 << "2026-10";
    }
    void valorECompetencia()
    {
        QFETCH(double, valor);
        QFETCH(int, competenciaAno);
        QFETCH(int, competenciaMes);
        QFETCH(double, valorNota);
        QFETCH(QString, competencia);
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(certificado_, 2026, 10, competenciaAno, competenciaMes, { pacientes_[0] },
            { { pacientes_[0], valor } }, 60);
        QCOMPARE(esperarFim(fim), qMakePair(1, 0));
        QCOMPARE(daNota(pacientes_[0], QStringLiteral("valor")).toDouble(), valorNota);
        QCOMPARE(daNota(pacientes_[0], QStringLiteral("competencia_nota")).toString(), competencia);
    }

    // An unanswered item goes to the end and waits; the next item does not.
    void semRespostaVaiParaOFim()
    {
        // Long enough to see the waiting text, let the second note finish and change the answer
        // before the retry comes.
        Nfse::esperas().filaNovaTentativaMs = 1500;
        respostas_.insert(QStringLiteral("11144477735"), Resposta::texto(503, ""));
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(certificado_, 2026, 10, 0, 0, pacientes_.mid(0, 2), {}, 60);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return fila()
                    ->status(pacientes_[0], 2026, 10)
                    .startsWith(QStringLiteral("⏳ Sefin sem resposta"));
            },
            10000));
        const QString status = fila()->status(pacientes_[0], 2026, 10);
        QVERIFY(QRegularExpression(QStringLiteral("^⏳ Sefin sem resposta; nova tentativa às \\d\\d:\\d\\d$"))
                    .match(status)
                    .hasMatch());
        // One item leaves while the unanswered one stays, so the batch is not over and terminou
        // has not been emitted.
        QVERIFY(QTest::qWaitFor([&] { return fila()->quantidade() == 1; }, 5000));
        QVERIFY(fila()->contem(pacientes_[0], 2026, 10));
        QCOMPARE(daNota(pacientes_[1], QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
        // The last five characters of the status are the time as HH:MM. The bar has to announce
        // the same retry time as the item.
        QCOMPARE(fila()->textoBarra(),
            QStringLiteral("🧾 Notas fiscais: 1 de 2 emitida(s) — nova tentativa às ")
                + status.right(5));
        respostas_.insert(QStringLiteral("11144477735"),
            Resposta::json(
                201, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(99) } }));
        // The retried note counts once, as emitted. Its earlier unanswered round does not appear
        // among the failures.
        QCOMPARE(esperarFim(fim), qMakePair(2, 0));
        QCOMPARE(daNota(pacientes_[0], QStringLiteral("situacao")).toString(), QStringLiteral("emitida"));
    }

    // Past the deadline an unanswered item is given up.
    void prazoVencido_data()
    {
        QTest::addColumn<int>("prazo");
        QTest::addColumn<int>("adiantarMin");
        QTest::newRow("deadline 0") << 0 << 0;
        QTest::newRow("clock past the deadline") << 60 << 61;
    }
    void prazoVencido()
    {
        QFETCH(int, prazo);
        QFETCH(int, adiantarMin);
        Nfse::esperas().filaNovaTentativaMs = 300;
        respostas_.insert(QStringLiteral("11144477735"), Resposta::texto(503, ""));
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(certificado_, 2026, 10, 0, 0, { pacientes_[0] }, {}, prazo);
        // With 60 minutes the first round is still inside the deadline, so the item must be seen
        // waiting before the clock jumps 61 minutes. The next unanswered round is then the one
        // that gives up. With 0 the first round already does.
        if (adiantarMin > 0) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return fila()
                        ->status(pacientes_[0], 2026, 10)
                        .startsWith(QStringLiteral("⏳ Sefin sem resposta"));
                },
                10000));
            Relogio::fixar(Relogio::agora().addSecs(adiantarMin * 60));
        }
        QCOMPARE(esperarFim(fim), qMakePair(0, 1));
        QVERIFY(entregues_.isEmpty());
        // Giving up ends the item in the queue but leaves the note pending in the table, and
        // nothing is passed on for e-mail.
        QCOMPARE(daNota(pacientes_[0], QStringLiteral("situacao")).toString(), QStringLiteral("pendente"));
    }

    // The issuer's wait shows its first line as the status. Each status is
    // read as it is set; the first wait's answers the retry, which comes
    // later from the event loop.
    void aguardandoMostraPrimeiraLinha()
    {
        const Resposta emitida = Resposta::json(
            201, QJsonObject { { QStringLiteral("chaveAcesso"), SefinTeste::chaveAcesso(98) } });
        respostas_.insert(QStringLiteral("11144477735"), Resposta::texto(503, ""));
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        QStringList vistos;
        // Ties the connection to this test. The queue lives on, and the lambda refers to local
        // variables, so the connection must end with them. It is declared after vistos and
        // therefore destroyed before it.
        QObject contexto;
        connect(fila(), &Nfse::Fila::mudou, &contexto, [&] {
            const QString status = fila()->status(pacientes_[0], 2026, 10);
            // The signal can fire without a change in this item's text, so equal neighbours are
            // kept once.
            if (vistos.isEmpty() || vistos.last() != status)
                vistos << status;
            if (status.startsWith(QStringLiteral("⏳ A Sefin")))
                respostas_.insert(QStringLiteral("11144477735"), emitida);
        });
        fila()->enfileirar(certificado_, 2026, 10, 0, 0, { pacientes_[0] }, {}, 60);
        QCOMPARE(esperarFim(fim), qMakePair(1, 0));
        // The wait announced is this test's 20 ms.
        QVERIFY2(vistos.contains(QStringLiteral(
                     "⏳ A Sefin não respondeu direito; tentando de novo em 0,02 s (tentativa 2 de 5).")),
            qPrintable(vistos.join(QLatin1Char('|'))));
    }

    // Without an open certificate nothing reaches the service.
    void semCertificado_data()
    {
        QTest::addColumn<bool>("nulo");
        QTest::newRow("wiped key") << false;
        QTest::newRow("none") << true;
    }
    void semCertificado()
    {
        QFETCH(bool, nulo);
        // Stays null in the second row. Both rows must end the same way: three failures and an
        // empty queue.
        std::shared_ptr<NfseCore::Certificado> c;
        if (!nulo) {
            c = SefinTeste::certificado();
            c->apagarChave();
        }
        QSignalSpy fim(fila(), &Nfse::Fila::terminou);
        fila()->enfileirar(c, 2026, 10, 0, 0, pacientes_, {}, 60);
        QCOMPARE(esperarFim(fim), qMakePair(0, 3));
        QCOMPARE(fila()->quantidade(), 0);
        QVERIFY(servidor_.pedidos().isEmpty());
    }

    void prazoDasTentativas()
    {
        QCOMPARE(Nfse::Fila::prazoTentativas(), 60);
        Nfse::Fila::definirPrazoTentativas(15);
        QCOMPARE(Nfse::Fila::prazoTentativas(), 15);
        // The setting is static and outlives the test, so the starting value is put back.
        Nfse::Fila::definirPrazoTentativas(60);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it.
ORVELA_TESTE_MAIN(TesteFila)
#include "tst_fila.moc"
