/*
 * Exercises the payment ledger against a real SQL database: rows go in through raw inserts, the
 * ledger's functions change them, and separate queries read the result back. The short text lines
 * in the tables are parsed by two insert helpers, and the expected texts refer to rows by id, so
 * the order of insertion is part of each case. Money is compared as rounded cents or as
 * two-decimal text. Besides the normal flow, the cases cover refused reversals, damaged rows, the
 * agreement of the per-patient and all-patient credit queries, and a missing table.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/InvariantesRazao.h"

#include "finance/Pagamentos.h"

#include <QApplication>
#include <QSqlQuery>

#include <cmath>
#include <limits>

// The ledger driven by tables of small practices: appointments and payments
// of one patient, a list of steps, and what must be stored afterwards. After
// every case the test's own SQL checks the ledger's invariants.
namespace {

// The same id is written as a literal in several SQL texts and inserts below, and "outro" rows use
// 2, so changing this constant alone would split the cases from their checks.
const int kPaciente = 1;

// "2024-03-01 08h00 60.00", optionally followed by "aberto" (day not closed),
// "sem-cobrar" or "outro" (another patient's appointment).
bool inserirAtendimento(const QString& linha)
{
    // The first three pieces are read by position and must be present; the flags after them are
    // looked up anywhere in the list, so their order is free. Without flags the row is charged, on
    // a closed day, unpaid, and belongs to patient 1.
    const QStringList p = linha.split(QLatin1Char(' '));
    return BancoTeste::inserir(
               QStringLiteral(
                   "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                   "cobrar, valor_cobrado, valor_pago, fechamento_dia) VALUES (?, ?, ?, 'Ana', ?, ?, 0, ?)"),
               { p.at(0), p.at(1), p.contains(QStringLiteral("outro")) ? 2 : kPaciente,
                   p.contains(QStringLiteral("sem-cobrar")) ? 0 : 1, p.at(2).toDouble(),
                   p.contains(QStringLiteral("aberto")) ? 0 : 1 })
        > 0;
}

// "2024-03-02 100.00", optionally followed by "outro".
bool inserirPagamento(const QString& linha)
{
    // The row's other columns, the reversal flag among them, are left to the table's defaults.
    const QStringList p = linha.split(QLatin1Char(' '));
    return BancoTeste::inserir(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago) "
                                              "VALUES (?, ?, ?)"),
               { p.contains(QStringLiteral("outro")) ? 2 : kPaciente, p.at(0), p.at(1).toDouble() })
        > 0;
}

// Reads the first column of each row as text. A query that fails gives an empty list, just like
// one without rows, and a NULL becomes an empty string.
QStringList coluna(const QString& sql)
{
    QStringList r;
    QSqlQuery q(sql);
    while (q.next())
        r << q.value(0).toString();
    return r;
}

} // namespace

// Each plain slot is paired with a "_data" slot of the same name where it has a table; Qt Test
// runs the plain slot once for each row of that table.
class TestePagamentos : public QObject {
    Q_OBJECT

    static void conferirInvariantes()
    {
        // A failed QVERIFY2 returns from this helper alone, not from the test that called it, so
        // the call belongs at the end of a test, where nothing after it relies on the result.
        // Being outside the slots section, it is not run as a test itself.
        const QStringList violadas = InvariantesRazao::violadas();
        QVERIFY2(violadas.isEmpty(), qPrintable(violadas.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    // Runs before each data row too, not just before each slot. The expected ids (p1, a1 and so
    // on) count from 1 and depend on this fresh database.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void centavos_data()
    {
        QTest::addColumn<double>("reais");
        QTest::addColumn<qint64>("centavos");
        // 0.125 is exact in binary, so this is a true tie: 12.5 cents become 13, and the next
        // row's -12.5 become -13. Ties go away from zero, which keeps an amount and its opposite
        // symmetrical.
        QTest::newRow("half up") << 0.125 << qint64(13);
        QTest::newRow("half down, negative") << -0.125 << qint64(-13);
        QTest::newRow("below half a cent") << 0.004 << qint64(0);
        // The sum is 0.30000000000000004, or slightly over 30 cents; rounding to the nearest cent
        // absorbs the excess.
        QTest::newRow("binary fraction of a sum") << (0.1 + 0.2) << qint64(30);
        // Values that are no finite number count as zero cents, so a broken amount cannot turn
        // into credit.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(0);
        // A finite amount too large for the range is held at the bound of 10^15 cents instead of
        // overflowing the 64-bit integer.
        QTest::newRow("huge negative is held") << -1e300 << qint64(-1000000000000000);
    }
    void centavos()
    {
        QFETCH(double, reais);
        QFETCH(qint64, centavos);
        QCOMPARE(Pagamentos::centavos(reais), centavos);
    }

    void razao_data()
    {
        QTest::addColumn<QStringList>("atendimentos");
        QTest::addColumn<QStringList>("pagamentos");
        QTest::addColumn<QStringList>("passos");
        QTest::addColumn<QStringList>("pagos"); // valor_pago of each appointment, in order
        // An empty text means that no application may exist at all. Order matters: the
        // applications are listed by their own id, that is, in the order the ledger wrote them.
        QTest::addColumn<QString>("aplicacoes"); // "p<payment id>>a<appointment id>=amount", by id
        QTest::addColumn<double>("credito");

        QTest::newRow("no payment") << QStringList { "2024-03-01 08h00 60" } << QStringList {}
                                    << QStringList { "aplicar" } << QStringList { "0" } << "" << 0.0;
        QTest::newRow("credit with nothing open")
            << QStringList {} << QStringList { "2024-03-02 80" } << QStringList { "aplicar" }
            << QStringList {} << "" << 80.0;
        // The 100 pays the first 60 in full and the remaining 40 goes to the second, which stays
        // open by 20.
        QTest::newRow("one credit over several appointments")
            << QStringList { "2024-03-01 08h00 60", "2024-03-08 08h00 60" }
            << QStringList { "2024-03-02 100" } << QStringList { "aplicar" } << QStringList { "60", "40" }
            << "p1>a1=60 p1>a2=40" << 0.0;
        // 30 + 30 leave 40 open, so the third payment gives 40 of its 50 and keeps 10 as credit.
        QTest::newRow("several payments on one appointment")
            << QStringList { "2024-03-01 08h00 100" }
            << QStringList { "2024-03-01 30", "2024-03-02 30", "2024-03-03 50" } << QStringList { "aplicar" }
            << QStringList { "100" } << "p1>a1=30 p2>a1=30 p3>a1=40" << 10.0;
        // Payment 2 is dated a day earlier and gives the 20, leaving 30 + 50 = 80. The credit
        // would be 80 in either order; the applications text is what shows which payment was used.
        QTest::newRow("older payment first whatever its id")
            << QStringList { "2024-03-01 08h00 20" } << QStringList { "2024-03-05 50", "2024-03-04 50" }
            << QStringList { "aplicar" } << QStringList { "20" } << "p2>a1=20" << 80.0;
        // As above, the total of 80 says nothing about the order: p1 leaves 60 + 20, while p2
        // would leave 80 + 0. Only "p1>a1" proves the tie is broken by id.
        QTest::newRow("same-day payments: the smaller id first")
            << QStringList { "2024-03-01 08h00 20" } << QStringList { "2024-03-04 80", "2024-03-04 20" }
            << QStringList { "aplicar" } << QStringList { "20" } << "p1>a1=20" << 80.0;
        // Date decides first, then time: a3 of 29 February takes 10, a2 at 08h00 takes the other
        // 50, and a1 at 14h30 gets nothing. The paid amounts are listed by id, hence 0, 50, 10.
        QTest::newRow("same-day appointments: the earlier time text first")
            << QStringList { "2024-03-01 14h30 50", "2024-03-01 08h00 50", "2024-02-29 18h00 10" }
            << QStringList { "2024-03-04 60" } << QStringList { "aplicar" } << QStringList { "0", "50", "10" }
            << "p1>a3=10 p1>a2=50" << 0.0;
        // The payment is older than the appointment it pays, so credit given in advance is usable.
        // Of the 70, 50 goes to a3 and 20 stays.
        QTest::newRow("open day and uncharged receive nothing")
            << QStringList { "2024-03-01 08h00 50 aberto", "2024-03-02 08h00 50 sem-cobrar",
                   "2024-03-03 08h00 50" }
            << QStringList { "2024-02-20 70" } << QStringList { "aplicar" } << QStringList { "0", "0", "50" }
            << "p1>a3=50" << 20.0;
        // The first "aplicar" must succeed without applying anything; after the day is closed by
        // SQL, the second one applies the 50.
        QTest::newRow("credit waits for the day closing")
            << QStringList { "2024-03-01 08h00 50 aberto" } << QStringList { "2024-02-20 70" }
            << QStringList { "aplicar", "sql:UPDATE agenda_realizada SET fechamento_dia = 1", "aplicar" }
            << QStringList { "50" } << "p1>a1=50" << 20.0;
        // Payment 1 and appointment 1 belong to patient 2, so they must stay untouched when
        // patient 1 is processed: p2 puts its 20 on a2, and nothing else is written.
        QTest::newRow("another patient's money and appointments stay apart")
            << QStringList { "2024-03-01 08h00 50 outro", "2024-03-02 08h00 50" }
            << QStringList { "2024-02-20 30 outro", "2024-02-21 20" } << QStringList { "aplicar" }
            << QStringList { "0", "20" } << "p2>a2=20" << 0.0;
        // Payment of 0.125 rounds to 13 cents and so covers the whole 0.13.
        QTest::newRow("half a cent of credit counts as a cent")
            << QStringList { "2024-03-01 08h00 0.13" } << QStringList { "2024-03-02 0.125" }
            << QStringList { "aplicar" } << QStringList { "0.13" } << "p1>a1=0.13" << 0.0;
        QTest::newRow("less than half a cent of credit is none")
            << QStringList { "2024-03-01 08h00 1" } << QStringList { "2024-03-02 0.004" }
            << QStringList { "aplicar" } << QStringList { "0" } << "" << 0.0;
        // 30.004 is 3000 cents once rounded, so p1 closes a1. The leftover 0.004 must not draw a
        // cent from p2, whose 10 goes whole to a2.
        QTest::newRow("open by less than half a cent: no application, rounded paid amount")
            << QStringList { "2024-03-01 08h00 30.004", "2024-03-02 08h00 10" }
            << QStringList { "2024-03-01 30", "2024-03-05 10" } << QStringList { "aplicar" }
            << QStringList { "30", "10" } << "p1>a1=30 p2>a2=10" << 0.0;
        // First p1 pays a1 and p2 gives 60 to a2, keeping 40. Reversing p1 reopens a1, and p2's 40
        // moves there without a further "aplicar" step: the reversal itself applies the remaining
        // credit again.
        QTest::newRow("reversal while another credit remains")
            << QStringList { "2024-03-01 08h00 60", "2024-03-02 08h00 60" }
            << QStringList { "2024-03-01 60", "2024-03-05 100" } << QStringList { "aplicar", "estornar 1" }
            << QStringList { "40", "60" } << "p2>a2=60 p2>a1=40" << 0.0;
        // The 40 that had not been applied disappears along with the 60: a reversed payment leaves
        // no credit behind.
        QTest::newRow("reversal leaves the appointment open without other credit")
            << QStringList { "2024-03-01 08h00 60" } << QStringList { "2024-03-01 100" }
            << QStringList { "aplicar", "estornar 1" } << QStringList { "0" } << "" << 0.0;
        // The rows are made to disagree: 60 applied, but 50 recorded as paid. Taking 60 off would
        // give -10; the stored amount must stop at 0.
        QTest::newRow("reversal would go below zero")
            << QStringList { "2024-03-01 08h00 60" } << QStringList { "2024-03-01 60" }
            << QStringList { "sql:INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, "
                             "valor_aplicado) VALUES (1, 1, 60)",
                   "sql:UPDATE agenda_realizada SET valor_pago = 50", "estornar 1" }
            << QStringList { "0" } << "" << 0.0;
        // Raising the charge from 30 to 50 makes the second "aplicar" add an application of 20 for
        // the same pair. The reversal has to take off both, 30 + 20, not just one of them.
        QTest::newRow("reversal of two applications on one appointment")
            << QStringList { "2024-03-01 08h00 30" } << QStringList { "2024-03-01 50" }
            << QStringList { "aplicar", "sql:UPDATE agenda_realizada SET valor_cobrado = 50", "aplicar",
                   "estornar 1" }
            << QStringList { "0" } << "" << 0.0;
    }
    void razao()
    {
        QFETCH(QStringList, atendimentos);
        QFETCH(QStringList, pagamentos);
        QFETCH(QStringList, passos);
        QFETCH(QStringList, pagos);
        QFETCH(QString, aplicacoes);
        QFETCH(double, credito);
        for (const QString& a : atendimentos)
            QVERIFY(inserirAtendimento(a));
        for (const QString& p : pagamentos)
            QVERIFY(inserirPagamento(p));

        // mid(9) drops "estornar " and mid(4) drops "sql:". Whatever is neither of the first two
        // commands is run as SQL without its first four characters, so a misspelt command ends up
        // there.
        for (const QString& passo : passos) {
            QString erro;
            if (passo == QLatin1String("aplicar"))
                QVERIFY2(Pagamentos::aplicarCreditos(kPaciente, &erro), qPrintable(erro));
            else if (passo.startsWith(QLatin1String("estornar ")))
                QVERIFY2(Pagamentos::estornar(passo.mid(9).toInt(), &erro), qPrintable(erro));
            else
                QVERIFY(BancoTeste::executar(passo.mid(4)));
        }

        // Turns "60" into "60.00", the form printf gives in the query below, so that the two lists
        // can be compared as text.
        QStringList esperados;
        for (const QString& p : pagos)
            esperados << QString::number(p.toDouble(), 'f', 2);
        // Rows of both patients are read, so money landing on the other patient's appointment
        // shows. Rows beyond the expected ones are cut off, which means a new case should list an
        // amount for each appointment it inserts.
        QCOMPARE(coluna(QStringLiteral("SELECT printf('%.2f', valor_pago) FROM agenda_realizada "
                                       "WHERE id_paciente = 1 OR id_paciente = 2 ORDER BY id"))
                     .mid(0, esperados.size()),
            esperados);
        QStringList aplicadas;
        // Twelve significant digits write 60.0 as "60" and 0.13 as "0.13", hiding binary noise in
        // the stored amounts.
        QSqlQuery q(QStringLiteral("SELECT id_pagamento, id_agenda_realizada, valor_aplicado FROM "
                                   "mp_pagamento_consulta ORDER BY id"));
        while (q.next())
            aplicadas << QStringLiteral("p%1>a%2=%3")
                             .arg(q.value(0).toInt())
                             .arg(q.value(1).toInt())
                             .arg(QString::number(q.value(2).toDouble(), 'g', 12));
        QCOMPARE(aplicadas.join(QLatin1Char(' ')), aplicacoes);
        // QCOMPARE allows doubles a relative tolerance, which is nil against zero: where 0.0 is
        // expected, the credit must be exactly 0.
        QCOMPARE(Pagamentos::creditoDoPaciente(kPaciente), credito);
        QList<Pagamentos::Credito> lista;
        QVERIFY(Pagamentos::creditos(kPaciente, &lista));
        // A payment with less than one cent left must be absent from the list, not present with a
        // zero balance.
        for (const Pagamentos::Credito& c : std::as_const(lista))
            QVERIFY(c.saldoCentavos >= 1);
        // The flag is checked apart from the amounts, because a reversal that removed the
        // applications but left the payment unmarked would make its money available again.
        for (const QString& p : passos)
            if (p.startsWith(QLatin1String("estornar ")))
                QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT estornado FROM mp_pagamentos WHERE id = ?"),
                             { p.mid(9).toInt() })
                             .toInt(),
                    1);
        conferirInvariantes();
    }

    void creditosEmOrdem()
    {
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-05 10")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-04 20")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-04 30")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-01 0.004")));
        // The entry for 99 shows that the function adds to the caller's list. The size of 4 is
        // this entry plus three payments; the fourth payment, 0.004, rounds to no cent and is left
        // out. Payments 2 and 3 share a date and follow their ids, and payment 1, the latest,
        // comes last.
        QList<Pagamentos::Credito> lista { { 99, 1 } };
        QVERIFY(Pagamentos::creditos(kPaciente, &lista));
        QCOMPARE(lista.size(), 4);
        QCOMPARE(lista.at(0).idPagamento, 99); // appended to, never cleared
        QCOMPARE(lista.at(1).idPagamento, 2);
        QCOMPARE(lista.at(2).idPagamento, 3);
        QCOMPARE(lista.at(3).idPagamento, 1);
        QCOMPARE(lista.at(3).saldoCentavos, qint64(1000));
    }

    void estornoRecusado_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("erro");
        QTest::newRow("already reversed") << 1 << "Este pagamento já foi estornado.";
        QTest::newRow("unknown payment") << 42 << "Pagamento não encontrado.";
    }
    void estornoRecusado()
    {
        QFETCH(int, id);
        QFETCH(QString, erro);
        QVERIFY(inserirAtendimento(QStringLiteral("2024-03-01 08h00 60")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-01 100")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-02 10")));
        QVERIFY(Pagamentos::aplicarCreditos(kPaciente));
        // Makes payment 1 the already reversed one. Payment 2's 10 then moves to the appointment,
        // so an application still exists that a refused reversal could wrongly disturb.
        QVERIFY(Pagamentos::estornar(1));
        // Snapshot of the three tables as three strings. An aggregate without GROUP BY gives one
        // row even for an empty table, so the parts keep their places in the list.
        const auto retrato = [] {
            return coluna(
                       QStringLiteral("SELECT group_concat(id || ':' || valor_pago || ':' || estornado) FROM "
                                      "mp_pagamentos"))
                + coluna(QStringLiteral("SELECT group_concat(id || ':' || valor_pago) FROM agenda_realizada"))
                + coluna(
                    QStringLiteral("SELECT group_concat(id_pagamento || ':' || id_agenda_realizada || ':' "
                                   "|| valor_aplicado) FROM mp_pagamento_consulta"));
        };
        const QStringList antes = retrato();
        QString texto;
        QVERIFY(!Pagamentos::estornar(id, &texto));
        QCOMPARE(texto, erro);
        // A refusal must leave payments, appointments and applications exactly as they were, not
        // merely return false.
        QCOMPARE(retrato(), antes);
        QVERIFY(!Pagamentos::estornar(id)); // no error text asked for
    }

    // Rows the agenda never writes, found in old or hand-edited databases:
    // the ledger neither stops nor pays any row more than it charges.
    void linhasEstranhas_data()
    {
        QTest::addColumn<QString>("atendimento"); // the VALUES of data, horario, valor_cobrado, valor_pago
        // An upper bound, not an expected amount: leaving the odd row unpaid passes as well.
        QTest::addColumn<double>("pagoMaximo");
        QTest::newRow("NULL charge") << "'2024-03-01', '08h00', NULL, 0" << 0.0;
        QTest::newRow("NULL paid amount") << "'2024-03-01', '08h00', 50, NULL" << 0.0;
        QTest::newRow("text charge") << "'2024-03-01', '08h00', 'cinquenta', 0" << 0.0;
        QTest::newRow("text 'inf' charge") << "'2024-03-01', '08h00', 'inf', 0" << 0.0;
        QTest::newRow("negative charge") << "'2024-03-01', '08h00', -50, 0" << 0.0;
        // Charge minus paid would be 50 - (-20) = 70, yet no more than the 50 charged may be
        // applied.
        QTest::newRow("negative paid amount") << "'2024-03-01', '08h00', 50, -20" << 50.0;
        QTest::newRow("time outside HHhMM") << "'2024-03-01', '<b>8:00', 50, 0" << 50.0;
        QTest::newRow("malformed date") << "'31/02/2024', '08h00', 50, 0" << 50.0;
        QTest::newRow("empty date and time") << "'', '', 50, 0" << 50.0;
    }
    void linhasEstranhas()
    {
        QFETCH(QString, atendimento);
        QFETCH(double, pagoMaximo);
        // The text is put into the statement as it stands, not bound, so that a case can store
        // NULL or text where a number belongs.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, valor_cobrado, valor_pago, id_paciente, "
            "cobrar, fechamento_dia) VALUES (%1, 1, 1, 1)")
                                         .arg(atendimento)));
        // The ordinary appointment gets id 2 and must be paid in full even though the odd row
        // comes earlier. The payment of 100 is enough for both, at most 50 + 10.
        QVERIFY(inserirAtendimento(QStringLiteral("2024-03-09 08h00 10")));
        QVERIFY(inserirPagamento(QStringLiteral("2024-03-01 100")));
        QString erro;
        QVERIFY2(Pagamentos::aplicarCreditos(kPaciente, &erro), qPrintable(erro));
        // SUM over no rows is NULL; COALESCE makes it 0 for an odd row that received nothing.
        const double aplicado
            = BancoTeste::valor(QStringLiteral("SELECT COALESCE(SUM(valor_aplicado), 0) FROM "
                                               "mp_pagamento_consulta WHERE id_agenda_realizada = 1"))
                  .toDouble();
        QVERIFY2(aplicado <= pagoMaximo + 0.001, qPrintable(QString::number(aplicado)));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_pago FROM agenda_realizada WHERE id = 2"))
                     .toDouble(),
            10.0);
        // No other payment exists to take over, so the reversal must leave the application table
        // empty, the odd row's entries included.
        QVERIFY(Pagamentos::estornar(1, &erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM mp_pagamento_consulta")).toInt(), 0);
    }

    // The credits of every patient at once are those the ledger gives each
    // patient (one subquery per payment), cent for cent, over rows of every
    // odd kind. Payments are the VALUES of (id_paciente, valor_pago,
    // estornado), numbered from 1; applications those of (id_pagamento,
    // valor_aplicado).
    void creditosDeTodos_data()
    {
        QTest::addColumn<QStringList>("pagamentos");
        QTest::addColumn<QStringList>("aplicacoes");
        QTest::addColumn<qint64>("credito"); // patient 1's, in cents

        QTest::newRow("sem aplicação")
            << QStringList { "1, 80, 0", "2, 0.015, 0" } << QStringList() << qint64(8000);
        // 100 - 60 - 0.5 leaves 39.50, and the second payment, used up, adds nothing: 3950 cents.
        QTest::newRow("aplicado em parte e de todo")
            << QStringList { "1, 100, 0", "1, 50, 0" } << QStringList { "1, 60", "1, 0.5", "2, 50" }
            << qint64(3950);
        // The reversed payment is out altogether, including the 40 still recorded against it.
        QTest::newRow("estornado") << QStringList { "1, 100, 1", "1, 30, 0" } << QStringList { "1, 40" }
                                   << qint64(3000);
        // Payment 1 is overdrawn by 20. That shortfall counts as no credit and must not be
        // deducted from the 20 of payment 2.
        QTest::newRow("aplicado além do pago")
            << QStringList { "1, 50, 0", "1, 20, 0" } << QStringList { "1, 30", "1, 40" } << qint64(2000);
        // Each payment is rounded before adding: 5.005 gives 501 cents and each 0.006 gives 1, in
        // all 504. Adding first would give 5.023, or 502.
        QTest::newRow("saldo de meio centavo, arredondado antes de somado")
            << QStringList { "1, 10.005, 0", "1, 0.006, 0", "1, 0.006, 0", "1, 0.006, 0" }
            << QStringList { "1, 5" } << qint64(504);
        // Added up in another order, 2,776 + 2,788 + 0,934 leaves 3,045 and one cent more.
        QTest::newRow("aplicações somadas na ordem da tabela")
            << QStringList { "1, 9.543, 0", "1, 10, 0" }
            << QStringList { "1, 2.776", "2, 1", "1, 2.788", "1, 0.934" } << qint64(1204);
        QTest::newRow("frações que a ordem da soma mudaria")
            << QStringList { "1, 100, 0" } << QStringList { "1, 33.33", "1, 33.33", "1, 33.33" } << qint64(1);
        // A NULL amount counts as zero, a payment whose reversal flag is NULL is left out, and a
        // NULL application takes nothing off. What remains is the 40 of payment 3.
        QTest::newRow("NULLs") << QStringList { "1, NULL, 0", "1, 25, NULL", "1, 40, 0" }
                               << QStringList { "3, NULL", "1, 10" } << qint64(4000);
        QTest::newRow("aplicação de um pagamento que não existe")
            << QStringList { "1, 40, 0" } << QStringList { "9, 40" } << qint64(4000);
        // SQLite reads the leading number of a text, so '12,50' counts as 12 because of its comma,
        // and 'abc' and 'x' count as 0.
        QTest::newRow("valores em texto")
            << QStringList { "1, '12,50', 0", "1, 'abc', 0" } << QStringList { "2, 'x'" } << qint64(1200);
    }

    void creditosDeTodos()
    {
        QFETCH(QStringList, pagamentos);
        QFETCH(QStringList, aplicacoes);
        QFETCH(qint64, credito);
        // The amount is everything between the first and the last comma, so the comma inside
        // '12,50' does not break the row apart.
        for (const QString& p : std::as_const(pagamentos))
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, "
                               "valor_pago, estornado) VALUES (%1, '2024-03-02', %2, %3)")
                    .arg(p.section(QLatin1Char(','), 0, 0), p.section(QLatin1Char(','), 1, -2),
                        p.section(QLatin1Char(','), -1))));
        for (const QString& a : std::as_const(aplicacoes))
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                               "id_agenda_realizada, valor_aplicado) VALUES (%1, 1, %2)")
                    .arg(a.section(QLatin1Char(','), 0, 0), a.section(QLatin1Char(','), 1))));

        // Holds a key just for patients with a listed credit. The hashes are compared key by key,
        // so the combined query must leave out the same patients, not report them with zero.
        QHash<int, qint64> cadaUm;
        for (const QString& id : coluna(QStringLiteral("SELECT DISTINCT id_paciente FROM mp_pagamentos"))) {
            QList<Pagamentos::Credito> lista;
            QVERIFY(Pagamentos::creditos(id.toInt(), &lista));
            for (const Pagamentos::Credito& c : std::as_const(lista))
                cadaUm[id.toInt()] += c.saldoCentavos;
        }
        // The entry for 99 must be gone afterwards: unlike the per-patient list, this result
        // replaces what the caller passed in.
        QHash<int, qint64> todos { { 99, 1 } };
        QString erro;
        QVERIFY2(Pagamentos::creditosPorPaciente(&todos, &erro), qPrintable(erro));
        QCOMPARE(todos, cadaUm);
        QCOMPARE(todos.value(1), credito);
    }

    void consultaFalha()
    {
        // With the table gone, applying credits must fail and pass on the database's message,
        // while the credit total, which has no error output here, falls back to 0.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE mp_pagamento_consulta")));
        QString erro;
        QVERIFY(!Pagamentos::aplicarCreditos(kPaciente, &erro));
        QVERIFY2(erro.contains(QStringLiteral("mp_pagamento_consulta")), qPrintable(erro));
        QCOMPARE(Pagamentos::creditoDoPaciente(kPaciente), 0.0);
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
ORVELA_TESTE_MAIN(TestePagamentos)
#include "tst_pagamentos.moc"
