/*
 * Checks Easter dates, the seeding of national holidays and the answers on whether a day has
 * attendance. The database is opened in init() and the data cleared in cleanup(), which Qt Test
 * runs around each row of a data table, so povoar() can insert the same fixture again for every
 * row. The dates and reasons expected by semAtendimento_data() depend on that fixture and have to
 * change with it. The last test uses the single-day answer as the reference for the reader of many
 * days.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "agenda/Feriados.h"
#include "db/DbLocal.h"

#include <QApplication>

class TesteFeriados : public QObject {
    Q_OBJECT

    // -1 when there is no row, so a missing holiday never reads as a count of 0.
    static int contar(const QString& sql)
    {
        // toInt() gives 0 for text that is not a number, so the queries passed here have to select
        // a number.
        const QVariant v = BancoTeste::valor(sql);
        return v.isValid() ? v.toInt() : -1;
    }

    // National holidays (one switched off), the professional's own (one
    // switched off) and overlapping periods without attendance.
    static void povoar()
    {
        // The seeding has to come first: an UPDATE that matches no row still succeeds in SQL, so
        // in the other order Tiradentes would stay switched on and QVERIFY would not notice.
        Feriados::cadastrarNacionais();
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE feriados SET ativo = 0 WHERE codigo = 'tiradentes'")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes, ativo) VALUES "
                           "('Aniversário da cidade', 25, 1, 1), ('Santo Antônio', 13, 6, 0)")));
        // Congresso lies inside Férias but is inserted before it, so on 5 July insertion order and
        // start order would pick different reasons. The blank and the NULL reason both have to
        // read as no reason.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES "
            "('2025-07-05', '2025-07-06', 'Congresso'), ('2025-07-01', '2025-07-10', '  Férias '), "
            "('2025-08-04', '2025-08-04', '   '), ('2025-12-24', '2025-12-26', NULL)")));
    }

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void pascoa_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QDate>("domingo");
        QTest::newRow("1943, latest possible") << 1943 << QDate(1943, 4, 25);
        QTest::newRow("2000") << 2000 << QDate(2000, 4, 23);
        QTest::newRow("2008, early") << 2008 << QDate(2008, 3, 23);
        QTest::newRow("2019") << 2019 << QDate(2019, 4, 21);
        QTest::newRow("2024") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
        QTest::newRow("2038") << 2038 << QDate(2038, 4, 25);
        QTest::newRow("2285, earliest possible") << 2285 << QDate(2285, 3, 22);
    }
    void pascoa()
    {
        QFETCH(int, ano);
        QFETCH(QDate, domingo);
        QCOMPARE(Feriados::pascoa(ano), domingo);
    }

    // Seeding twice gives the national holidays once; what the professional
    // changed stays, a deleted one comes back, their own holidays are untouched.
    void cadastrarNacionais()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('Aniversário da cidade', 25, 1)")));
        Feriados::cadastrarNacionais();
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nacional = 1 AND ativo = 1")), 14);
        // Holidays that move with Easter are stored with day and month 0: the two Carnival days,
        // Good Friday, Easter and Corpus Christi.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE dia = 0 AND mes = 0")), 5);

        QVERIFY(BancoTeste::executar(QStringLiteral(
            "UPDATE feriados SET ativo = 0, nome = 'Tiradentes (folga)' WHERE codigo = 'tiradentes'")));
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM feriados WHERE codigo = 'natal'")));
        Feriados::cadastrarNacionais();
        // 14 national rows plus the professional's own. A second copy of the renamed Tiradentes
        // would make it 16, and a natal that stayed deleted would make it 14.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM feriados")), 15);
        // 0 means the row is there and switched off; a missing row would give -1.
        QCOMPARE(contar(QStringLiteral("SELECT ativo FROM feriados WHERE codigo = 'tiradentes'")), 0);
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nome = 'Tiradentes (folga)'")), 1);
        // Month and day are checked in one number: 12 * 100 + 25 = 1225.
        QCOMPARE(contar(QStringLiteral("SELECT mes * 100 + dia FROM feriados WHERE codigo = 'natal'")), 1225);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE codigo IS NULL")), 1);
    }

    void semAtendimento_data()
    {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no date at all") << QDate() << false << "";
        QTest::newRow("ordinary day") << QDate(2025, 3, 12) << false << "";
        QTest::newRow("first day of a period, reason trimmed")
            << QDate(2025, 7, 1) << true << "Sem atendimento: Férias";
        QTest::newRow("earliest period wins over a later one")
            << QDate(2025, 7, 5) << true << "Sem atendimento: Férias";
        QTest::newRow("last day of a period") << QDate(2025, 7, 10) << true << "Sem atendimento: Férias";
        QTest::newRow("day after the period") << QDate(2025, 7, 11) << false << "";
        QTest::newRow("period without a reason") << QDate(2025, 8, 4) << true << "Sem atendimento";
        // 25 December is a holiday and also falls in the period from 24 to 26 December, which has
        // a NULL reason, so the answer carries no holiday name.
        QTest::newRow("day off comes before a holiday") << QDate(2025, 12, 25) << true << "Sem atendimento";
        QTest::newRow("fixed national holiday")
            << QDate(2025, 11, 20) << true << "Feriado: Dia Nacional de Zumbi e da Consciência Negra";
        QTest::newRow("own holiday, every year")
            << QDate(2031, 1, 25) << true << "Feriado: Aniversário da cidade";
        QTest::newRow("holiday switched off") << QDate(2025, 4, 21) << false << "";
        QTest::newRow("own holiday switched off") << QDate(2025, 6, 13) << false << "";
        // Easter 2026 is 5 April: 48 days earlier is 16 February, and 60 days later is 4 June, the
        // Corpus Christi case below.
        QTest::newRow("Carnival Monday 2026")
            << QDate(2026, 2, 16) << true << "Feriado: Carnaval (segunda-feira)";
        QTest::newRow("Carnival Tuesday 2025")
            << QDate(2025, 3, 4) << true << "Feriado: Carnaval (terça-feira)";
        QTest::newRow("Good Friday 2025") << QDate(2025, 4, 18) << true << "Feriado: Sexta-feira Santa";
        QTest::newRow("Easter 2038") << QDate(2038, 4, 25) << true << "Feriado: Páscoa";
        QTest::newRow("Corpus Christi 2026") << QDate(2026, 6, 4) << true << "Feriado: Corpus Christi";
        // Easter 2025 is 20 April, which puts Corpus Christi on 19 June and leaves 4 June an
        // ordinary day.
        QTest::newRow("Corpus Christi's date in another year") << QDate(2025, 6, 4) << false << "";
    }
    void semAtendimento()
    {
        QFETCH(QDate, dia);
        QFETCH(bool, sim);
        QFETCH(QString, motivo);

        povoar();

        const Feriados::SemAtendimento r = Feriados::semAtendimento(dia);
        QCOMPARE(r.sim, sim);
        QCOMPARE(r.motivo, motivo);
    }

    // The reader of many days answers, day by day, what the one of a day does.
    void periodoComoOsDias()
    {
        povoar();
        const QDate de(2025, 1, 1);
        const QList<Feriados::SemAtendimento> periodo = Feriados::semAtendimentoNoPeriodo(de, 365);
        QCOMPARE(periodo.size(), 365);
        int semAtendimento = 0;
        for (int i = 0; i < 365; ++i) {
            const Feriados::SemAtendimento dia = Feriados::semAtendimento(de.addDays(i));
            QCOMPARE(periodo.at(i).sim, dia.sim);
            QCOMPARE(periodo.at(i).motivo, dia.motivo);
            semAtendimento += dia.sim;
        }
        // The periods alone give 14 days (1 to 10 July, 4 August, 24 to 26 December), so passing
        // 20 needs holidays too. Without this check, two readers that found nothing would agree.
        QVERIFY(semAtendimento > 20); // the fixture has days of every kind
        // Without a start date the list is empty, rather than three entries that say there is
        // attendance.
        QVERIFY(Feriados::semAtendimentoNoPeriodo(QDate(), 3).isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteFeriados)
#include "tst_feriados.moc"
