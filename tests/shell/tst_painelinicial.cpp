// The home panel: the greeting by the hour, today's consultations from the
// day's agenda, the amounts receivable and what it does when a read fails.
#include "support/AgendaTeste.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "notices/AvisosFalhas.h"
#include "reminders/Confirmacoes.h"
#include "shell/PainelInicial.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <algorithm>

// Days are Monday 10 March 2025, described in the small texts of
// support/AgendaTeste.h, plus the day without attendance: "feriado <name>"
// (a holiday on the date) or "folga <reason>" (a period without attendance);
// today's consultations come back as "start-end name service".
namespace {

using namespace AgendaTeste;

// A Monday, which the agenda helpers receive as weekday 2. The fixed clock, the weekly bookings
// and the exceptions have to agree on this day, or the panel would find nothing for today.
const QDate kSegunda(2025, 3, 10);

// Writes the day without attendance from its small text. The first word picks the table, and an
// empty text writes nothing, so data rows for ordinary days can pass "".
void gravarSemAtendimento(const QString& texto)
{
    if (texto.isEmpty())
        return;
    const QString tipo = texto.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space: "feriado Dia da Cidade" gives "Dia da Cidade", while
    // "folga " gives an empty string, which is how a day off without a reason is written.
    const QString nome = texto.section(QLatin1Char(' '), 1);
    if (tipo == QLatin1String("feriado")) {
        // A holiday is stored as day and month without a year, here 10 and 3.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes, nacional, ativo) VALUES (?,?,?,0,1)"),
            { nome, kSegunda.day(), kSegunda.month() }));
    } else {
        // The period runs from 9 to 11 March 2025, so the day under test lies inside it and not on
        // one of its ends.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES (?,?,?)"),
            { kSegunda.addDays(-1).toString(Qt::ISODate), kSegunda.addDays(1).toString(Qt::ISODate), nome }));
    }
}

// An invalid variant writes no row at all, while a valid but null one writes a row whose name is
// NULL. saudacao() needs both cases, so the test is isValid() and not isNull().
void gravarNome(const QVariant& nome)
{
    if (nome.isValid())
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, ?)"), { nome }));
}

// For a missing label it returns a text with the label's name, so the comparison in the test fails
// with a readable message instead of dereferencing a null pointer.
QString rotulo(PainelInicial& painel, const QString& nome)
{
    auto* l = painel.findChild<QLabel*>(nome);
    return l ? l->text() : QStringLiteral("(sem o rótulo %1)").arg(nome);
}

// The rows of "Consultas de hoje" as "start-end name service".
QStringList consultas(PainelInicial& painel)
{
    // Carries out pending deleteLater() calls, which otherwise wait for an event loop that these
    // tests do not run. Widgets already discarded by a refresh could still be found without this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* grade = painel.findChild<QWidget*>(QStringLiteral("gradeConsultas"));
    if (!grade)
        return { QStringLiteral("(sem a grade)") };
    auto* layout = qobject_cast<QGridLayout*>(grade->layout());
    QStringList linhas;
    // rowCount() of a grid layout does not shrink when widgets go away, so rows left empty are
    // expected here and are skipped below.
    for (int r = 0; r < layout->rowCount(); ++r) {
        QStringList colunas;
        // Only the first three columns belong to the text of a row. Column 3 holds the patient's
        // answer and is read separately in confirmacoesDeHoje().
        for (int c = 0; c < 3; ++c) {
            QLayoutItem* item = layout->itemAtPosition(r, c);
            QWidget* w = item ? item->widget() : nullptr;
            // Times and services are plain labels, while the name is a RotuloNome whose shown text
            // comes from texto(). An empty cell or another kind of widget adds nothing.
            if (auto* l = qobject_cast<QLabel*>(w))
                colunas << l->text();
            else if (auto* nome = qobject_cast<RotuloNome*>(w))
                colunas << nome->texto();
        }
        if (!colunas.isEmpty())
            linhas << colunas.join(QLatin1Char(' '));
    }
    return linhas;
}

} // namespace

