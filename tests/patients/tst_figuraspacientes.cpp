// Which patients the list shows, in which group, and their money figures.
#include "BancoPacientes.h"
#include "support/AmbienteTeste.h"

#include "finance/Pagamentos.h"
#include "patients/FigurasPacientes.h"
#include "patients/MeusPacientes.h"

#include <QtTest>

using namespace BancoPacientes;

namespace {

// Checks the patients' money figures and their grouping against a real database that is created
// anew for each test. Rows go in through the BancoPacientes helpers, then Pagamentos,
// MeusPacientes or FigurasPacientes::carregar reads them back. The load returns two groups,
// `ativos` and `outros`, plus totals that also count patients left out of both. Some tests drop or
// rename a table first, to pin down what a failed read gives.
QStringList nomes(const QList<LinhaPaciente>& linhas)
{
    QStringList r;
    for (const LinhaPaciente& l : linhas)
        r << l.nome;
    return r;
}

} // namespace

class TesteFigurasPacientes : public QObject {
    Q_OBJECT

private slots:
    // A new database for every test, so no row of one test enters the sums of another.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }

    // Credit is what was paid and not reversed, less what was applied to appointments. Here 100 -
    // 60 leaves 40, the reversed 50 stays out, and the two fractions add 2 cents: 40.02.
    void creditoDeixaDeFora_reversoEFracaoDeCentavo()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        const int ar = atendimento(ana, 60, 60);
        const int p1 = pagamento(ana, 100);
        aplicacao(p1, ar, 60);
        pagamento(ana, 50, true); // reversed: no longer credit
        pagamento(ana, 0.004); // less than half a cent
        pagamento(ana, 0.015); // rounds to 2 cents

