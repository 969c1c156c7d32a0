/*
 * Checks how notice data becomes compact JSON and display text, and how the cancellation rule is
 * stored and read back. Most tests are pairs: a slot ending in _data fills a table, and the slot
 * with the same name without that ending runs once per row. The JSON tests compare whole byte
 * strings, so a renamed key, a changed value type or an extra member fails the row. The
 * cancellation tests open a new database for each row, since they depend on what cfg_confirmacao
 * holds.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "notices/AvisoDados.h"
#include "notices/RegraCancelamento.h"
#include "reminders/PedirConfirmacao.h"

#include <QApplication>
#include <QJsonDocument>

using namespace ApiAvisos;

// Qt Test keeps table cells in QVariant, so a type used with addColumn and QFETCH has to be a
// declared metatype. The macro must stand at global scope with the qualified name, which is why it
// is outside the anonymous namespace.
Q_DECLARE_METATYPE(ApiAvisos::DadosAviso)
Q_DECLARE_METATYPE(ApiAvisos::ReferenciaConsulta)

namespace {

// QJsonObject keeps its keys sorted, so the compact text is the same whatever order the members
// were inserted in. The expected strings must therefore list their keys alphabetically and without
// spaces.
QByteArray compacto(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Fills both whatsapp and telefone so that the flag given to dadosJson has to choose between them.
// The time is in the agenda form, 14h00, to force a conversion. chaveEnvio is filled as well but
// appears in no expected text, so a row fails if it leaks into the JSON.
DadosAviso completo()
{
    DadosAviso d;
    d.paciente = QStringLiteral("Ana Lúcia");
    d.data = QDate(2025, 3, 3);
    d.horario = QStringLiteral("14h00");
    d.valorCentavos = 15000;
    d.competencia = QStringLiteral("2025-03");
    d.vencimento = QDate(2025, 4, 10);
    d.pixCopiaCola = QStringLiteral("000201pix");
    d.whatsapp = QStringLiteral("5511999990000");
    d.telefone = QStringLiteral("(11) 3333-4444");
    d.chaveEnvio = QStringLiteral("chave-1");
    return d;
}

} // namespace

// Qt Test finds the slots by name: renaming a test without its _data partner leaves it without
// rows. The names given to addColumn must also match the variables named in QFETCH, as a mismatch
// shows up only at run time.
class TesteAvisoDados : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name after each row and after each test without a table, also
    // when a check has failed.
    void cleanup() { AmbienteTeste::limparDados(); }

    void dados_data()
    {
        QTest::addColumn<DadosAviso>("d");
        QTest::addColumn<bool>("comTelefone");
        QTest::addColumn<QByteArray>("esperado");

        // With the flag false the number goes out as whatsapp and telefone is left out, although
        // both are filled. 14h00 becomes 14:00 and the dates become year-month-day.
        QTest::newRow("everything, WhatsApp form")
            << completo() << false
            << QByteArray(R"({"competencia":"2025-03","data_iso":"2025-03-03","horario_iso":"14:00",)"
                          R"("paciente":"Ana Lúcia","pix_copia_cola":"000201pix","valor_centavos":15000,)"
                          R"("vencimento_iso":"2025-04-10","whatsapp":"5511999990000"})");
        // The same data with the flag true: telefone takes the place of whatsapp and keeps its
        // punctuation.
        QTest::newRow("everything, e-mail form")
            << completo() << true
            << QByteArray(
                   R"({"competencia":"2025-03","data_iso":"2025-03-03","horario_iso":"14:00",)"
                   R"("paciente":"Ana Lúcia","pix_copia_cola":"000201pix","telefone":"(11) 3333-4444",)"
                   R"("valor_centavos":15000,"vencimento_iso":"2025-04-10"})");
        // A default object still writes paciente, as empty text. The other members are dropped
        // when unset instead of being sent empty.
        QTest::newRow("nothing but an empty name")
            << DadosAviso() << false << QByteArray(R"({"paciente":""})");

        // An amount of 0 is different from an amount never set: the row above writes no
        // valor_centavos, this one writes 0. Testing the amount for truth instead of for presence
        // would break this row.
        DadosAviso zero;
        zero.valorCentavos = 0;
        QTest::newRow("zero amount is written")
            << zero << true << QByteArray(R"({"paciente":"","valor_centavos":0})");

        // pixCopiaCola is still filled here, yet once a charge id is present only
        // recebimento_cobranca_id is written. The two must not go out together.
        DadosAviso cobranca = completo();
        cobranca.recebimentoCobrancaId = QStringLiteral("cob-9");
        QTest::newRow("bank charge wins over the static code")
            << cobranca << false
            << QByteArray(
                   R"({"competencia":"2025-03","data_iso":"2025-03-03","horario_iso":"14:00",)"
                   R"("paciente":"Ana Lúcia","recebimento_cobranca_id":"cob-9","valor_centavos":15000,)"
                   R"("vencimento_iso":"2025-04-10","whatsapp":"5511999990000"})");

        // A time that cannot be read is omitted, not passed on as typed. The text is part of the
        // row name so that a failure tells which form was wrongly accepted.
        for (const char* h : { "7h5", "24h00", "14:60", "14h00x", "" }) {
            DadosAviso d;
            d.horario = QString::fromLatin1(h);
            QTest::addRow("unreadable time '%s' is left out", h)
                << d << false << QByteArray(R"({"paciente":""})");
        }
    }
    void dados()
    {
        QFETCH(DadosAviso, d);
        QFETCH(bool, comTelefone);
        QFETCH(QByteArray, esperado);
        QCOMPARE(compacto(dadosJson(d, comTelefone)), esperado);
    }

    void referencia_data()
    {
        QTest::addColumn<ReferenciaConsulta>("r");
        QTest::addColumn<QByteArray>("esperado");
        // One object is changed step by step and copied into each row as it is added, so the order
        // of these lines matters: a row holds what was set up to that point.
        ReferenciaConsulta r;
        // The patient id is written as text, not as a number, and is present even at its default
        // of 0.
        QTest::newRow("empty reference: patient 0 as text") << r << QByteArray(R"({"id_paciente":"0"})");
        r.idPaciente = 7;
        r.data = QDate(2025, 3, 3);
        r.horario = QStringLiteral("9h05");
        r.competencia = QStringLiteral("2025-03");
        QTest::newRow("date wins over the month")
            << r << QByteArray(R"({"data":"2025-03-03","horario":"09:05","id_paciente":"7"})");
        // Next to a date the horario key stays, with empty text, when there is no time. This
        // differs from dadosJson, which leaves the time out.
        r.horario.clear();
        QTest::newRow("date without time")
            << r << QByteArray(R"({"data":"2025-03-03","horario":"","id_paciente":"7"})");
        // Without a valid date the month, filled all along, is written at last, and both data and
        // horario disappear.
        r.data = QDate();
        QTest::newRow("month only") << r << QByteArray(R"({"competencia":"2025-03","id_paciente":"7"})");
    }
    void referencia()
    {
        QFETCH(ReferenciaConsulta, r);
        QFETCH(QByteArray, esperado);
        QCOMPARE(compacto(referenciaJson(r)), esperado);
    }

    // The iso column is empty when the text is no valid time, while the local column then returns
    // the text as typed. A reader of the result can thus still show what the user wrote, but does
    // not get a made-up time.
    void horarios_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("local");
        QTest::newRow("agenda form") << "14h00"
                                     << "14:00"
                                     << "14h00";
        QTest::newRow("one-digit hour") << "9h05"
                                        << "09:05"
                                        << "09h05";
        QTest::newRow("server form") << "09:05"
                                     << "09:05"
                                     << "09h05";
        // Blanks at the ends and around the letter are ignored, and the H may be in either case.
        QTest::newRow("capital H with blanks") << "  14 H 30 "
                                               << "14:30"
                                               << "14h30";
        QTest::newRow("upper-case H") << "09H30"
                                      << "09:30"
                                      << "09h30";
        QTest::newRow("7h05") << "7h05"
                              << "07:05"
                              << "07h05";
        QTest::newRow("one-digit minute") << "7h5"
                                          << ""
                                          << "7h5";
        QTest::newRow("hour 24") << "24h00"
                                 << ""
                                 << "24h00";
        QTest::newRow("minute 60") << "14:60"
                                   << ""
                                   << "14:60";
        // Pins that the whole text must match: a search inside it would find 23h00 here, and 14h00
        // in the row with trailing text.
        QTest::newRow("three-digit hour") << "123h00"
                                          << ""
                                          << "123h00";
        QTest::newRow("trailing text") << "14h00 ok"
                                       << ""
                                       << "14h00 ok";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void horarios()
    {
        QFETCH(QString, texto);
        QFETCH(QString, iso);
        QFETCH(QString, local);
        QCOMPARE(horarioIso(texto), iso);
        QCOMPARE(horarioLocal(texto), local);
    }

    void centavos_data()
    {
        QTest::addColumn<double>("reais");
        QTest::addColumn<qint64>("esperado");
        // 0.125 has an exact binary form, so 12.5 cents really is a tie and tests the rounding
        // rule itself: up to 13, and to -13 for the negative amount.
        QTest::newRow("half up") << 0.125 << qint64(13);
        QTest::newRow("half away from zero") << -0.125 << qint64(-13);
        QTest::newRow("whole") << 150.0 << qint64(15000);
        // 19.99 times 100 comes out slightly below 1999 in a double, so cutting off the decimals
        // would give 1998.
        QTest::newRow("binary fraction") << 19.99 << qint64(1999);
        QTest::newRow("zero") << 0.0 << qint64(0);
        // Converting NaN to an integer is undefined in C++, so it has to be caught before the
        // cast.
        QTest::newRow("not a number") << std::nan("") << qint64(0);
    }
    void centavos()
    {
        QFETCH(double, reais);
        QFETCH(qint64, esperado);
        // The namespace is needed: inside the class the plain name finds the test slot, not the
        // function under test.
        QCOMPARE(ApiAvisos::centavos(reais), esperado);
    }

    void textosPequenos()
    {
        QCOMPARE(primeiroPreenchido(QStringLiteral("  (11) 3333 "), QStringLiteral("119")),
            QStringLiteral("(11) 3333"));
        // A text of blanks counts as not filled, so the second one is taken, trimmed too.
        QCOMPARE(
            primeiroPreenchido(QStringLiteral("   "), QStringLiteral(" 11999 ")), QStringLiteral("11999"));
        QCOMPARE(primeiroPreenchido(QString(), QString()), QString());
        // A Monday, a Saturday and a Sunday: only the first carries "-feira". The names are
        // expected in Portuguese whatever the locale of the test machine.
        QCOMPARE(dataPorExtenso(QDate(2025, 3, 3)), QStringLiteral("segunda-feira, 03/03/2025"));
        QCOMPARE(dataPorExtenso(QDate(2025, 3, 8)), QStringLiteral("sábado, 08/03/2025"));
        QCOMPARE(dataPorExtenso(QDate(2025, 3, 9)), QStringLiteral("domingo, 09/03/2025"));
        QCOMPARE(textoRegraCancelamento(24),
            QStringLiteral(
                "Aviso importante: caso não possa comparecer, avise com pelo menos 24 horas de antecedência, "
                "para que o horário possa ser remanejado. O cancelamento fora desse prazo acarreta a "
                "cobrança da sessão. Agradecemos a compreensão. Estamos à disposição!"));
    }

    void pedirConfirmacao_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("esperado");
        // An absent, out of range or unreadable value becomes 1, not 0, so a damaged setting does
        // not turn into the value 0.
        QTest::newRow("null") << QVariant() << 1;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 1;
        QTest::newRow("-1") << QVariant(-1) << 1;
        QTest::newRow("text 2") << QVariant(QStringLiteral("2")) << 2;
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 1;
    }
    void pedirConfirmacao()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, esperado);
        QCOMPARE(AvisosAutomaticos::normalizarPedirConfirmacao(valor), esperado);
    }

    void regraCancelamento_data()
    {
        QTest::addColumn<int>("gravadas");
        QTest::addColumn<int>("lidas");
        QTest::newRow("one hour") << 1 << 1;
        QTest::newRow("a day") << 24 << 24;
        QTest::newRow("a week") << 168 << 168;
        // 168 hours is the upper limit. A value beyond it turns the rule off, as 0; it is not cut
        // down to 168.
        QTest::newRow("past a week") << 169 << 0;
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("off") << 0 << 0;
    }
    void regraCancelamento()
    {
        QFETCH(int, gravadas);
        QFETCH(int, lidas);
        QVERIFY(BancoTeste::abrirNovo());
        // Leaves a row with 48 behind, so that the next call has to replace it. In the "off" row a
        // write that skipped 0 would leave 48 and fail.
        gravarCancelamentoHoras(48);
        gravarCancelamentoHoras(gravadas); // over an existing row
        // Looks at the column itself, since reading through lerCancelamentoHoras alone would not
        // show whether 169 was already turned into 0 when written.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT cancelamento_horas FROM cfg_confirmacao WHERE id = 1"))
                .toInt(),
            lidas);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM cfg_confirmacao")).toInt(), 1);
        QCOMPARE(lerCancelamentoHoras(), lidas);
    }

    // What is stored by other hands: no row, a value out of range, a broken table.
    void regraCancelamentoGuardada_data()
    {
        // These values go in by plain SQL, past the checks of gravarCancelamentoHoras, so the
        // reader has to apply the range itself and turn a failed query into 0.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("lidas");
        QTest::newRow("no row") << QString() << 0;
        QTest::newRow("200 hours") << "INSERT INTO cfg_confirmacao (id, cancelamento_horas) VALUES (1, 200)"
                                   << 0;
        QTest::newRow("text") << "INSERT INTO cfg_confirmacao (id, cancelamento_horas) VALUES (1, 'doze')"
                              << 0;
        // The rule lives in the row with id 1; a valid value under another id must not be picked
        // up.
        QTest::newRow("another row only")
            << "INSERT INTO cfg_confirmacao (id, cancelamento_horas) VALUES (2, 12)" << 0;
        QTest::newRow("no table") << "DROP TABLE cfg_confirmacao" << 0;
        QTest::newRow("12 hours") << "INSERT INTO cfg_confirmacao (id, cancelamento_horas) VALUES (1, 12)"
                                  << 12;
    }
    void regraCancelamentoGuardada()
    {
        QFETCH(QString, sql);
        QFETCH(int, lidas);
        QVERIFY(BancoTeste::abrirNovo());
        if (!sql.isEmpty())
            QVERIFY(BancoTeste::executar(sql));
        QCOMPARE(lerCancelamentoHoras(), lidas);
    }

    void horasSoNaConfirmacao_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("regra");
        QTest::addColumn<bool>("leva");
        QTest::newRow("confirmation with a rule") << "confirmacao" << 24 << true;
        QTest::newRow("confirmation without a rule") << "confirmacao" << 0 << false;
        // The kind is compared with its exact letter case, so this one is treated like any other
        // kind and gets no hours.
        QTest::newRow("other letter case") << "Confirmacao" << 24 << false;
        QTest::newRow("reminder") << "lembrete" << 24 << false;
    }
    void horasSoNaConfirmacao()
    {
        QFETCH(QString, tipo);
        QFETCH(int, regra);
        QFETCH(bool, leva);
        QVERIFY(BancoTeste::abrirNovo());
        gravarCancelamentoHoras(regra);
        // The hours are not passed in: they come from the rule stored just above. A rule of 0 must
        // leave the key out, not write 0.
        const QJsonObject d = dadosJsonDoTipo(tipo, DadosAviso(), false);
        QCOMPARE(d.contains(QStringLiteral("cancelamento_horas")), leva);
        if (leva)
            QCOMPARE(d.value(QStringLiteral("cancelamento_horas")).toInt(), regra);
        QCOMPARE(d.value(QStringLiteral("paciente")).toString(), QString());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
ORVELA_TESTE_MAIN(TesteAvisoDados)
#include "tst_avisodados.moc"
