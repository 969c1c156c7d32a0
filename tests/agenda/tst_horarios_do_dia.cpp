/*
 * Checks the rows that make up a day of the agenda, the fields those rows carry, how stored times
 * are read, and the reader of many days. Apart from the time reading, the tests write working
 * hours, weekly slots, exceptions and recorded appointments, call a reader, and compare its rows
 * as short texts from descrever() or field by field. horariosDoDia() is held to fixed expectations
 * first and then serves as the reference for horariosDoPeriodo(). Fortnightly references and
 * exception dates are chosen relative to kSegunda, so moving it changes which weeks are on.
 */
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "agenda/Agenda.h"
#include "agenda/HorasAgenda.h"
#include "db/DbLocal.h"

#include <QApplication>

// The cases describe a Monday in the small texts of support/AgendaTeste.h,
// and the rows expected back as "start-end weekly-part [cancelado | encaixe
// Name]", where the weekly part is the booked patient or "livre".
namespace {

using namespace AgendaTeste;

const QDate kSegunda(2025, 3, 10);

QString descrever(const Agenda::HorarioDia& h)
{
    // A weekly id below 0 marks a free row; its start and end are still filled in, so they can be
    // printed either way.
    QString s = h.semanal.inicio + QLatin1Char('-') + h.semanal.fim + QLatin1Char(' ')
        + (h.semanal.id >= 0 ? h.semanal.nomePaciente : QStringLiteral("livre"));
    // The exception is appended to the weekly part, not put in its place, so a fit-in shows both
    // names: "08h00-08h50 Ana encaixe Bia".
    switch (h.tipo()) {
    case Agenda::HorarioDia::Tipo::Cancelado:
        return s + QStringLiteral(" cancelado");
    case Agenda::HorarioDia::Tipo::Encaixe:
        return s + QStringLiteral(" encaixe ") + h.excecao.nomePacienteSubstituto;
    default:
        return s;
    }
}

} // namespace