// Each test first writes its rows and sets the clock, then builds the panel, which reads both
// while it is constructed. What changes later reaches the panel through atualizar() or through a
// signal, and the tests then read the labels and frames by object name.
class TestePainelInicial : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Caixa::limpar();
        // Preferences are kept apart from the database, so stored birthday settings are removed
        // here; they could otherwise change whether the birthday box shows.
        Preferencias::loja().remove(QStringLiteral("aniversarios"));
        // The common starting point is Monday at 09:00, a "Bom dia" hour. Tests that need another
        // moment fix the clock again before they build the panel.
        Relogio::fixar(QDateTime(kSegunda, QTime(9, 0)));
    }
    void cleanup()
    {
        Relogio::liberar();
        // Runs after each test and data row, so a message box that a test did not expect fails the
        // very test that raised it.
        QVERIFY(Caixa::mostradas().isEmpty());
        AmbienteTeste::limparDados();
    }

    // The hours stand on both sides of each change: 11:59 is still "Bom dia" and 12:00 is "Boa
    // tarde", 17:59 is still "Boa tarde" and 18:00 is "Boa noite".
    void saudacao_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QVariant>("nome"); // invalid: no registration row
        QTest::addColumn<QString>("esperada");
        const QVariant semCadastro;
        QTest::newRow("midnight") << QTime(0, 0) << semCadastro << "Bom dia";
        QTest::newRow("11:59") << QTime(11, 59) << semCadastro << "Bom dia";
        QTest::newRow("12:00") << QTime(12, 0) << semCadastro << "Boa tarde";
        QTest::newRow("17:59") << QTime(17, 59) << semCadastro << "Boa tarde";
        QTest::newRow("18:00") << QTime(18, 0) << semCadastro << "Boa noite";
        QTest::newRow("23:59") << QTime(23, 59, 59) << semCadastro << "Boa noite";
        // The name is trimmed before it is cut at the first space. Cut first, the two leading
        // spaces would leave an empty first word and no name in the greeting.
        QTest::newRow("first word of the trimmed name")
            << QTime(9, 0) << QVariant("  Zaz Vevir Rodo") << "Bom dia, Zaz";
        // In this row and the next two there is no name to show, and the comma has to go along
        // with it: "Bom dia", not "Bom dia, ".
        QTest::newRow("empty name") << QTime(9, 0) << QVariant("") << "Bom dia";
        QTest::newRow("blank name") << QTime(9, 0) << QVariant("   ") << "Bom dia";
        QTest::newRow("NULL name") << QTime(9, 0) << QVariant(QMetaType(QMetaType::QString)) << "Bom dia";
        // The first word ends at the space before the img tag. What is left has to be shown
        // literally, so "<b>" must not turn into bold type nor "&amp;" into a lone ampersand.
        QTest::newRow("markup shown as typed")
            << QTime(13, 0) << QVariant("<b>Zé</b>&amp; <img src=x>") << "Boa tarde, <b>Zé</b>&amp;";
        // This emoji takes two UTF-16 units in a QString, so the row also shows that such a pair
        // gets through the cutting whole.
        QTest::newRow("emoji") << QTime(19, 0) << QVariant("🌟Lua Nova") << "Boa noite, 🌟Lua";
    }
    void saudacao()
    {
        QFETCH(QTime, hora);
        QFETCH(QVariant, nome);
        QFETCH(QString, esperada);
        gravarNome(nome);
        // Replaces the 09:00 of init(). It has to come before the panel is built, since the
        // greeting is read without a call to atualizar().
        Relogio::fixar(QDateTime(kSegunda, hora));
        PainelInicial painel;
        const QString cabecalho = rotulo(painel, QStringLiteral("cabecalho"));
        QCOMPARE(Telas::textoSimples(cabecalho),
            esperada + QStringLiteral("\nsegunda-feira, 10 de março de 2025"));
        // Looks at the label's raw text, because an image leaves no readable words and the
        // plain-text comparison alone might not reveal one.
        QVERIFY(!cabecalho.contains(QStringLiteral("<img")));
    }

    // A refresh follows the clock: a new date and hour after midnight.
    void atualizarSegueORelogio()
    {
        gravarNome(QStringLiteral("Zaz"));
        // Ten minutes before midnight the greeting is "Boa noite"; twenty minutes later it is "Bom
        // dia". Greeting, weekday, day, month and year therefore all have to be read again.
        Relogio::fixar(QDateTime(QDate(2025, 12, 31), QTime(23, 50)));
        PainelInicial painel;
        Relogio::fixar(QDateTime(QDate(2026, 1, 1), QTime(0, 10)));
        painel.atualizar();
        QCOMPARE(Telas::textoSimples(rotulo(painel, QStringLiteral("cabecalho"))),
            QStringLiteral("Bom dia, Zaz\nquinta-feira, 1 de janeiro de 2026"));
    }

    // The first four columns describe what is stored and the last two what the panel shows. An
    // empty expediente or semAtendimento means that no such row is written.
    void consultasDeHoje_data()
    {
        QTest::addColumn<QString>("expediente");
        QTest::addColumn<QStringList>("semanais");
        QTest::addColumn<QStringList>("excecoes");
        QTest::addColumn<QString>("semAtendimento");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QString>("resumo");

        const QStringList nada;
        const QString manha = QStringLiteral("08h00-12h00|");
        QTest::newRow("no working period")
            << "" << nada << nada << "" << nada << "Hoje não há expediente na agenda.";
        // Forty-five minutes of working time give the same summary as none at all, whereas the
        // four hours of the next row give "Nenhuma consulta marcada para hoje."
        QTest::newRow("working period shorter than an hour, nothing booked")
            << "08h00-08h45|" << nada << nada << "" << nada << "Hoje não há expediente na agenda.";
        QTest::newRow("working period, nothing booked")
            << manha << nada << nada << "" << nada << "Nenhuma consulta marcada para hoje.";
        QTest::newRow("one booked") << manha << QStringList { "09h00-09h50 Ana" } << nada << ""
                                    << QStringList { "09h00-09h50 Ana Sessão" } << "1 consulta";
        // The 19h00 booking is stored first but expected last, so the rows have to be sorted by
        // time. Bookings are also listed on a day without working hours.
        QTest::newRow("booked without working hours")
            << "" << QStringList { "19h00-19h50 Ana", "18h00-18h50 Bia" } << nada << ""
            << QStringList { "18h00-18h50 Bia Sessão", "19h00-19h50 Ana Sessão" } << "2 consultas";
        // Nothing after the ">" means that Ana's slot is cancelled and nobody takes it. She
        // disappears from the rows and from the count, which falls from 2 to 1.
        QTest::newRow("cancelled without substitute is left out")
            << manha << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" }
            << QStringList { "08h00-08h50 Ana>" } << "" << QStringList { "09h00-09h50 Bia Sessão" }
            << "1 consulta";
        // With the only booking gone, the summary speaks of no bookings and not of missing working
        // hours, because the working period is still there.
        QTest::newRow("only booking cancelled")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>" } << "" << nada
            << "Nenhuma consulta marcada para hoje.";
        // A name after the ">" takes over the slot: Davi replaces Ana with his own service, and
        // the slot still counts as one consultation.
        QTest::newRow("substitute in a cancelled slot")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>Davi" } << ""
            << QStringList { "08h00-08h50 Davi Avaliação" } << "1 consulta";
        // Nothing before the ">" means that no weekly booking is replaced. Caio is added to the
        // day, so the count rises to 2.
        QTest::newRow("fit-in into a free slot")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "10h00-10h30 >Caio" } << ""
            << QStringList { "08h00-08h50 Ana Sessão", "10h00-10h30 Caio Avaliação" } << "2 consultas";
        // A holiday does not hide what is already booked: the rows stay and their count follows
        // the holiday's name.
        QTest::newRow("holiday with two bookings")
            << manha << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" } << nada
            << "feriado Dia da Cidade" << QStringList { "08h00-08h50 Ana Sessão", "09h00-09h50 Bia Sessão" }
            << "🚫 Feriado: Dia da Cidade · 2 consultas";
        QTest::newRow("holiday without bookings") << manha << nada << nada << "feriado Dia da Cidade" << nada
                                                  << "🚫 Feriado: Dia da Cidade: não há atendimento hoje.";
        // The holiday takes precedence over the missing working hours, so the text is the same as
        // in the row above.
        QTest::newRow("holiday on a day without working hours")
            << "" << nada << nada << "feriado Dia da Cidade" << nada
            << "🚫 Feriado: Dia da Cidade: não há atendimento hoje.";
        // The label's raw text is compared, so the angle brackets of the reason have to arrive
        // there exactly as stored, without HTML escapes.
        QTest::newRow("day off with a reason, one booking")
            << manha << QStringList { "08h00-08h50 Ana" } << nada << "folga Congresso <CBP>"
            << QStringList { "08h00-08h50 Ana Sessão" } << "🚫 Sem atendimento: Congresso <CBP> · 1 consulta";
        // An empty reason is left out together with its colon. Otherwise the text would show two
        // colons with nothing between them.
        QTest::newRow("day off without a reason")
            << manha << nada << nada << "folga " << nada << "🚫 Sem atendimento: não há atendimento hoje.";
    }
    void consultasDeHoje()
    {
        QFETCH(QString, expediente);
        QFETCH(QStringList, semanais);
        QFETCH(QStringList, excecoes);
        QFETCH(QString, semAtendimento);
        QFETCH(QStringList, esperadas);
        QFETCH(QString, resumo);
        if (!expediente.isEmpty())
            gravarExpediente(2, expediente);
        for (const QString& s : semanais)
            gravarSemanal(2, s);
        for (const QString& e : excecoes)
            gravarExcecao(kSegunda, e);
        gravarSemAtendimento(semAtendimento);

        PainelInicial painel;
        QCOMPARE(consultas(painel), esperadas);
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")), resumo);
    }

    // Each row shows the patient's answer as a badge, the summary counts the
    // answers, and a newly stored answer refreshes the panel.
    void confirmacoesDeHoje()
    {
        // The four bookings cover the four cases of the badge: Ana was asked and has not answered,
        // Bia confirmed, Caio is not coming and Davi was never asked.
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        for (const char* s : { "08h00-08h50 Ana", "09h00-09h50 Bia", "10h00-10h50 Caio", "11h00-11h50 Davi" })
            gravarSemanal(2, QLatin1String(s));
        // Looks the patient up by name, so the test does not depend on the numbers the agenda
        // helper gives to patients.
        const auto id = [](const char* nome) {
            return BancoTeste::valor(
                QStringLiteral("SELECT id_paciente FROM agenda_semanal WHERE nome_paciente = ?"),
                { QLatin1String(nome) });
        };
        // Davi gets no reminder row, which is why his badge cell stays empty and reads "-" below.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, com_confirmacao) VALUES "
                           "('2025-03-10', '08h00', ?, 1), ('2025-03-10', '09h00', ?, 1), "
                           "('2025-03-10', '10h00', ?, 1)"),
            { id("Ana"), id("Bia"), id("Caio") }));
        // Each answer repeats the patient, date and time of a reminder written above. Ana has none
        // yet, so she is shown as still awaited.
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, resposta, "
                "respondido_em) VALUES ('1', ?, '2025-03-10', '09h00', 'confirmou', 't'), "
                "('2', ?, '2025-03-10', '10h00', 'nao_vai', 't')"),
            { id("Bia"), id("Caio") }));
        PainelInicial painel;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Finds the grid again on each call, as a refresh may have rebuilt it. A row without a
        // badge gives "-" and is not skipped, so the position in the list still tells which
        // booking it is.
        const auto selos = [&painel] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* layout = qobject_cast<QGridLayout*>(
                painel.findChild<QWidget*>(QStringLiteral("gradeConsultas"))->layout());
            QStringList textos;
            for (int r = 0; r < layout->rowCount(); ++r) {
                QLayoutItem* item = layout->itemAtPosition(r, 3);
                auto* l = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
                textos << (l ? l->text() : QStringLiteral("-"));
            }
            return textos;
        };
        QCOMPARE(selos(), (QStringList { "Aguardando resposta", "Confirmou", "Não vai", "-" }));
        // Only given answers are counted: Ana, who has not answered, and Davi, who was not asked,
        // appear in the 4 and nowhere else.
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")),
            QStringLiteral("4 consultas · 1 confirmou · 1 não vai"));

        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, resposta, "
                "respondido_em) VALUES ('3', ?, '2025-03-10', '08h00', 'confirmou', 't')"),
            { id("Ana") }));
        // The test does not call atualizar() here. The new badge can appear only if the panel
        // itself listens to this signal.
        Q_EMIT Confirmacoes::Notificador::instancia().atualizadas();
        QCOMPARE(selos(), (QStringList { "Confirmou", "Confirmou", "Não vai", "-" }));
        // Each answer has its own plural: two are "confirmaram" while a single refusal stays "não
        // vai".
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")),
            QStringLiteral("4 consultas · 2 confirmaram · 1 não vai"));
    }

    // Each refresh rebuilds the rows from the database, nothing kept.
    void atualizarRefazAsLinhas()
    {
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        PainelInicial painel;
        // Written after the panel has read the day with Ana in it. The single row expected below
        // shows both that her old row is gone and that Bia's was added.
        gravarExcecao(kSegunda, QStringLiteral("08h00-08h50 Ana>"));
        gravarSemanal(2, QStringLiteral("10h00-10h50 Bia"));
        painel.atualizar();
        QCOMPARE(consultas(painel), QStringList { "10h00-10h50 Bia Sessão" });
    }

    void aReceber_data()
    {
        // "patient charged closed amount paid"
        QTest::addColumn<QStringList>("realizadas");
        QTest::addColumn<QString>("esperado");
        const QString nenhum = QStringLiteral("Nenhum valor em aberto.");
        QTest::newRow("nothing") << QStringList() << nenhum;
        // Two appointments of one patient: 150 - 0 plus 150 - 100 makes 200, and the patient
        // counts once.
        QTest::newRow("one open patient")
            << QStringList { "1 1 1 150 0", "1 1 1 150 100" } << "R$ 200,00\n1 paciente com valor em aberto";
        // 1000 + 234.50 = 1234.50, written with a point for thousands and a comma for cents. The
        // paid 80 adds nothing, and patient 2 counts because of the other appointment.
        QTest::newRow("thousands and cents over two patients") << QStringList { "1 1 1 1000 0",
            "2 1 1 234.50 0", "2 1 1 80 80" } << "R$ 1.234,50\n2 pacientes com valor em aberto";
        // Patient 1 owes exactly 0.001 and patient 2 a tiny negative remainder of floating-point
        // arithmetic. Neither enters the sum or the count, which leaves patient 3 with 50.
        QTest::newRow("0.001 or less open, or rounding noise, is not counted")
            << QStringList { "1 1 1 0.001 0", "2 1 1 0.3 0.30000000000000004", "3 1 1 50 0" }
            << "R$ 50,00\n1 paciente com valor em aberto";
        // Either condition alone keeps an amount out: patient 1 is not to be charged, and the day
        // of patient 2 is not closed.
        QTest::newRow("not charged, or on a day still open")
            << QStringList { "1 0 1 150 0", "2 1 0 150 0" } << nenhum;
        QTest::newRow("paid in full") << QStringList { "1 1 1 150 150" } << nenhum;
        // The sum is made per patient before anything is left out: 150 - 200 = -50, plus 50, gives
        // 0. Adding up only the unpaid appointments would show 50.
        QTest::newRow("credit on one appointment offsets another")
            << QStringList { "1 1 1 150 200", "1 1 1 50 0" } << nenhum;
    }
    void aReceber()
    {
        QFETCH(QStringList, realizadas);
        QFETCH(QString, esperado);
        int n = 0;
        for (const QString& r : realizadas) {
            const QStringList c = r.split(QLatin1Char(' '));
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, fechamento_dia, "
                    "valor_cobrado, valor_pago) VALUES ('2025-03-03', ?, ?, ?, ?, ?, ?)"),
                { QStringLiteral("%1h00").arg(8 + n++, 2, 10, QLatin1Char('0')), c.at(0).toInt(),
                    c.at(1).toInt(), c.at(2).toInt(), c.at(3).toDouble(), c.at(4).toDouble() }));
        }
        PainelInicial painel;
        QCOMPARE(Telas::textoSimples(rotulo(painel, QStringLiteral("valorAReceber"))), esperado);
    }

    // A failing read is nothing to show, never a box, and the other parts
    // keep working.
    void leiturasQueFalham()
    {
        gravarNome(QStringLiteral("Zaz"));
        // With the table renamed, the query for open amounts really fails in the database, while
        // the other tables stay readable.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE agenda_realizada RENAME TO realizada_fora")));
        // Has to stand before the panel is built. It also makes the warning compulsory: QtTest
        // fails the test if the announced message never comes.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^\\[PainelInicial\\] leitura dos valores em aberto falhou")));
        {
            // The inner block destroys this panel before the table gets its name back, so the
            // second half starts with a new panel and one different failure.
            PainelInicial painel;
            QCOMPARE(
                rotulo(painel, QStringLiteral("valorAReceber")), QStringLiteral("Nenhum valor em aberto."));
            QVERIFY(Telas::textoSimples(rotulo(painel, QStringLiteral("cabecalho")))
                        .startsWith(QStringLiteral("Bom dia, Zaz\n")));
        }
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE realizada_fora RENAME TO agenda_realizada")));
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE meu_cadastro RENAME TO cadastro_fora")));
        PainelInicial painel;
        // The stored "Zaz" can no longer be read, so the greeting falls back to the form without a
        // name. No message is announced for this failure.
        QVERIFY(Telas::textoSimples(rotulo(painel, QStringLiteral("cabecalho")))
                    .startsWith(QStringLiteral("Bom dia\n")));
        // The usual text of an empty agenda, which shows that the failed reading of the name did
        // not stop the consultations from being read.
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")),
            QStringLiteral("Hoje não há expediente na agenda."));
    }

    // On a day with nothing to say the notice frames and the birthday box
    // stay hidden.
    void diaCalmoEscondeOsQuadros()
    {
        QWidget janela;
        // Made before the window is shown, so that the panel appears together with it. A child
        // added to a window already on screen stays hidden until it is shown itself.
        auto* painel = new PainelInicial(&janela);
        janela.show();
        for (const char* nome : { "quadroFalhas", "quadroFecharDias", "aniversarios" }) {
            auto* quadro = painel->findChild<QFrame*>(QString::fromLatin1(nome));
            QVERIFY2(quadro && !quadro->isVisible(), nome);
        }
        // The counterpart of the checks above: isVisible() is false for everything inside a hidden
        // window, so without one visible frame they would pass for the wrong reason.
        QVERIFY(painel->findChild<QFrame*>(QStringLiteral("cartao"))->isVisible());
    }

    // Last month's statement waits for its open days: the frame names them
    // while the automatic notices and the statement are on.
    void fecharDias_data()
    {
        // The value for the automatic notices, 1 for on and 0 for off. The statement's own setting
        // is on in all the rows.
        QTest::addColumn<int>("ativo");
        QTest::addColumn<QStringList>("abertos");
        QTest::addColumn<QString>("texto");

        QTest::newRow("one day")
            << 1 << QStringList { "2025-02-12" }
            << "⏳ <b>O aviso do valor de fevereiro/2025 ainda não saiu.</b> Falta fechar 1 dia "
               "(Fechar o Dia): 12/02.";
        // Days are joined by commas with "e" before the last one, and "dia" becomes "dias".
        QTest::newRow("three days") << 1 << QStringList { "2025-02-03", "2025-02-05", "2025-02-12" }
                                    << "⏳ <b>O aviso do valor de fevereiro/2025 ainda não saiu.</b> Falta "
                                       "fechar 3 dias (Fechar o Dia): "
                                       "03/02, 05/02 e 12/02.";
        QTest::newRow("automatic notices off") << 0 << QStringList { "2025-02-12" } << QString();
    }
    void fecharDias()
    {
        QFETCH(int, ativo);
        QFETCH(QStringList, abertos);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, avisos_automaticos_ativo) "
                           "VALUES (1, ?)"),
            { ativo }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT OR REPLACE INTO cfg_pagamento (id, aviso_mes_ativo) VALUES (1, 1)")));
        // Each listed date gets an appointment whose day was not closed, which is what holds the
        // statement back.
        for (const QString& dia : abertos)
            gravarRealizada(QDate::fromString(dia, Qt::ISODate), QStringLiteral("10h00 Ana aberto"));
        // Moves today to 5 March 2025, so that last month is February, where the open days lie.
        Relogio::fixar(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
        QWidget janela;
        auto* painel = new PainelInicial(&janela);
        janela.show();
        auto* quadro = painel->findChild<QFrame*>(QStringLiteral("quadroFecharDias"));
        QFETCH(QString, texto);
        QCOMPARE(quadro->isVisible(), !texto.isEmpty());
        // Also compared when the frame is hidden: with the notices off the label has to be empty,
        // so no old sentence waits behind the frame.
        QCOMPARE(quadro->findChild<QLabel*>()->text(), texto);
    }

    // The failure frame follows the failure list and the WhatsApp line, live.
    void falhas_data()
    {
        QTest::addColumn<int>("falhas");
        QTest::addColumn<int>("linha"); // 0 up, 1 down, 2 back up
        QTest::addColumn<QString>("cor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("botao");

        QTest::newRow("nada") << 0 << 0 << QString() << QString() << false;
        QTest::newRow("uma falha")
            << 1 << 0 << "214, 69, 69"
            << "⚠️ <b>1 aviso não foi enviado.</b> Os pacientes não receberam: veja quais e "
               "reenvie ou descarte."
            << true;
        // The line is up here just as in the row before, but it was down first. That alone turns
        // the red warning into the green message that the line is back.
        QTest::newRow("linha de volta")
            << 2 << 2 << "47, 158, 68"
            << "✅ <b>O WhatsApp voltou.</b> Reenvie os avisos que não saíram: 2 avisos "
               "não foram enviados."
            << true;
        // The message goes in as "<i>manutenção</i>" and has to come out escaped, while the
        // panel's own <b> stays markup. With no failed notice there is nothing to resend, hence no
        // button.
        QTest::newRow("linha caída sem falhas")
            << 0 << 1 << "176, 137, 0"
            << "⚠️ <b>O WhatsApp do Orvela está fora do ar.</b> &lt;i&gt;manutenção&lt;/i&gt;"
            << false;
        QTest::newRow("linha caída com falhas") << 3 << 1 << "176, 137, 0"
                                                << "⚠️ <b>O WhatsApp do Orvela está fora do ar.</b> "
                                                   "&lt;i&gt;manutenção&lt;/i&gt;<br>3 avisos não foram "
                                                   "enviados."
                                                << true;
    }
    void falhas()
    {
        QFETCH(int, falhas);
        QFETCH(int, linha);
        QWidget janela;
        // The panel exists before the line or the list changes, so the frame has to follow the
        // changes by itself; the test never calls atualizar().
        auto* painel = new PainelInicial(&janela);
        janela.show();
        // The two conditions build on each other: linha 1 runs only the first call, and linha 2
        // runs both, down and then up again.
        if (linha > 0)
            AvisosFalhas::definirWhatsAppDisponivel(false, QStringLiteral("<i>manutenção</i>"));
        if (linha > 1)
            AvisosFalhas::definirWhatsAppDisponivel(true, QString());
        QJsonArray lista;
        // The ids "1", "2", "3" differ, so each entry stands for a failure of its own and the
        // count equals falhas.
        for (int i = 0; i < falhas; ++i)
            lista.append(QJsonObject { { QStringLiteral("aviso_id"), QString::number(i + 1) } });
        AvisosFalhas::lerFalhas(200, QJsonObject { { QStringLiteral("falhas"), lista } });
        auto* quadro = painel->findChild<QFrame*>(QStringLiteral("quadroFalhas"));
        QFETCH(QString, cor);
        QFETCH(QString, texto);
        QFETCH(bool, botao);
        // Stands before the checks, because a failed one returns from the function and would skip
        // it. The checks below need only what the panel already shows.
        AvisosFalhas::detalhe::reiniciar();
        QCOMPARE(quadro->isVisible(), !texto.isEmpty());
        if (texto.isEmpty())
            return;
        QCOMPARE(quadro->findChild<QLabel*>()->text(), texto);
        QVERIFY(quadro->styleSheet().contains(QStringLiteral("rgba(%1, 0.14)").arg(cor)));
        QCOMPARE(quadro->findChild<QPushButton*>()->isVisible(), botao);
    }

    // Sending a holiday's appointments to the rescheduling list, from the
    // home panel's holiday notice, refreshes the whole panel.
    void feriadoEnviadoParaRemarcar()
    {
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        gravarSemanal(2, QStringLiteral("09h00-09h50 Bia"));
        gravarSemAtendimento(QStringLiteral("feriado Dia da Cidade"));
        QWidget janela;
        auto* painel = new PainelInicial(&janela);
        janela.show();
        auto* feriados = painel->findChild<QFrame*>(QStringLiteral("feriadosProximos"));
        auto* remarcacoes = painel->findChild<QFrame*>(QStringLiteral("remarcacoes"));
        QVERIFY(feriados && remarcacoes);
        QVERIFY(feriados->isVisible());
        QVERIFY(!remarcacoes->isVisible());

        // The answer has to be ready before the click, because the question comes up while click()
        // is still running.
        Caixa::responder(QMessageBox::Yes);
        // The button's object name carries the date of the holiday in ISO form, here that of
        // kSegunda.
        auto* enviar = painel->findChild<QPushButton*>(QStringLiteral("enviar_2025-03-10"));
        QVERIFY(enviar);
        enviar->click();
        QCOMPARE(Caixa::mostradas().size(), qsizetype(1)); // the question, and no failure
        QVERIFY(!feriados->isVisible());
        QVERIFY(remarcacoes->isVisible());
        // Both bookings have left the day, so the summary below changes to the holiday text
        // without a count.
        QCOMPARE(consultas(*painel), QStringList());
        QCOMPARE(rotulo(*painel, QStringLiteral("resumoConsultas")),
            QStringLiteral("🚫 Feriado: Dia da Cidade: não há atendimento hoje."));
    }

    // Building the panel puts no window of its own on the screen, whatever
    // its notice boxes have to say; they show with the page.
    void construirNaoAbreJanelas()
    {
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        gravarSemAtendimento(QStringLiteral("feriado Dia da Cidade"));
        // A cancelled slot one week earlier. Marked for rescheduling by the next statement, it
        // gives the rescheduling box something to show.
        gravarExcecao(kSegunda.addDays(-7), QStringLiteral("08h00-08h50 Ana>"));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE agenda_excecoes SET remarcar = 1")));
        // Born on 11 March, the day after the fixed date, so the birthday box has an entry for
        // tomorrow.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO meus_pacientes (nome, data_nascimento) VALUES ('Zé', '1990-03-11')")));
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        janela.show();
        // Unlike in the tests above, the window is already on screen. The panel stays hidden for
        // now, and only a box shown without a parent could add a window.
        auto* painel = new PainelInicial(&janela);
        const QWidgetList janelas = QApplication::topLevelWidgets();
        // The one visible window is janela itself. A notice box that called show() before it had a
        // parent would be counted as a second one.
        QCOMPARE(
            std::count_if(janelas.cbegin(), janelas.cend(), [](QWidget* w) { return w->isVisible(); }), 1);
        layout->addWidget(painel);
        // Needed because the panel joined a window that was already visible. Until this call its
        // boxes are hidden along with it.
        painel->show();
        for (const char* nome : { "feriadosProximos", "remarcacoes", "aniversarios" }) {
            auto* quadro = painel->findChild<QFrame*>(QString::fromLatin1(nome));
            QVERIFY2(quadro && quadro->isVisible(), nome);
        }
    }

    // Names of any length cost what short ones do: each shows cut to what
    // fits its place, and the page asks for no more width.
    void nomesLongos()
    {
        // 1 << 20 is 1,048,576 characters, and W is among the widest letters, so both the length
        // and the drawn width are put to the test.
        const QString longo = QString(1 << 20, QLatin1Char('W'));
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        gravarSemanal(2, QStringLiteral("08h00-08h50 Ana"));
        // The name is written straight into the table, after the booking was made with a short
        // one.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("UPDATE agenda_semanal SET nome_paciente = ?"), { longo }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (nome, data_nascimento) VALUES (?, '1990-03-10')"),
            { longo }));
        gravarNome(longo);
        QWidget janela;
        auto* painel = new PainelInicial(&janela);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(painel);
        janela.resize(1166, 700);
        janela.show();
        const QStringList linhas = consultas(*painel);
        QCOMPARE(linhas.size(), qsizetype(1));
        QVERIFY(linhas.first().startsWith(QStringLiteral("08h00-08h50 WWW")));
        // Apart from the name, the row has "08h00-08h50 " with 12 characters and " Sessão" with 7,
        // 19 in all. Staying under kMaximo + 20 therefore means a name of at most kMaximo
        // characters.
        QVERIFY(linhas.first().size() < RotuloNome::kMaximo + 20);
        auto* aniversario = painel->findChild<RotuloNome*>(QStringLiteral("entradasAniversarios"));
        QVERIFY(aniversario && aniversario->texto(0).size() < RotuloNome::kMaximo + 40);
        // The greeting and the date line add 44 characters to the name on this day, which the
        // allowance of 60 covers.
        QVERIFY(Telas::textoSimples(rotulo(*painel, QStringLiteral("cabecalho"))).size()
            < RotuloNome::kMaximo + 60);
        // The window was set to this width above. A larger minimum would mean that a long name can
        // push the page wider.
        QVERIFY(janela.minimumSizeHint().width() < 1166);
    }

    // A busy day scrolls inside the panel: the window can stay inside the
    // screen.
    void diaCheioCabeNaTela()
    {
        gravarExpediente(2, QStringLiteral("06h00-22h00|"));
        // One booking for each hour from 06h00 to 21h00, which makes the 16 rows expected below.
        for (int h = 6; h < 22; ++h)
            gravarSemanal(2, QStringLiteral("%1h00-%1h50 Ana").arg(h, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < 30; ++i) {
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meus_pacientes (nome, data_nascimento) VALUES (?, '1990-03-10')"),
                { QStringLiteral("Aniversariante %1").arg(i) }));
        }
        QWidget janela;
        auto* painel = new PainelInicial(&janela);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(painel);
        janela.show();
        // The rows are all there although they do not fit at once: the panel scrolls and drops
        // nothing.
        QCOMPARE(consultas(*painel).size(), qsizetype(16));
        QVERIFY(painel->findChild<QFrame*>(QStringLiteral("aniversarios"))->isVisible());
        // The limit is half the usable height of the screen in use, so it does not depend on a
        // fixed resolution. A minimum that grew with the 16 rows and 30 birthdays would go past
        // it.
        QVERIFY(janela.minimumSizeHint().height()
            < QGuiApplication::primaryScreen()->availableGeometry().height() / 2);
    }

    void botoesPedemAsPaginas_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("sinal");
        QTest::newRow("daily agenda") << "Abrir a Agenda do Dia" << 0;
        QTest::newRow("weekly agenda") << "Agenda Semanal" << 1;
        QTest::newRow("patients") << "Pacientes" << 2;
        QTest::newRow("finance") << "Abrir o Financeiro" << 3;
    }
    void botoesPedemAsPaginas()
    {
        QFETCH(QString, botao);
        QFETCH(int, sinal);
        PainelInicial painel;
        // The "sinal" column of the data is an index into this list, so both have to keep the same
        // order.
        QList<QSignalSpy*> espioes = { new QSignalSpy(&painel, &PainelInicial::pedirAgendaDia),
            new QSignalSpy(&painel, &PainelInicial::pedirAgendaSemanal),
            new QSignalSpy(&painel, &PainelInicial::pedirPacientes),
            new QSignalSpy(&painel, &PainelInicial::pedirFinanceiro) };
        QPushButton* b = Telas::botao(&painel, botao);
        QVERIFY(b);
        b->click();
        // The other three counts have to be 0, so a button that asks for two pages at once fails
        // as well.
        for (int i = 0; i < espioes.size(); ++i)
            QCOMPARE(espioes.at(i)->count(), i == sinal ? 1 : 0);
        qDeleteAll(espioes);
    }
};

ORVELA_TESTE_MAIN(TestePainelInicial)
#include "tst_painelinicial.moc"