        QCOMPARE(Pagamentos::creditoDoPaciente(ana), 40.02);
        QHash<int, qint64> todos;
        QVERIFY(Pagamentos::creditosPorPaciente(&todos));
        // The bulk reading gives whole cents, the single one gives reais: 4002 here is the 40.02
        // above.
        QCOMPARE(todos.value(ana), 4002);
        // An id that has no patient and no payment reads as zero.
        QCOMPARE(Pagamentos::creditoDoPaciente(ana + 1), 0.0);
    }

    void creditoIlegivelValeZero()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        pagamento(ana, 10);
        // The payment of 10 is still there, but without the table of applications the credit can't
        // be worked out, so the figure is 0 and not 10.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE mp_pagamento_consulta")));
        QCOMPARE(Pagamentos::creditoDoPaciente(ana), 0.0);
        // An entry for another id is put in beforehand to show that a failed read neither clears
        // nor fills the caller's hash.
        QHash<int, qint64> todos { { 7, 1 } };
        QString erro;
        QVERIFY(!Pagamentos::creditosPorPaciente(&todos, &erro));
        QVERIFY(!erro.isEmpty());
        QCOMPARE(todos.value(7), 1); // left as it was
    }

    // Ana owes (100 - 30) + (50 - 60) = 60; the open day's 80 and the uncharged 70 do not enter.
    // Bia has only an overpaid row and ends at -10.
    void debitoConsideraSoDiasFechadosCobrados()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 100, 30);
        atendimento(ana, 80, 0, false); // day still open
        atendimento(ana, 70, 0, true, false); // not charged
        atendimento(ana, 50, 60); // paid beyond its charge: lowers the sum
        const int bia = paciente(QStringLiteral("Bia"));
        atendimento(bia, 50, 60);

        const FigurasPacientes::Carga c = FigurasPacientes::carregar(false);
        QCOMPARE(c.ativos.size(), 2);
        QCOMPARE(c.ativos.at(0).debito, 60.0);
        QCOMPARE(c.ativos.at(1).debito, -10.0);
        // A negative balance lowers the total of all patients: 60 - 10 = 50.
        QCOMPARE(c.totalDebito, 50.0);
        // The Pix amount counts only what is still missing, row by row.
        QCOMPARE(MeusPacientes::debitoEmAbertoCentavos(ana), qint64(7000));
        // Overpaid rows count as zero here, so Bia gives 0 and not -1000 cents, and Ana's 70 above
        // is not reduced by her own overpaid row.
        QCOMPARE(MeusPacientes::debitoEmAbertoCentavos(bia), qint64(0));
    }

    // Only the unsettled rows are read for the debts (through their index),
    // with the figures that every charged row of a closed day gave, whatever
    // odd amount a row holds.
    void debitoComoNoHistoricoTodo_data()
    {
        QTest::addColumn<QVariant>("cobrado");
        QTest::addColumn<QVariant>("pago");
        // A null that still carries the type double; it is bound as SQL NULL, which is not the
        // same as a stored 0.
        const QVariant nulo(QMetaType(QMetaType::Double));
        QTest::newRow("pago a mais") << QVariant(100) << QVariant(130);
        QTest::newRow("quitado, inteiro e real") << QVariant(100) << QVariant(100.0);
        QTest::newRow("centavos") << QVariant(33.33) << QVariant(11.11);
        // In SQL, NULL minus a number is NULL, and SUM skips it, so such a row adds nothing to the
        // debt on either side of the comparison.
        QTest::newRow("cobrado nulo") << nulo << QVariant(50);
        QTest::newRow("pago nulo") << QVariant(100) << nulo;
        QTest::newRow("ambos nulos") << nulo << nulo;
        // An empty but not null string is stored as text, unlike the nulls above. SQLite reads it
        // as 0 in a subtraction, so the row owes its full 100.
        QTest::newRow("pago em texto vazio") << QVariant(100) << QVariant(QString(""));
    }
    void debitoComoNoHistoricoTodo()
    {
        QFETCH(QVariant, cobrado);
        QFETCH(QVariant, pago);
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 100, 30);
        atendimento(ana, 70, 70);
        // Bia is in the second group, and her ordinary row is settled; Caio has nothing but the
        // odd row. Between them the three cover an odd amount beside a debt, beside a settled row,
        // and alone.
        const int bia = paciente(QStringLiteral("Bia"), QStringLiteral("Alta"));
        atendimento(bia, 50, 50);
        const int caio = paciente(QStringLiteral("Caio"));
        // Written by hand because `atendimento` takes doubles and could not store a null or a
        // text. The patient id doubles as the hour, which keeps the times distinct on the shared
        // date.
        for (const int id : { ana, bia, caio })
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, "
                               "valor_cobrado, valor_pago, fechamento_dia) VALUES ('2024-04-01', ?, ?, 1, ?, "
                               "?, 1)"),
                { QStringLiteral("%1h00").arg(id, 2, 10, QLatin1Char('0')), id, cobrado, pago }));

        // Asked for everyone, since Bia would be hidden in the rows where the odd amount leaves
        // her without a debt.
        const FigurasPacientes::Carga c = FigurasPacientes::carregar(true);
        double total = 0;
        for (const LinhaPaciente& l : c.ativos + c.outros) {
            // The reference sums every charged row of a closed day, settled or not, and rounds
            // once per patient. In the "centavos" row Ana gets 70 + 22.22 = 92.22.
            const double esperado = FigurasPacientes::arredondarCentavos(
                BancoTeste::valor(QStringLiteral("SELECT COALESCE(SUM(valor_cobrado - valor_pago), 0) "
                                                 "FROM agenda_realizada WHERE id_paciente = ? AND cobrar = 1 "
                                                 "AND fechamento_dia = 1"),
                    { l.id })
                    .toDouble());
            QCOMPARE(l.debito, esperado);
            total += esperado;
        }
        // Without this count a patient missing from the load would go unnoticed, as the loop only
        // checks the rows it is given.
        QCOMPARE(c.ativos.size() + c.outros.size(), 3);
        QCOMPARE(c.totalDebito, FigurasPacientes::arredondarCentavos(total));
    }

    void grupos_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("comDinheiro");
        QTest::addColumn<bool>("mostrarTodos");
        QTest::addColumn<int>("grupo"); // 0 none, 1 first, 2 second

        QTest::newRow("vazio conta como ativo") << QString() << false << false << 1;
        QTest::newRow("Ativo com espaços") << QStringLiteral("  Ativo ") << false << false << 1;
        // The state is trimmed but not folded: "ativo" is some other state, and without money such
        // a patient is hidden.
        QTest::newRow("ativo minúsculo não é ativo") << QStringLiteral("ativo") << false << false << 0;
        QTest::newRow("Inativo sem dinheiro escondido") << QStringLiteral("Inativo") << false << false << 0;
        QTest::newRow("Inativo sem dinheiro a pedido") << QStringLiteral("Inativo") << false << true << 2;
        QTest::newRow("Alta com débito sempre") << QStringLiteral("Alta") << true << false << 2;
        QTest::newRow("Desistência com débito") << QStringLiteral("Desistência") << true << true << 2;
    }

    void grupos()
    {
        QFETCH(QString, estado);
        QFETCH(bool, comDinheiro);
        QFETCH(bool, mostrarTodos);
        QFETCH(int, grupo);
        const int id = paciente(QStringLiteral("Zé"), estado);
        // A closed, charged row with nothing paid: a debt of 10.
        if (comDinheiro)
            atendimento(id, 10, 0);
        const FigurasPacientes::Carga c = FigurasPacientes::carregar(mostrarTodos);
        // Both groups are checked in every case, so a patient listed twice or in the wrong one
        // fails too.
        QCOMPARE(c.ativos.size(), grupo == 1 ? 1 : 0);
        QCOMPARE(c.outros.size(), grupo == 2 ? 1 : 0);
    }

    void escondidoContaNosTotais()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 25.5, 0);
        const int ze = paciente(QStringLiteral("Zé"), QStringLiteral("Inativo"));
        // 10 - 20 = -10: a negative debt is no reason to show him, yet it still lowers the total
        // below to 25.50 - 10 = 15.50.
        atendimento(ze, 10, 20); // negative debt, no credit: hidden
        const int bia = paciente(QStringLiteral("Bia"), QStringLiteral("Alta"));
        pagamento(bia, 12.34);

        const FigurasPacientes::Carga c = FigurasPacientes::carregar(false);
        QCOMPARE(nomes(c.ativos), QStringList { QStringLiteral("Ana") });
        QCOMPARE(nomes(c.outros), QStringList { QStringLiteral("Bia") });
        // Credit alone, with no debt, is enough to show a patient who is not active.
        QCOMPARE(c.outros.at(0).credito, 12.34);
        QCOMPARE(c.totalDebito, 15.5);
        QCOMPARE(c.totalCredito, 12.34);
    }

    void listaIlegivelNaoTemLinhas()
    {
        paciente(QStringLiteral("Ana"));
        // Ana exists, so the empty result comes from the failed query and not from an empty
        // register.
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE meus_pacientes RENAME TO outra")));
        const FigurasPacientes::Carga c = FigurasPacientes::carregar(true);
        QVERIFY(c.ativos.isEmpty() && c.outros.isEmpty());
        QCOMPARE(c.totalDebito, 0.0);
    }

    void arredondaMeioCentavoParaLongeDoZero_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("esperado");
        // 0.125 is exact in binary, so this is a true half cent; most decimal halves are stored
        // slightly above or below and would not test the tie.
        QTest::newRow("0,125") << 0.125 << 0.13;
        QTest::newRow("-0,125") << -0.125 << -0.13;
        // Comparison of doubles by QCOMPARE is relative, so against 0.0 only an exact zero passes.
        QTest::newRow("0,004") << 0.004 << 0.0;
    }

    void arredondaMeioCentavoParaLongeDoZero()
    {
        QFETCH(double, valor);
        QFETCH(double, esperado);
        QCOMPARE(FigurasPacientes::arredondarCentavos(valor), esperado);
    }
};

ORVELA_TESTE_MAIN(TesteFigurasPacientes)
#include "tst_figuraspacientes.moc"
