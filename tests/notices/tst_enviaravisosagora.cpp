/*
 * Drives the two ways a user is led to send notices by hand: the send-now run and the question
 * asked once a day. Message boxes are recorded instead of waited on: a test queues the button to
 * press, starts the action and then reads which boxes came and which requests the server got.
 * Failures are put into the process-wide list directly, without a fetch. That list, the session,
 * the clock, the recorded boxes and the stored day outlive a test, so init and cleanup reset them.
 * A run goes on after its call returns, and cleanup waits for it before the server is closed.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "notices/AvisosFalhas.h"
#include "notices/EnviarAvisosAgora.h"
#include "reminders/RegistroEnvios.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>

using namespace AvisosFalhas;

namespace {

// Monday; Ana's appointment is on Wednesday.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));
// The setting that holds the last day the question was spent on, written as 2025-03-10.
const QString kChaveDia = QStringLiteral("avisos/checagem_dia");

// A reminder for 12 March at 14h00, ahead of the fixed clock, so it isn't stale. With an
// idPaciente of 0 the patient has to be found by destino.
QJsonObject falha(const QString& id, const QString& canal, const QString& destino, int idPaciente)
{
    return { { QStringLiteral("aviso_id"), id }, { QStringLiteral("tipo"), QStringLiteral("lembrete") },
        { QStringLiteral("canal"), canal }, { QStringLiteral("destino"), destino },
        { QStringLiteral("referencia"),
            QJsonObject { { QStringLiteral("id_paciente"), idPaciente },
                { QStringLiteral("data"), "2025-03-12" }, { QStringLiteral("horario"), "14h00" } } } };
}

// Ana's reminder by WhatsApp and by e-mail.
const QJsonArray kDuasDaAna { falha(QStringLiteral("1"), QStringLiteral("whatsapp"), QString(), 1),
    falha(QStringLiteral("2"), QStringLiteral("email"), QString(), 1) };
// One reminder to the mobile Bia and Caio share.
const QJsonArray kContatoPartilhado { falha(
    QStringLiteral("3"), QStringLiteral("whatsapp"), QStringLiteral("5511900000000"), 0) };

// Fills the list as a successful answer would, replacing what was there, and sends no fetch that
// would show up in the server's counts.
void listar(const QJsonArray& falhas)
{
    lerFalhas(200, QJsonObject { { QStringLiteral("falhas"), falhas } });
}

// Empty when no day has been stored, which is how the tests recognise a day not yet spent.
QString diaGravado()
{
    return QSettings().value(kChaveDia).toString();
}

} // namespace

// The boxes come in two ways: tests with a full run gather them through pergunta() and
// esperarResumo(), the others read Caixa directly, some into a local vistas that hides the member.
class TesteEnviarAvisosAgora : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // The parent of the boxes. One test deletes it halfway through a run, so it is set to null
    // after each delete and cleanup can delete it again without harm.
    QWidget* janela = nullptr;

    // init leaves the automatic notices off, so a test that wants the scan to run has to call this
    // first.
    void ligarAvisos(bool ligados)
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET avisos_automaticos_ativo = ?"), { ligados ? 1 : 0 }));
    }

    // The boxes seen so far, the question first; the summary comes last.
    QList<Caixa::Registro> vistas;

    // The box of the end of a run, once it has come.
    Caixa::Registro esperarResumo()
    {
        // Reading the boxes also empties Caixa's record, so each poll adds what it finds to
        // vistas. The run is over once the last box is something other than the question.
        const auto resumo = [this] {
            vistas += Caixa::mostradas();
            return !vistas.isEmpty() && vistas.last().texto != QLatin1String("Mandar os avisos agora?");
        };
        // If no summary comes in time, an empty record is returned and the caller's comparison
        // fails on it.
        if (!QTest::qWaitFor(resumo, 10000))
            return {};
        return vistas.value(vistas.size() - 1);
    }

    // The question the run asked.
    Caixa::Registro pergunta()
    {
        // The question is kept in vistas for esperarResumo(), which would otherwise find the
        // record already emptied. Should no box have come, value() gives an empty record instead
        // of reading past the end.
        vistas += Caixa::mostradas();
        return vistas.value(0);
    }

private Q_SLOTS:
    void init()
    {
        Sessao::detalhe::zerar();
        AvisosFalhas::detalhe::reiniciar();
        Relogio::fixar(kAgora);
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome, celular, "
                                                    "dia_vencimento, avisos_automaticos_ativo) "
                                                    "VALUES (1, 'Dra. Lia', '11 3333-4444', 10, 0)")));
        // Bia and Caio have the same mobile, written differently; both match 5511900000000. Ana is
        // the patient whose reminders can be resent without a choice.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome, email, celular, "
                                                "avisar_lembrete_email, avisar_lembrete_whats) "
                                                "VALUES (1, 'Ana', 'ana@exemplo.com', '11987654321', 1, 1), "
                                                "(2, 'Bia', 'bia@exemplo.com', '11 90000-0000', 1, 1), "
                                                "(3, 'Caio', 'caio@exemplo.com', '(11) 90000-0000', 1, 1)")));
        AgendaTeste::gravarExpediente(4, QStringLiteral("|14h00-18h00"));
        // Ana's weekly slot starts at 14h00, the same hour that falha() puts in its reference.
        AgendaTeste::gravarSemanal(4, QStringLiteral("14h00-14h50 Ana"));
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // Both channels accept what they are sent unless a test sets another answer, and the
        // refresh at the end of a run finds no failures.
        servidor->quandoWhatsApp({ ServidorApiTeste::avisoAceito(QStringLiteral("w-1")) });
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-1")) });
        servidor->quandoFalhas({ ServidorApiTeste::listaFalhas({}) });
        ServidorApiTeste::usarToken(QStringLiteral("tok-agora"));
        // Settings outlast a test; a day stored by an earlier one would keep the question from
        // being asked in this one.
        QSettings().remove(kChaveDia);
        janela = new QWidget;
        vistas.clear();
        Caixa::limpar();
    }

    void cleanup()
    {
        delete janela;
        janela = nullptr;
        // The sends don't stop when the window goes. The server must stay up until they end, or
        // the last requests would fail and run into the next test.
        QTRY_VERIFY(!AvisosAutomaticos::emAndamento());
        QTest::qWait(20);
        ServidorApiTeste::encerrar(servidor, nullptr);
        AvisosFalhas::detalhe::reiniciar();
        Relogio::liberar();
        Caixa::limpar();
        AmbienteTeste::limparDados();
    }

    void desligadosSemNadaParaReenviar()
    {
        // With the automatic notices off and no failures listed there is nothing to confirm, so
        // the run stops at this box and asks no question.
        enviarAvisosAgora(janela);
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        QCOMPARE(vistas.size(), 1);
        QCOMPARE(vistas.first().titulo, QStringLiteral("Enviar avisos agora"));
        QCOMPARE(vistas.first().texto,
            QStringLiteral("Os avisos automáticos estão desligados (Meu Cadastro → "
                           "Avisos) e não há aviso para reenviar."));
    }

    // Off: the two failures are resent, with their lines in the question.
    void desligadosReenviaOsQueFalharam()
    {
        listar(kDuasDaAna);
        // The answer has to be queued before the call, because the question is asked while
        // enviarAvisosAgora is running.
        Caixa::responder(QStringLiteral("Enviar agora"));
        enviarAvisosAgora(janela);
        const Caixa::Registro questao = pergunta();
        QCOMPARE(questao.texto, QStringLiteral("Mandar os avisos agora?"));
        QCOMPARE(questao.botoes, (QStringList { "Enviar agora", "Cancelar" }));
        // The pieces are looked for one by one, since their surroundings may differ. The two
        // resend lines are compared as one piece, joined by a line break tag, to check that they
        // keep the order of the list.
        for (const char* trecho : { "• Os avisos automáticos estão desligados (Meu Cadastro → Avisos): "
                                    "só os que não "
                                    "saíram serão reenviados.",
                 "Reenviar 2 aviso(s) que não saíram:",
                 "• Lembrete de consulta (12/03/2025 às 14h00) para Ana, por "
                 "WhatsApp<br>"
                 "• Lembrete de consulta (12/03/2025 às 14h00) para Ana, por e-mail",
                 "A cobrança e o aviso de atraso vão com o valor vencido de HOJE e um "
                 "PIX novo." })
            QVERIFY2(questao.informativo.contains(QString::fromUtf8(trecho)), trecho);
        const Caixa::Registro resumo = esperarResumo();
        QCOMPARE(resumo.titulo, QStringLiteral("Enviar avisos agora"));
        // One by WhatsApp and one by e-mail make the 2; the server's counts below show that
        // neither was sent twice.
        QCOMPARE(resumo.texto, QStringLiteral("✅ 2 aviso(s) reenviado(s)."));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).size(), 1);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
        // The list is asked again at the end.
        QTRY_VERIFY(!servidor->pedidosPara(ServidorApiTeste::kFalhas).isEmpty());
    }

    // On, with nothing resendable: the contact shared by two patients is
    // left to the window, and the scan finds nothing due.
    void ligadosSemNadaNaVez()
    {
        ligarAvisos(true);
        // Ana's reminder of Wednesday would be due.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "UPDATE meus_pacientes SET avisar_lembrete_email = 0, avisar_lembrete_whats = 0")));
        // The number leads to two patients, and this run has no place to choose between them, so
        // the notice is mentioned in the question but not resent.
        listar(kContatoPartilhado);
        Caixa::responder(QStringLiteral("Enviar agora"));
        enviarAvisosAgora(janela);
        const Caixa::Registro questao = pergunta();
        // The text is rich text, which is why it opens with a tag and why its quotation marks are
        // looked for in escaped form.
        QVERIFY(questao.informativo.startsWith(QStringLiteral("<qt>• Os avisos que estão na vez:")));
        QVERIFY(!questao.informativo.contains(QStringLiteral("Reenviar ")));
        QVERIFY(questao.informativo.contains(
            QStringLiteral("1 aviso(s) foram para um contato de mais de um "
                           "paciente: reenvie pelo &quot;Ver e reenviar&quot; do "
                           "Início, escolhendo o paciente.")));
        QCOMPARE(esperarResumo().texto, QStringLiteral("Nenhum aviso estava na vez: está tudo em dia."));
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).isEmpty());
    }

    // A resend the engine refuses still lets the scan run; the box says why.
    void reenvioRecusadoSegueParaAVarredura()
    {
        ligarAvisos(true);
        listar(kDuasDaAna);
        // Taken away after init has given one: the resend then can't start, though the failures on
        // the list could be resent.
        ServidorApiTeste::usarToken(QString());
        Caixa::responder(QStringLiteral("Enviar agora"));
        enviarAvisosAgora(janela);
        // The refusal leads the summary; what follows it is not compared.
        const Caixa::Registro resumo = esperarResumo();
        QVERIFY2(
            resumo.texto.startsWith(QStringLiteral("O reenvio não foi feito: ")), qPrintable(resumo.texto));
    }

    // Each entry of caixas is a box as "title | text", except the read-only one, of which only the
    // title is kept.
    void recusas_data()
    {
        QTest::addColumn<bool>("somenteConsulta");
        QTest::addColumn<bool>("emAndamento");
        QTest::addColumn<QStringList>("caixas");
        QTest::newRow("somente consulta, o portão recusado")
            << true << false << QStringList { "Somente consulta" };
        QTest::newRow("avisos saindo") << false << true
                                       << QStringList { "Enviar avisos agora | Não dá para mandar agora: Há "
                                                        "avisos saindo agora. Espere um "
                                                        "pouco e tente de novo." };
    }

    void recusas()
    {
        QFETCH(bool, somenteConsulta);
        QFETCH(bool, emAndamento);
        QFETCH(QStringList, caixas);
        listar(kDuasDaAna);
        if (somenteConsulta)
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        // Makes the module believe that automatic notices are going out. It is put back right
        // after the call: a comparison that failed before that would end the test with the mark
        // set, and cleanup would wait for an end that doesn't come.
        AvisosAutomaticos::definirEnvioAutomatico(emAndamento);
        enviarAvisosAgora(janela);
        AvisosAutomaticos::definirEnvioAutomatico(false);
        QStringList vistas;
        for (const Caixa::Registro& c : Caixa::mostradas())
            vistas << (c.titulo == QLatin1String("Somente consulta") ? c.titulo : c.titulo + " | " + c.texto);
        // Comparing the whole list also shows that the question was not asked after the refusal.
        QCOMPARE(vistas, caixas);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosWhatsApp).isEmpty());
    }

    // The parent closed before the end: the sends go, no box comes.
    void janelaFechadaAntesDoFim()
    {
        listar(kDuasDaAna);
        // The 300 ms delay keeps the WhatsApp send open while the window is deleted below.
        servidor->quandoWhatsApp({ ServidorHttpTeste::Resposta::json(200,
            { { QStringLiteral("ok"), true }, { QStringLiteral("aviso_id"), QStringLiteral("w-2") } },
            300) });
        Caixa::responder(QStringLiteral("Enviar agora"));
        enviarAvisosAgora(janela);
        // Takes the question out of the record, so that the check at the end sees only boxes that
        // came after the window was closed.
        Caixa::mostradas();
        delete janela;
        janela = nullptr;
        // The run has to reach its end by itself: a summary tied to the deleted window must
        // neither appear nor keep the run marked as in progress.
        QTRY_VERIFY_WITH_TIMEOUT(!AvisosAutomaticos::emAndamento(), 10000);
        QTest::qWait(50);
        QVERIFY(Caixa::mostradas().isEmpty());
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
    }

    // The question may come from 8:00 up to, but not including, 21:00, so 7:59 and 21:00 are
    // refused while 8:00 and 20:59 pass. Outside those hours, or in read-only use, the day is not
    // spent and the question can still come later.
    void perguntaDoDia_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<int>("naFila");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<bool>("somenteConsulta");
        QTest::addColumn<QString>("texto"); // empty: no box
        QTest::addColumn<bool>("diaGasto");
        QTest::newRow("antes das 8") << QTime(7, 59) << 1 << 1 << false << "" << false;
        QTest::newRow("às 21") << QTime(21, 0) << 1 << 1 << false << "" << false;
        // The queue and the failures are counted apart and joined in one sentence, each with its
        // own singular or plural.
        QTest::newRow("às 8, fila e falhas")
            << QTime(8, 0) << 1 << 3 << false << "1 aviso não foi enviado, 3 avisos falharam." << true;
        QTest::newRow("só a fila") << QTime(20, 59) << 2 << 0 << false << "2 avisos não foram enviados."
                                   << true;
        QTest::newRow("uma falha") << QTime(12, 0) << 0 << 1 << false << "1 aviso falhou." << true;
        // With nothing to report the day is spent all the same, so a notice that fails later that
        // day doesn't bring up the question before the next one.
        QTest::newRow("nada conta, o dia vai") << QTime(12, 0) << 0 << 0 << false << "" << true;
        QTest::newRow("somente consulta") << QTime(12, 0) << 1 << 1 << true << "" << false;
    }

    void perguntaDoDia()
    {
        QFETCH(QTime, hora);
        QFETCH(int, naFila);
        QFETCH(int, falhas);
        QFETCH(bool, somenteConsulta);
        QFETCH(QString, texto);
        QFETCH(bool, diaGasto);
        Relogio::parar(QDateTime(kAgora.date(), hora));
        // These wait in the queue until 8:00 of the next day, and still count: the question is
        // about what has not gone out, due or not. The patients are 1 and 2 when naFila is 2.
        for (int i = 0; i < naFila; ++i)
            QVERIFY(
                BancoTeste::executar(QStringLiteral("INSERT INTO avisos_reenvio (tipo, canal, id_paciente, "
                                                    "reenviar_a_partir) VALUES ('lembrete', 'email', ?, "
                                                    "'2025-03-11 08:00:00')"),
                    { i + 1 }));
        QJsonArray lista;
        // The failures carry only an id, with no patient or date, so the count takes them as they
        // are without asking whether they could be resent.
        for (int i = 0; i < falhas; ++i)
            lista.append(QJsonObject { { QStringLiteral("aviso_id"), QString::number(i + 10) } });
        listar(lista);
        if (somenteConsulta)
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        Caixa::responder(QStringLiteral("Agora não"));
        // The question is answered with "Agora não", so the stored day checked below was spent by
        // asking, not by sending.
        checarNoDia(janela);
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        QCOMPARE(diaGravado(), diaGasto ? QStringLiteral("2025-03-10") : QString());
        if (texto.isEmpty()) {
            QVERIFY(vistas.isEmpty());
            return;
        }
        QCOMPARE(vistas.size(), 1);
        QCOMPARE(vistas.first().icone, QMessageBox::Warning);
        QCOMPARE(vistas.first().titulo, QStringLiteral("Avisos aos pacientes"));
        QCOMPARE(vistas.first().texto, texto);
        QCOMPARE(vistas.first().informativo,
            QStringLiteral("Deseja reenviar agora? (Antes de mandar, você confere a lista.)"));
        QStringList botoes = vistas.first().botoes;
        // Sorted so that the comparison doesn't depend on the order in which the box lays out its
        // buttons.
        botoes.sort();
        QCOMPARE(botoes, (QStringList { "Agora não", "Reenviar agora", "Ver a lista" }));
    }

    // Once a calendar day, whatever arrives meanwhile; "Ver a lista" opens
    // the window and "Reenviar agora" goes on to send-now.
    void umaVezPorDia()
    {
        listar(kDuasDaAna);
        Relogio::parar(QDateTime(kAgora.date(), QTime(10, 0)));
        bool abriuJanela = false;
        // Set before the call, because the window is modal: checarNoDia would not return until
        // something closed it. The title is noted first, then the window is accepted.
        aoAbrirModal([&abriuJanela](QWidget* w) {
            abriuJanela = w->windowTitle() == QStringLiteral("Avisos não enviados");
            static_cast<QDialog*>(w)->accept();
        });
        Caixa::responder(QStringLiteral("Ver a lista"));
        checarNoDia(janela);
        QVERIFY(abriuJanela);
        QCOMPARE(Caixa::mostradas().size(), 1);

        // A third failure arrives and 18:00 is within the hours, yet the question stays away
        // because 10 March is already spent.
        listar(QJsonArray { kDuasDaAna.at(0), kDuasDaAna.at(1), kContatoPartilhado.at(0) });
        Relogio::parar(QDateTime(kAgora.date(), QTime(18, 0)));
        checarNoDia(janela);
        QVERIFY(Caixa::mostradas().isEmpty());

        Relogio::parar(QDateTime(kAgora.date().addDays(1), QTime(8, 30)));
        // Two answers for two boxes in a row: the first accepts the day's question, the second
        // cancels the send-now question that it leads to.
        Caixa::responder(QStringLiteral("Reenviar agora"));
        Caixa::responder(QStringLiteral("Cancelar"));
        checarNoDia(janela);
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        QCOMPARE(vistas.size(), 2);
        // All 3 are counted, the shared contact among them, although send-now would resend only
        // Ana's two.
        QCOMPARE(vistas.at(0).texto, QStringLiteral("3 avisos falharam."));
        QCOMPARE(vistas.at(1).texto, QStringLiteral("Mandar os avisos agora?"));
        // Cancelling the sending doesn't give the day back.
        QCOMPARE(diaGravado(), QStringLiteral("2025-03-11"));
    }

    // A day written to the store is spent without a word in the log; a store
    // that cannot take it (a folder where its file goes) is logged.
    void diaGuardado_data()
    {
        QTest::addColumn<bool>("gravavel");
        QTest::newRow("written") << true;
        QTest::newRow("store cannot be written") << false;
    }
    void diaGuardado()
    {
        QFETCH(bool, gravavel);
        const QString arquivo = QSettings().fileName();
        if (!gravavel) {
            // The file has to go first, since a folder can't be made where a file of that name
            // stands. With the folder in its place the settings have nowhere to be written.
            QFile::remove(arquivo);
            QVERIFY(QDir().mkpath(arquivo));
        }
        Relogio::parar(QDateTime(kAgora.date(), QTime(10, 0)));
        RegistroLog log;
        // Nothing is queued or listed, so no box opens and the call does nothing but spend the
        // day.
        checarNoDia(janela);
        // Removed before the comparison, because a failure there ends the test at once and the
        // folder would stay in the way of the settings of later tests.
        if (!gravavel)
            QVERIFY(QDir(arquivo).removeRecursively());
        // The message is expected exactly when the store can't be written, hence the negation:
        // with gravavel true, finding it in the log is the failure.
        QCOMPARE(
            log.contem(QStringLiteral("não foi possível guardar o dia da pergunta dos avisos")), !gravavel);
    }
};

ORVELA_TESTE_MAIN(TesteEnviarAvisosAgora)
#include "tst_enviaravisosagora.moc"
