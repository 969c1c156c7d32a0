/*
 * Checks the records that automatic notices leave in the database: reserved keys, log rows with
 * their resend references, queued resends and the marks of handled items. Small builders make one
 * item of each type, the tests pass it to the functions under test, and the outcome is read back
 * with plain SQL or from the captured log. Nothing is posted anywhere: the tests pass in the
 * result of each send as flags. The database, the clock and the in-progress state are shared by
 * the whole process, so they are set up before and reset after each test. Expected times are
 * literals worked out from one fixed moment.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"

#include "app/Relogio.h"
#include "reminders/Confirmacoes.h"
#include "reminders/RegistroEnvios.h"

#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace AvisosAutomaticos;

// Lets the enum travel in test data columns through QVariant. It specialises a Qt template, so it
// has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(AvisosAutomaticos::TipoItem)

namespace {

// The expected strings in the tests are worked out by hand from this moment (24 hours later is
// 2025-03-11 09h00, the "minutos" delay gives 09:10), so changing it means changing them too.
const QDateTime kAgora(QDate(2025, 3, 10), QTime(9, 0));

// An appointment of patient 7, placed relative to kAgora and not to the current clock: a test that
// has moved the clock still gets the same appointment, and so the same identity, from a second
// call.
Item consulta(int horasDepois = 24, const QString& canal = QString())
{
    Item i(TipoItem::Consulta, 7);
    // Double quotes, an apostrophe and an accent must come through the log table and the reply
    // text unchanged.
    i.nome = QStringLiteral("Ana \"Nina\" D'Ávila");
    i.email = QStringLiteral("ana@exemplo.com");
    i.celular = QStringLiteral("11987654321");
    i.porEmail = true;
    i.porWhatsApp = true;
    // The hours are added to the full date and time so that the date moves along: 24 gives
    // 2025-03-11 09h00, 5 gives 14h00 on the same day.
    const QDateTime quando = kAgora.addSecs(horasDepois * 3600);
    i.data = quando.date();
    // The inner h is quoted because Qt would otherwise read it as another hour field.
    i.horario = quando.time().toString(QStringLiteral("HH'h'mm"));
    i.canalConfirmacao = canal;
    return i;
}

// A charge goes by e-mail only and has no appointment date or time, which is why the tests expect
// empty or null values in those columns.
Item cobranca()
{
    Item i(TipoItem::Cobranca, 7);
    i.nome = QStringLiteral("Ana");
    i.porEmail = true;
    i.email = QStringLiteral("ana@exemplo.com");
    i.valor = 150;
    return i;
}

// A month statement goes by WhatsApp only and is identified by its month, here the one before
// kAgora.
Item valorMes()
{
    Item i(TipoItem::ValorMes, 7);
    i.nome = QStringLiteral("Ana");
    i.porWhatsApp = true;
    i.competencia = QStringLiteral("2025-02");
    return i;
}

// Also used to read a single integer column, as with com_confirmacao below. A result that is not a
// number reads as 0.
int contar(const QString& sql, const QVariantList& valores = {})
{
    return BancoTeste::valor(sql, valores).toInt();
}

// The whole row of `tabela` as text, with nulls shown.
QString linha(const QString& tabela)
{
    // A table name cannot be a bound value, so it is put into the text; the callers pass fixed
    // names. Without an ORDER BY only the first row returned is read, so the table should hold a
    // single row.
    QSqlQuery q(QStringLiteral("SELECT * FROM %1").arg(tabela));
    QStringList partes;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            partes << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
    return partes.join(QLatin1Char('|'));
}

} // namespace

// Qt Test runs init and cleanup around each data row, not just around each method, so no row sees
// what an earlier one stored.
class TesteRegistroEnvios : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the database does not open, the failed check makes Qt Test skip the test itself.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // Times are stored to the second: a stopped clock keeps them off the
        // time the test takes.
        Relogio::parar(kAgora);
    }
    // The automatic-sending flag is not part of the database, and a failed check leaves a test at
    // once. Clearing the flag here keeps a failure halfway through andamento from making later
    // tests see a send in progress.
    void cleanup()
    {
        definirEnvioAutomatico(false);
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // A key is kept for a day while its leg has not gone; the other channel,
    // a gone leg and a day-old key get new ones.
    void chaves()
    {
        // The same charge is used for both channels, so the channel is all that tells the first
        // two reservations apart.
        const Item c = cobranca();
        const QString primeira = reservarChave(c, QStringLiteral("email"));
        // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters; with braces
        // it would have 38.
        QCOMPARE(primeira.size(), 36);
        QVERIFY(!primeira.contains(QLatin1Char('{')));
        {
            RegistroLog log;
            // Nothing has concluded the first key, which is the state an interrupted send leaves
            // behind. The second reservation must find that row, return its key and say so in the
            // log.
            QCOMPARE(reservarChave(c, QStringLiteral("email")), primeira);
            QVERIFY(log.contem(
                QStringLiteral("AvisosAutomaticos: repetindo um envio interrompido, com a mesma chave")));
        }
        const QString whats = reservarChave(c, QStringLiteral("whatsapp"));
        QVERIFY(whats != primeira);
        // Identity texts are stored empty, never null, so the lookups above match.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando WHERE data_consulta = '' AND "
                                       "horario_consulta = '' AND tipo = 'inadimplencia'")),
            2);

        Execucao e;
        // Concluding the e-mail key removes its row only. The WhatsApp row must outlive both this
        // call and anotarEnvio, hence the count of 1 below.
        concluirChave(primeira);
        // The three flags are: the e-mail leg went, the WhatsApp leg went, and a confirmation
        // request went with it.
        anotarEnvio(e, c, true, false, false);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")), 1);
        const QString depois = reservarChave(c, QStringLiteral("email"));
        QVERIFY(depois != primeira);

        // The WhatsApp key was reserved at 09:00, so 25 hours make it one hour too old to be
        // reused.
        Relogio::parar(kAgora.addSecs(25 * 3600));
        const QString velha = reservarChave(c, QStringLiteral("whatsapp"));
        QVERIFY(velha != whats);
        // The expired row is replaced, not kept beside the new one.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando WHERE canal = 'whatsapp'")), 1);

        // The second message has a key tipo of its own.
        Item segundo = consulta();
        // Only this flag differs between the two items compared below; patient, appointment and
        // channel are the same. Sharing a key would make the first and second messages look like
        // one send.
        segundo.segundo = true;
        const QString chaveSegundo = reservarChave(segundo, QStringLiteral("email"));
        QVERIFY(chaveSegundo != reservarChave(consulta(), QStringLiteral("email")));
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT tipo FROM avisos_enviando WHERE chave = ?"), { chaveSegundo })
                     .toString(),
            QStringLiteral("lembrete2"));
    }

    // Each log row gets the row that says what a resend must send.
    void referencias_data()
    {
        // confirmacaoPor is the channel chosen to carry the confirmation request, canal the leg
        // being logged. An appointment leg is a "confirmacao" when the two match or the choice is
        // "ambos", otherwise a "lembrete".
        QTest::addColumn<TipoItem>("tipo");
        QTest::addColumn<QString>("confirmacaoPor");
        QTest::addColumn<QString>("canal");
        QTest::addColumn<QString>("ref"); // tipo_reenvio|data_consulta|horario|competencia
        QTest::newRow("WhatsApp carried it") << TipoItem::Consulta << "whatsapp"
                                             << "whatsapp"
                                             << "confirmacao|2025-03-11|09h00|NULL";
        QTest::newRow("both: e-mail leg") << TipoItem::Consulta << "ambos"
                                          << "email"
                                          << "confirmacao|2025-03-11|09h00|NULL";
        QTest::newRow("both: WhatsApp leg") << TipoItem::Consulta << "ambos"
                                            << "whatsapp"
                                            << "confirmacao|2025-03-11|09h00|NULL";
        // The request went by e-mail, so the WhatsApp leg was a plain reminder and a resend of it
        // must be one too.
        QTest::newRow("e-mail carried it, WhatsApp leg") << TipoItem::Consulta << "email"
                                                         << "whatsapp"
                                                         << "lembrete|2025-03-11|09h00|NULL";
        // "ambos" has no effect here: a charge is resent as a charge, and its appointment columns
        // stay NULL.
        QTest::newRow("charge") << TipoItem::Cobranca << "ambos"
                                << "email"
                                << "inadimplencia|NULL|NULL|NULL";
        QTest::newRow("month statement") << TipoItem::ValorMes << ""
                                         << "whatsapp"
                                         << "valor_mes|NULL|NULL|2025-02";
    }
    void referencias()
    {
        QFETCH(TipoItem, tipo);
        QFETCH(QString, confirmacaoPor);
        QFETCH(QString, canal);
        Item item = tipo == TipoItem::Consulta ? consulta(24, confirmacaoPor)
            : tipo == TipoItem::Cobranca       ? cobranca()
                                               : valorMes();
        // Set for the other types as well, so that the charge row really carries a confirmation
        // channel that has to be ignored.
        item.canalConfirmacao = confirmacaoPor;
        registrarLog(item, tipoDoServidor(item), canal, false, QStringLiteral("Sem conexão"), QString());
        // In SQL, joining with a NULL makes the whole text NULL. The match therefore also shows
        // that the null notice id passed above was stored as empty text.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT nome_paciente || '|' || tipo || '|' || canal || '|' || "
                                             "sucesso || '|' || detalhe || '|' || aviso_id FROM avisos_log"))
                .toString(),
            QStringLiteral("%1|%2|%3|0|Sem conexão|").arg(item.nome, tipoDoServidor(item), canal));
        const QString gravada = linha(QStringLiteral("avisos_log_ref"));
        QFETCH(QString, ref);
        // The comparison starts at the second column; the value of the first is left out of it.
        QCOMPARE(gravada.section(QLatin1Char('|'), 1), ref);
    }

    // The two tables are dropped one at a time to tell the failures apart: losing the reference
    // must not lose the log row itself, and each failure has its own message.
    void logRecusado()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE avisos_log_ref")));
        RegistroLog log;
        registrarLog(
            cobranca(), QStringLiteral("cobranca"), QStringLiteral("email"), true, QString(), QString());
        QVERIFY(log.contem(QStringLiteral("AvisosAutomaticos: falha ao gravar a referência do log:")));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_log")), 1);
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE avisos_log")));
        registrarLog(
            cobranca(), QStringLiteral("cobranca"), QStringLiteral("email"), true, QString(), QString());
        QVERIFY(log.contem(QStringLiteral("AvisosAutomaticos: falha ao gravar log:")));
    }

    // Resend delays, with the two-hour margin before an appointment.
    void reenvio_data()
    {
        // "horas" resends after 2 hours and "minutos" after 10 minutes, but an appointment's
        // resend is queued only if the two-hour margin remains. With the appointment at 12:00,
        // "horas" gives 11:00, one hour before, and is dropped; "minutos" gives 09:10, 2 h 50 min
        // before, and is kept.
        QTest::addColumn<TipoItem>("tipo");
        QTest::addColumn<int>("horasAteConsulta");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<bool>("jaReenvio");
        QTest::addColumn<QString>("quando"); // empty: nothing queued
        QTest::newRow("hours, appointment in 3 h") << TipoItem::Consulta << 3 << "horas" << false << "";
        QTest::newRow("minutes, appointment in 3 h")
            << TipoItem::Consulta << 3 << "minutos" << false << "2025-03-10 09:10:00";
        // The resend would fall at 09:10 and the appointment is at 11:09, which leaves 1 h 59 min,
        // one minute short of the margin.
        QTest::newRow("minutes, appointment in 2 h 9 min")
            << TipoItem::Consulta << 2 << "minutos" << false << "";
        QTest::newRow("hours, appointment in 5 h")
            << TipoItem::Consulta << 5 << "horas" << false << "2025-03-10 11:00:00";
        QTest::newRow("no retry") << TipoItem::Consulta << 24 << "nao" << false << "";
        QTest::newRow("empty hint") << TipoItem::Cobranca << 0 << "" << false << "";
        // An item that is itself a resend gets no further one, even with a hint that would
        // otherwise queue it.
        QTest::newRow("a resend is not queued again") << TipoItem::Cobranca << 0 << "horas" << true << "";
        QTest::newRow("charge, hours")
            << TipoItem::Cobranca << 0 << "horas" << false << "2025-03-10 11:00:00";
    }
    void reenvio()
    {
        QFETCH(TipoItem, tipo);
        QFETCH(int, horasAteConsulta);
        QFETCH(QString, dica);
        QFETCH(bool, jaReenvio);
        QFETCH(QString, quando);
        Item item = tipo == TipoItem::Consulta ? consulta(horasAteConsulta) : cobranca();
        // The data column holds whole hours, so the minutes are set here by row name. If the row
        // is renamed without this line, the appointment falls at 11h00: the test still passes but
        // no longer checks the edge of the margin.
        if (QTest::currentDataTag() == QLatin1String("minutes, appointment in 2 h 9 min"))
            item.horario = QStringLiteral("11h09");
        item.reenvio = jaReenvio;
        agendarReenvio(item, QStringLiteral("email"), dica);
        // When nothing was queued there is no value to read, and the result converts to an empty
        // string, which matches an empty expectation.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT reenviar_a_partir FROM avisos_reenvio")).toString(),
            quando);
        QCOMPARE(temReenvio(item), !quando.isEmpty());
    }

    // One pending resend per notice and channel, the newer one.
    void reenvioSubstituido()
    {
        // The first call queues the e-mail for 11:00. The one made a minute later must replace it
        // with 09:01 plus 10 minutes, 09:11, while the WhatsApp resend gets a row of its own: two
        // rows, not three.
        const Item c = cobranca();
        agendarReenvio(c, QStringLiteral("email"), QStringLiteral("horas"));
        Relogio::parar(kAgora.addSecs(60));
        agendarReenvio(c, QStringLiteral("email"), QStringLiteral("minutos"));
        agendarReenvio(c, QStringLiteral("whatsapp"), QStringLiteral("minutos"));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_reenvio")), 2);
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT reenviar_a_partir FROM avisos_reenvio WHERE canal = 'email'"))
                     .toString(),
            QStringLiteral("2025-03-10 09:11:00"));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT data_consulta || horario_consulta FROM avisos_reenvio "
                                             "WHERE canal = 'email'"))
                .toString(),
            QString());
        // Removal is per channel, whereas temReenvio answers for the notice on either channel, so
        // the WhatsApp row still counts.
        removerReenvio(c, QStringLiteral("email"));
        QVERIFY(temReenvio(c));
        // One row is left by now, so its id can be read without a filter.
        removerReenvioPorId(BancoTeste::valor(QStringLiteral("SELECT id FROM avisos_reenvio")).toInt());
        QVERIFY(!temReenvio(c));
    }

    // The end of an item: counts and marks.
    void fimDoItem_data()
    {
        // An appointment is marked even when it fails. A charge or month statement that fails is
        // marked only if no resend is queued, and a month statement put off as unavailable counts
        // neither as sent nor as failed and gets no mark.
        QTest::addColumn<TipoItem>("tipo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("comReenvioNaFila");
        QTest::addColumn<bool>("indisponivel");
        QTest::addColumn<int>("enviados");
        QTest::addColumn<int>("falhas");
        QTest::addColumn<int>("marcas");
        QTest::newRow("appointment failed: still marked")
            << TipoItem::Consulta << false << false << false << 0 << 1 << 1;
        QTest::newRow("appointment went") << TipoItem::Consulta << true << false << false << 1 << 0 << 1;
        QTest::newRow("charge failed, resend queued")
            << TipoItem::Cobranca << false << true << false << 0 << 1 << 0;
        QTest::newRow("charge failed, no resend")
            << TipoItem::Cobranca << false << false << false << 0 << 1 << 1;
        QTest::newRow("month failed, resend queued")
            << TipoItem::ValorMes << false << true << false << 0 << 1 << 0;
        QTest::newRow("month put off, no e-mail possible")
            << TipoItem::ValorMes << false << false << true << 0 << 0 << 0;
        QTest::newRow("month went") << TipoItem::ValorMes << true << false << false << 1 << 0 << 1;
    }
    void fimDoItem()
    {
        QFETCH(TipoItem, tipo);
        QFETCH(bool, ok);
        QFETCH(bool, comReenvioNaFila);
        QFETCH(bool, indisponivel);
        Item item = tipo == TipoItem::Consulta ? consulta()
            : tipo == TipoItem::Cobranca       ? cobranca()
                                               : valorMes();
        // Queued on the WhatsApp channel, the leg that the call below reports as failed.
        if (comReenvioNaFila)
            agendarReenvio(item, QStringLiteral("whatsapp"), QStringLiteral("horas"));
        QObject executor;
        int passos = 0;
        Execucao e;
        e.executor = &executor;
        // Counts how often the run is moved on. The call comes later through the event loop, so
        // the count is checked once straight after anotarEnvio returns and again while events are
        // processed.
        e.proximo = [&passos] { ++passos; };
        e.temToken = true;
        e.valorMesIndisponivel = indisponivel;
        anotarEnvio(e, item, false, ok, false);
        QTEST(e.enviados, "enviados");
        QTEST(e.falhas, "falhas");
        // Each type has its own table of marks, so the count cannot pick up a mark of another
        // type.
        const QString tabela = tipo == TipoItem::Consulta ? QStringLiteral("avisos_lembrete")
            : tipo == TipoItem::Cobranca                  ? QStringLiteral("avisos_cobranca")
                                                          : QStringLiteral("avisos_valor_mes");
        QTEST(contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)), "marcas");
        QCOMPARE(passos, 0); // the next step waits for this call to return
        QTRY_COMPARE(passos, 1);
    }

    // An item from the resend queue drops its row whatever the outcome; a
    // second message gets its own mark.
    void fimDoReenvio()
    {
        Item item = consulta();
        item.segundo = true;
        agendarReenvio(item, QStringLiteral("email"), QStringLiteral("minutos"));
        // Set only after queuing, because agendarReenvio queues nothing for an item that is
        // already a resend.
        item.reenvio = true;
        Execucao e;
        anotarEnvio(e, item, false, false, false);
        QVERIFY(!temReenvio(item));
        // The mark goes to the second message's own table; one in avisos_lembrete would make the
        // first message look handled.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete_segundo")), 1);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete")), 0);
    }

    // Once a confirmation went with the first message it is never taken away.
    void comConfirmacaoSoSobe()
    {
        // The state reads 0 after a plain message and 1 once a confirmation request went. The two
        // plain sends that follow, one automatic and one on demand, must not bring it back to 0.
        Execucao e;
        const Item item = consulta(24, QStringLiteral("whatsapp"));
        anotarEnvio(e, item, false, true, false);
        QCOMPARE(Confirmacoes::estadoDaConsulta(7, item.data, item.horario), 0);
        anotarEnvio(e, item, false, true, true);
        QCOMPARE(Confirmacoes::estadoDaConsulta(7, item.data, item.horario), 1);
        anotarEnvio(e, item, false, true, false);
        // A null callback and an empty key are accepted here: there is nobody to answer and no key
        // row to remove.
        concluirPedidoConfirmacao(item, QStringLiteral("whatsapp"), false, QString(), nullptr, true,
            QString(), false, QStringLiteral("55"));
        QCOMPARE(contar(QStringLiteral("SELECT com_confirmacao FROM avisos_lembrete")), 1);
        // Four sends for one appointment update a single mark instead of adding rows.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete")), 1);
    }

    // Only a first message that went counts as sent.
    void lembreteEnviado_data()
    {
        // A mark alone cannot answer the question, since a failed reminder leaves one as well; the
        // first and last rows have a mark and still expect false.
        QTest::addColumn<QString>("canal"); // the first message's confirmation channel
        QTest::addColumn<bool>("primeiroFoi");
        QTest::addColumn<bool>("segundoFoi");
        QTest::addColumn<bool>("enviado");
        QTest::newRow("failed reminder") << "whatsapp" << false << false << false;
        QTest::newRow("confirmation request went") << "whatsapp" << true << false << true;
        QTest::newRow("plain first message went") << "" << true << false << true;
        QTest::newRow("only the second message went") << "whatsapp" << false << true << false;
    }
    void lembreteEnviado()
    {
        QFETCH(QString, canal);
        QFETCH(bool, primeiroFoi);
        QFETCH(bool, segundoFoi);
        Execucao e;
        const Item primeiro = consulta(24, canal);
        registrarLog(primeiro, QStringLiteral("lembrete"), QStringLiteral("whatsapp"), primeiroFoi, QString(),
            QString());
        anotarEnvio(e, primeiro, false, primeiroFoi, primeiroFoi && !canal.isEmpty());
        if (segundoFoi) {
            Item segundo = consulta();
            segundo.segundo = true;
            // The second message is logged with the same type as the first, "lembrete", so the log
            // type alone does not tell which of the two went.
            registrarLog(
                segundo, QStringLiteral("lembrete"), QStringLiteral("whatsapp"), true, QString(), QString());
            anotarEnvio(e, segundo, false, true, false);
        }
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete")), 1); // marked either way
        QTEST(lembreteJaEnviado(7, primeiro.data, primeiro.horario), "enviado");
        // Another patient, or the same patient and day at another time, must not match.
        QVERIFY(!lembreteJaEnviado(8, primeiro.data, primeiro.horario));
        QVERIFY(!lembreteJaEnviado(7, primeiro.data, QStringLiteral("10h00")));
    }

    // The on-demand request after a failed automatic reminder: booked now,
    // with confirmation, and then refused as sent.
    void pedidoSobreLembreteFalho()
    {
        // The failed automatic reminder leaves three things behind: a failure in the log, a queued
        // resend and a mark stamped 09:00 without confirmation. The request made an hour later has
        // to deal with each of them.
        Execucao e;
        const Item automatico = consulta(24, QStringLiteral("whatsapp"));
        registrarLog(automatico, QStringLiteral("lembrete"), QStringLiteral("whatsapp"), false,
            QStringLiteral("x"), QString());
        agendarReenvio(automatico, QStringLiteral("whatsapp"), QStringLiteral("minutos"));
        anotarEnvio(e, automatico, false, false, false);
        QVERIFY(!lembreteJaEnviado(7, automatico.data, automatico.horario));

        // Moves the clock to 10:00, so that the stamp checked below can only come from the request
        // and not from the automatic reminder.
        Relogio::parar(kAgora.addSecs(3600));
        Item pedido = consulta(24, QStringLiteral("whatsapp"));
        pedido.porEmail = false;
        const QString chave = reservarChave(pedido, QStringLiteral("whatsapp"));
        iniciarPedidoConfirmacao();
        QVERIFY(emAndamento());
        // The spy has to exist before the request is concluded, or it would miss the signal.
        QSignalSpy atualizadas(
            &Confirmacoes::Notificador::instancia(), &Confirmacoes::Notificador::atualizadas);
        bool respondeu = false;
        QString texto;
        // After the callback come the result, the error text, whether the confirmation request was
        // included, and the notice id that ends up in the log.
        concluirPedidoConfirmacao(
            pedido, QStringLiteral("whatsapp"), false, chave,
            [&](bool ok, const QString& m) {
                respondeu = ok;
                texto = m;
            },
            true, QString(), true, QStringLiteral("77"));
        QVERIFY(!emAndamento());
        QVERIFY(respondeu);
        QCOMPARE(texto, QStringLiteral("Pedido de confirmação enviado a Ana \"Nina\" D'Ávila por WhatsApp."));
        QCOMPARE(atualizadas.count(), 1);
        // The fields from the fifth on are the time stamp and the confirmation flag: the old mark
        // was overwritten with 10:00 and 1.
        QCOMPARE(linha(QStringLiteral("avisos_lembrete")).section(QLatin1Char('|'), 4),
            QStringLiteral("2025-03-10 10:00:00|1"));
        // The resend left by the automatic reminder is dropped, otherwise the patient would get
        // the same message again.
        QVERIFY(!temReenvio(pedido));
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")), 0);
        // The filter passes over the failure logged at the start of the test.
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT detalhe || '|' || aviso_id FROM avisos_log WHERE sucesso = 1"))
                     .toString(),
            QStringLiteral("com pedido de confirmação (pela Agenda do Dia)|77"));
        QVERIFY(lembreteJaEnviado(7, pedido.data, pedido.horario));
        QCOMPARE(Confirmacoes::estadoDaConsulta(7, pedido.data, pedido.horario), 1);
    }

    void pedidoRespostas_data()
    {
        QTest::addColumn<bool>("porEmail");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("comConfirmacao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("detalhe");
        QTest::newRow("e-mail went") << true << true << true
                                     << "Pedido de confirmação enviado a Bia por e-mail."
                                     << "com pedido de confirmação (pela Agenda do Dia)";
        // The send succeeded, but without the confirmation request. The user is told so, and the
        // log detail leaves the request out.
        QTest::newRow("plain reminder instead") << false << true << false
                                                << "Lembrete enviado a Bia, mas SEM os botões de confirmação "
                                                   "(o servidor ainda não tem a mensagem de "
                                                   "confirmação configurada)."
                                                << "pela Agenda do Dia";
        QTest::newRow("e-mail failed") << true << false << false << "O e-mail não saiu: Sem conexão"
                                       << "Sem conexão";
        QTest::newRow("WhatsApp failed") << false << false << false << "O WhatsApp não saiu: Sem conexão"
                                         << "Sem conexão";
    }
    void pedidoRespostas()
    {
        QFETCH(bool, porEmail);
        QFETCH(bool, ok);
        QFETCH(bool, comConfirmacao);
        const QString canal = porEmail ? QStringLiteral("email") : QStringLiteral("whatsapp");
        Item item = consulta(24, canal);
        item.nome = QStringLiteral("Bia");
        const QString chave = reservarChave(item, canal);
        iniciarPedidoConfirmacao();
        // Starts as the opposite of the expected answer, so the comparison also fails if the
        // callback is never called.
        bool recebido = !ok;
        QString texto;
        concluirPedidoConfirmacao(
            item, canal, porEmail, chave,
            [&](bool r, const QString& m) {
                recebido = r;
                texto = m;
            },
            ok, ok ? QString() : QStringLiteral("Sem conexão"), comConfirmacao, QString());
        QVERIFY(!emAndamento());
        QCOMPARE(recebido, ok);
        QTEST(texto, "texto");
        QTEST(BancoTeste::valor(QStringLiteral("SELECT detalhe FROM avisos_log")).toString(), "detalhe");
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT tipo FROM avisos_log")).toString(),
            QStringLiteral("lembrete"));
        // A failure keeps the key, so a retry within a day posts with it.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_enviando")), ok ? 0 : 1);
        // A failed request on demand leaves no mark, unlike a failed automatic reminder, which is
        // marked all the same.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM avisos_lembrete")), ok ? 1 : 0);
        if (!ok)
            QCOMPARE(reservarChave(item, canal), chave);
    }

    // emAndamento is true for either cause on its own, the automatic run or a request on demand.
    // The first is switched off before the second begins so that each is checked alone.
    void andamento()
    {
        QVERIFY(!emAndamento());
        definirEnvioAutomatico(true);
        QVERIFY(emAndamento());
        definirEnvioAutomatico(false);
        iniciarPedidoConfirmacao();
        QVERIFY(emAndamento());
        // A request that failed must end the in-progress state too, even with no key and no
        // callback.
        concluirPedidoConfirmacao(consulta(), QStringLiteral("email"), true, QString(), nullptr, false,
            QStringLiteral("x"), false, QString());
        QVERIFY(!emAndamento());
    }

    void contatos_data()
    {
        // Blanks around an address do not matter, but blanks alone are no address, and a
        // five-digit mobile is too short to count.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<bool>("temEmail");
        QTest::addColumn<bool>("temCelular");
        QTest::newRow("both") << " ana@x.com "
                              << "(11) 98765-4321" << true << true;
        QTest::newRow("blank e-mail, short mobile") << "   "
                                                    << "98765" << false << false;
        // A null QString stands for a NULL column here: the insert below turns it into an empty
        // QVariant, which is bound as NULL.
        QTest::newRow("null columns") << QString() << QString() << false << false;
    }
    void contatos()
    {
        QFETCH(QString, email);
        QFETCH(QString, celular);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, email, celular) VALUES "
                           "(7, 'Ana', ?, ?)"),
            { email.isNull() ? QVariant() : QVariant(email),
                celular.isNull() ? QVariant() : QVariant(celular) }));
        // Both start as true, so a false result has to be written by the function and cannot be
        // left over.
        bool temEmail = true;
        bool temCelular = true;
        contatosDoPaciente(7, &temEmail, &temCelular);
        QTEST(temEmail, "temEmail");
        QTEST(temCelular, "temCelular");
        // For a patient who does not exist both answers must be set to false. In the "both" row
        // they still hold true from the call before, so leaving them untouched would show.
        contatosDoPaciente(99, &temEmail, &temCelular);
        QVERIFY(!temEmail);
        QVERIFY(!temCelular);
    }
};

ORVELA_TESTE_MAIN(TesteRegistroEnvios)
#include "tst_registroenvios.moc"
