/*
 * Tests the manual resend of notices that did not go out, with a seeded practice and a local test
 * server. Requests are written as short texts, turned into resend requests and examined against
 * the agenda, the debts and the patients' choices of the day. Those that still make sense are
 * posted, and the others are counted as discarded. A callback brings the three counts and an error
 * text, which the tests compare as one line such as "2 1 4". The closing test comes last, because
 * it leaves the program in a state where resends are refused.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "reminders/ExecutorAvisos.h"
#include "reminders/ReenvioManual.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>

using namespace AvisosAutomaticos;
using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Monday; the appointments of the cases are on Wednesday and Thursday.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));
// The exceptions in the seed are written for this day; the texts of the cases repeat it as
// 2025-03-12.
const QDate kQuarta(2025, 3, 12);

// What one call answered: how many times, and the last answer.
struct Resultado {
    // The counts start at -1, so an answer that never came reads "-1 -1 -1" and cannot pass for
    // zero counts.
    int chamadas = 0;
    int reenviados = -1;
    int falhas = -1;
    int descartados = -1;
    QString erro;
    QString texto() const
    {
        // Trimming takes away the blank left by an empty error, so a plain result reads "0 0 1".
        return QStringLiteral("%1 %2 %3 %4").arg(reenviados).arg(falhas).arg(descartados).arg(erro).trimmed();
    }
};

RetornoReenvio capturar(Resultado* r)
{
    // The pointer is kept until the answer comes, so the Resultado has to outlive the resend.
    return [r](int reenviados, int falhas, int descartados, const QString& erro) {
        ++r->chamadas;
        r->reenviados = reenviados;
        r->falhas = falhas;
        r->descartados = descartados;
        r->erro = erro;
    };
}

// "tipo canal paciente data horario competencia", "-" for an empty part.
PedidoReenvio pedido(const QString& texto)
{
    // All six parts must be present, since they are read by position; that is what the "-" is for.
    QStringList p = texto.split(QLatin1Char(' '));
    for (QString& parte : p)
        if (parte == QLatin1String("-"))
            parte.clear();
    // For example, "cobranca email Ana - - -" gives the kind, the channel, Ana's id, an invalid
    // date and an empty time and month.
    return { p.at(0), p.at(1), AgendaTeste::idDe(p.at(2)), QDate::fromString(p.at(3), Qt::ISODate), p.at(4),
        p.at(5) };
}

// Every post to the relay as "canal tipo destino", in order.
QStringList postados(const ServidorApiTeste& s)
{
    QStringList r;
    for (const ServidorHttpTeste::Pedido& p : s.pedidos()) {
        // The server also lists requests for other paths, which are not notices and would spoil
        // the comparison.
        if (p.caminho != ServidorApiTeste::kAvisosEmail && p.caminho != ServidorApiTeste::kAvisosWhatsApp)
            continue;
        const QJsonObject c = p.json();
        // The channel is the last part of the path, the kind and the destination come from the
        // body. A wrong route, kind or address therefore shows in the same text.
        r << QStringLiteral("%1 %2 %3")
                 .arg(p.caminho.section(QLatin1Char('/'), -1), c.value(QLatin1String("tipo")).toString(),
                     c.value(QLatin1String("destino")).toString());
    }
    return r;
}

// Gives false as soon as one statement fails, so that init() stops the case instead of testing on
// half a practice.
bool semear()
{
    // The due day is 10, so sessions of January fall due on 10 February and those of February on
    // 10 March, the day of the clock. Davi refuses reminders by e-mail but takes them by WhatsApp.
    // The holiday is on Thursday, 13 March.
    for (const char* sql : { "INSERT INTO meu_cadastro (id, nome, celular, dia_vencimento) VALUES (1, 'Dra. "
                             "Lia', '11 3333-4444', 10)",
             "INSERT INTO meus_pacientes (id, nome, email, celular, avisar_lembrete_email, "
             "avisar_lembrete_whats, "
             "avisar_cobranca_email, avisar_cobranca_whats) VALUES "
             "(1, 'Ana', 'ana@exemplo.com', '11987654321', 1, 1, 1, 1), "
             "(2, 'Bia', 'bia@exemplo.com', '11987654322', 1, 1, 1, 1), "
             "(3, 'Caio', 'caio@exemplo.com', '11987654323', 1, 1, 1, 1), "
             "(4, 'Davi', 'davi@exemplo.com', '11987654324', 0, 1, 1, 1)",
             "INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira', 13, 3)",
             // Ana owes January (due 10/02); Bia paid hers; Caio owes February (due 10/03).
             "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, cobrar, "
             "fechamento_dia, "
             "valor_cobrado, valor_pago) VALUES ('2025-01-15', '14h00', 1, 'Ana', 1, 1, 150, 0), "
             "('2025-01-15', '15h00', 2, 'Bia', 1, 1, 150, 150), ('2025-02-12', '16h00', 3, 'Caio', 1, 1, "
             "100, 0), "
             "('2025-02-12', '17h00', 4, 'Davi', 1, 1, 100, 100)" })
        if (!BancoTeste::executar(QString::fromUtf8(sql)))
            return false;
    // The weekday numbers are 2 for Monday, 4 for Wednesday and 5 for Thursday. Morning hours
    // stand before the bar and afternoon hours after it.
    AgendaTeste::gravarExpediente(2, QStringLiteral("08h00-12h00|"));
    AgendaTeste::gravarExpediente(4, QStringLiteral("|14h00-18h00"));
    AgendaTeste::gravarExpediente(5, QStringLiteral("08h00-12h00|"));
    // This slot started one minute before the fixed clock, so in its case the time is the only
    // reason to discard.
    AgendaTeste::gravarSemanal(2, QStringLiteral("08h59-09h49 Ana"));
    AgendaTeste::gravarSemanal(4, QStringLiteral("14h00-14h50 Ana"));
    AgendaTeste::gravarSemanal(4, QStringLiteral("15h00-15h50 Bia"));
    AgendaTeste::gravarSemanal(4, QStringLiteral("16h00-16h50 Caio"));
    // Ana does have this Thursday slot, which leaves the holiday as the only reason to drop it.
    AgendaTeste::gravarSemanal(5, QStringLiteral("10h00-10h50 Ana"));
    // Exceptions apply to this one date: "Bia>" takes Bia out and puts nobody in her place,
    // "Caio>Davi" gives Caio's time to Davi.
    AgendaTeste::gravarExcecao(kQuarta, QStringLiteral("15h00-15h50 Bia>"));
    AgendaTeste::gravarExcecao(kQuarta, QStringLiteral("16h00-16h50 Caio>Davi"));
    // The agenda helpers above return nothing that is looked at here, so a failure they recorded
    // is picked up from the test state.
    return !QTest::currentTestFailed();
}

} // namespace

class TesteReenvioManual : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Sessao::detalhe::zerar();
        Relogio::fixar(kAgora);
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(semear());
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // Both channels accept by default; contagens() replaces the WhatsApp answer with an error.
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-1")) });
        servidor->quandoWhatsApp({ ServidorApiTeste::avisoAceito(QStringLiteral("w-1")) });
        ServidorApiTeste::usarToken(QStringLiteral("tok-reenvio"));
    }
    void cleanup()
    {
        // A resend still under way needs the server, so it has to end before the server is shut
        // down.
        QTRY_VERIFY(!emAndamento());
        ServidorApiTeste::encerrar(servidor, nullptr);
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Each request is examined against today's data: what still makes sense
    // goes as `post` (empty: dropped and counted as discarded).
    void exame_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<int>("diasDepois"); // the clock moved on
        QTest::addColumn<QString>("post");
        QTest::newRow("reminder ahead")
            << "lembrete email Ana 2025-03-12 14h00 -" << 0 << "email lembrete ana@exemplo.com";
        // A confirmation goes again as a confirmation, it is not turned into a plain reminder.
        QTest::newRow("confirmation")
            << "confirmacao whatsapp Ana 2025-03-12 14h00 -" << 0 << "whatsapp confirmacao 5511987654321";
        // Davi is in that slot only through the exception, so the weekly agenda alone would not
        // find him.
        QTest::newRow("fit-in patient")
            << "lembrete whatsapp Davi 2025-03-12 16h00 -" << 0 << "whatsapp lembrete 5511987654324";
        QTest::newRow("a minute past") << "lembrete whatsapp Ana 2025-03-10 08h59 -" << 0 << "";
        QTest::newRow("cancelled") << "lembrete whatsapp Bia 2025-03-12 15h00 -" << 0 << "";
        QTest::newRow("replaced by a fit-in") << "lembrete whatsapp Caio 2025-03-12 16h00 -" << 0 << "";
        // 14h30 lies inside Ana's slot of 14h00 to 14h50, but only the start of a slot counts as
        // its appointment.
        QTest::newRow("slot starts at another time") << "lembrete email Ana 2025-03-12 14h30 -" << 0 << "";
        QTest::newRow("day became a holiday") << "lembrete email Ana 2025-03-13 10h00 -" << 0 << "";
        // The slot is Davi's and still ahead; what stops it is his present choice, read at the
        // time of the resend.
        QTest::newRow("e-mail no longer accepted") << "lembrete email Davi 2025-03-12 16h00 -" << 0 << "";
        QTest::newRow("unknown channel") << "lembrete sms Ana 2025-03-12 14h00 -" << 0 << "";
        QTest::newRow("no patient") << "lembrete email - 2025-03-12 14h00 -" << 0 << "";
        QTest::newRow("unknown kind") << "boleto email Ana - - -" << 0 << "";
        // Ana's debt fell due on 10 February, so a request kept as "cobranca" goes out as an
        // overdue notice.
        QTest::newRow("charge owed") << "cobranca email Ana - - -" << 0
                                     << "email inadimplencia ana@exemplo.com";
        QTest::newRow("overdue owed")
            << "inadimplencia whatsapp Ana - - -" << 0 << "whatsapp inadimplencia 5511987654321";
        QTest::newRow("charge paid") << "cobranca whatsapp Bia - - -" << 0 << "";
        // Due on 10 March with the clock on the same day: the due day itself still counts. The
        // next row moves the clock one day and the statement is dropped.
        QTest::newRow("month due today")
            << "valor_mes email Caio - - 2025-02" << 0 << "email valor_mes caio@exemplo.com";
        QTest::newRow("month a day past due") << "valor_mes email Caio - - 2025-02" << 1 << "";
        // Davi's session of February was charged 100 and paid 100, so nothing is left to state.
        QTest::newRow("month paid") << "valor_mes email Davi - - 2025-02" << 0 << "";
        // The month needs two digits; "2025-2" is discarded even though Caio does owe February.
        QTest::newRow("month malformed") << "valor_mes email Caio - - 2025-2" << 0 << "";
    }
    void exame()
    {
        QFETCH(QString, pedido);
        QFETCH(int, diasDepois);
        QFETCH(QString, post);
        // The clock moves after the seed and before the call, so the data stay the same and only
        // today changes.
        Relogio::fixar(kAgora.addDays(diasDepois));
        Resultado r;
        // The colons reach the function, because the fetched column of the same name hides it
        // here.
        reenviar({ ::pedido(pedido) }, capturar(&r));
        if (post.isEmpty()) {
            // With nothing left to send there is nothing to wait for, and the answer comes inside
            // the call.
            QCOMPARE(r.chamadas, 1);
            QCOMPARE(r.texto(), QStringLiteral("0 0 1"));
            QVERIFY(!emAndamento());
            QTest::qWait(20);
            QVERIFY(postados(*servidor).isEmpty());
            return;
        }
        // One request passed the examination, so the answer has to wait for the server.
        QCOMPARE(r.chamadas, 0);
        QVERIFY(emAndamento());
        QTRY_COMPARE(r.chamadas, 1);
        QCOMPARE(r.texto(), QStringLiteral("1 0 0"));
        QCOMPARE(postados(*servidor), QStringList { post });
    }

    // What a charge and a second message carry.
    void conteudo()
    {
        // Puts a first message for Ana's appointment in place, so that the reminder resent below
        // counts as the second one.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, "
                                                "com_confirmacao) VALUES ('2025-03-12', '14h00', 1, 1)")));
        Resultado r;
        reenviar({ pedido(QStringLiteral("cobranca email Ana - - -")),
                     pedido(QStringLiteral("lembrete whatsapp Ana 2025-03-12 14h00 -")),
                     pedido(QStringLiteral("lembrete email Davi 2025-03-12 16h00 -")) },
            capturar(&r));
        QTRY_COMPARE(r.chamadas, 1);
        // The charge and Ana's reminder go; the third is discarded because Davi takes no reminders
        // by e-mail.
        QCOMPARE(r.texto(), QStringLiteral("2 0 1"));
        const QJsonObject cobranca = servidor->pedidosPara(ServidorApiTeste::kAvisosEmail)
                                         .first()
                                         .json()
                                         .value(QLatin1String("dados"))
                                         .toObject();
        // Amount and due date are worked out again from the session of 15 January, as the request
        // carries neither: 150 - 0 gives 15000 cents, due on 10 February.
        QCOMPARE(cobranca.value(QLatin1String("valor_centavos")).toInteger(), 15000);
        QCOMPARE(cobranca.value(QLatin1String("vencimento_iso")).toString(), QStringLiteral("2025-02-10"));
        // The first message asked for confirmation: this is the second one.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete_segundo WHERE data = "
                                                  "'2025-03-12' AND horario = '14h00' AND id_paciente = 1"))
                     .toInt(),
            1);
    }

    // Duplicates by kind group, channel, patient, date, time and month are
    // dropped; a copy of a dropped request is dropped again on its own; the
    // counts reach the caller once, failures included, and a failed resend
    // is not queued again.
    void contagens()
    {
        servidor->quandoWhatsApp({ ServidorApiTeste::erro(500, QStringLiteral("interno")) });
        Resultado r;
        // Seven requests: the confirmation repeats the reminder before it, and "inadimplencia"
        // repeats "cobranca". Both of Bia's are dropped because her time was cancelled.
        reenviar({ pedido(QStringLiteral("lembrete email Ana 2025-03-12 14h00 -")),
                     pedido(QStringLiteral("confirmacao email Ana 2025-03-12 14h00 -")),
                     pedido(QStringLiteral("lembrete whatsapp Ana 2025-03-12 14h00 -")),
                     pedido(QStringLiteral("cobranca email Ana - - -")),
                     pedido(QStringLiteral("inadimplencia email Ana - - -")),
                     pedido(QStringLiteral("lembrete email Bia 2025-03-12 15h00 -")),
                     pedido(QStringLiteral("lembrete email Bia 2025-03-12 15h00 -")) },
            capturar(&r));
        QTRY_COMPARE(r.chamadas, 1);
        // Two e-mails went, the WhatsApp post failed, and 1 + 1 + 2 were discarded, so the counts
        // add up to the seven requests.
        QCOMPARE(r.texto(), QStringLiteral("2 1 4"));
        // Lets a late second answer arrive before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(r.chamadas, 1);
        // The first of two duplicates decides the kind, so a reminder goes and not a confirmation.
        // The posts keep the order of the list, and the failure in the middle does not stop the
        // e-mail after it.
        QCOMPARE(postados(*servidor),
            (QStringList { QStringLiteral("email lembrete ana@exemplo.com"),
                QStringLiteral("whatsapp lembrete 5511987654321"),
                QStringLiteral("email inadimplencia ana@exemplo.com") }));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM avisos_reenvio")).toInt(), 0);
    }

    // Refusals answer at once with zero counts and send nothing.
    void recusas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("esperado");
        // An empty list is no error: the counts are zero and the text stays empty.
        QTest::newRow("empty list") << "vazia"
                                    << "0 0 0";
        QTest::newRow("a run sends") << "run"
                                     << "0 0 0 Os avisos automáticos estão saindo agora. Tente de novo em "
                                        "instantes.";
        QTest::newRow("consult-only") << "consulta"
                                      << "0 0 0 Este computador está só para consulta: os avisos saem do "
                                         "computador que está com o consultório.";
        QTest::newRow("no registration") << "cadastro"
                                         << "0 0 0 Não foi possível ler o Meu Cadastro.";
        QTest::newRow("no token")
            << "token"
            << "0 0 0 Este computador ainda não tem acesso ao servidor do Orvela da "
               "Dolvek: falta a conta dele no servidor. Salve o Meu Cadastro com a "
               "internet ligada e tente de novo. Até lá, nenhum aviso pode ser enviado.";
    }
    void recusas()
    {
        QFETCH(QString, caso);
        QFETCH(QString, esperado);
        if (caso == QLatin1String("run"))
            definirEnvioAutomatico(true);
        if (caso == QLatin1String("consulta"))
            Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        if (caso == QLatin1String("cadastro"))
            QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM meu_cadastro")));
        if (caso == QLatin1String("token"))
            ServidorApiTeste::usarToken(QString());
        QList<PedidoReenvio> pedidos;
        // In the other cases the request is one that would go, so the refusal can come only from
        // the condition set above.
        if (caso != QLatin1String("vazia"))
            pedidos << pedido(QStringLiteral("lembrete email Ana 2025-03-12 14h00 -"));
        Resultado r;
        reenviar(pedidos, capturar(&r));
        // Checked straight after the call, so the refusal must not wait for the event loop.
        QCOMPARE(r.chamadas, 1);
        QCOMPARE(r.texto(), esperado);
        // The flag belongs to the program and cleanup() does not reset it; left set, it would
        // refuse the cases that follow.
        definirEnvioAutomatico(false);
        QTest::qWait(20);
        QVERIFY(postados(*servidor).isEmpty());
    }

    // Last: from here on the program is closing, and no resend starts.
    void fechandoRecusa()
    {
        // Qt Test runs the slots in the order they are declared, so new tests belong above this
        // one. No case here takes the closing state back.
        aguardarAoFechar(nullptr, 0);
        Resultado r;
        reenviar({ pedido(QStringLiteral("lembrete email Ana 2025-03-12 14h00 -")) }, capturar(&r));
        // A closing program refuses with the same text as a run that is sending, with no text of
        // its own.
        QCOMPARE(r.texto(),
            QStringLiteral("0 0 0 Os avisos automáticos estão saindo agora. Tente de novo em instantes."));
    }

private:
    // Belongs to one case at a time: init() creates it and cleanup() passes it to encerrar().
    ServidorApiTeste* servidor = nullptr;
};

ORVELA_TESTE_MAIN(TesteReenvioManual)
#include "tst_reenviomanual.moc"
