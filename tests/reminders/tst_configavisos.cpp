/*
 * Checks how the reminder and payment settings are read and written, against a database opened
 * anew for each test. Rows are mostly inserted by raw SQL, so that values outside the limits,
 * nulls and text can reach the readers, and the results are compared with the defaults or the
 * limits. Some defaults come from meu_cadastro and not from the cfg_ tables, so several tests seed
 * that row as well. The last tests cover what is derived from the payment settings: the due date
 * of a month and the six-hour window of the unavailable mark, which needs a fixed clock.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "app/Relogio.h"
#include "reminders/ConfigAvisos.h"

#include <QApplication>

using namespace AvisosAutomaticos;

// Qt Test pairs a slot with its _data() slot by name and runs init() and cleanup() around each
// data row, so no row sees the inserts of another.
class TesteConfigAvisos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup()
    {
        // Runs after a failed test too, so the hour fixed by valorMesIndisponivel() does not reach
        // the next one.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Without a row the plain reminder follows the registration's
    // confirmation switch.
    void lembretesSemLinha_data()
    {
        QTest::addColumn<QString>("pedir"); // SQL literal; empty: no registration
        QTest::addColumn<bool>("lembrete");
        QTest::newRow("no registration") << QString() << true;
        QTest::newRow("asks for confirmation") << QStringLiteral("1") << false;
        QTest::newRow("mode 2") << QStringLiteral("2") << false;
        // Only a stored 0 turns the plain reminder on; NULL and 7 act like 1.
        QTest::newRow("null counts as asking") << QStringLiteral("NULL") << false;
        QTest::newRow("odd value counts as asking") << QStringLiteral("7") << false;
        QTest::newRow("does not ask") << QStringLiteral("0") << true;
    }
    void lembretesSemLinha()
    {
        QFETCH(QString, pedir);
        QFETCH(bool, lembrete);
        // The value is put into the SQL text and not bound, so that the word NULL arrives as a
        // real null. An empty string skips the insert and leaves the table without row 1.
        if (!pedir.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meu_cadastro (id, pedir_confirmacao) VALUES (1, %1)")
                    .arg(pedir)));
        const ConfigLembretes c = lerConfigLembretes();
        // The hours do not depend on the switch: 48 and 24 are expected in every data row.
        QCOMPARE(c.confirmacaoHoras, 48);
        QCOMPARE(c.lembreteAtivo, lembrete);
        QCOMPARE(c.lembreteHoras, 24);
    }

    // What is stored is read back clamped; what is written is clamped too.
    void lembretesFaixas_data()
    {
        // The first three columns are stored, the last three are what must come back. The limits
        // are 3 to 72 hours for the confirmation and 2 to 48 for the reminder: 1 becomes 3, 100
        // becomes 72, 0 becomes 2 and 60 becomes 48.
        QTest::addColumn<int>("confirmacao");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<int>("lembrete");
        QTest::addColumn<int>("confirmacaoLida");
        QTest::addColumn<bool>("ativoLido");
        QTest::addColumn<int>("lembreteLido");
        QTest::newRow("below") << 1 << 1 << 0 << 3 << true << 2;
        // A stored 2 reads as off, unlike pedir_confirmacao, where odd values count as on.
        QTest::newRow("above") << 100 << 2 << 60 << 72 << false << 48;
        QTest::newRow("inside") << 30 << 0 << 12 << 30 << false << 12;
    }
    void lembretesFaixas()
    {
        QFETCH(int, confirmacao);
        QFETCH(int, ativo);
        QFETCH(int, lembrete);
        // There is no column list, so this insert depends on the number and order of the columns
        // of cfg_lembretes.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO cfg_lembretes VALUES (1, ?, ?, ?)"),
            { confirmacao, ativo, lembrete }));
        ConfigLembretes c = lerConfigLembretes();
        QFETCH(int, confirmacaoLida);
        QCOMPARE(c.confirmacaoHoras, confirmacaoLida);
        QFETCH(bool, ativoLido);
        QFETCH(int, lembreteLido);
        QCOMPARE(c.lembreteAtivo, ativoLido);
        QCOMPARE(c.lembreteHoras, lembreteLido);

        // Saves the same unclamped numbers over the existing row. The columns are then read by
        // SQL, because lerConfigLembretes() clamps too and would hide a value stored out of range.
        QVERIFY(gravarConfigLembretes({ confirmacao, ativo == 1, lembrete }));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT confirmacao_horas FROM cfg_lembretes WHERE id = 1"))
                     .toInt(),
            confirmacaoLida);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT lembrete_horas FROM cfg_lembretes WHERE id = 1"))
                     .toInt(),
            lembreteLido);
        // A count of one shows that the save changed row 1 and did not add another.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM cfg_lembretes")).toInt(), 1);
    }

    // Days 1 to 28 are accepted, as every month has them. Anything else reads as the default 10
    // and not as the nearest limit: 29 gives 10, not 28.
    void pagamento_data()
    {
        QTest::addColumn<QString>("dia"); // SQL literal of dia_vencimento; empty: no registration
        QTest::addColumn<int>("diaLido");
        QTest::newRow("no registration") << QString() << 10;
        QTest::newRow("day 0") << QStringLiteral("0") << 10;
        QTest::newRow("day 29") << QStringLiteral("29") << 10;
        QTest::newRow("null") << QStringLiteral("NULL") << 10;
        QTest::newRow("day 28") << QStringLiteral("28") << 28;
        QTest::newRow("day 1") << QStringLiteral("1") << 1;
    }
    void pagamento()
    {
        QFETCH(QString, dia);
        QFETCH(int, diaLido);
        if (!dia.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meu_cadastro (id, dia_vencimento) VALUES (1, %1)").arg(dia)));
        // cfg_pagamento has no row here, so all the fields but the day must show their defaults,
        // whatever the registration holds.
        ConfigPagamento c = lerConfigPagamento();
        QCOMPARE(c.diaVencimento, diaLido);
        QCOMPARE(c.vencimentoUltimoDia, false);
        QCOMPARE(c.avisoMesAtivo, false);
        QCOMPARE(c.avisoAtrasoAtivo, true);
        QCOMPARE(c.atrasoDiasDepois, 1);
        QCOMPARE(c.atrasoRepetirDias, 7);
    }

    void pagamentoGravado()
    {
        // The row exists before the first save and carries a mark that the saves below must not
        // touch.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO cfg_pagamento (id, valor_mes_indisponivel_em) VALUES (1, '2025-01-01 10:00:00')")));
        ConfigPagamento c;
        c.diaVencimento = 5; // never written here
        c.vencimentoUltimoDia = true;
        c.avisoMesAtivo = true;
        c.avisoAtrasoAtivo = false;
        // The lower limits differ: 0 days after becomes 1, while -5 for the repetition becomes 0.
        // Both stop at 60 above, so 99 is stored as 60.
        c.atrasoDiasDepois = 0;
        c.atrasoRepetirDias = -5;
        QVERIFY(gravarConfigPagamento(c));
        const ConfigPagamento lido = lerConfigPagamento();
        QCOMPARE(lido.vencimentoUltimoDia, true);
        QCOMPARE(lido.avisoMesAtivo, true);
        QCOMPARE(lido.avisoAtrasoAtivo, false);
        QCOMPARE(lido.atrasoDiasDepois, 1);
        QCOMPARE(lido.atrasoRepetirDias, 0);
        c.atrasoDiasDepois = 99;
        c.atrasoRepetirDias = 99;
        QVERIFY(gravarConfigPagamento(c));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT atraso_dias_depois FROM cfg_pagamento")).toInt(), 60);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT atraso_repetir_dias FROM cfg_pagamento")).toInt(), 60);
        // A save that replaced the whole row, instead of updating its own columns, would lose this
        // mark.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT valor_mes_indisponivel_em FROM cfg_pagamento"))
                     .toString(),
            QStringLiteral("2025-01-01 10:00:00"));
    }

    // A refused write says so and leaves the row as it was.
    void gravacaoRecusada()
    {
        // Both saves must come before the triggers: they create the rows, and a BEFORE UPDATE
        // trigger fires only for a row that is already there.
        QVERIFY(gravarConfigLembretes({ 30, true, 12 }));
        // The values follow the field order of ConfigPagamento; the fifth is atrasoDiasDepois,
        // read back as 3 below.
        QVERIFY(gravarConfigPagamento({ 10, false, false, true, 3, 4 }));
        for (const char* tabela : { "cfg_lembretes", "cfg_pagamento" })
            QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER recusa_%1 BEFORE UPDATE ON %1 "
                                                        "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                                             .arg(QLatin1String(tabela))));
        // The numbers are within the limits, so it is the trigger that refuses them, and they
        // differ from the stored ones, so a partial write would show.
        QVERIFY(!gravarConfigLembretes({ 60, false, 40 }));
        QVERIFY(!gravarConfigPagamento({ 10, true, true, false, 9, 9 }));
        QCOMPARE(lerConfigLembretes().confirmacaoHoras, 30);
        QCOMPARE(lerConfigPagamento().atrasoDiasDepois, 3);
    }

    // A damaged row (null, text) reads as the defaults, never as a feature
    // switched off or a time of zero hours.
    void linhasDanificadas()
    {
        // With 0 here the fallback for lembreteAtivo is true. A reader that turned 'sim' into the
        // number 0 would give false and be noticed.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, pedir_confirmacao) VALUES (1, 0)")));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO cfg_lembretes VALUES (1, NULL, 'sim', 'abc')")));
        ConfigLembretes l = lerConfigLembretes();
        QCOMPARE(l.confirmacaoHoras, 48);
        QCOMPARE(l.lembreteAtivo, true); // follows the registration, as without a row
        QCOMPARE(l.lembreteHoras, 24);

        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO cfg_pagamento (id, vencimento_ultimo_dia, aviso_mes_ativo, "
                           "aviso_atraso_ativo, atraso_dias_depois, atraso_repetir_dias) VALUES "
                           "(1, 'x', NULL, NULL, 'dois', NULL)")));
        // Changes the row inserted at the start of the test. The 10 expected for 'dez' is the
        // default; words are not parsed, as 'dois' reading as 1 shows.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET dia_vencimento = 'dez'")));
        const ConfigPagamento p = lerConfigPagamento();
        QCOMPARE(p.diaVencimento, 10);
        QCOMPARE(p.vencimentoUltimoDia, false);
        QCOMPARE(p.avisoMesAtivo, false);
        QCOMPARE(p.avisoAtrasoAtivo, true);
        QCOMPARE(p.atrasoDiasDepois, 1);
        QCOMPARE(p.atrasoRepetirDias, 7);
    }

    // The due date falls in the month after the given one, and the day within the given month does
    // not matter: 17 October with day 10 gives 10 November.
    void vencimento_data()
    {
        QTest::addColumn<QDate>("mes");
        QTest::addColumn<int>("dia");
        QTest::addColumn<bool>("ultimoDia");
        QTest::addColumn<QDate>("vencimento");
        QTest::newRow("day 10") << QDate(2025, 10, 17) << 10 << false << QDate(2025, 11, 10);
        QTest::newRow("last day") << QDate(2025, 10, 1) << 10 << true << QDate(2025, 11, 30);
        // Starting on the 31st shows that the step to a shorter month does not spill into March.
        QTest::newRow("leap February") << QDate(2024, 1, 31) << 10 << true << QDate(2024, 2, 29);
        QTest::newRow("over the year") << QDate(2025, 12, 15) << 5 << false << QDate(2026, 1, 5);
        // A configuration built by hand skips the reader's check, so vencimentoDoMes() has to
        // bound the day itself: 0 gives the 1st, and 31 gives 28 in February 2025.
        QTest::newRow("hand-built 0") << QDate(2025, 3, 3) << 0 << false << QDate(2025, 4, 1);
        QTest::newRow("hand-built 31") << QDate(2025, 1, 3) << 31 << false << QDate(2025, 2, 28);
        QTest::newRow("invalid month") << QDate() << 10 << false << QDate();
    }
    void vencimento()
    {
        QFETCH(QDate, mes);
        QFETCH(int, dia);
        QFETCH(bool, ultimoDia);
        ConfigPagamento c;
        c.diaVencimento = dia;
        c.vencimentoUltimoDia = ultimoDia;
        QTEST(vencimentoDoMes(mes, c), "vencimento");
    }

    // The clock stands at 12:00, so a mark of 06:01 is still recent, while 06:00, exactly six
    // hours old, no longer is.
    void valorMesIndisponivel_data()
    {
        QTest::addColumn<QString>("marca");
        QTest::addColumn<bool>("recente");
        QTest::newRow("5 h 59 min ago") << QStringLiteral("2025-03-10 06:01:00") << true;
        QTest::newRow("exactly 6 h ago") << QStringLiteral("2025-03-10 06:00:00") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("unreadable") << QStringLiteral("ontem") << false;
    }
    void valorMesIndisponivel()
    {
        QFETCH(QString, marca);
        QFETCH(bool, recente);
        // Asked before the clock is fixed: without a row the answer is false at any hour.
        QVERIFY(!valorMesIndisponivelRecente()); // no row
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO cfg_pagamento (id, valor_mes_indisponivel_em) VALUES (1, ?)"),
            { marca }));
        Relogio::fixar(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
        QCOMPARE(valorMesIndisponivelRecente(), recente);
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its moc output has to be included after it, in
// the same file.
ORVELA_TESTE_MAIN(TesteConfigAvisos)
#include "tst_configavisos.moc"
