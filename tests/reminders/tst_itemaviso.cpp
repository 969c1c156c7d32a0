/*
 * Checks how one reminder item becomes the texts, phone number, channel, reference and amounts
 * that a notice carries. Table-driven tests feed literal rows to a single function and compare the
 * answer with a named column, while the other tests build items by hand and read back the derived
 * structures. Two tests also need rows in the database: the monthly balance sums sessions, and the
 * Pix fallback reads the registration. Each row starts on a new database, and the cleanup releases
 * the clock, which one test fixes.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"

#include "app/Relogio.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosApi.h"
#include "reminders/ItemAviso.h"

#include <QApplication>

using namespace AvisosAutomaticos;

// Qt Test keeps table values by meta type, so the enum has to be declared before a column can hold
// it and QFETCH can read it back.
Q_DECLARE_METATYPE(AvisosAutomaticos::TipoItem)

class TesteItemAviso : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    // Qt Test runs this after each table row too, and also when a check has failed and left the
    // test early, so a clock fixed by one test cannot reach the next.
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // The three names of one notice, and its identity texts.
    void nomes_data()
    {
        // QFETCH and QTEST find columns by these names at run time and with exactly these types,
        // so a renamed or retyped column has to change in nomes() as well.
        QTest::addColumn<TipoItem>("tipo");
        QTest::addColumn<bool>("segundo");
        QTest::addColumn<bool>("simples");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("reenvio");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("dataTexto");
        QTest::addColumn<QString>("horaTexto");
        QTest::newRow("first message") << TipoItem::Consulta << false << false << "lembrete"
                                       << "lembrete"
                                       << "lembrete"
                                       << "2025-03-10"
                                       << "07h00";
        // Being the second message changes the resend kind and the key kind to "lembrete2", while
        // the server still hears "lembrete". The key must differ, or the second message would
        // share its identity with the first.
        QTest::newRow("second message") << TipoItem::Consulta << true << false << "lembrete"
                                        << "lembrete2"
                                        << "lembrete2"
                                        << "2025-03-10"
                                        << "07h00";
        // An overdue notice is "inadimplencia" for the server and in the key, but "cobranca" when
        // it is kept for a resend. Charges have no date or time text.
        QTest::newRow("overdue notice") << TipoItem::Cobranca << false << false << "inadimplencia"
                                        << "cobranca"
                                        << "inadimplencia"
                                        << ""
                                        << "";
        // The simple flag alone turns the server and key names from "inadimplencia" into
        // "cobranca"; the resend name is the same for both.
        QTest::newRow("plain charge") << TipoItem::Cobranca << false << true << "cobranca"
                                      << "cobranca"
                                      << "cobranca"
                                      << ""
                                      << "";
        // A month statement puts its month, "2025-02", where an appointment puts its date, so
        // statements of two months have different identities.
        QTest::newRow("month statement") << TipoItem::ValorMes << false << false << "valor_mes"
                                         << "valor_mes"
                                         << "valor_mes"
                                         << "2025-02"
                                         << "";
        // The value 7 takes the same path as a charge instead of giving empty names. With the
        // simple flag set, all three names are "cobranca".
        QTest::newRow("unknown kind counts as a charge")
            << static_cast<TipoItem>(7) << false << true << "cobranca"
            << "cobranca"
            << "cobranca"
            << ""
            << "";
    }
    void nomes()
    {
        QFETCH(TipoItem, tipo);
        Item item(tipo, 4);
        QFETCH(bool, segundo);
        QFETCH(bool, simples);
        item.segundo = segundo;
        item.cobrancaSimples = simples;
        // Every kind carries what the scan may have left in it.
        item.data = QDate(2025, 3, 10);
        item.horario = QStringLiteral("07h00");
        item.competencia = QStringLiteral("2025-02");
        // Without a date, the "2025-02" expected for a month statement can come only from the
        // month field. A charge keeps that month too and must still answer an empty text.
        if (tipo != TipoItem::Consulta) {
            item.data = QDate();
            item.horario.clear();
        }
        QTEST(tipoDoServidor(item), "servidor");
        QTEST(tipoDeReenvio(item), "reenvio");
        QTEST(tipoDaChave(item), "chave");
        QTEST(dataConsultaDoItem(item), "dataTexto");
        QTEST(horarioDoItem(item), "horaTexto");
        // Empty, never null: a null text would be bound as SQL null.
        QVERIFY(!dataConsultaDoItem(item).isNull());
        QVERIFY(!horarioDoItem(item).isNull());
        // The same holds for an item straight from its constructor, where date, time and month
        // were never filled in.
        QVERIFY(!dataConsultaDoItem(Item(tipo, 4)).isNull());
        QVERIFY(!horarioDoItem(Item(tipo, 4)).isNull());
    }

    void celular_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("numero");
        // Eleven digits are read as area code plus mobile, and 55 goes in front: 11987654321
        // becomes 5511987654321.
        QTest::newRow("mobile with area code") << "(11) 98765-4321"
                                               << "5511987654321";
        // Ten digits get the country code as well, so a landline passes this function; 1134567890
        // becomes 551134567890.
        QTest::newRow("landline") << "11 3456-7890"
                                  << "551134567890";
        // A leading plus survives, even after a blank, and nothing is put in front because the
        // country code is already there.
        QTest::newRow("plus and country code") << " +55 (11) 98765-4321"
                                               << "+5511987654321";
        // With a plus, the digit count decides: 7 is too short, 8 is accepted and 16 is too long.
        // A refused number comes back as an empty text, not as the digits that were read.
        QTest::newRow("plus and 7 digits") << "+1234567"
                                           << "";
        QTest::newRow("plus and 8 digits") << "+12345678"
                                           << "+12345678";
        QTest::newRow("plus and 16 digits") << "+1234567890123456"
                                            << "";
        // Nine digits lack the area code, which cannot be made up, so the number is refused.
        QTest::newRow("9 digits") << "987654321"
                                  << "";
        // Without a plus, 12 digits are taken as already complete. Adding 55 here would double the
        // country code.
        QTest::newRow("12 digits unchanged") << "551198765432"
                                             << "551198765432";
        // The digits 00, 55, 11, 98765 and 4321 add up to 15, and the leading zeros stay in the
        // result.
        QTest::newRow("15 digits from 00") << "00 55 11 98765-4321"
                                           << "005511987654321";
        QTest::newRow("letters only") << "sem celular"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void celular()
    {
        QFETCH(QString, texto);
        QTEST(normalizarCelular(texto), "numero");
    }

    void canal_data()
    {
        QTest::addColumn<bool>("pedir");
        QTest::addColumn<bool>("porEmail");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("porWhats");
        QTest::addColumn<QString>("celular");
        QTest::addColumn<QString>("canal");
        const QString email = QStringLiteral("ana@exemplo.com");
        const QString cel = QStringLiteral("11987654321");
        // When no confirmation is asked for, the answer is empty even though both channels would
        // work.
        QTest::newRow("not asked") << false << true << email << true << cel << "";
        QTest::newRow("both usable") << true << true << email << true << cel << "ambos";
        // An address made of blanks counts as missing, so the choice falls to WhatsApp alone.
        QTest::newRow("blank e-mail") << true << true << "   " << true << cel << "whatsapp";
        // Filled in is not enough for a mobile: "123" cannot be made into a number, which leaves
        // e-mail.
        QTest::newRow("short mobile") << true << true << email << true << "123"
                                      << "email";
        // A valid contact does not outweigh the patient's refusal of that channel; this row and
        // the next test it on each side.
        QTest::newRow("refuses WhatsApp") << true << true << email << false << cel << "email";
        QTest::newRow("refuses e-mail") << true << false << email << true << cel << "whatsapp";
        // The patient accepts both channels but has no contact for either, which gives the same
        // empty text as not asking.
        QTest::newRow("nothing usable") << true << true << "" << true << ""
                                        << "";
    }
    void canal()
    {
        QFETCH(bool, pedir);
        QFETCH(bool, porEmail);
        QFETCH(QString, email);
        QFETCH(bool, porWhats);
        QFETCH(QString, celular);
        QTEST(canalDeConfirmacao(pedir, porEmail, email, porWhats, celular), "canal");
    }

    // The appointment's moment, its reference and the data it shows.
    void derivacoes()
    {
        Item consulta(TipoItem::Consulta, 3);
        // Quotes, an apostrophe and an accent have to reach the notice data exactly as typed, with
        // no escaping at this stage.
        consulta.nome = QStringLiteral("Ana \"Nina\" D'Ávila");
        consulta.data = QDate(2025, 3, 10);
        consulta.horario = QStringLiteral("07h00");
        QCOMPARE(dataHoraDaConsulta(consulta), QDateTime(QDate(2025, 3, 10), QTime(7, 0)));
        // An appointment without date and time has no moment, so callers must test isValid()
        // before comparing it with the clock.
        QVERIFY(!dataHoraDaConsulta(Item(TipoItem::Consulta, 3)).isValid());
        const ApiAvisos::ReferenciaConsulta rc = referenciaDoItem(consulta);
        QCOMPARE(rc.idPaciente, 3);
        QCOMPARE(rc.data, consulta.data);
        QCOMPARE(rc.horario, consulta.horario);
        // An appointment is referred to by patient, date and time; its month stays empty, whereas
        // a charge fills the month and leaves the date invalid.
        QVERIFY(rc.competencia.isEmpty());
        const ApiAvisos::DadosAviso dc = dadosDoItem(consulta);
        QCOMPARE(dc.paciente, consulta.nome);
        // Minus one means that the notice has no amount, which keeps it apart from an amount of
        // zero.
        QCOMPARE(dc.valorCentavos, qint64(-1));
        QVERIFY(!dc.vencimento.isValid());

        // The clock stands in November and the charge fell due in October. The reference must say
        // "2025-11", which shows that a charge takes its month from the clock and not from its due
        // date.
        Relogio::fixar(QDateTime(QDate(2025, 11, 3), QTime(9, 0)));
        Item cobranca(TipoItem::Cobranca, 3);
        cobranca.valor = 150.5;
        cobranca.vencimento = QDate(2025, 10, 10);
        const ApiAvisos::ReferenciaConsulta rb = referenciaDoItem(cobranca);
        QCOMPARE(rb.competencia, QStringLiteral("2025-11"));
        QVERIFY(!rb.data.isValid());
        ApiAvisos::DadosAviso db = dadosDoItem(cobranca);
        // Amounts leave as whole cents: 150.5 becomes 15050.
        QCOMPARE(db.valorCentavos, qint64(15050));
        QCOMPARE(db.vencimento, cobranca.vencimento);
        QVERIFY(!db.data.isValid());
        // A simple charge names no due date, even when the item holds one.
        cobranca.cobrancaSimples = true;
        QVERIFY(!dadosDoItem(cobranca).vencimento.isValid());

        // A month statement keeps its own month: with the clock in November, the reference and the
        // data still say "2025-10".
        Item mes(TipoItem::ValorMes, 3);
        mes.competencia = QStringLiteral("2025-10");
        mes.valor = 80;
        mes.vencimento = QDate(2025, 11, 10);
        QCOMPARE(referenciaDoItem(mes).competencia, mes.competencia);
        const ApiAvisos::DadosAviso dm = dadosDoItem(mes);
        QCOMPARE(dm.competencia, mes.competencia);
        QCOMPARE(dm.vencimento, mes.vencimento);
        QCOMPARE(dm.valorCentavos, qint64(8000));
    }

    void valorMes()
    {
        // Patient 1 has one row for each rule. The sessions of 1 and 31 March count and show that
        // both ends of the month belong to it. The one not to be charged, the one on a day not yet
        // closed and the one of 1 April do not.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (id_paciente, data, horario, compareceu, cobrar, fechamento_dia, "
            "valor_cobrado, valor_pago) VALUES "
            "(1, '2025-03-01', '08h00', 1, 1, 1, 150, 50), (1, '2025-03-31', '08h00', 1, 1, 1, 150, 0), "
            "(1, '2025-03-15', '08h00', 1, 0, 1, 150, 0), (1, '2025-03-16', '08h00', 1, 1, 0, 150, 0), "
            "(1, '2025-04-01', '08h00', 1, 1, 1, 150, 0), (2, '2025-03-05', '09h00', 1, 1, 1, 90, 90), "
            "(3, '2025-03-05', '10h00', 1, 1, 0, 90, 0)")));
        // Any day stands for its whole month. What is still owed is (150 - 50) + (150 - 0) = 250.
        QCOMPARE(valorDoMes(1, QDate(2025, 3, 20)), 250.0);
        QCOMPARE(valorDoMes(2, QDate(2025, 3, 1)), 0.0); // all paid
        QCOMPARE(valorDoMes(3, QDate(2025, 3, 1)), 0.0); // no closed day
        QCOMPARE(valorDoMes(9, QDate(2025, 3, 1)), 0.0);
        // An invalid date gives zero, just as a patient without sessions does.
        QCOMPARE(valorDoMes(1, QDate()), 0.0);
    }

    // A bank charge's id on success; on failure the static code, with the log line.
    void cobrancaNoBanco()
    {
        // The static code is built from this row. Without a Pix key there would be no code to
        // compare on the failure path.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade, pix_tipo_chave, pix_chave) VALUES "
                           "(1, 'Dra. Ana', 'Campinas', 'email', 'ana@exemplo.com')")));
        RecebimentosApi::Resultado ok;
        ok.ok = true;
        ok.status = 200;
        ok.dados.insert(QStringLiteral("cobranca_id"), QStringLiteral("cob_123"));
        int pedidos = 0;
        // Counting the calls shows that the static code is made on demand: a charge registered at
        // the bank must not ask for it.
        const auto estatico = [&pedidos] {
            ++pedidos;
            return Pix::copiaEColaDoCadastro(3, 15000);
        };
        ApiAvisos::DadosAviso d;
        aplicarCobrancaNoBanco(d, ok, estatico);
        // On success the notice carries the charge id and no copy-and-paste code, so the two ways
        // to pay never go out together.
        QCOMPARE(d.recebimentoCobrancaId, QStringLiteral("cob_123"));
        QVERIFY(d.pixCopiaCola.isEmpty());
        QCOMPARE(pedidos, 0);

        RecebimentosApi::Resultado falha;
        falha.status = 502;
        falha.erro = QStringLiteral("banco_indisponivel");
        falha.mensagem = QStringLiteral("O banco não respondeu.");
        ApiAvisos::DadosAviso f;
        // Created before the call, because the line it has to find is written during it.
        RegistroLog log;
        aplicarCobrancaNoBanco(f, falha, estatico);
        QVERIFY(f.recebimentoCobrancaId.isEmpty());
        QCOMPARE(f.pixCopiaCola, Pix::copiaEColaDoCadastro(3, 15000));
        // The comparison above would also pass with two empty texts, so the code must be shown to
        // exist.
        QVERIFY(!f.pixCopiaCola.isEmpty());
        QVERIFY(log.contem(QStringLiteral(
            "AvisosAutomaticos: cobrança no banco falhou, usando o PIX simples - O banco não respondeu.")));

        ApiAvisos::DadosAviso semCodigo;
        aplicarCobrancaNoBanco(semCodigo, falha, [] { return QString(); });
        QVERIFY(semCodigo.pixCopiaCola.isEmpty()); // the notice goes without Pix
    }
};

ORVELA_TESTE_MAIN(TesteItemAviso)
#include "tst_itemaviso.moc"
