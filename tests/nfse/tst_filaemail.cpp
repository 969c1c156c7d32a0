/*
 * Checks the queue that e-mails issued notes, Nfse::FilaEmail, against a local API server and a
 * new database for each case. A case stores a note, scripts the server's answers, queues the note
 * and then reads the note's e-mail columns, the avisos_log history and the queue's signals. Retry
 * times follow the application clock, which the cases fix and move forward, and tique() runs the
 * queue without waiting for its timer. The queue is a singleton that survives the database, so
 * cleanup must empty it before the server and data go away.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/NotaDanfseTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"
#include "support/TextoPdf.h"

#include "app/Relogio.h"
#include "nfse/NfseFilaEmail.h"
#include "notices/ApiAvisosPostar.h"
#include "server/ApiHttp.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonObject>
#include <QSignalSpy>

using Resposta = ServidorHttpTeste::Resposta;
// Needed so that Resposta can be a column type in the test data tables, through addColumn and
// QFETCH. It has to stand at global scope.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)
using namespace NotaDanfseTeste;

namespace {

const QString kToken = QStringLiteral("tok-notas");

// Here the note is found by its own id. The column is put into the SQL text because a placeholder
// cannot name one.
QVariant daNota(int id, const QString& coluna)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM nfse_notas WHERE id = ?").arg(coluna), { id });
}

// Counts both successes and failures. A finished attempt leaves one row, so the cases also use
// this to wait for an attempt to end.
int linhasHistorico()
{
    return BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_log WHERE tipo = 'nota_fiscal'")).toInt();
}

QVariant ultimoHistorico(const QString& coluna)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM avisos_log ORDER BY id DESC LIMIT 1").arg(coluna));
}

} // namespace

// The server is created and closed around each case, while the packed document is made once and
// reused for the notes.
class TesteFilaEmail : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    QString armazenado_; // the fixture document, stored once per run

    Nfse::FilaEmail* fila() { return Nfse::FilaEmail::instancia(); }

    // An issued note of a patient who wants it by e-mail.
    int notaDe(const QString& email = QStringLiteral("maria@exemplo.com.br"), bool querEmail = true,
        const QString& nome = QStringLiteral("  Maria Souza "))
    {
        // Each call registers another patient. The default name has blanks at both ends so that
        // the cases can tell where it is trimmed and where it is stored as registered.
        return nota(paciente(nome, email, querEmail), armazenado_);
    }

    // The queue lives as long as the process and note ids start again with
    // each database: what a case leaves queued fails for good before the next.
    bool vazia()
    {
        // The queue is asked id by id. Ids are small because the database is new for each case, so
        // 1 to 49 covers what a case creates.
        for (int id = 1; id < 50; ++id)
            if (fila()->contem(id))
                return false;
        return true;
    }
    bool esvaziar()
    {
        // A 400 without a retry hint is a final failure, so one attempt is enough to remove an
        // item.
        servidor->quandoEmail({ ServidorApiTeste::erro(400, "fim") });
        // Two weeks past the 2026-12-27 set by init, beyond the deadlines the cases use, including
        // the day given by retomar(). Items waiting for a retry are therefore due at once.
        Relogio::fixar(QDateTime(QDate(2027, 1, 10), QTime(10, 0)));
        return QTest::qWaitFor(
            [this] {
                // The tick is repeated at every poll because one run may not clear the queue: an
                // item can still be in flight.
                tique();
                return vazia();
            },
            20000);
    }

    // Waits until the queue has nothing left and no e-mail in flight.
    bool esperarVazia(int idNota, int ms = 10000)
    {
        // Looks at this one note only. Others may still be queued, as when the second note goes
        // out while the first waits for its retry.
        return QTest::qWaitFor([&] { return !fila()->contem(idNota); }, ms);
    }

    // Runs one tick now, as the timer would once its wait is over.
    void tique() { QMetaObject::invokeMethod(fila(), "processar"); }

private Q_SLOTS:
    void initTestCase() { armazenado_ = guardado(xml()); QVERIFY(!armazenado_.isEmpty()); }

    void init()
    {
        // Session state is cleared before the new database, server and token are set up, so
        // nothing carries over from the previous case.
        Sessao::detalhe::zerar();
        QVERIFY(BancoTeste::abrirNovo());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(kToken);
        // Shortens the resend wait, which cleanup sets back to 5 s.
        ApiAvisos::definirEsperaReenvioMs(50);
        // The expected texts are built on this moment: a retry after five minutes reads 10:05, and
        // a 60-minute deadline ends at 11:00.
        Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(10, 0)));
    }

    void cleanup()
    {
        // Has to come first, because emptying the queue still needs the server, the database and a
        // fixed clock.
        QVERIFY(esvaziar());
        Relogio::liberar();
        ApiHttp::definirTempoLimiteMs(30000);
        ApiAvisos::definirEsperaReenvioMs(5000);
        // The pointer is cleared afterwards so that it does not outlive the server it named.
        ServidorApiTeste::encerrar(servidor, nullptr);
        servidor = nullptr;
        AmbienteTeste::limparDados();
    }

    void envioAceitoLevaOPdfDaNota()
    {
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("A-1")) });
        const int id = notaDe(QStringLiteral("  maria@exemplo.com.br "));
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        QSignalSpy aviso(fila(), &Nfse::FilaEmail::aviso);
        fila()->enfileirar(id, 60);
        QVERIFY(fila()->contem(id));
        // The state is written to the table and shown within the call itself, before the event
        // loop sends anything.
        QCOMPARE(fila()->textoSituacao(id), QStringLiteral("⏳ E-mail na fila"));
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("fila"));
        QVERIFY(aviso.wait(10000));
        QCOMPARE(aviso.first().first().toString(), QStringLiteral("📧 Nota fiscal nº 123 enviada por e-mail."));
        QVERIFY(!fila()->contem(id));
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("enviado"));
        QCOMPARE(daNota(id, QStringLiteral("email_aviso_id")).toString(), QStringLiteral("A-1"));
        // Only the date and hour are compared, so minutes and seconds do not matter.
        QCOMPARE(daNota(id, QStringLiteral("email_enviado_em")).toString().left(13), QStringLiteral("2026-12-27 10"));
        QVERIFY(fila()->textoSituacao(id).startsWith(QStringLiteral("📧 Enviada por e-mail em 27/12/2026 10:")));
        QCOMPARE(linhasHistorico(), 1);
        QCOMPARE(ultimoHistorico(QStringLiteral("sucesso")).toInt(), 1);
        QCOMPARE(ultimoHistorico(QStringLiteral("detalhe")).toString(), QStringLiteral("Nota fiscal nº 123"));
        // The history keeps the name exactly as registered, blanks included, while the request
        // below carries it trimmed.
        QCOMPARE(ultimoHistorico(QStringLiteral("nome_paciente")).toString(), QStringLiteral("  Maria Souza "));
        QCOMPARE(ultimoHistorico(QStringLiteral("aviso_id")).toString(), QStringLiteral("A-1"));
        QVERIFY(mudou.size() >= 3); // queued, sending, sent

        const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail);
        QCOMPARE(pedidos.size(), 1);
        const QJsonObject corpo = pedidos.first().json();
        // The blanks around the registered address are gone.
        QCOMPARE(corpo.value("destino").toString(), QStringLiteral("maria@exemplo.com.br"));
        const QJsonObject dados = corpo.value("dados").toObject();
        QCOMPARE(dados.value("paciente").toString(), QStringLiteral("Maria Souza"));
        QCOMPARE(dados.value("competencia").toString(), QStringLiteral("2025-03"));
        // The amount travels as whole cents, 150.00 as 15000.
        QCOMPARE(dados.value("valor_centavos").toInt(), 15000);
        QCOMPARE(dados.value("numero_nfse").toString(), QStringLiteral("123"));
        QCOMPARE(dados.value("nota_teste").toBool(), false);
        const QJsonObject anexo = corpo.value("anexo").toObject();
        // The file name is made of the note number, the trimmed name and the month written out in
        // Portuguese.
        QCOMPARE(anexo.value("nome").toString(), QStringLiteral("NFS-e 123 - Maria Souza - março-2025.pdf"));
        QByteArray pdf;
        // Decoded with the system's base64 tool instead of Qt, so the check does not rest on the
        // same library as the encoder.
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("base64"), { QStringLiteral("-d") },
                     anexo.value("conteudo_base64").toString().toLatin1(), &pdf),
            0);
        // The ampersand and the tag must come out as plain text, which shows the name was not
        // interpreted as markup while drawing the PDF.
        QVERIFY(textoDoPdf(pdf).contains(QStringLiteral("Maria & Filhos <b>")));
    }

    void respostasDoServidor_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("repete"); // a retry inside the 60 min deadline
        QTest::addColumn<QString>("avisoId");
        // A 200 status does not mean success by itself: the body has to confirm it. With ok false
        // the failure is final.
        QTest::newRow("ok false") << Resposta::json(200, { { "ok", false }, { "erro", "x" } }) << false << "";
        QTest::newRow("400 sem dica") << ServidorApiTeste::erro(400, "email_invalido") << false << "";
        // The hint turns a 400 into a retry, and the id sent with the failure is kept on the note.
        QTest::newRow("400 com minutos")
            << ServidorApiTeste::erro(400, "x", { { "tentar_de_novo", "minutos" }, { "aviso_id", "B-2" } }) << true
            << "B-2";
        // This hint means two hours. From 10:00 that is 12:00, past the 11:00 deadline, so the
        // failure is final at once.
        QTest::newRow("409 horas passa do prazo")
            << ServidorApiTeste::erro(409, "x", { { "tentar_de_novo", "horas" } }) << false << "";
        // These statuses are retried without any hint from the server, and so are the unreadable
        // 502 and the oversized 500 below.
        QTest::newRow("429") << ServidorApiTeste::erro(429, "limite") << true << "";
        QTest::newRow("503") << ServidorApiTeste::erro(503, "fora") << true << "";
        QTest::newRow("não é JSON") << Resposta::texto(502, "<html><b>erro</b></html>") << true << "";
        // A 200 whose body is not a JSON object is a failure without a retry, unlike the same kind
        // of body under a 5xx status.
        QTest::newRow("200 array") << Resposta::texto(200, "[1,2]") << false << "";
        QTest::newRow("200 HTML") << Resposta::texto(200, "<html>ok</html>") << false << "";
        QTest::newRow("corpo enorme") << Resposta::texto(500, QByteArray(3 * 1024 * 1024, 'x')) << true << "";
    }
    void respostasDoServidor()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, repete);
        QFETCH(QString, avisoId);
        servidor->quandoEmail({ resposta });
        const int id = notaDe();
        // Old values are planted to show what a failure touches: the sending time must survive,
        // and the id is replaced only when the answer brings a new one.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_notas SET email_aviso_id = 'antigo', email_enviado_em = '2020-01-01 00:00:00' "
                           "WHERE id = ?"),
            { id }));
        QSignalSpy aviso(fila(), &Nfse::FilaEmail::aviso);
        fila()->enfileirar(id, 60);
        // The history row marks the end of the first attempt, for both final and retried failures.
        QVERIFY(QTest::qWaitFor([] { return linhasHistorico() == 1; }, 15000));
        const QString mensagem = daNota(id, QStringLiteral("email_mensagem")).toString();
        QCOMPARE(daNota(id, QStringLiteral("email_enviado_em")).toString(), QStringLiteral("2020-01-01 00:00:00"));
        QCOMPARE(daNota(id, QStringLiteral("email_aviso_id")).toString(),
            avisoId.isEmpty() ? QStringLiteral("antigo") : avisoId);
        QCOMPARE(ultimoHistorico(QStringLiteral("sucesso")).toInt(), 0);
        if (repete) {
            QVERIFY(fila()->contem(id));
            QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("fila"));
            QCOMPARE(ultimoHistorico(QStringLiteral("detalhe")).toString(),
                mensagem + QStringLiteral(" (nova tentativa às 10:05)"));
            // The same message and time appear in the note's text and in the history, with
            // different wording around them.
            QCOMPARE(fila()->textoSituacao(id),
                QStringLiteral("⏳ E-mail não foi (") + mensagem + QStringLiteral("). Nova tentativa às 10:05"));
            // The count is taken here and compared after the pause, so what matters is that no new
            // request goes out before 10:05 on the fixed clock.
            const auto pedidos = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size();
            QTest::qWait(700);
            // A failure that will be retried does not raise aviso. The signal is kept for the
            // final result.
            QVERIFY(aviso.isEmpty());
            QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), pedidos);
            // Give up on it: the next failure is final once the deadline passes.
            Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(11, 1)));
            tique();
            QVERIFY(esperarVazia(id));
        } else {
            // The history row can be visible before the signal is emitted, so this waits instead
            // of checking at once.
            QTRY_VERIFY_WITH_TIMEOUT(!aviso.isEmpty(), 15000);
            QVERIFY(!fila()->contem(id));
        }
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("falhou"));
        QVERIFY(!daNota(id, QStringLiteral("email_mensagem")).toString().isEmpty());
        // The number is known here because the stored document was opened before sending. Failures
        // that happen earlier use a text without it.
        QVERIFY(aviso.last().first().toString().startsWith(QStringLiteral("📧 Nota fiscal nº 123 não enviada por e-mail: ")));
    }

    void repeteACada5MinutosAteOPrazo()
    {
        const int primeira = notaDe();
        const int segunda = notaDe(QStringLiteral("joao@exemplo.com.br"), true, QStringLiteral("João"));
        // The first note always fails; the second goes through.
        servidor->quandoTratar("POST", ServidorApiTeste::kAvisosEmail, [](const ServidorHttpTeste::Pedido& p) {
            // Chosen by address and not by order, so the result does not depend on which note is
            // sent first.
            return p.json().value("destino").toString() == QLatin1String("maria@exemplo.com.br")
                ? ServidorApiTeste::erro(503, "fora")
                : ServidorApiTeste::avisoAceito(QStringLiteral("C-3"));
        });
        fila()->enfileirar(primeira, 6);
        fila()->enfileirar(segunda, 60);
        // The second note does not wait for the first one's retry.
        QVERIFY(esperarVazia(segunda));
        QVERIFY(fila()->contem(primeira));
        // The waiting note keeps position 0, and a note no longer queued gives -1.
        QCOMPARE(fila()->indiceDe(primeira), 0);
        QCOMPARE(fila()->indiceDe(segunda), -1);
        // Not due yet: nothing goes out.
        tique();
        // Two requests so far, one for each note. The extra tick at 10:00 must not add a third,
        // because the retry is due at 10:05.
        QTest::qWait(200);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 2);
        // One second past the due time, and still inside the 10:06 deadline.
        Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(10, 5, 1)));
        tique();
        // Second failure at 10:05: 10:10 is past the 10:06 deadline.
        QVERIFY(esperarVazia(primeira));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 3);
        QCOMPARE(daNota(primeira, QStringLiteral("email_situacao")).toString(), QStringLiteral("falhou"));
        QCOMPARE(daNota(segunda, QStringLiteral("email_situacao")).toString(), QStringLiteral("enviado"));
        // Two failures of the first note and one success of the second.
        QCOMPARE(linhasHistorico(), 3);
    }

    void retomarDaUmDiaEAceitaHoras()
    {
        // The answers are given in order, a two-hour delay and then an acceptance.
        servidor->quandoEmail({ ServidorApiTeste::erro(409, "x", { { "tentar_de_novo", "horas" } }),
            ServidorApiTeste::avisoAceito(QStringLiteral("D-4")) });
        const int id = notaDe();
        const int cancelada = nota(paciente(QStringLiteral("Ana"), QStringLiteral("ana@x.com")), armazenado_,
            QStringLiteral("cancelada"));
        // Puts both notes in the state an earlier run would leave: marked as queued in the table
        // but unknown to the queue in memory. That mismatch gives the text checked below.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_notas SET email_situacao = 'fila', email_mensagem = 'velha'")));
        QCOMPARE(fila()->textoSituacao(id), QStringLiteral("⏳ E-mail na fila (sai quando o sistema for aberto de novo)"));
        fila()->retomar();
        // The cancelled note is passed over although its column also says fila, and the old
        // message of the resumed one is erased.
        QVERIFY(fila()->contem(id));
        QVERIFY(!fila()->contem(cancelada));
        QVERIFY(daNota(id, QStringLiteral("email_mensagem")).toString().isEmpty());
        QVERIFY(QTest::qWaitFor([] { return linhasHistorico() == 1; }, 10000));
        // The delay from 10:00 to 12:00 would break a 60-minute deadline, as in the 409 row above.
        // A resumed note has a day, so it waits.
        QVERIFY(ultimoHistorico(QStringLiteral("detalhe")).toString().endsWith(QStringLiteral("(nova tentativa às 12:00)")));
        Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(12, 0, 1)));
        tique();
        QVERIFY(esperarVazia(id));
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("enviado"));
    }

    void enfileirarIgnoraIdsInvalidosERepetidos()
    {
        servidor->quandoEmail({ Resposta::nenhuma() });
        // With no answer at all, only this limit ends the request, so it is cut to 300 ms.
        ApiHttp::definirTempoLimiteMs(300);
        const int id = notaDe();
        fila()->enfileirar(id, -5); // deadline now: the first failure is final
        // Created after the valid call so that it counts only the three that must be ignored:
        // zero, a negative id and a note already queued.
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->enfileirar(0, 60);
        fila()->enfileirar(-3, 60);
        fila()->enfileirar(id, 60);
        QCOMPARE(mudou.size(), 0);
        QCOMPARE(fila()->indiceDe(id), 0);
        // A relay that never answers ends at the deadline, as one failure.
        QVERIFY(esperarVazia(id, 10000));
        ApiHttp::definirTempoLimiteMs(30000);
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("falhou"));
        // The repeated call gave the note neither a second sending nor the longer deadline, since
        // it ends after one request and one history row.
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
        QCOMPARE(linhasHistorico(), 1);
    }

    // Each row damages the data after the note exists and gives the exact message expected. These
    // causes are found before any request is made.
    void falhasLocaisAntesDoEnvio_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("cancelada") << "UPDATE nfse_notas SET situacao = 'cancelada'" << "a nota foi cancelada.";
        QTest::newRow("substituída") << "UPDATE nfse_notas SET situacao = 'substituida'" << "a nota foi cancelada.";
        QTest::newRow("sem documento") << "UPDATE nfse_notas SET nfse_xml_gz_b64 = NULL"
                                       << "Esta nota não tem o arquivo da Sefin guardado no sistema (ex.: emitida "
                                          "por outro programa ou recuperada sem ele).";
        // The XML is cut in half before packing, so the package itself is intact and the damage
        // lies in the document inside it.
        QTest::newRow("documento cortado")
            << "UPDATE nfse_notas SET nfse_xml_gz_b64 = '" + guardado(xml().left(xml().size() / 2)) + "'"
            << "Não foi possível abrir a nota guardada: o arquivo está incompleto ou danificado.";
        QTest::newRow("paciente apagado") << "DELETE FROM meus_pacientes" << "Paciente não encontrado.";
        QTest::newRow("e-mail apagado") << "UPDATE meus_pacientes SET email = NULL"
                                        << "O paciente não tem e-mail no cadastro (campo Email).";
    }
    void falhasLocaisAntesDoEnvio()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, mensagem);
        const int id = notaDe();
        // Runs before queuing, and the updates may omit a WHERE because this case has one note and
        // one patient.
        QVERIFY(BancoTeste::executar(ajuste));
        QSignalSpy aviso(fila(), &Nfse::FilaEmail::aviso);
        fila()->enfileirar(id, 60);
        QVERIFY(aviso.wait(5000));
        // The failure is final despite the 60 minutes left, because trying again would not change
        // these causes.
        QCOMPARE(aviso.first().first().toString(), QStringLiteral("📧 Nota fiscal não enviada por e-mail: ") + mensagem);
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("falhou"));
        QCOMPARE(fila()->textoSituacao(id), QStringLiteral("❌ E-mail não enviado: ") + mensagem);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).isEmpty());
        QCOMPARE(linhasHistorico(), 1);
        // With the patient deleted there is no name to copy into the history, but the row is still
        // written.
        QCOMPARE(ultimoHistorico(QStringLiteral("nome_paciente")).toString(),
            ajuste.startsWith(QLatin1String("DELETE")) ? QString() : QStringLiteral("  Maria Souza "));
    }

    // The history is secondary to the sending: when its table is missing, the note must still be
    // marked as sent and leave the queue.
    void escritaQueFalhaFicaNoLogEAFilaSegue()
    {
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("E-5")) });
        const int id = notaDe();
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE avisos_log")));
        RegistroLog log;
        QSignalSpy aviso(fila(), &Nfse::FilaEmail::aviso);
        fila()->enfileirar(id, 60);
        QVERIFY(aviso.wait(10000));
        QVERIFY(!fila()->contem(id));
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), QStringLiteral("enviado"));
        QVERIFY(log.contem(QStringLiteral("[Nfse] histórico do e-mail: no such table: avisos_log")));
        // Qt reports this text when a statement that failed to prepare is executed anyway, which
        // would hide the real cause.
        QVERIFY(!log.contem(QStringLiteral("Parameter count mismatch")));
    }

    void automatico_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("querEmail");
        QTest::addColumn<QString>("ajuste");
        // An empty value means the note was left untouched. A NULL column also reads as an empty
        // string, so it matches.
        QTest::addColumn<QString>("situacao"); // stored email_situacao afterwards
        QTest::newRow("quer e e-mail bom") << "maria@exemplo.com.br" << true << "" << "fila";
        QTest::newRow("não quer") << "maria@exemplo.com.br" << false << "" << "";
        QTest::newRow("não emite nota") << "maria@exemplo.com.br" << true << "UPDATE meus_pacientes SET emitir_nf = 0"
                                        << "";
        QTest::newRow("nota não emitida") << "maria@exemplo.com.br" << true
                                          << "UPDATE nfse_notas SET situacao = 'erro'" << "";
        QTest::newRow("já enviada") << "maria@exemplo.com.br" << true
                                    << "UPDATE nfse_notas SET email_situacao = 'enviado'" << "enviado";
        // The patient wants the e-mail but the address cannot be used, so this is recorded as a
        // failure and not skipped silently.
        QTest::newRow("sem e-mail") << "" << true << "" << "falhou";
        QTest::newRow("e-mail ruim") << "maria@exemplo" << true << "" << "falhou";
    }
    void automatico()
    {
        QFETCH(QString, email);
        QFETCH(bool, querEmail);
        QFETCH(QString, ajuste);
        QFETCH(QString, situacao);
        servidor->quandoEmail({ Resposta::nenhuma() });
        const int id = notaDe(email, querEmail);
        if (!ajuste.isEmpty())
            QVERIFY(BancoTeste::executar(ajuste));
        QSignalSpy aviso(fila(), &Nfse::FilaEmail::aviso);
        QSignalSpy mudou(fila(), &Nfse::FilaEmail::mudou);
        fila()->enfileirarAutomatico(id, 5);
        // The decision is complete when the call returns, so these checks need no wait.
        QCOMPARE(daNota(id, QStringLiteral("email_situacao")).toString(), situacao);
        QCOMPARE(fila()->contem(id), situacao == QLatin1String("fila"));
        // Only the address failures leave a history row at this point. A queued note gets one
        // after its first attempt, and skipped notes get none.
        QCOMPARE(linhasHistorico(), situacao == QLatin1String("falhou") ? 1 : 0);
        QCOMPARE(mudou.isEmpty(), situacao.isEmpty() || situacao == QLatin1String("enviado"));
        // Even the recorded failures raise no aviso here, unlike the failures of notes queued with
        // enfileirar.
        QVERIFY(aviso.isEmpty());
        if (fila()->contem(id)) {
            // The deadline is never under an hour: 11:00 allows retries until then.
            ApiHttp::definirTempoLimiteMs(200);
            QVERIFY(QTest::qWaitFor([] { return linhasHistorico() == 1; }, 5000));
            ApiHttp::definirTempoLimiteMs(30000);
            // The call asked for 5 minutes. The note is still queued after a failure at 10:00,
            // with its next attempt at 10:05.
            QVERIFY(fila()->contem(id));
            Relogio::fixar(QDateTime(QDate(2026, 12, 27), QTime(11, 0)));
            // The unanswered script is replaced by a final refusal, so the tick at 11:00 removes
            // the note.
            servidor->quandoEmail({ ServidorApiTeste::erro(400, "x") });
            tique();
            QVERIFY(esperarVazia(id));
        }
    }

    void enderecoDoPaciente_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("resultado"); // the address, or the error
        const QString invalido = QStringLiteral("O e-mail do paciente no cadastro não parece válido: ");
        QTest::newRow("válido, com brancos") << " a.b@c.com " << "a.b@c.com";
        // Dots before the at sign are allowed, and a single letter after the last dot is enough.
        QTest::newRow("ponto antes da arroba") << "a.b@c.d" << "a.b@c.d";
        // Blanks are trimmed first, so this counts as no address and not as an invalid one.
        QTest::newRow("vazio") << "   " << "O paciente não tem e-mail no cadastro (campo Email).";
        QTest::newRow("sem arroba") << "abc.com" << invalido + "abc.com";
        QTest::newRow("arroba primeiro") << "@c.com" << invalido + "@c.com";
        // The domain needs a dot with something on both sides: neither right after the at sign nor
        // as the last character.
        QTest::newRow("ponto logo após a arroba") << "a@.com" << invalido + "a@.com";
        QTest::newRow("sem ponto depois") << "a@com" << invalido + "a@com";
        QTest::newRow("espaço") << "a b@c.com" << invalido + "a b@c.com";
        QTest::newRow("termina em ponto") << "a@c.com." << invalido + "a@c.com.";
    }
    void enderecoDoPaciente()
    {
        QFETCH(QString, email);
        QFETCH(QString, resultado);
        const int p = paciente(QStringLiteral("Maria"), email);
        // Filled in beforehand to show that a failure leaves the caller's address unchanged.
        QString endereco = QStringLiteral("antes");
        QString erro;
        const bool ok = Nfse::emailDoPaciente(p, &endereco, &erro);
        QCOMPARE(ok ? endereco : erro, resultado);
        if (!ok)
            QCOMPARE(endereco, QStringLiteral("antes"));
        // The next id belongs to no patient. The lookup fails before an address is written, so a
        // null output pointer is accepted here.
        QVERIFY(!Nfse::emailDoPaciente(p + 1, nullptr, &erro));
        QCOMPARE(erro, QStringLiteral("Paciente não encontrado."));
    }

    void textoDaSituacaoGuardada_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("enviadoEm");
        QTest::addColumn<QString>("texto");
        QTest::newRow("enviado") << "enviado" << "2025-04-02 10:11:12" << "📧 Enviada por e-mail em 02/04/2025 10:11";
        // A time that cannot be parsed drops the date from the text but still says the note was
        // sent.
        QTest::newRow("enviado sem hora legível") << "enviado" << "ontem" << "📧 Enviada por e-mail";
        // The stored message is shown as it is, tags included, so the returned text is not escaped
        // for HTML.
        QTest::newRow("falhou") << "falhou" << "" << "❌ E-mail não enviado: <b>motivo</b>";
        QTest::newRow("nunca") << "" << "" << "";
        // A state the queue does not know gives an empty text, like a note that was never queued.
        QTest::newRow("outro") << "x" << "" << "";
    }
    void textoDaSituacaoGuardada()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, enviadoEm);
        QFETCH(QString, texto);
        const int id = notaDe();
        // The note is never queued in this case, so the text must come from the table alone.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET email_situacao = ?, email_mensagem = "
                                                    "'<b>motivo</b>', email_enviado_em = ?"),
            { situacao, enviadoEm }));
        QCOMPARE(fila()->textoSituacao(id), texto);
        // No note has this id, and the answer is an empty text instead of an error.
        QCOMPARE(fila()->textoSituacao(id + 100), QString());
    }
};

ORVELA_TESTE_MAIN(TesteFilaEmail)
#include "tst_filaemail.moc"
