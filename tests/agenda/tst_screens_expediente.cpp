/*
 * Works the working-hours page and the holidays dialog through their named child widgets and
 * checks the outcome in the message box shown, the rows of the local database and the answer of
 * Feriados::semAtendimento. Every test starts from an opened database, a fixed clock and the
 * registered national holidays, and the data is wiped after it, so row counts can be stated
 * outright. Accepted entries are recognised by the absence of a box, refused ones by the text of
 * the box together with a count of zero rows. The *_data functions feed the refusals and the years
 * to the test of the same name, row by row.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Digitar.h"

#include "agenda/CfgAgenda.h"
#include "agenda/Feriados.h"
#include "agenda/FeriadosDialog.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// The working-hours page and the holidays screen, and what they change in the
// days without attendance that the rest of the agenda sees. The clock stands
// on 05/03/2025.
class TesteTelasExpediente : public QObject {
    Q_OBJECT

    static void clicar(QWidget& w, const char* nome)
    {
        // The button is found by its object name, so renaming it in the screen breaks the tests
        // here. click() runs the connected slots before returning, which is why boxes and rows can
        // be checked on the very next line.
        w.findChild<QPushButton*>(QLatin1String(nome))->click();
    }
    static QString caixaMostrada()
    {
        // Only the last box is reported. An empty string means that none was shown, which the
        // tests below take as the entry having been accepted.
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        return caixas.isEmpty() ? QString() : caixas.last().texto;
    }
    // The row of the holidays list whose name is `nome`, -1 when none.
    static int linhaDe(QTableWidget* t, const QString& nome)
    {
        // Names stand in column 0 and the first match wins. Rows are looked up by name so that the
        // tests need not know the order of the list.
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->text() == nome)
                return r;
        return -1;
    }
    // Asks Feriados rather than the dialog's table, so a passing check means the change was stored
    // and not merely displayed.
    static bool semAtendimento(const QDate& d) { return Feriados::semAtendimento(d).sim; }

    // Sets one period of the working-hours page.
    static void periodo(
        CfgAgenda& p, const QString& qual, int dia, bool ativo, const QString& de, const QString& ate)
    {
        // The widget names are put together from the period and the weekday: "manha" and 2 give
        // ativo_manha_2, inicio_manha_2 and fim_manha_2. Weekdays run from 1, Sunday, to 7,
        // Saturday.
        p.findChild<QCheckBox*>(QStringLiteral("ativo_%1_%2").arg(qual).arg(dia))->setChecked(ativo);
        // In a combo box that is not editable, setCurrentText selects the entry with exactly this
        // text and changes nothing when there is none, so a time has to be written as the list has
        // it, such as "08h00".
        p.findChild<QComboBox*>(QStringLiteral("inicio_%1_%2").arg(qual).arg(dia))->setCurrentText(de);
        p.findChild<QComboBox*>(QStringLiteral("fim_%1_%2").arg(qual).arg(dia))->setCurrentText(ate);
    }

private Q_SLOTS:
    void init()
    {
        // The database has to be open before the national holidays are written to it. A QVERIFY2
        // that fails in init() makes Qt Test skip the test function, so no test runs without its
        // database.
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Relogio::fixar(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        Caixa::limpar();
        Feriados::cadastrarNacionais();
    }
    void cleanup()
    {
        // The clock is freed and the rows are deleted after each test, failed ones included.
        // Without this the counts of 7, 1 and 0 rows would depend on which tests ran before.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Saving writes the seven weekdays and keeps each row's other settings;
    // the page shows what is stored when opened again.
    void salvarExpediente()
    {
        // Monday exists beforehand with two settings that are never set through the page here, 24
        // and 1. Saving has to update this row in place; deleting and inserting it anew would lose
        // them.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, dia_semana, tempo_para_cancelar, "
                           "permitir_sab_domingo) VALUES (2, 'Segunda', 24, 1)")));
        {
            // The inner block destroys this page before the second one is built, so what the
            // second page shows can only come from the database.
            CfgAgenda pagina;
            periodo(
                pagina, QStringLiteral("manha"), 2, true, QStringLiteral("08h00"), QStringLiteral("12h00"));
            periodo(
                pagina, QStringLiteral("tarde"), 2, true, QStringLiteral("13h30"), QStringLiteral("18h00"));
            periodo(
                pagina, QStringLiteral("tarde"), 7, true, QStringLiteral("09h00"), QStringLiteral("11h00"));
            clicar(pagina, "salvar");
            QCOMPARE(caixaMostrada(), QStringLiteral("Expediente gravado."));
        }
        // One row was there and saving adds the six missing weekdays, those without any period
        // included. A second Monday row would make the count 8.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM cfg_agenda")).toInt(), 7);
        // Each weekday is flattened to one string with the active flag glued to the start time, so
        // "108h00-12h00" reads as flag 1, then 08h00 to 12h00, and "0-" as an unused period with
        // empty times. In SQLite a NULL makes the whole concatenation NULL and group_concat leaves
        // it out, so the comparison also proves that the unused columns are not NULL.
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral(
                         "SELECT group_concat(nr_dia_semana || ' ' || dia_semana || ' ' || ativo_manha "
                         "|| inicio_manha || '-' || fim_manha || ' ' || ativo_tarde || inicio_tarde || "
                         "'-' || fim_tarde || ' ' || tempo_para_cancelar || ' ' || permitir_sab_domingo, "
                         "'; ') FROM (SELECT * FROM cfg_agenda WHERE nr_dia_semana IN (1, 2, 7) "
                         "ORDER BY nr_dia_semana)"))
                     .toString(),
            QStringLiteral("1 Domingo 0- 0- 0 0; 2 Segunda 108h00-12h00 113h30-18h00 24 1; "
                           "7 Sábado 0- 109h00-11h00 0 0"));

        CfgAgenda deNovo;
        QVERIFY(deNovo.findChild<QCheckBox*>(QStringLiteral("ativo_tarde_2"))->isChecked());
        QCOMPARE(deNovo.findChild<QComboBox*>(QStringLiteral("inicio_tarde_2"))->currentText(),
            QStringLiteral("13h30"));
        // Saturday was given an afternoon only, so its morning has to come back unticked: the two
        // periods of a day are stored independently.
        QVERIFY(!deNovo.findChild<QCheckBox*>(QStringLiteral("ativo_manha_7"))->isChecked());
    }

    void expedienteInvalido_data()
    {
        // `qual` names the period of Tuesday that is replaced by `de` and `ate`; the other one
        // keeps its valid times.
        QTest::addColumn<QString>("qual");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("end before start") << "manha"
                                          << "12h00"
                                          << "08h00"
                                          << "Terça: a manhã deve terminar depois de começar.";
        // A period from 08h00 to 08h00 is refused with the same message: the end has to be
        // strictly later than the start.
        QTest::newRow("empty period") << "manha"
                                      << "08h00"
                                      << "08h00"
                                      << "Terça: a manhã deve terminar depois de começar.";
        // "--h--" is the entry for no time chosen. A ticked period needs both its times, so the
        // missing end is reported before any comparison of the two.
        QTest::newRow("no end") << "tarde"
                                << "14h00"
                                << "--h--"
                                << "Terça: escolha o início e o término da tarde.";
        // From 08h00 to 14h30 is a proper period in itself and is refused only because the
        // afternoon starts at 14h00.
        QTest::newRow("morning into the afternoon") << "manha"
                                                    << "08h00"
                                                    << "14h30"
                                                    << "Terça: a manhã deve terminar até o início da tarde.";
    }
    void expedienteInvalido()
    {
        QFETCH(QString, qual);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, recusa);
        CfgAgenda pagina;
        // Tuesday first gets two valid periods, 08h00-12h00 and 14h00-18h00. The third call then
        // overwrites one of them, so the fault of the row is the only one on the page.
        periodo(pagina, QStringLiteral("manha"), 3, true, QStringLiteral("08h00"), QStringLiteral("12h00"));
        periodo(pagina, QStringLiteral("tarde"), 3, true, QStringLiteral("14h00"), QStringLiteral("18h00"));
        periodo(pagina, qual, 3, true, de, ate);
        clicar(pagina, "salvar");
        QCOMPARE(caixaMostrada(), recusa);
        // The table was empty, so zero rows shows that one bad weekday keeps the whole week from
        // being written, the six correct days too.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM cfg_agenda")).toInt(), 0);
    }

    // An own holiday typed in (accents included) stops attendance every year
    // on its day until it is removed.
    void feriadoProprio()
    {
        FeriadosDialog d(nullptr);
        auto* tabela = d.findChild<QTableWidget*>(QStringLiteral("feriados"));
        // Counted before anything is added, so the test holds whatever the number of national
        // holidays is.
        const int nacionais = tabela->rowCount();
        digitar(d.findChild<QLineEdit*>(QStringLiteral("nomeFeriado")),
            QStringLiteral("Aniversário de São Tomé"));
        // Only the digits are typed. The list below shows them as 25/07/2025, with the year taken
        // from the fixed clock, as the entry itself has no year.
        digitar(d.findChild<QLineEdit*>(QStringLiteral("diaFeriado")), QStringLiteral("2507"));
        clicar(d, "adicionarFeriado");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(tabela->rowCount(), nacionais + 1);
        const int linha = linhaDe(tabela, QStringLiteral("Aniversário de São Tomé"));
        QVERIFY(linha >= 0);
        QCOMPARE(tabela->item(linha, 1)->text(), QStringLiteral("25/07/2025"));
        QCOMPARE(tabela->item(linha, 2)->text(), QStringLiteral("Próprio"));
        // The dialog shows 2025 but the question is about 2026, which proves that the day and
        // month are kept and not the single date.
        QCOMPARE(Feriados::semAtendimento(QDate(2026, 7, 25)).motivo,
            QStringLiteral("Feriado: Aniversário de São Tomé"));
        QVERIFY(d.findChild<QLineEdit*>(QStringLiteral("nomeFeriado"))->text().isEmpty());

        // The removal works on the selected row, and the answer to its question has to be set
        // before the click, because click() returns only when the removal is done.
        tabela->selectRow(linha);
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluirFeriado");
        QCOMPARE(tabela->rowCount(), nacionais);
        QVERIFY(!semAtendimento(QDate(2026, 7, 25)));
        // nacional = 0 marks the holidays entered by the user. The national ones registered in
        // init() are in the same table and have to be left out of the count.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nacional = 0")).toInt(), 0);
    }

    // Any year can be looked at, the movable holidays placed by that year's
    // Easter; the year chosen stays while the list is read again.
    void feriadosDeOutroAno_data()
    {
        QTest::addColumn<int>("passos"); // years forward (negative: back)
        QTest::addColumn<QString>("feriado");
        QTest::addColumn<QString>("data");
        // Easter Sunday of 2025 itself, with no step taken: the dialog opens on the year of the
        // clock.
        QTest::newRow("este ano") << 0 << "Páscoa"
                                  << "20/04/2025";
        // Carnival Monday falls 48 days before Easter: 05/04/2026 less 48 days is 16/02/2026.
        QTest::newRow("próximo ano, móvel") << 1 << "Carnaval (segunda-feira)"
                                            << "16/02/2026";
        QTest::newRow("próximo ano, fixo") << 1 << "Natal"
                                           << "25/12/2026";
        // Corpus Christi falls 60 days after Easter: 31/03/2024 plus 60 days is 30/05/2024. The
        // step of -1 also covers the backward button.
        QTest::newRow("ano passado") << -1 << "Corpus Christi"
                                     << "30/05/2024";
        // Two days before the Easter of 28/03/2027. Two steps show that the clicks add up instead
        // of each starting from the current year.
        QTest::newRow("dois anos adiante") << 2 << "Sexta-feira Santa"
                                           << "26/03/2027";
    }
    void feriadosDeOutroAno()
    {
        QFETCH(int, passos);
        QFETCH(QString, feriado);
        QFETCH(QString, data);
        FeriadosDialog d(nullptr);
        // One click for each year, with the sign choosing the button; 0 clicks none and checks the
        // list as it opens.
        for (int i = 0; i < std::abs(passos); ++i)
            clicar(d, passos > 0 ? "proximoAno" : "anoAnterior");
        const QString ano = QString::number(2025 + passos);
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("ano"))->text(), ano);
        auto* tabela = d.findChild<QTableWidget*>(QStringLiteral("feriados"));
        QCOMPARE(tabela->horizontalHeaderItem(1)->text(), QStringLiteral("Data em ") + ano);
        const int linha = linhaDe(tabela, feriado);
        QVERIFY(linha >= 0);
        QCOMPARE(tabela->item(linha, 1)->text(), data);
        // Switching a holiday off reads the list again, still in that year.
        tabela->item(linha, 3)->setCheckState(Qt::Unchecked);
        QTRY_COMPARE(tabela->item(linhaDe(tabela, feriado), 3)->checkState(), Qt::Unchecked);
        // The item is fetched by name again instead of being kept in a pointer, since a re-read of
        // the list can replace its items. A list fallen back to 2025 would show another date here.
        QCOMPARE(tabela->item(linhaDe(tabela, feriado), 1)->text(), data);
    }

    void feriadoProprioInvalido_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("recusa");
        // Two blanks count as no name, so the name is trimmed before it is checked.
        QTest::newRow("no name") << "  "
                                 << "2507"
                                 << "Informe o nome do feriado.";
        // 31/02 has the right form but exists in no year, so it gets the message about the date
        // and not the one about the form.
        QTest::newRow("no such day") << "Festa"
                                     << "3102"
                                     << "Data inválida. Verifique o dia ou mês";
        // The day alone, without a month, fails on the form before its value is looked at.
        QTest::newRow("incomplete day") << "Festa"
                                        << "25"
                                        << "Formato inválido. Use DD/MM (ex.: 31/12)";
    }
    void feriadoProprioInvalido()
    {
        QFETCH(QString, nome);
        QFETCH(QString, dia);
        QFETCH(QString, recusa);
        FeriadosDialog d(nullptr);
        digitar(d.findChild<QLineEdit*>(QStringLiteral("nomeFeriado")), nome);
        digitar(d.findChild<QLineEdit*>(QStringLiteral("diaFeriado")), dia);
        clicar(d, "adicionarFeriado");
        QCOMPARE(caixaMostrada(), recusa);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nacional = 0")).toInt(), 0);
    }

    // Switching a national holiday off makes it a working day, in this and
    // every year; switching it on again restores it. It cannot be removed.
    void feriadoNacional()
    {
        FeriadosDialog d(nullptr);
        auto* tabela = d.findChild<QTableWidget*>(QStringLiteral("feriados"));
        // Not const, because the row is looked up again after the list has been read anew.
        int linha = linhaDe(tabela, QStringLiteral("Tiradentes"));
        QVERIFY(linha >= 0);
        QCOMPARE(tabela->item(linha, 2)->text(), QStringLiteral("Nacional"));
        QCOMPARE(tabela->item(linha, 3)->checkState(), Qt::Checked);
        QVERIFY(semAtendimento(QDate(2025, 4, 21)));

        tabela->item(linha, 3)->setCheckState(Qt::Unchecked);
        QCOMPARE(caixaMostrada(), QString());
        // Checked before the events are processed: the switch reaches Feriados at once, and only
        // the dialog's list lags behind.
        QVERIFY(!semAtendimento(QDate(2025, 4, 21)));
        // The switch belongs to the holiday and not to the date, so switching it off in 2025 frees
        // 21/04/2027 as well.
        QVERIFY(!semAtendimento(QDate(2027, 4, 21)));
        QCoreApplication::processEvents(); // the list is read again on the next turn
        linha = linhaDe(tabela, QStringLiteral("Tiradentes"));
        QCOMPARE(tabela->item(linha, 3)->checkState(), Qt::Unchecked);
        // A movable feast is switched off for its date of every year.
        const int carnaval = linhaDe(tabela, QStringLiteral("Carnaval (terça-feira)"));
        QCOMPARE(tabela->item(carnaval, 1)->text(), QStringLiteral("04/03/2025"));
        tabela->item(carnaval, 3)->setCheckState(Qt::Unchecked);
        QCoreApplication::processEvents();
        // Carnival Tuesday is 47 days before Easter, 17/02 in 2026. Monday and Tuesday are
        // separate holidays with separate switches, as the next check shows.
        QVERIFY(!semAtendimento(QDate(2026, 2, 17)));
        QVERIFY(semAtendimento(QDate(2026, 2, 16))); // Monday of Carnival stays on

        // `linha` dates from before the last re-read, so this line relies on the order of the list
        // not changing when a holiday is switched off.
        tabela->item(linha, 3)->setCheckState(Qt::Checked);
        QCoreApplication::processEvents();
        QCOMPARE(Feriados::semAtendimento(QDate(2025, 4, 21)).motivo, QStringLiteral("Feriado: Tiradentes"));

        tabela->selectRow(linhaDe(tabela, QStringLiteral("Tiradentes")));
        // No answer is prepared, as the removal of a national holiday is refused outright rather
        // than asked about.
        clicar(d, "excluirFeriado");
        QCOMPARE(caixaMostrada(),
            QStringLiteral("Os feriados nacionais não podem ser excluídos. Desmarque \"Ativo\" para atender "
                           "nesse dia."));
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE codigo = 'tiradentes'"))
                .toInt(),
            1);
    }

    // A period off covers its first and last days; removing it gives them back.
    void periodoSemAtendimento()
    {
        FeriadosDialog d(nullptr);
        auto* tabela = d.findChild<QTableWidget*>(QStringLiteral("periodos"));
        digitar(d.findChild<QLineEdit*>(QStringLiteral("inicioPeriodo")), QStringLiteral("10032025"));
        digitar(d.findChild<QLineEdit*>(QStringLiteral("fimPeriodo")), QStringLiteral("14032025"));
        // The blanks around the reason are dropped: the table and the message below both show
        // "Férias".
        digitar(d.findChild<QLineEdit*>(QStringLiteral("motivoPeriodo")), QStringLiteral(" Férias "));
        clicar(d, "adicionarPeriodo");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(tabela->rowCount(), 1);
        // The three columns, start, end and reason, are joined with "|" so that one comparison
        // shows the whole row when it fails.
        QCOMPARE(tabela->item(0, 0)->text() + QLatin1Char('|') + tabela->item(0, 1)->text() + QLatin1Char('|')
                + tabela->item(0, 2)->text(),
            QStringLiteral("10/03/2025|14/03/2025|Férias"));
        // A period is announced with "Sem atendimento: " and a holiday with "Feriado: ", so the
        // text tells which of the two closed the day.
        QCOMPARE(
            Feriados::semAtendimento(QDate(2025, 3, 10)).motivo, QStringLiteral("Sem atendimento: Férias"));
        QVERIFY(semAtendimento(QDate(2025, 3, 14)));
        // 15/03/2025 is the day after the end, and also a Saturday without working hours. It still
        // counts as not closed, since semAtendimento knows holidays and periods but not the weekly
        // hours.
        QVERIFY(!semAtendimento(QDate(2025, 3, 15)));

        tabela->selectRow(0);
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluirPeriodo");
        QCOMPARE(tabela->rowCount(), 0);
        QVERIFY(!semAtendimento(QDate(2025, 3, 12)));
    }

    // The dates of a period are drawn red only while they hold a whole date
    // that does not exist: not while being typed, nor once "Adicionar" has
    // emptied them.
    void datasDoPeriodoSoVermelhasQuandoErradas()
    {
        FeriadosDialog d(nullptr);
        auto* inicio = d.findChild<QLineEdit*>(QStringLiteral("inicioPeriodo"));
        auto* fim = d.findChild<QLineEdit*>(QStringLiteral("fimPeriodo"));
        // The colour of the field's left edge, where its border is drawn.
        const auto vermelha = [](QLineEdit* campo) {
            // grab() paints the field with its style even while the dialog is not on screen. The
            // comparison is exact, so a change to the border's colour, or a border that no longer
            // reaches the left edge, has to be followed here.
            return campo->grab().toImage().pixelColor(0, campo->height() / 2) == QColor(0xE2, 0x4B, 0x4A);
        };
        // Half a date, 30/02 without its year. It can no longer become a real date, but it is
        // incomplete and so not yet marked.
        digitar(inicio, QStringLiteral("3002"));
        QVERIFY(!vermelha(inicio));
        // The second call types on after the first, which completes 30/02/2025. The mark has to
        // appear with the last digit, without leaving the field.
        digitar(inicio, QStringLiteral("2025"));
        QVERIFY(vermelha(inicio));
        inicio->clear();
        QVERIFY(!vermelha(inicio));

        digitar(inicio, QStringLiteral("10032025"));
        digitar(fim, QStringLiteral("14032025"));
        clicar(d, "adicionarPeriodo");
        QCOMPARE(caixaMostrada(), QString());
        QVERIFY(inicio->text().isEmpty() && fim->text().isEmpty());
        QVERIFY(!vermelha(inicio));
        QVERIFY(!vermelha(fim));
    }

    void periodoInvalido_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("recusa");
        // Both dates exist, 14/03 and 10/03, so only their order is wrong and the message says so.
        QTest::newRow("end before start") << "14032025"
                                          << "10032025"
                                          << "A data final não pode ser anterior à data inicial.";
        QTest::newRow("no end") << "14032025"
                                << ""
                                << "Informe as datas de início e de fim (dd/mm/aaaa).";
        // 30/02/2025 is treated like a missing date and gets the message for one; the order of the
        // two dates is not judged until both are real.
        QTest::newRow("no such date") << "30022025"
                                      << "03032025"
                                      << "Informe as datas de início e de fim (dd/mm/aaaa).";
    }
    void periodoInvalido()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, recusa);
        FeriadosDialog d(nullptr);
        digitar(d.findChild<QLineEdit*>(QStringLiteral("inicioPeriodo")), inicio);
        digitar(d.findChild<QLineEdit*>(QStringLiteral("fimPeriodo")), fim);
        clicar(d, "adicionarPeriodo");
        QCOMPARE(caixaMostrada(), recusa);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM dias_sem_atendimento")).toInt(), 0);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included at the end
// of it; without it the program does not link.
ORVELA_TESTE_MAIN(TesteTelasExpediente)
#include "tst_screens_expediente.moc"