class TesteHorariosDoDia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void montarDia_data()
    {
        // Two working periods separated by "|"; either side may be empty, and "|" alone means no
        // working hours.
        QTest::addColumn<QString>("expediente");
        // "start-end Patient", with a reference date at the end when the slot is fortnightly.
        QTest::addColumn<QStringList>("semanais");
        // "start-end Original>Substitute": "Ana>" cancels Ana, ">Bia" fits Bia in where nobody was
        // booked, and "Ana>Bia" puts Bia in Ana's cancelled slot.
        QTest::addColumn<QStringList>("excecoes");
        // "start Patient" records an appointment and closes the day, unless "aberto" follows.
        QTest::addColumn<QStringList>("realizadas");
        QTest::addColumn<QString>("duracao");
        QTest::addColumn<QStringList>("esperado");

        const QStringList nada;
        // Proposals start every 15 minutes and may overlap each other. With one hour in
        // 08h00-09h30 the last start is 08h30, as 08h45 would end at 09h45.
        QTest::newRow("free grid, end of period included")
            << "08h00-09h30|14h00-15h00" << nada << nada << nada << "01h00"
            << QStringList { "08h00-09h00 livre", "08h15-09h15 livre", "08h30-09h30 livre",
                   "14h00-15h00 livre" };
        // Touching is not overlapping: 08h00-09h00 stays although Ana starts at 09h00. The starts
        // from 08h15 to 09h45 all run into 09h00-09h50, so the next proposal is 10h00.
        QTest::newRow("proposal overlapping a booked slot left out")
            << "08h00-11h00|" << QStringList { "09h00-09h50 Ana" } << nada << nada << "01h00"
            << QStringList { "08h00-09h00 livre", "09h00-09h50 Ana", "10h00-11h00 livre" };
        // Caio is written before Ana and so has the lower id, which decides between the two 08h00
        // rows. Booked slots are listed even outside the working hours.
        QTest::newRow("rows in start order, same start by weekly id")
            << "|14h00-15h00" << QStringList { "16h00-16h50 Bia", "08h00-08h50 Caio", "08h00-08h50 Ana" }
            << nada << nada << "01h00"
            << QStringList { "08h00-08h50 Caio", "08h00-08h50 Ana", "14h00-15h00 livre", "16h00-16h50 Bia" };
        // 3 March is one week before the tested Monday, an odd distance, so Ana is off. Her freed
        // slot still blocks the 09h00-10h00 proposal, leaving a single row.
        QTest::newRow("fortnightly, off week: free with its own times")
            << "09h00-10h00|" << QStringList { "09h00-09h50 Ana 2025-03-03" } << nada << nada << "01h00"
            << QStringList { "09h00-09h50 livre" };
        // The distance is now minus one week. In C++ a negative odd number % 2 is -1, so a check
        // for a remainder of 1 would take this week as on.
        QTest::newRow("fortnightly, off week, reference ahead")
            << "|" << QStringList { "09h00-09h50 Ana 2025-03-17" } << nada << nada << "01h00"
            << QStringList { "09h00-09h50 livre" };
        // 24 February is two weeks back, an even distance, so Ana has her slot.
        QTest::newRow("fortnightly, on week")
            << "09h00-10h00|" << QStringList { "09h00-09h50 Ana 2025-02-24" } << nada << nada << "01h00"
            << QStringList { "09h00-09h50 Ana" };
        QTest::newRow("fortnightly, on week, reference ahead")
            << "|" << QStringList { "09h00-09h50 Ana 2025-03-24" } << nada << nada << "01h00"
            << QStringList { "09h00-09h50 Ana" };
        // Bia's reference is the tested day itself, distance 0, so she is on. The slot Ana leaves
        // free has the same times and gives no second row.
        QTest::newRow("alternate fortnightly pair: only this week's patient")
            << "|" << QStringList { "09h00-09h50 Ana 2025-03-03", "09h00-09h50 Bia 2025-03-10" } << nada
            << nada << "01h00" << QStringList { "09h00-09h50 Bia" };
        // Three outcomes on a closed day: Ana is recorded and stays, Bia is not and her slot turns
        // free, Caio is not recorded either but his exception keeps the row.
        QTest::newRow("closed day: unrecorded slot turned free, excepted slot kept")
            << "|" << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia", "10h00-10h50 Caio" }
            << QStringList { "10h00-10h50 Caio>" } << QStringList { "08h00 Ana" } << "01h00"
            << QStringList { "08h00-08h50 Ana", "09h00-09h50 livre", "10h00-10h50 Caio cancelado" };
        // A record keeps a slot only when both start and patient match.
        QTest::newRow("closed day: a recorded start with another patient does not keep the slot")
            << "|" << QStringList { "08h00-08h50 Ana" } << nada << QStringList { "08h00 Bia" } << "01h00"
            << QStringList { "08h00-08h50 livre" };
        QTest::newRow("day marked but still open keeps every slot")
            << "|" << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" } << nada
            << QStringList { "08h00 Ana aberto" } << "01h00"
            << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" };
        QTest::newRow("cancelled slot blocks proposals and keeps its length")
            << "08h00-10h00|" << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>" }
            << nada << "01h00" << QStringList { "08h00-08h50 Ana cancelado", "09h00-10h00 livre" };
        QTest::newRow("fit-in in a cancelled slot")
            << "|" << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>Bia" } << nada
            << "01h00" << QStringList { "08h00-08h50 Ana encaixe Bia" };
        // The proposals from 08h00 to 08h45 overlap the fit-in; 09h00 starts just as it ends and
        // stays.
        QTest::newRow("fit-in in a free slot blocks overlapping proposals")
            << "08h00-10h00|" << nada << QStringList { "08h30-09h00 >Bia" } << nada << "01h00"
            << QStringList { "08h30-09h00 livre encaixe Bia", "09h00-10h00 livre" };
        QTest::newRow("fit-in over an off-week slot")
            << "|" << QStringList { "09h00-09h50 Ana 2025-03-03" } << QStringList { "09h00-09h50 >Bia" }
            << nada << "01h00" << QStringList { "09h00-09h50 livre encaixe Bia" };
        // Neither exception has a weekly slot or a proposal at its start, so each row takes its
        // times from the exception and its weekly part reads "livre".
        QTest::newRow("exception off the grid keeps a row of its own")
            << "|" << nada << QStringList { "08h10-08h40 >Bia", "11h05-11h55 Caio>" } << nada << "01h00"
            << QStringList { "08h10-08h40 livre encaixe Bia", "11h05-11h55 livre cancelado" };
        QTest::newRow("empty weekday") << "|" << nada << nada << nada << "01h00" << QStringList {};
        QTest::newRow("period shorter than the slot length")
            << "08h00-08h45|" << nada << nada << nada << "01h00" << QStringList {};
        // "1h" is not in the stored form, so no proposal can be measured, but the booked slot
        // still has to appear.
        QTest::newRow("unreadable slot length proposes nothing")
            << "08h00-10h00|" << QStringList { "08h00-08h50 Ana" } << nada << nada << "1h"
            << QStringList { "08h00-08h50 Ana" };
    }
    void montarDia()
    {
        QFETCH(QString, expediente);
        QFETCH(QStringList, semanais);
        QFETCH(QStringList, excecoes);
        QFETCH(QStringList, realizadas);
        QFETCH(QString, duracao);
        QFETCH(QStringList, esperado);

        const int nrDia = Agenda::nrDiaSemana(kSegunda);
        // Monday is 2 in the stored weekday numbers, while Qt's dayOfWeek() gives 1. The tests
        // below write the 2 directly and rely on this.
        QCOMPARE(nrDia, 2);
        gravarExpediente(nrDia, expediente);
        for (const QString& s : semanais)
            gravarSemanal(nrDia, s);
        for (const QString& e : excecoes)
            gravarExcecao(kSegunda, e);
        for (const QString& r : realizadas)
            gravarRealizada(kSegunda, r);
        // Rows of other days, which must not leak into this one.
        gravarExpediente(3, QStringLiteral("07h00-12h00|13h00-18h00"));
        gravarSemanal(3, QStringLiteral("08h00-08h50 Davi"));
        // The exception and the record below are exactly one week away, on the same weekday, so a
        // reader that matched by weekday instead of date would be caught. A leaked record could
        // also close the day.
        gravarExcecao(kSegunda.addDays(7), QStringLiteral("08h00-08h50 >Davi"));
        gravarRealizada(kSegunda.addDays(-7), QStringLiteral("08h00 Davi"));
        // A failed check inside a helper returns only from that helper, so the test has to stop
        // here itself; otherwise it would go on to compare rows built from incomplete data.
        if (QTest::currentTestFailed())
            return;

        QStringList obtido;
        for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(kSegunda, duracao))
            obtido << descrever(h);
        QCOMPARE(obtido, esperado);
    }

    // The parts of a row as the readers take them: a free proposal has the
    // asked length and no patient; a booked row and its exception carry the
    // stored fields.
    void partesDaLinha()
    {
        // 45 minutes with a 30-minute slot give two proposals, 14h00-14h30 and 14h15-14h45. With
        // the booked row that makes the 3 rows expected below.
        gravarExpediente(2, QStringLiteral("|14h00-14h45"));
        gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        gravarExcecao(kSegunda, QStringLiteral("08h00-08h50 Ana>Bia"));
        // No WHERE is needed, as the exception just written is the only one in the table.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE agenda_excecoes SET descricao_atendimento_substituto = 'Avaliação', "
                           "valor_substituto = 90, remarcar = 2, remarcada_para = '12/03 10h00'")));
        const QList<Agenda::HorarioDia> dia = Agenda::horariosDoDia(kSegunda, QStringLiteral("00h30"));
        // Has to pass before the at() calls below, which require an index within the list.
        QCOMPARE(dia.size(), 3);

        const Agenda::HorarioSemanal& marcado = dia.at(0).semanal;
        QVERIFY(marcado.id >= 0);
        QCOMPARE(marcado.idPaciente, 1);
        QCOMPARE(marcado.idAtendimento, 1);
        QCOMPARE(marcado.descricao, QStringLiteral("Sessão"));
        QCOMPARE(marcado.tempo, QStringLiteral("00h50"));
        QCOMPARE(marcado.valor, 150.0);
        // The same row carries both parts: Ana stays in the weekly slot as patient 1, and the
        // exception holds her as the original and Bia, patient 2, as the substitute.
        const Agenda::Excecao& e = dia.at(0).excecao;
        QVERIFY(e.id >= 0);
        QCOMPARE(e.data, kSegunda);
        QCOMPARE(e.idPacienteOriginal, 1);
        QCOMPARE(e.idPacienteSubstituto, 2);
        QCOMPARE(e.idAtendimentoSubstituto, 1);
        QCOMPARE(e.descricaoAtendimentoSubstituto, QStringLiteral("Avaliação"));
        QCOMPARE(e.valorSubstituto, 90.0);
        QCOMPARE(e.remarcar, 2);
        QCOMPARE(e.remarcadaPara, QStringLiteral("12/03 10h00"));

        for (const Agenda::HorarioDia& livre : dia.mid(1)) {
            QCOMPARE(livre.tipo(), Agenda::HorarioDia::Tipo::Livre);
            QCOMPARE(livre.semanal.id, -1);
            QCOMPARE(livre.excecao.id, -1);
            QCOMPARE(livre.semanal.tempo, QStringLiteral("00h30"));
            QCOMPARE(livre.semanal.idPaciente, 0);
            QVERIFY(livre.semanal.nomePaciente.isEmpty());
        }
        QCOMPARE(dia.at(2).semanal.fim, QStringLiteral("14h45"));
    }

    // A slot freed on its off week offers itself, not the patient who holds
    // it on the other weeks.
    void vagaLiberadaSemPaciente()
    {
        gravarSemanal(2, QStringLiteral("09h00-09h50 Ana 2025-03-03"));
        // There are no working hours, so the only row can come from the freed slot. It keeps its
        // own 50 minutes although one hour is asked for.
        const QList<Agenda::HorarioDia> dia = Agenda::horariosDoDia(kSegunda, QStringLiteral("01h00"));
        QCOMPARE(dia.size(), 1);
        QCOMPARE(dia.at(0).semanal.id, -1);
        QCOMPARE(dia.at(0).semanal.idPaciente, 0);
        QVERIFY(dia.at(0).semanal.nomePaciente.isEmpty());
        QCOMPARE(dia.at(0).semanal.valor, 0.0);
        QCOMPARE(dia.at(0).semanal.tempo, QStringLiteral("00h50"));
    }

    // No date is no day: not some weekday's agenda.
    void dataInvalida()
    {
        // Every weekday gets hours and a booking, so whatever weekday number a null date were
        // turned into would show up as rows. For a null date dayOfWeek() is 0, which a modulo
        // could easily map to a real day.
        for (int nr = 1; nr <= 7; ++nr) {
            gravarExpediente(nr, QStringLiteral("08h00-09h00|"));
            gravarSemanal(nr, QStringLiteral("10h00-10h50 Ana"));
        }
        QVERIFY(Agenda::horariosDoDia(QDate(), QStringLiteral("01h00")).isEmpty());
    }

    // The agenda goes on listing a holiday's appointments: the readers put the
    // day-off notice in front of them themselves.
    void feriadoComConsultas()
    {
        // 10 March is made both a holiday and a day without attendance; neither may remove the
        // bookings or the free proposal.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO feriados (nome, dia, mes, ativo) VALUES ('Aniversário da cidade', 10, 3, 1)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) "
                           "VALUES ('2025-03-10', '2025-03-10', 'Congresso')")));
        gravarExpediente(2, QStringLiteral("08h00-09h00|"));
        gravarSemanal(2, QStringLiteral("10h00-10h50 Ana"));
        gravarSemanal(2, QStringLiteral("11h00-11h50 Bia"));
        QStringList obtido;
        for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(kSegunda, QStringLiteral("01h00")))
            obtido << descrever(h);
        QCOMPARE(obtido, (QStringList { "08h00-09h00 livre", "10h00-10h50 Ana", "11h00-11h50 Bia" }));
    }

    // Only the stored form counts as a time; the rest neither blocks nor is blocked.
    void horasGuardadas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("minutos");
        // Midnight is a valid 0, which is why unreadable text has to give -1.
        QTest::newRow("start of day") << QStringLiteral("00h00") << 0;
        QTest::newRow("usual") << QStringLiteral("08h30") << 510;
        // Hours are not limited to 23: 25 * 60 = 1500. Minutes are, as 08h60 below is refused.
        QTest::newRow("past midnight") << QStringLiteral("25h00") << 1500;
        QTest::newRow("largest with two digits") << QStringLiteral("99h59") << 5999;
        QTest::newRow("three-digit hours") << QStringLiteral("100h00") << 6000;
        QTest::newRow("minutes over 59") << QStringLiteral("08h60") << -1;
        QTest::newRow("one-digit hours") << QStringLiteral("8h30") << -1;
        QTest::newRow("colon") << QStringLiteral("08:30") << -1;
        QTest::newRow("letter") << QStringLiteral("08h3a") << -1;
        // A full-width 8 counts as a digit for QChar::isDigit(), so only a check for the plain
        // characters 0 to 9 refuses it.
        QTest::newRow("wide digit") << QStringLiteral("0\uff18h30") << -1;
        QTest::newRow("hours only") << QStringLiteral("8h") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void horasGuardadas()
    {
        QFETCH(QString, texto);
        QFETCH(int, minutos);
        QCOMPARE(HorasAgenda::minutos(texto), minutos);
    }

    // The reader of many days gives, date by date, the rows of the one of a
    // day: weekly rows of every weekday, a fortnightly one, cancellations and
    // fit-ins (one off the grid) on several dates, a closed day, and rows of
    // dates outside the period.
    void periodoComoOsDias()
    {
        for (int nr = 1; nr <= 7; ++nr)
            gravarExpediente(nr, nr == 1 ? QString() : QStringLiteral("08h00-12h00|14h00-16h00"));
        for (int nr = 2; nr <= 7; ++nr) {
            gravarSemanal(nr, QStringLiteral("08h00-08h50 Ana"));
            // The 14 days cover both kinds of week: Bia is off on Monday 10 March, one week after
            // her reference, and on again on 17 March.
            gravarSemanal(nr, QStringLiteral("10h00-10h50 Bia 2025-03-03"));
            gravarSemanal(nr, QStringLiteral("14h00-14h50 Caio"));
        }
        gravarExcecao(kSegunda, QStringLiteral("08h00-08h50 Ana>"));
        gravarExcecao(kSegunda, QStringLiteral("09h10-09h40 >Davi"));
        gravarExcecao(kSegunda.addDays(3), QStringLiteral("14h00-14h50 Caio>Bia"));
        // Day 13 is the last one inside the period, Sunday 23 March. The exceptions on day 14 and
        // day -1 fall just outside and catch a limit that is off by one.
        gravarExcecao(kSegunda.addDays(13), QStringLiteral("11h00-11h30 >Ana"));
        gravarExcecao(kSegunda.addDays(14), QStringLiteral("11h00-11h30 >Caio"));
        gravarExcecao(kSegunda.addDays(-1), QStringLiteral("11h00-11h30 >Caio"));
        gravarRealizada(kSegunda.addDays(1), QStringLiteral("08h00 Ana"));
        gravarRealizada(kSegunda.addDays(2), QStringLiteral("08h00 Ana aberto"));
        gravarRealizada(kSegunda.addDays(14), QStringLiteral("08h00 Ana"));

        // Adds the ids, the weekday and the exception date, which descrever() leaves out, so that
        // rows which read alike but come from different records do not pass as equal. The arg()
        // calls apply only to the added text, not to the patient names.
        const auto linhas = [](const QList<Agenda::HorarioDia>& dia) {
            QStringList l;
            for (const Agenda::HorarioDia& h : dia)
                l << descrever(h) + QStringLiteral(" #%1/%2 %3 %4")
                                        .arg(h.semanal.id)
                                        .arg(h.excecao.id)
                                        .arg(h.semanal.diaDaSemana)
                                        .arg(h.excecao.data.toString(Qt::ISODate));
            return l;
        };
        const QList<QList<Agenda::HorarioDia>> periodo = Agenda::horariosDoPeriodo(kSegunda, 14, QStringLiteral("01h00"));
        // Each date has its own list, even when it is empty, so the index is the number of days
        // from the start.
        QCOMPARE(periodo.size(), 14);
        for (int i = 0; i < 14; ++i)
            QCOMPARE(linhas(periodo.at(i)), linhas(Agenda::horariosDoDia(kSegunda.addDays(i), QStringLiteral("01h00"))));
        // A null start gives no lists at all, not 14 empty ones.
        QVERIFY(Agenda::horariosDoPeriodo(QDate(), 14, QStringLiteral("01h00")).isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteHorariosDoDia)
#include "tst_horarios_do_dia.moc"
