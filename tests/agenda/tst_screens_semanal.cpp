/*
 * Books, alters and deletes appointments in a patient's weekly dialog, then checks the week grid
 * that shows them. The dialog tests fill the form, press a button and compare the box shown, the
 * row in agenda_semanal and the marks pode_excluir and em_uso, which have to follow each step. The
 * grid tests write their rows straight into the database before the page is built, because the
 * page reads them when it is constructed, and then find cells by the date in the header and the
 * time of the row. Every test gets the same patients, services and working hours, and the data is
 * wiped after it. Dialogs opened by the grid are modal, so the code that answers them is
 * registered before the double click.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/Telas.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/AgendaSemanalView.h"
#include "agenda/BlocoSemana.h"
#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>

// One patient's weekly agenda: what booking, altering and deleting write, the
// marks they keep on the patient and the service, and the bookings refused.
//
// The clock stands on Wednesday 05/03/2025. Working hours, Monday to Friday:
// 08h00-12h00 and 14h00-18h00. Ana (1) and Bruno (2) are patients; the
// services are "Sessão" (1, 01h00, 150, weekly), "Avaliação" (2, 01h30, 200,
// weekly) and "Terapia quinzenal" (3, 01h00, 120, fortnightly).
class TesteTelasSemanal : public QObject {
    Q_OBJECT

    static QVariantMap ana() { return { { "id", 1 }, { "nome", QStringLiteral("Ana Sá") } }; }

    // Fills the dialog's form; `quinzena` is only used by fortnightly services.
    static void preencher(AgendaSemanalDialog& d, int dia, const QString& inicio, int servico,
        const QString& quinzena = QString(), const QString& preco = QString())
    {
        // Looks a combo box up by object name; a name that does not exist gives a null pointer and
        // ends the test in a crash, not in a failed check.
        const auto combo = [&d](const char* nome) { return d.findChild<QComboBox*>(QLatin1String(nome)); };
        // The entry is chosen by its stored data, the weekday number (1 is Sunday, 7 is Saturday),
        // and not by its position in the list. A number that is not offered gives -1, which clears
        // the choice.
        combo("dia")->setCurrentIndex(combo("dia")->findData(dia));
        combo("inicio")->setCurrentText(inicio);
        combo("atendimento")->setCurrentIndex(combo("atendimento")->findData(servico));
        // Left alone when empty, so that the dialog's own default remains for services where the
        // week does not matter.
        if (!quinzena.isEmpty())
            combo("quinzena")->setCurrentText(quinzena);
        // Has to come after the service, since choosing a service puts its price in the field. Set
        // earlier, the 135,00 of the first booking would be replaced by the service's 150.
        if (!preco.isEmpty())
            d.findChild<QLineEdit*>(QStringLiteral("valor"))->setText(preco);
    }
    static void clicar(QWidget& w, const char* nome)
    {
        // The slot has run when click() returns, so box and database can be checked straight away.
        // A disabled button ignores the click.
        w.findChild<QPushButton*>(QLatin1String(nome))->click();
    }
    static QTableWidget* tabela(QWidget& w) { return w.findChild<QTableWidget*>(QStringLiteral("tabela")); }
    // The one box shown since the last look, "" when none was.
    static QString caixaMostrada()
    {
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        return caixas.isEmpty() ? QString() : caixas.last().texto;
    }

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        // A fixed Wednesday decides which Monday is the next one, which week the grid opens on and
        // on which side of today each fortnight falls.
        Relogio::fixar(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        Caixa::limpar();
        // pode_excluir is not given, so both patients start with the column's default, which the
        // refusal checks below expect to be 1.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome) VALUES (1, 'Ana Sá'), (2, 'Bruno')")));
        // All marks start at 0, not in use, so a 1 found later was set by the dialog. Durations
        // are text such as '01h30', in the same form as the times of day.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico, em_uso) VALUES "
            "(1, 'Sessão', '01h00', 150, 'Semanal', 0), (2, 'Avaliação', '01h30', 200, 'Semanal', 0), "
            "(3, 'Terapia quinzenal', '01h00', 120, 'Quatorzenal', 0)")));
        // Weekdays 2 to 6 are Monday to Friday. Sunday (1) and Saturday (7) get no row at all,
        // which is how a weekday without working hours looks to the agenda.
        for (int dia = 2; dia <= 6; ++dia)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                               "ativo_tarde, inicio_tarde, fim_tarde) VALUES (%1, 1, '08h00', '12h00', 1, "
                               "'14h00', '18h00')")
                    .arg(dia)));
    }
    void cleanup()
    {
        // Frees the clock and empties the tables; the next init() inserts the same ids 1, 2 and 3
        // again and would collide with rows left behind.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void tituloETamanho()
    {
        AgendaSemanalDialog comNome(ana(), nullptr);
        QCOMPARE(comNome.windowTitle(), QStringLiteral("Agenda Semanal - Ana Sá"));
        // The designed size can only be kept on a screen large enough for it, which the main at
        // the end of the file provides.
        QCOMPARE(comNome.size(), QSize(950, 420));
        // With no name in the map the title falls back to the word "Paciente"; the id alone is
        // enough to open the dialog.
        AgendaSemanalDialog semNome({ { "id", 1 } }, nullptr);
        QCOMPARE(semNome.windowTitle(), QStringLiteral("Agenda Semanal - Paciente"));
    }

    // Book, alter and delete one appointment, with the marks on the patient
    // and the services following each step.
    void agendarAlterarExcluir()
    {
        AgendaSemanalDialog d(ana(), nullptr);
        // The price is typed with a decimal comma and differs from the service's 150, so the 135.0
        // read back below proves that the typed value was stored.
        preencher(d, 2, QStringLiteral("09h00"), 1, QString(), QStringLiteral("135,00"));
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), QString());
        // This constructor runs the statement at once on the default connection; next() then steps
        // to the first row.
        QSqlQuery q(
            QStringLiteral("SELECT dia_da_semana, id_atendimento, descricao_atendimento, tempo_atendimento, "
                           "inicio_atendimento, fim_atendimento, valor_atendimento, data_referencia, "
                           "id_paciente, nome_paciente FROM agenda_semanal"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("Sessão"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("01h00"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("09h00"));
        // The end is not typed anywhere: it is the start plus the duration of the service, 09h00 +
        // 01h00.
        QCOMPARE(q.value(5).toString(), QStringLiteral("10h00"));
        QCOMPARE(q.value(6).toDouble(), 135.0);
        // A weekly appointment stores an empty string as its reference date, not NULL, hence the
        // two checks: toString() alone would give the same for both.
        QVERIFY(!q.isNull(7));
        QCOMPARE(q.value(7).toString(), QString());
        QCOMPARE(q.value(8).toInt(), 1);
        QCOMPARE(q.value(9).toString(), QStringLiteral("Ana Sá"));
        QVERIFY(!q.next());
        // 2 marks a patient who has appointments. It goes back to 1 further down, when the last
        // one is deleted.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            2);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            1);
        QCOMPARE(tabela(d)->rowCount(), 1);
        QCOMPARE(tabela(d)->item(0, 0)->text(), QStringLiteral("Segunda"));

        // Altering to another service and day: the first service is free again.
        tabela(d)->selectRow(0);
        // Selecting a row loads the appointment into the form. Altering needs that selection to
        // know which row to rewrite, so it comes before the form is filled with the new values.
        QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("inicio"))->currentText(), QStringLiteral("09h00"));
        // No price is passed, so the 135 of the old booking gives way to the 200 of the new
        // service.
        preencher(d, 4, QStringLiteral("15h00"), 2);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 1);
        // 15h00 plus 01h30 gives 16h30. Day, end, description and price all have to move together
        // with the new service; one left behind shows up in this single string.
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral(
                         "SELECT dia_da_semana || ' ' || inicio_atendimento || '-' || fim_atendimento "
                         "|| ' ' || descricao_atendimento || ' ' || valor_atendimento FROM agenda_semanal"))
                     .toString(),
            QStringLiteral("4 15h00-16h30 Avaliação 200"));
        // The mark of the service given up and that of the one taken over are both brought up to
        // date by the same alteration.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            0);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 2")).toInt(),
            1);
        // The patient still has one appointment after the alteration, so this mark must not move.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            2);

        // Deleting asks first; "No" keeps the appointment.
        tabela(d)->selectRow(0);
        Caixa::responder(QMessageBox::No);
        clicar(d, "excluir");
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 1);
        // Looks at the boxes only to discard them, so that the "No" round leaves nothing over for
        // the second one.
        Caixa::mostradas();
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluir");
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 0);
        // With no appointment left, the patient and the service are both released by the same
        // deletion.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1")).toInt(),
            1);
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 2")).toInt(),
            0);
        QCOMPARE(tabela(d)->rowCount(), 0);
    }

    // A service used by another patient stays in use when one patient lets it go.
    void marcaDoServicoCompartilhado()
    {
        // Bruno's Tuesday row is written directly, so em_uso is still 0 after it. Ana's booking
        // sets the mark to 1, and her deletion may only clear it if no other row uses service 1.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, inicio_atendimento, "
                           "fim_atendimento, id_paciente) VALUES (3, 1, '08h00', '09h00', 2)")));
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("08h00"), 1);
        clicar(d, "agendar");
        // Row 0 is Ana's although Bruno's row was stored first: the dialog lists the appointments
        // of its own patient.
        tabela(d)->selectRow(0);
        Caixa::responder(QMessageBox::Yes);
        clicar(d, "excluir");
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal WHERE id_paciente = 1"))
                .toInt(),
            0);
        // Clearing the mark without looking for other users would give 0 here, although Bruno's
        // appointment still has the service.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT em_uso FROM meus_atendimentos WHERE id = 1")).toInt(),
            1);
    }

    // The week chosen for a fortnightly service fixes its reference date; a
    // weekly service stores none.
    void referenciaQuatorzenal_data()
    {
        QTest::addColumn<int>("servico");
        QTest::addColumn<QString>("quinzena");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("frequencia");
        // "This week" means the next time the weekday comes round, not the calendar week: Monday
        // 03/03 has passed on Wednesday 05/03, so the reference is 10/03.
        QTest::newRow("this week") << 3 << "esta semana"
                                   << "2025-03-10"
                                   << "Quatorzenal (próxima: 10/03/2025)";
        // One week after the first choice, 10/03 + 7 days = 17/03. These two weeks are the only
        // different phases a fortnight can have.
        QTest::newRow("next week") << 3 << "próxima semana"
                                   << "2025-03-17"
                                   << "Quatorzenal (próxima: 17/03/2025)";
        // The week is set on purpose for a weekly service, to show that it is ignored and that no
        // date is stored.
        QTest::newRow("weekly service") << 1 << "próxima semana"
                                        << ""
                                        << "Semanal";
    }
    void referenciaQuatorzenal()
    {
        QFETCH(int, servico);
        QFETCH(QString, quinzena);
        QFETCH(QString, referencia);
        QFETCH(QString, frequencia);
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("10h00"), servico, quinzena);
        // The box is open to the user for the fortnightly service only. Code can still set it
        // while it is disabled, which the weekly row relies on.
        QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("quinzena"))->isEnabled(), servico == 3);
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT data_referencia FROM agenda_semanal")).toString(),
            referencia);
        QCOMPARE(tabela(d)->item(0, 5)->text(), frequencia);
        // Selecting the row shows the week it was booked for.
        tabela(d)->selectRow(0);
        // The stored date has to be turned back into the choice: 2025-03-10 selects "esta semana"
        // and 2025-03-17 "próxima semana". Skipped for a weekly service, which has no date to turn
        // back.
        if (servico == 3)
            QCOMPARE(d.findChild<QComboBox*>(QStringLiteral("quinzena"))->currentText(), quinzena);
    }

    // Bruno's appointment stands on the given weekday and start, for an hour,
    // weekly ("-") or fortnightly from a reference date. Ana's booking is
    // tried against it; `recusa` is the start of the refusal, empty when the
    // booking is accepted.
    void sobreposicao_data()
    {
        QTest::addColumn<int>("diaOutro");
        QTest::addColumn<QString>("inicioOutro");
        QTest::addColumn<QString>("referenciaOutro");
        QTest::addColumn<int>("dia");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<int>("servico");
        QTest::addColumn<QString>("quinzena");
        QTest::addColumn<QString>("recusa");

        // Names the other patient, the weekday and the time, and is compared as the beginning of
        // the message, so text that follows may change freely.
        const QString sobrepoe
            = QStringLiteral("Este horário se sobrepõe ao agendamento de Bruno (Segunda, 09h00 às 10h00)");
        QTest::newRow("same start") << 2 << "09h00"
                                    << "-" << 2 << "09h00" << 1 << "" << sobrepoe;
        // 09h45 lies inside 09h00-10h00, although the booking runs on to 10h45.
        QTest::newRow("starts inside") << 2 << "09h00"
                                       << "-" << 2 << "09h45" << 1 << "" << sobrepoe;
        // Uses the longer service: 08h00 + 01h30 ends at 09h30, half an hour into Bruno's time.
        // The one-hour service would end at 09h00 and be accepted.
        QTest::newRow("ends inside") << 2 << "09h00"
                                     << "-" << 2 << "08h00" << 2 << "" << sobrepoe;
        // Starting at 10h00, exactly when the other one ends, is no overlap: the end of an
        // appointment does not belong to it.
        QTest::newRow("right after") << 2 << "09h00"
                                     << "-" << 2 << "10h00" << 1 << ""
                                     << "";
        QTest::newRow("right before") << 2 << "09h00"
                                      << "-" << 2 << "08h00" << 1 << ""
                                      << "";
        QTest::newRow("other weekday") << 2 << "09h00"
                                       << "-" << 3 << "09h00" << 1 << ""
                                       << "";
        // Bruno counts from 10/03 and Ana from 17/03. The references are one week apart, an odd
        // number, so the two series never meet and can share the time.
        QTest::newRow("alternate fortnights") << 2 << "09h00"
                                              << "2025-03-10" << 2 << "09h00" << 3 << "próxima semana"
                                              << "";
        // From 06/01 to 10/03 there are 63 days, or 9 weeks. Odd again, so there is no clash; what
        // counts is the distance in weeks and not which reference is the earlier.
        QTest::newRow("alternate fortnights, reference long before")
            << 2 << "09h00"
            << "2025-01-06" << 2 << "09h00" << 3 << "esta semana"
            << "";
        QTest::newRow("same fortnight") << 2 << "09h00"
                                        << "2025-03-10" << 2 << "09h00" << 3 << "esta semana" << sobrepoe;
        // From 10/03 to 07/04 there are 28 days, or 4 weeks. An even number puts both in the same
        // fortnight, and 09h30 then falls inside 09h00-10h00, even though Bruno's reference is
        // still to come.
        QTest::newRow("same fortnight, reference in the future")
            << 2 << "09h00"
            << "2025-04-07" << 2 << "09h30" << 3 << "esta semana" << sobrepoe;
        // A weekly appointment occupies the time in both fortnights, so whichever week is chosen
        // collides. The next row tries the same with the roles reversed.
        QTest::newRow("fortnightly over weekly") << 2 << "09h00"
                                                 << "-" << 2 << "09h00" << 3 << "esta semana" << sobrepoe;
        QTest::newRow("weekly over fortnightly") << 2 << "09h00"
                                                 << "2025-03-10" << 2 << "09h00" << 1 << "" << sobrepoe;
        // The start is within the morning but 11h30 + 01h00 ends after 12h00. An appointment has
        // to fit whole into one period and may not run into the break before 14h00.
        QTest::newRow("past the morning") << 2 << "09h00"
                                          << "-" << 2 << "11h30" << 1 << ""
                                          << "O horário de 11h30 a 12h30 fica fora do expediente de Segunda "
                                             "(08h00 às 12h00 e 14h00 às 18h00)";
        QTest::newRow("before opening") << 2 << "09h00"
                                        << "-" << 2 << "07h30" << 1 << ""
                                        << "O horário de 07h30 a 08h30 fica fora do expediente";
        // 17h00 to 18h00 ends exactly at closing time and is accepted, so the end of a period is
        // still inside it.
        QTest::newRow("afternoon end included") << 2 << "09h00"
                                                << "-" << 2 << "17h00" << 1 << ""
                                                << "";
        // Weekday 1 has no row in cfg_agenda. The refusal then says "sem expediente" in the place
        // where the hours would be listed.
        QTest::newRow("weekday without working hours")
            << 2 << "09h00"
            << "-" << 1 << "09h00" << 1 << ""
            << "O horário de 09h00 a 10h00 fica fora do expediente de Domingo (sem expediente)";
        // Without a start no end can be worked out, so this is refused before working hours or
        // overlaps are looked at.
        QTest::newRow("no start chosen") << 2 << "09h00"
                                         << "-" << 2 << "--h--" << 1 << ""
                                         << "Escolha o horário de início.";
    }
    void sobreposicao()
    {
        QFETCH(int, diaOutro);
        QFETCH(QString, inicioOutro);
        QFETCH(QString, referenciaOutro);
        QFETCH(int, dia);
        QFETCH(QString, inicio);
        QFETCH(int, servico);
        QFETCH(QString, quinzena);
        QFETCH(QString, recusa);
        QSqlQuery outro;
        outro.prepare(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, inicio_atendimento, "
                           "fim_atendimento, tempo_atendimento, data_referencia, id_paciente, nome_paciente) "
                           "VALUES (?, 1, ?, ?, '01h00', ?, 2, 'Bruno')"));
        // Values are bound in the order of the question marks: weekday, start, end, reference. The
        // service, the duration and Bruno himself are fixed in the statement.
        outro.addBindValue(diaOutro);
        outro.addBindValue(inicioOutro);
        // The end is the next full hour, padded to two digits: "09h00" gives 9 + 1 and so "10h00".
        // Minutes would be dropped, so a new row of data has to give Bruno a start on the hour.
        outro.addBindValue(
            QStringLiteral("%1h00").arg(inicioOutro.left(2).toInt() + 1, 2, 10, QLatin1Char('0')));
        // "-" is bound as a null string, which reaches the column as NULL. The dialog itself
        // stores an empty string for weekly appointments, so the overlap check has to take both
        // for weekly.
        outro.addBindValue(referenciaOutro == QLatin1String("-") ? QString() : referenciaOutro);
        QVERIFY2(outro.exec(), qPrintable(outro.lastError().text()));

        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, dia, inicio, servico, quinzena);
        clicar(d, "agendar");
        const QString mostrada = caixaMostrada();
        // Counts Ana's rows only, because Bruno's is in the table whether or not the booking is
        // accepted.
        const int deAna
            = BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal WHERE id_paciente = 1"))
                  .toInt();
        if (recusa.isEmpty()) {
            QCOMPARE(mostrada, QString());
            QCOMPARE(deAna, 1);
        } else {
            QVERIFY2(mostrada.startsWith(recusa), qPrintable(mostrada));
            QCOMPARE(deAna, 0);
            // A refused booking must leave the patient as it was; 2 here would mean that the mark
            // was set before the checks were over.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT pode_excluir FROM meus_pacientes WHERE id = 1"))
                         .toInt(),
                1);
        }
    }

    // Altering an appointment does not collide with itself.
    void alterarNaoColideConsigo()
    {
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("09h00"), 1);
        clicar(d, "agendar");
        tabela(d)->selectRow(0);
        // The new time, 09h30-10h30, overlaps the old one, 09h00-10h00, by half an hour. The
        // search for overlaps has to leave out the row being altered, or no appointment could be
        // moved by less than its own length.
        preencher(d, 2, QStringLiteral("09h30"), 1);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QString());
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT inicio_atendimento FROM agenda_semanal")).toString(),
            QStringLiteral("09h30"));
    }

    // A service or patient removed while the dialog is open: nothing is written.
    void cadastroRemovido_data()
    {
        QTest::addColumn<QString>("remocao");
        QTest::addColumn<QString>("recusa");
        QTest::newRow("service")
            << "DELETE FROM meus_atendimentos WHERE id = 1"
            << "O atendimento escolhido não está mais no cadastro. Escolha outro; nada foi gravado.";
        QTest::newRow("patient") << "DELETE FROM meus_pacientes WHERE id = 1"
                                 << "Este paciente não está mais no cadastro. Nada foi gravado.";
    }
    void cadastroRemovido()
    {
        QFETCH(QString, remocao);
        QFETCH(QString, recusa);
        AgendaSemanalDialog d(ana(), nullptr);
        preencher(d, 2, QStringLiteral("09h00"), 1);
        // Runs after the form is filled, so the dialog still offers what no longer exists. Only a
        // look at the database at the moment of saving can notice it.
        QVERIFY(BancoTeste::executar(remocao));
        clicar(d, "agendar");
        QCOMPARE(caixaMostrada(), recusa);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_semanal")).toInt(), 0);
        // The marks of all the services left are added up, so a mark set ahead of the refusal
        // shows as more than 0. COALESCE turns the NULL that SUM gives for an empty table into 0.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COALESCE(SUM(em_uso), 0) FROM meus_atendimentos"))
                     .toInt(),
            0);
    }

    // An appointment whose service was removed cannot be altered until
    // another service is chosen.
    void alterarComServicoRemovido()
    {
        // Service 9 is not among the three registered ones; the appointment keeps its own copy of
        // the description, 'Antigo', and can still be listed.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) "
            "VALUES (2, 9, 'Antigo', '09h00', '10h00', 1, 'Ana Sá')")));
        AgendaSemanalDialog d(ana(), nullptr);
        // Selecting the row loads a service the combo box does not offer, so none is chosen and
        // the alteration stops with the request to choose one.
        tabela(d)->selectRow(0);
        clicar(d, "alterar");
        QCOMPARE(caixaMostrada(), QStringLiteral("Escolha o atendimento."));
        // The old service number is still in the row, so nothing was written over it.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_atendimento FROM agenda_semanal")).toInt(), 9);
    }

    // The page shows one week as a grid: a column per working day with its
    // date, each day as the daily agenda has it.
    //
    // The week of 03/03/2025: Monday and Tuesday are Carnival. Ana has a weekly
    // session on Wednesdays at 14h00 and is fitted in on Wednesday 05/03 at
    // 10h00; Bruno is fortnightly on Thursdays at 09h00 from 13/03 (so not on
    // 06/03) and weekly on Fridays at 16h00, cancelled on 07/03.
    void paginaSemanal_data()
    {
        QTest::addColumn<int>("semanas"); // weeks forward from this one
        QTest::addColumn<QString>("dia"); // "dd/MM" in the column header
        QTest::addColumn<QString>("hora");
        QTest::addColumn<QString>("esperado"); // text of the cell ("" = free)
        QTest::addColumn<int>("linhas"); // rows the cell spans

        // The rows are a quarter of an hour each, so an hour spans 4. The three lines of text are
        // the time, the patient and the service.
        QTest::newRow("consulta semanal") << 0 << "05/03"
                                          << "14h00"
                                          << "14h00 - 15h00\nAna Sá\nSessão" << 4;
        QTest::newRow("encaixe") << 0 << "05/03"
                                 << "10h00"
                                 << "10h00 - 11h00\nAna Sá\nSessão (encaixe)" << 4;
        // A free time is a cell of its own with empty text and a span of 1.
        QTest::newRow("livre") << 0 << "05/03"
                               << "08h00"
                               << "" << 1;
        // The reference 13/03 is one week after 06/03, so this Thursday belongs to the other
        // fortnight and stays free.
        QTest::newRow("quatorzenal fora da semana") << 0 << "06/03"
                                                    << "09h00"
                                                    << "" << 1;
        QTest::newRow("quatorzenal na semana") << 1 << "13/03"
                                               << "09h00"
                                               << "09h00 - 10h00\nBruno\nSessão" << 4;
        // A cancelled appointment keeps its place and its four rows, and shows "Desmarcado" where
        // the service would be.
        QTest::newRow("desmarcado") << 0 << "07/03"
                                    << "16h00"
                                    << "16h00 - 17h00\nBruno\nDesmarcado" << 4;
        // The cancellation belongs to 07/03 alone; a week later the weekly appointment is back as
        // usual.
        QTest::newRow("semana seguinte sem o desmarque") << 1 << "14/03"
                                                         << "16h00"
                                                         << "16h00 - 17h00\nBruno\nSessão" << 4;
    }

    void paginaSemanal()
    {
        QFETCH(int, semanas);
        QFETCH(QString, dia);
        QFETCH(QString, hora);
        QFETCH(QString, esperado);
        QFETCH(int, linhas);
        // The rows have to be there before the page is constructed: it loads its week then, and
        // nothing here asks it to read again.
        semanaDeExemplo();

        AgendaSemanalView pagina;
        for (int i = 0; i < semanas; ++i)
            clicar(pagina, "proximaSemana");
        QTableWidget* g = grade(pagina);
        const int c = coluna(g, dia);
        const int r = linha(g, hora);
        // Checked before the cell is read, since a row or column of -1 has no item. The message
        // names the day and time that were looked for.
        QVERIFY2(c >= 0 && r >= 0, qPrintable(dia + QLatin1Char(' ') + hora));
        QCOMPARE(g->item(r, c)->text(), esperado);
        QCOMPARE(g->rowSpan(r, c), linhas);
    }

    // Columns: the working weekdays with their dates, holidays with their
    // reason; Saturday only once something is booked on it. The week moves.
    void paginaSemanalColunas()
    {
        semanaDeExemplo();
        AgendaSemanalView pagina;
        // Monday and Tuesday keep their columns although no one is attended on them; the header
        // gives the reason. Saturday and Sunday have neither hours nor bookings and are left out.
        QCOMPARE(cabecalhos(pagina),
            QStringList({ "Segunda 03/03 Feriado: Carnaval (segunda-feira)",
                "Terça 04/03 Feriado: Carnaval (terça-feira)", "Quarta 05/03", "Quinta 06/03",
                "Sexta 07/03" }));
        QCOMPARE(grade(pagina)->verticalHeaderItem(0)->text(), QStringLiteral("08h00"));
        // The last row starts at 17h45 and ends with the working day at 18h00.
        QCOMPARE(grade(pagina)->verticalHeaderItem(grade(pagina)->rowCount() - 1)->text(),
            QStringLiteral("17h45"));

        clicar(pagina, "semanaAnterior");
        QCOMPARE(cabecalhos(pagina).first(), QStringLiteral("Segunda 24/02"));
        clicar(pagina, "hoje");
        // segunda() is the Monday of the week shown. "hoje" goes back to the week of the fixed
        // clock, 03/03 to 07/03, whichever week was on screen.
        QCOMPARE(pagina.segunda(), QDate(2025, 3, 3));

        // Saturday has no working hours and 19h00 is later than any closing time, so the grid has
        // to grow by a column and downwards to show it.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, inicio_atendimento, fim_atendimento, id_paciente, nome_paciente) "
            "VALUES (7, 1, 'Sessão', '01h00', '19h00', '20h00', 2, 'Bruno')")));
        // The row was inserted behind the page's back, so it has to be told to read again.
        pagina.carregar();
        QCOMPARE(cabecalhos(pagina).last(), QStringLiteral("Sábado 08/03"));
        // 19h45 is the last quarter of an appointment that ends at 20h00; the rows follow the
        // bookings and not just the working hours.
        QCOMPARE(grade(pagina)->verticalHeaderItem(grade(pagina)->rowCount() - 1)->text(),
            QStringLiteral("19h45"));
    }

    // A booking's block at the page widths of a 1024 and a 1366 window: the
    // time and (with room for three lines) the service always show, each on
    // one line; the name takes the lines between them, its last one elided
    // when it goes on; every line drawn fits the day's width and the block's
    // height. The cell and its tool tip keep the whole text, as typed.
    void blocoDaGrade_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("servico");
        QTest::addColumn<QString>("fim"); // of a booking from 08h00
        QTest::addColumn<int>("largura"); // of the page
        QTest::addColumn<QStringList>("esperado"); // empty: see `nomeCortado`
        QTest::addColumn<bool>("nomeCortado");

        // Several given names and four surnames: 200 characters.
        const QString longo = QStringLiteral(
            "Ana Luísa Beatriz Cristina Fernanda Gabriela Heloísa Albuquerque Cavalcanti Vasconcelos "
            "Bragança Orléans Saxe-Coburgo Monteiro Pereira Nogueira Sampaio Figueiredo Magalhães Rodrigues "
            "Teixeira da Costa");
        const QString sessao = QStringLiteral("Sessão");
        const QString avaliacao = QStringLiteral("Avaliação neuropsicológica completa");
        // The page is 200 pixels narrower than the window named in the row's label. The label
        // keeps the row names of the two rounds apart.
        for (const int largura : { 824, 1166 }) {
            const char* const tela = largura < 1000 ? "1024" : "1366";
            QTest::addRow("long name, 50 minutes at %s", tela)
                << longo << sessao << "08h50" << largura << QStringList() << true;
            QTest::addRow("long name and service, 50 minutes at %s", tela)
                << longo << avaliacao << "08h50" << largura << QStringList() << true;
            // A single quarter of an hour is one grid row. That leaves no room for the service, so
            // only the time and a shortened name are expected.
            QTest::addRow("long name, 15 minutes at %s", tela)
                << longo << sessao << "08h15" << largura << QStringList() << true;
            QTest::addRow("short name, 50 minutes at %s", tela)
                << "Ana Sá" << sessao << "08h50" << largura
                << QStringList({ "08h00 - 08h50", "Ana Sá", sessao }) << false;
            QTest::addRow("short name, 15 minutes at %s", tela)
                << "Ana Sá" << sessao << "08h15" << largura << QStringList({ "08h00 - 08h15", "Ana Sá" })
                << false;
            // A name with angle brackets and an ampersand has to be drawn character by character,
            // never interpreted as rich text.
            QTest::addRow("markup in the name at %s", tela)
                << "<b>Ana</b> & Cia" << sessao << "08h50" << largura
                << QStringList({ "08h00 - 08h50", "<b>Ana</b> & Cia", sessao }) << false;
        }
        // A name written by another program may be megabytes: drawn like a
        // long one.
        QTest::newRow("megabyte name")
            << QStringLiteral("Ana ").repeated(1 << 18) << sessao << "08h50" << 824 << QStringList() << true;
        // A long service wraps into the lines a short name leaves.
        QTest::newRow("short name, long service, narrow day")
            << "Ana Sá" << avaliacao << "09h30" << 824
            << QStringList({ "08h00 - 09h30", "Ana Sá", "Avaliação", "neuropsicológica", "completa" })
            << false;
    }
    void blocoDaGrade()
    {
        QFETCH(QString, nome);
        QFETCH(QString, servico);
        QFETCH(QString, fim);
        QFETCH(int, largura);
        QFETCH(QStringList, esperado);
        QFETCH(bool, nomeCortado);
        // The duration is '00h50' in every row of data while the end varies, so the height of a
        // block has to come from its start and end times.
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                "tempo_atendimento, inicio_atendimento, fim_atendimento, data_referencia, "
                "id_paciente, nome_paciente) VALUES (4, 1, ?, '00h50', '08h00', ?, '', 1, ?)"),
            { servico, fim, nome }));
        AgendaSemanalView pagina;
        // Sized before it is shown and then waited for, because the widths of the columns and the
        // rectangles of the cells are only meaningful once the window has been laid out.
        pagina.resize(largura, 700);
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));
        QTableWidget* g = grade(pagina);
        const QTableWidgetItem* item
            = g->item(linha(g, QStringLiteral("08h00")), coluna(g, QStringLiteral("05/03")));
        QVERIFY(item);
        const QString horas = QStringLiteral("08h00 - ") + fim;
        const QString texto = horas + QLatin1Char('\n') + nome + QLatin1Char('\n') + servico;
        QCOMPARE(item->text(), texto);
        // The tool tip shows the text as typed: whole for any name a person
        // types, its start for one of megabytes.
        const QString dica = Telas::textoSimples(item->toolTip());
        // Up to 200 characters the tool tip has to match exactly. Beyond that it is checked for
        // being short, under 10000 characters, and for still holding the first 1000 of the name.
        if (nome.size() <= 200)
            QCOMPARE(item->toolTip(), TextoRico::dePlano(texto));
        else
            QVERIFY2(dica.size() < 10000 && dica.contains(nome.left(1000)),
                qPrintable(QString::number(dica.size())));

        // The grid's delegate does the drawing and can be asked which lines it draws for a cell,
        // so the wrapping is tested without reading pixels.
        const auto* bloco = dynamic_cast<const BlocoSemana*>(g->itemDelegate());
        QVERIFY(bloco);
        const QModelIndex indice = g->indexFromItem(item);
        // The lines are computed for the cell as it is laid out now and then measured with the
        // grid's own font, the width line by line and the height for all of them together.
        const QStringList linhas = bloco->linhas(indice);
        const QRect area = g->visualRect(indice);
        const QFontMetrics medidas(g->font());
        for (const QString& l : linhas)
            QVERIFY2(medidas.horizontalAdvance(l) <= area.width(), qPrintable(l));
        QVERIFY(linhas.size() * medidas.height() <= area.height());
        // Where the exact lines are known the comparison settles the matter; the checks below are
        // for names whose breaks depend on the font.
        if (!esperado.isEmpty()) {
            QCOMPARE(linhas, esperado);
            return;
        }

        // Room for three lines or more: the time, the name, the service.
        const bool comServico = area.height() >= 3 * medidas.height();
        // With a service there are at least the time, two lines of name and the service, 4 in all.
        // Without one, the time and a single line of name are enough.
        QVERIFY(linhas.size() >= (comServico ? 4 : 2));
        QCOMPARE(linhas.first(), horas);
        // A line counts as a beginning if it is the whole text, or if it ends in an ellipsis and
        // what stands before that starts the text. "Ana Luísa…" passes for "Ana Luísa Beatriz".
        // The blank before the ellipsis is trimmed, as the cut may fall after a word.
        const auto inicioDe = [](const QString& visto, const QString& inteiro) {
            return visto == inteiro
                || (visto.endsWith(QChar(0x2026)) && inteiro.startsWith(visto.chopped(1).trimmed()));
        };
        if (comServico)
            QVERIFY2(inicioDe(linhas.last(), servico), qPrintable(linhas.last()));
        // Leaves out the time at the top and, if drawn, the service at the bottom: of 5 lines with
        // a service the 3 in the middle belong to the name.
        const QStringList doNome = linhas.mid(1, linhas.size() - (comServico ? 2 : 1));
        QCOMPARE(doNome.last().endsWith(QChar(0x2026)), nomeCortado);
        // The name breaks at its blanks, so joining its lines with blanks has to give back the
        // start of the name, with no word lost or repeated between two lines.
        QVERIFY2(inicioDe(doNome.join(QLatin1Char(' ')), nome), qPrintable(doNome.join(QLatin1Char('|'))));
    }

    // A double click on an appointment opens that patient's weekly agenda; on
    // a free time it asks for an active patient, in name order, and opens
    // theirs with that weekday and time.
    void paginaSemanalCliqueDuplo()
    {
        semanaDeExemplo();
        // Zélia is registered but not active and must not be offered. Ana and Bruno have no state
        // given in init() and still count as active. Álvaro tests the order: by plain character
        // codes the accented letter would put him last.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (id, nome, estado) VALUES "
                                                    "(3, 'Álvaro', 'Ativo'), (4, 'Zélia', 'Alta')")));
        AgendaSemanalView pagina;
        QTableWidget* g = grade(pagina);

        QString titulo;
        // Registered before the double click, because opening the dialog holds up the signal until
        // it is closed. The callback has to close it, or the test would never get past the next
        // Q_EMIT.
        aoAbrirModal([&](QWidget* w) {
            titulo = w->windowTitle();
            qobject_cast<QDialog*>(w)->done(QDialog::Rejected);
        });
        // The signal is emitted directly with the cell's row and column, so no mouse position has
        // to be worked out and the page need not be on screen.
        Q_EMIT g->cellDoubleClicked(linha(g, QStringLiteral("14h00")), coluna(g, QStringLiteral("05/03")));
        QCOMPARE(titulo, QStringLiteral("Agenda Semanal - Ana Sá"));

        QStringList oferecidos;
        QString diaEscolhido, horaEscolhida;
        QString tituloEscolha, pergunta;
        aoAbrirModal([&](QWidget* w) {
            auto* escolha = w->findChild<CaixaNomes*>();
            QVERIFY(escolha);
            tituloEscolha = w->windowTitle();
            pergunta = w->findChild<QLabel*>()->text();
            for (int i = 0; i < escolha->count(); ++i)
                oferecidos << escolha->itemText(i);
            escolha->setCurrentIndex(escolha->findText(QStringLiteral("Bruno")));
            // Registered before accept(), since accepting the patient is what opens the next
            // dialog. It may run after the outer callback has ended, so it uses only variables of
            // the test function, which wait for the signal to finish.
            aoAbrirModal([&](QWidget* agenda) {
                titulo = agenda->windowTitle();
                diaEscolhido = agenda->findChild<QComboBox*>(QStringLiteral("dia"))->currentText();
                horaEscolhida = agenda->findChild<QComboBox*>(QStringLiteral("inicio"))->currentText();
                qobject_cast<QDialog*>(agenda)->reject(); // nothing typed: closes at once
            });
            qobject_cast<QDialog*>(w)->accept();
        });
        // 06/03 is the Thursday without Bruno's fortnightly appointment, so 08h30 is free and the
        // page asks for a patient first.
        Q_EMIT g->cellDoubleClicked(linha(g, QStringLiteral("08h30")), coluna(g, QStringLiteral("06/03")));
        QCOMPARE(tituloEscolha, QStringLiteral("Agenda Semanal"));
        QCOMPARE(pergunta, QStringLiteral("Paciente para Quinta às 08h30:"));
        // Álvaro comes before Ana, so accents are ignored in the order, and Zélia is missing.
        QCOMPARE(oferecidos, QStringList({ "Álvaro", "Ana Sá", "Bruno" }));
        QCOMPARE(titulo, QStringLiteral("Agenda Semanal - Bruno"));
        // The cell that was clicked is carried into the form: its column becomes the weekday and
        // its row the start time.
        QCOMPARE(diaEscolhido, QStringLiteral("Quinta"));
        QCOMPARE(horaEscolhida, QStringLiteral("08h30"));
        // Looking, choosing and closing without typing anything must raise no box, neither a
        // refusal nor a question about unsaved data.
        QVERIFY(Caixa::mostradas().isEmpty());

        Telas::botao(&pagina, QStringLiteral("Fechar"))->click();
    }

private:
    static QTableWidget* grade(QWidget& w) { return w.findChild<QTableWidget*>(QStringLiteral("grade")); }
    // The header holds the weekday, the date and perhaps a holiday's name, so a part of it,
    // "05/03", is searched for. -1 means that the day has no column in the week shown.
    static int coluna(QTableWidget* g, const QString& dia)
    {
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->horizontalHeaderItem(c)->text().contains(dia))
                return c;
        return -1;
    }
    // The row header is the time alone, so it has to match whole. Only times on a quarter of an
    // hour have a row.
    static int linha(QTableWidget* g, const QString& hora)
    {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->verticalHeaderItem(r)->text() == hora)
                return r;
        return -1;
    }
    static QStringList cabecalhos(QWidget& w)
    {
        QStringList r;
        QTableWidget* g = grade(w);
        // Headers are drawn on several lines. The breaks become blanks so that a whole header can
        // be compared as one string.
        for (int c = 0; c < g->columnCount(); ++c)
            r << g->horizontalHeaderItem(c)->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
        return r;
    }
    static void semanaDeExemplo()
    {
        // The national holidays are registered here and not in init(), so Carnival closes the
        // first two days only in the tests that ask for this week.
        Feriados::cadastrarNacionais();
        // The weekdays 4, 5 and 6 are Wednesday, Thursday and Friday. An empty reference date
        // makes an appointment weekly; Thursday's, 2025-03-13, makes it fortnightly from that day.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, "
            "inicio_atendimento, fim_atendimento, data_referencia, id_paciente, nome_paciente) VALUES "
            "(4, 1, 'Sessão', '01h00', '14h00', '15h00', '', 1, 'Ana Sá'), "
            "(5, 1, 'Sessão', '01h00', '09h00', '10h00', '2025-03-13', 2, 'Bruno'), "
            "(6, 1, 'Sessão', '01h00', '16h00', '17h00', '', 2, 'Bruno')")));
        // An exception sets one date apart from the weekly plan. With 0 as the original patient it
        // is somebody fitted into a free time, as Ana on 05/03; with 0 as the substitute it is a
        // cancellation, as Bruno's on 07/03.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original, descricao_atendimento_original, "
            "id_paciente_substituto, nome_paciente_substituto, id_atendimento_substituto, "
            "descricao_atendimento_substituto) VALUES "
            "('2025-03-05', '10h00', '11h00', 0, '', 0, '', 1, 'Ana Sá', 1, 'Sessão'), "
            "('2025-03-07', '16h00', '17h00', 2, 'Bruno', 1, 'Sessão', 0, '', 0, '')")));
    }
};

// A screen with room for the dialogs' designed sizes, the smallest the
// program is made for.
ORVELA_TESTE_MAIN_NA_TELA(TesteTelasSemanal, 1366, 768)
#include "tst_screens_semanal.moc"
