/*
 * Builds the daily agenda page, its dialogs and the two notice panels over a small test database
 * with the clock held still, then works them through their buttons and checks what comes out.
 * Widgets are found by object name, and answers to message boxes are queued in Caixa before the
 * click that will ask. A test then reads the table, the boxes shown and the database rows. Caixa,
 * Relogio and the session are shared by the whole process, so init resets the first two before
 * each test. The consult-only session stays in force, so the test that enters it has to come after
 * the others.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ColunasTeste.h"
#include "support/Modal.h"
#include "support/ServidorApiTeste.h"

#include "agenda/AgendaDiaView.h"
#include "agenda/EncaixeDialog.h"
#include "agenda/FeriadosProximosPainel.h"
#include "agenda/RemarcacoesPainel.h"
#include "agenda/RemarcarDialog.h"
#include "app/Relogio.h"
#include "reminders/Confirmacoes.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"
#include "ui/TextoRico.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

#include <memory>

// The daily agenda page and the two notice panels as a user drives them:
// selecting rows, clicking actions, answering the questions. The last test
// turns the process consult-only.
namespace {

// A Monday, which is why the seeded weekday number is 2. The SQL and the expected texts repeat
// this date as literals ('2025-03-10', 10/03/2025), so moving it means changing those too.
const QDate kSegunda(2025, 3, 10);

// Seeds one Monday morning with one row of each kind: 08h00 booked for Ana, 09h00 a fit-in for
// Caio, 10h00 Bia's weekly booking cancelled for this date, and 11h00 left free. Stops at the
// first statement that fails, so init fails instead of a later check.
bool semear()
{
    // Some values are chosen to tell cases apart. The booking costs 150 while the service costs
    // 120, Ana's name carries markup that must show literally, and patients have the state
    // 'Ativo', empty or 'Inativo', of which just the last is left out of the patient list.
    for (const char* sql :
        { "INSERT INTO meus_pacientes (id, nome, estado) VALUES (1, '<b>Ana</b>', 'Ativo'), (2, 'Bia', ''), "
          "(3, 'Caio', 'Ativo'), (4, 'Álvaro', ''), (5, 'Zé Inativo', 'Inativo')",
            "INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico) VALUES "
            "(1, 'Sessão', '01h00', 120, 'Semanal')",
            "INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha) VALUES (2, 1, "
            "'08h00', "
            "'12h00')",
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, "
            "inicio_atendimento, fim_atendimento, valor_atendimento, id_paciente, nome_paciente) VALUES "
            "(2, 1, 'Sessão', '01h00', '08h00', '09h00', 150, 1, '<b>Ana</b>'), "
            "(2, 1, 'Sessão', '01h00', '10h00', '11h00', 150, 2, 'Bia')",
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original) VALUES ('2025-03-10', '10h00', '11h00', 2, "
            "'Bia', 1)",
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_substituto, "
            "nome_paciente_substituto, id_atendimento_substituto, descricao_atendimento_substituto) VALUES "
            "('2025-03-10', '09h00', '10h00', 3, 'Caio', 1, 'Sessão')" })
        if (!BancoTeste::executar(QString::fromUtf8(sql)))
            return false;
    return true;
}

// Everything the day's actions could write, as one text.
QString retrato()
{
    // Compared before and after an action to show that it wrote nothing. Rows are read by id, so
    // equal contents give equal text. A NULL and an empty string look alike here.
    QStringList partes;
    for (const char* tabela : { "agenda_realizada", "agenda_excecoes", "mp_pagamento_consulta" }) {
        QSqlQuery q(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(tabela)));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                partes << q.value(i).toString();
        // Closes each table's part, so a value cannot pass from the end of one table to the start
        // of the next unnoticed.
        partes << QStringLiteral("|");
    }
    return partes.join(QLatin1Char(' '));
}

// Selects the row starting at `inicio` whose situation is `situacao`.
bool selecionar(QTableWidget* t, const QString& inicio, const QString& situacao)
{
    // Column 0 is the start time and column 5 the situation. Asking for both makes each call a
    // check of the row's state as well as a selection. The first match wins, and with no match the
    // selection stays as it was, so a false result also serves to show that a row is gone.
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text() == inicio && t->item(r, 5)->text() == situacao) {
            t->selectRow(r);
            return true;
        }
    return false;
}

// Gives null when no button has that object name, so the names used by the page and panels are
// part of what these tests depend on.
QPushButton* botao(QWidget* w, const QString& nome)
{
    return w->findChild<QPushButton*>(nome);
}

// The reference queue as "acao motivo paciente data horario", oldest first.
QString filaDeReferencias()
{
    // IFNULL is needed because joining NULL with || gives NULL, and group_concat skips NULLs: a
    // row without a reason would vanish from the text. The inner ORDER BY sets the order of the
    // entries. An empty queue gives an empty string.
    return BancoTeste::valor(
        QStringLiteral("SELECT group_concat(acao || ' ' || IFNULL(motivo, '-') || ' ' || "
                       "id_paciente || ' ' || data || ' ' || horario, '|') FROM (SELECT * "
                       "FROM referencias_fila ORDER BY id)"))
        .toString();
}

// The text a standard button of a message box shows.
QString textoDoBotao(QMessageBox::StandardButton botao)
{
    // Asks Qt for the label through a box that is never shown, so the comparison follows whatever
    // translation is in force instead of a fixed word.
    QMessageBox caixa;
    caixa.setStandardButtons(botao);
    return caixa.button(botao)->text();
}

// Reading the shown boxes also empties the record, so a second call would find just the boxes that
// appeared in between.
bool algumaCaixa(const QString& titulo)
{
    for (const Caixa::Registro& r : Caixa::mostradas())
        if (r.titulo == titulo)
            return true;
    return false;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and runs init again for each row of a
// data-driven test. Tests therefore start from the same seeded day, and the position of
// somenteConsulta at the end matters.
class TesteTelasAgendaDia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Everything is reset before a page exists, because a page reads the date and the day's rows
    // as it is built. At 07:00 the whole seeded morning is still ahead. A failed check here makes
    // Qt Test skip the test itself.
    void init()
    {
        Caixa::limpar();
        Relogio::fixar(QDateTime(kSegunda, QTime(7, 0)));
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(semear());
    }
    // Runs once after the last test and gives the process its real clock back before the test data
    // is removed.
    void cleanupTestCase()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // What the page shows on opening and after a change of date, without any action on the
    // sessions.
    void pagina()
    {
        // A holiday is stored by day and month with no year, so this one falls on the fixed
        // Monday. Its name carries tags to show that the notice does not interpret them.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('<i>Festa</i>', 10, 3)")));
        AgendaDiaView v;
        // No date is passed in: the page opens on the day given by the fixed clock.
        QCOMPARE(v.data(), kSegunda);
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        QCOMPARE(t->horizontalHeaderItem(6)->text(), QStringLiteral("Confirmação"));
        QVERIFY(!t->isColumnHidden(6));
        // The page is never shown in this test, so isVisible would be false for every child.
        // isVisibleTo asks whether the button would appear once the page does.
        QVERIFY(botao(&v, QStringLiteral("pedirConfirmacao"))->isVisibleTo(&v));
        auto* aviso = v.findChild<QLabel*>(QStringLiteral("aviso"));
        QCOMPARE(aviso->textFormat(), Qt::PlainText);
        QVERIFY(aviso->text().startsWith(QStringLiteral("Feriado: <i>Festa</i>")));
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        QCOMPARE(t->item(t->currentRow(), 2)->text(), QStringLiteral("<b>Ana</b>"));
        // The price comes from the weekly booking (150), not from the service's own 120.
        QCOMPARE(t->item(t->currentRow(), 4)->text(), QStringLiteral("R$ 150,00"));
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Cancelada")));
        QVERIFY(selecionar(t, QStringLiteral("09h00"), QStringLiteral("Encaixe")));

        // Moving to another date and back.
        v.findChild<QDateEdit*>(QStringLiteral("data"))->setDate(kSegunda.addDays(1));
        QCOMPARE(v.data(), kSegunda.addDays(1));
        // Only weekday 2 has working hours and bookings in the seed, so the Tuesday has no such
        // row. This also shows that the date field reloads the table by itself.
        QVERIFY(!selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        // The second way to change the date, called from code instead of through the date field.
        // It has to reload the rows just the same.
        v.irPara(kSegunda);
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));

        QSignalSpy fechar(&v, &AgendaDiaView::solicitarFechar);
        botao(&v, QStringLiteral("fechar"))->click();
        QCOMPARE(fechar.count(), 1);
    }

    // A 200-character name on an 800-px page: every other column shows
    // whole beside it, with no sideways scroll bar; the name elides, whole in
    // its tool tip, and a click on it scrolls nothing away. A wider page
    // gives it its width back.
    void nomeLongoNaoEmpurraAsColunas()
    {
        const QString nome
            = QStringLiteral("Maria Aparecida Conceição dos Santos Albuquerque Sá ").repeated(4);
        // The phrase has 52 characters with its final space, and 4 × 52 = 208. The check also
        // fails if the accented letters were read as more than one character each.
        QCOMPARE(nome.size(), 208);
        // The name is kept both in the weekly booking and in the patient's record. Both are
        // changed, so the table shows the long one whichever it reads.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE agenda_semanal SET nome_paciente = ? WHERE id_paciente = 1"), { nome }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET nome = ? WHERE id = 1"), { nome }));
        AgendaDiaView v;
        v.resize(800, 500);
        v.show();
        // Column widths are real only once the window has been laid out on screen, so the
        // measurements have to wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        const int linha = t->currentRow();
        QCOMPARE(t->item(linha, 2)->text(), nome);
        // Checks each column but the name (column 2) for being whole in this row, and then that
        // nothing scrolls sideways. It is reused after the page is widened.
        const auto colunasInteiras = [&] {
            for (int c = 0; c < t->columnCount(); ++c)
                if (c != 2 && !ColunasTeste::inteira(t, linha, c))
                    return false;
            return ColunasTeste::semRolagemLateral(t);
        };
        // Widths settle through events after the window appears, so the check is repeated until it
        // holds instead of being made once.
        QTRY_VERIFY(colunasInteiras());
        QVERIFY(!ColunasTeste::inteira(t, linha, 2));
        // Qt tool tips can be read as rich text, so the expected tip is the name passed through
        // dePlano, not the bare name.
        QCOMPARE(ColunasTeste::dica(t, linha, 2), TextoRico::dePlano(nome));
        // A click makes the cell current, and an item view normally scrolls to bring the current
        // cell into view. Column 0 still at position 0 shows that no sideways scroll took place.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->item(linha, 2)).center());
        QCOMPARE(t->columnViewportPosition(0), 0);

        // The width is the name's own size hint plus 1000 pixels for the other columns and
        // margins, so it follows the font in use.
        v.resize(t->sizeHintForIndex(t->model()->index(linha, 2)).width() + 1000, 500);
        QTRY_VERIFY2(ColunasTeste::inteira(t, linha, 2), qPrintable(ColunasTeste::medidas(t, linha, 2)));
        QVERIFY(colunasInteiras());
    }

    // One path through the day's actions: charge an absence, fit a patient in, close the day and
    // reopen it. Each step relies on the state left by the one before.
    void acoesDaPagina()
    {
        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        botao(&v, QStringLiteral("faltaCobrada"))->click();
        // The three values are joined as text: not present (0), charged (1), amount 150, which
        // gives 01150. The amount is again the booking's 150 and not the service's 120.
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT compareceu || cobrar || valor_cobrado FROM agenda_realizada "
                                    "WHERE horario = '08h00'")),
            QVariant(QStringLiteral("01150")));
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Falta cobrada")));

        // The fit-in dialog lists active patients only, ignoring accents when
        // ordering, and proposes the service's price.
        QVERIFY(selecionar(t, QStringLiteral("11h00"), QStringLiteral("Livre")));
        // Filled inside the dialog and compared after it closes, because the dialog's widgets may
        // be gone by then.
        QStringList oferecidos;
        // Has to be set before the click: the dialog is modal, so click does not return until the
        // handler has accepted it. That is also why capturing local variables by reference works
        // here.
        aoAbrirModal([&](QWidget* d) {
            auto* pacientes = d->findChild<QComboBox*>(QStringLiteral("paciente"));
            for (int i = 0; i < pacientes->count(); ++i)
                oferecidos << pacientes->itemText(i);
            // findText gives -1 for a missing name, which would clear the choice, and the check
            // for Bia at 11h00 below would then fail.
            pacientes->setCurrentIndex(pacientes->findText(QStringLiteral("Bia")));
            static_cast<QDialog*>(d)->accept();
        });
        botao(&v, QStringLiteral("encaixar"))->click();
        // Álvaro comes before Bia, where a plain comparison of character codes would put Á after
        // Caio. Álvaro and Bia have an empty state and still count as active, while 'Zé Inativo'
        // is left out.
        QCOMPARE(oferecidos,
            (QStringList { QStringLiteral("<b>Ana</b>"), QStringLiteral("Álvaro"), QStringLiteral("Bia"),
                QStringLiteral("Caio") }));
        QVERIFY(selecionar(t, QStringLiteral("11h00"), QStringLiteral("Encaixe")));
        QCOMPARE(t->item(t->currentRow(), 2)->text(), QStringLiteral("Bia"));

        // Closing the day asks, then closes; every action that changes the
        // day is then disabled until it is reopened.
        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("fecharDia"))->click();
        QVERIFY(
            v.findChild<QLabel*>(QStringLiteral("aviso"))->text().contains(QStringLiteral("Dia fechado")));
        // Caio's fit-in had no mark when the day was closed, and closing turns an unmarked session
        // into an attended one.
        QVERIFY(selecionar(t, QStringLiteral("09h00"), QStringLiteral("Compareceu")));
        for (const char* nome : { "compareceu", "faltou", "faltaCobrada", "semCobrar", "encaixar", "cancelar",
                 "removerEncaixe", "fecharDia" })
            QVERIFY2(!botao(&v, QLatin1String(nome))->isEnabled(), nome);
        // Opening the patient's record changes nothing in the day, so it stays available while the
        // day is closed.
        QVERIFY(botao(&v, QStringLiteral("prontuario"))->isEnabled());
        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("reabrirDia"))->click();
        QVERIFY(botao(&v, QStringLiteral("compareceu"))->isEnabled());
        // Closing sets a flag on the day's rows. After reopening the sum has to be 0, so a single
        // row still flagged would fail the check.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT SUM(fechamento_dia) FROM agenda_realizada")),
            QVariant(0));
    }

    // The confirmation column shows what the patients answered, and follows
    // a sync that stored answers or ended.
    void confirmacoes()
    {
        // Both sessions have had a confirmation request sent and no answer stored yet, which is
        // the state shown as waiting.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, com_confirmacao) VALUES "
                           "('2025-03-10', '08h00', 1, 1), ('2025-03-10', '09h00', 3, 1)")));
        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        // Returns "?" when the row itself is missing, so that case cannot be mistaken for a row
        // whose confirmation cell is empty, as it is for the free slot.
        const auto coluna = [t](const QString& inicio, const QString& situacao) {
            return selecionar(t, inicio, situacao) ? t->item(t->currentRow(), 6)->text()
                                                   : QStringLiteral("?");
        };
        QCOMPARE(coluna(QStringLiteral("08h00"), QStringLiteral("Agendada")), QStringLiteral("⏳ Aguardando"));
        QCOMPARE(coluna(QStringLiteral("09h00"), QStringLiteral("Encaixe")), QStringLiteral("⏳ Aguardando"));
        QCOMPARE(coluna(QStringLiteral("11h00"), QStringLiteral("Livre")), QString());
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        QVERIFY(
            t->item(t->currentRow(), 6)->toolTip().startsWith(QStringLiteral("Ainda não houve conferência")));

        // Stored straight in the database, as a sync would leave them. The page learns of them
        // through the signal that follows.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, resposta, "
            "respondido_em) VALUES ('1', 1, '2025-03-10', '08h00', 'nao_vai', 't1'), "
            "('2', 3, '2025-03-10', '09h00', 'confirmou', 't1')")));
        Q_EMIT Confirmacoes::Notificador::instancia().atualizadas();
        // The row is still "Agendada" after the patient answered that she will not come: the
        // answer changes the confirmation column and does not cancel the session.
        QCOMPARE(coluna(QStringLiteral("08h00"), QStringLiteral("Agendada")), QStringLiteral("❌ Não vai"));
        QCOMPARE(coluna(QStringLiteral("09h00"), QStringLiteral("Encaixe")), QStringLiteral("✅ Confirmou"));

        // The clock stands at 07:00 and 300 seconds are added, hence the 07h05 expected in the
        // tool tip.
        Confirmacoes::definirProximaConferencia(Relogio::agora().addSecs(300));
        // The signal for a check that has ended, distinct from the one for stored answers. It has
        // to refresh the tool tip even though no answer changed.
        Q_EMIT Confirmacoes::Notificador::instancia().conferidas();
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        QVERIFY(t->item(t->currentRow(), 6)->toolTip().endsWith(QStringLiteral(" · Próxima: 07h05")));
        // Puts the next check back to an unset time, so the 07h05 does not carry on past this
        // point.
        Confirmacoes::definirProximaConferencia(QDateTime());
        // A cancellation written elsewhere (a phone's change) shows on the same signal.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original) VALUES ('2025-03-10', '08h00', '08h50', 1, 'Ana')")));
        Q_EMIT Confirmacoes::Notificador::instancia().atualizadas();
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Cancelada")));
    }

    // A closing that the database refuses halfway must tell the user why and leave the day as it
    // was.
    void fechamentoRecusadoNaPagina()
    {
        AgendaDiaView v;
        const QString antes = retrato();
        // The trigger stops the first insert into agenda_realizada with a text the test can
        // recognise. A TEMP trigger belongs to the connection that made it, so this works because
        // the page writes through that same connection.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("CREATE TEMP TRIGGER falha BEFORE INSERT ON agenda_realizada "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        // Called just to empty the record of earlier boxes.
        Caixa::mostradas();
        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("fecharDia"))->click();
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TRIGGER falha")));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // Guards the calls to last(), which must not be made on an empty list. The last box is the
        // one wanted because the question about closing came before it.
        QVERIFY(!caixas.isEmpty());
        QCOMPARE(caixas.last().icone, QMessageBox::Critical);
        QVERIFY2(
            caixas.last().texto.contains(QStringLiteral("disco cheio")), qPrintable(caixas.last().texto));
        // Covers the whole closing, not just the refused insert: no row of the three tables may
        // have changed.
        QCOMPARE(retrato(), antes);
        QVERIFY(botao(&v, QStringLiteral("fecharDia"))->isEnabled());
    }

    // A day to come cannot be closed: its sessions have not been held.
    void fecharSoDiaQueChegou()
    {
        AgendaDiaView v;
        auto* fechar = botao(&v, QStringLiteral("fecharDia"));
        QVERIFY(fechar->isEnabled());
        // Kept to check that the ordinary tool tip comes back once the date allows closing again,
        // instead of the refusal staying on the button.
        const QString dica = fechar->toolTip();
        v.irPara(kSegunda.addDays(1));
        QVERIFY(!fechar->isEnabled());
        QCOMPARE(fechar->toolTip(),
            QStringLiteral("O dia 11/03/2025 ainda não chegou: só é possível fechá-lo a partir dessa data."));
        v.irPara(kSegunda.addDays(-1));
        QVERIFY(fechar->isEnabled());
        QCOMPARE(fechar->toolTip(), dica);
    }

    // Closing a day without attendance that still has bookings first asks,
    // naming the day, its reason and what would be charged, with "Não" as
    // the default; "Não" writes nothing. Other days get the usual question.
    void fecharDiaSemAtendimento_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::addColumn<bool>("faltou"); // Ana is marked absent first
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<bool>("padraoSim");

        // %1 is the reason and %2 the sentence about charges. The 2 bookings are Ana at 08h00 and
        // Caio at 09h00; Bia's cancelled 10h00 does not count. Both values are passed to a single
        // arg call, which fills them in one pass, so a percent sign in one of them would not be
        // replaced again.
        const QString texto = QStringLiteral(
            "10/03/2025 — %1\n\nEste dia não tem atendimento, mas ainda há 2 consultas na agenda. %2\n\n"
            "Fechar o dia 10/03/2025 mesmo assim?");
        const QString duas = QStringLiteral("Fechar o dia cobra 2 sessões como se tivessem acontecido; para "
                                            "não cobrar, cancele as consultas ou marque-as como \"Não "
                                            "cobrar\" antes de fechar.");
        // The period runs from the 8th to the 12th, so the 10th lies inside it and not on an edge.
        const QString ferias
            = QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) "
                             "VALUES ('2025-03-08', '2025-03-12', 'Férias coletivas')");
        QTest::newRow("period without attendance")
            << ferias << false << texto.arg(QStringLiteral("Sem atendimento: Férias coletivas"), duas)
            << false;
        QTest::newRow("active holiday")
            << QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('<b>Padroeira</b>', 10, 3)")
            << false << texto.arg(QStringLiteral("Feriado: <b>Padroeira</b>"), duas) << false;
        // Ana's absence without charge leaves 2 bookings on the day but just 1 session to charge,
        // so the two numbers in the question are counted separately.
        QTest::newRow("an absence is not charged")
            << ferias << true
            << texto.arg(QStringLiteral("Sem atendimento: Férias coletivas"),
                   QStringLiteral("Fechar o dia cobra 1 sessão como se tivesse acontecido; para não cobrar, "
                                  "cancele as consultas ou marque-as como \"Não cobrar\" antes de fechar."))
            << false;
        // The earlier holiday row leaves out "ativo" and counts as active. With 0 the day is an
        // ordinary one, so the usual question appears with "Sim" as its default.
        QTest::newRow("holiday switched off")
            << QStringLiteral("INSERT INTO feriados (nome, dia, mes, ativo) VALUES ('Padroeira', 10, 3, 0)")
            << false
            << QStringLiteral("Fechar o dia 10/03/2025?\n\nAs consultas sem marcação contam como "
                              "comparecimento cobrado, e os créditos dos pacientes são aplicados.")
            << true;
    }
    void fecharDiaSemAtendimento()
    {
        QFETCH(QString, preparo);
        QFETCH(bool, faltou);
        QFETCH(QString, pergunta);
        QFETCH(bool, padraoSim);
        // Has to come before the page is built, which then reads the holiday or period with the
        // rest of the day.
        QVERIFY(BancoTeste::executar(preparo));
        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        if (faltou) {
            QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
            botao(&v, QStringLiteral("faltou"))->click();
        }
        // Taken after Ana is marked absent, since that mark is itself a write and would otherwise
        // look like one made by answering "Não".
        const QString antes = retrato();
        Caixa::mostradas();
        Caixa::responder(QMessageBox::No);
        botao(&v, QStringLiteral("fecharDia"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Fechar o Dia"));
        QCOMPARE(caixas.first().formato, Qt::PlainText);
        QCOMPARE(caixas.first().texto, pergunta);
        // The default is recorded as the button's label, so it is compared with the label Qt gives
        // to the same standard button.
        QCOMPARE(caixas.first().padrao, textoDoBotao(padraoSim ? QMessageBox::Yes : QMessageBox::No));
        QCOMPARE(retrato(), antes);

        // The same page is used again after the refusal: answering "Não" must leave it able to ask
        // and close.
        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("fecharDia"))->click();
        QVERIFY(
            v.findChild<QLabel*>(QStringLiteral("aviso"))->text().contains(QStringLiteral("Dia fechado")));
    }

    // A confirmation is asked only for a session still to come, whether the
    // day is closed or not; a page left open while the session begins says
    // so instead of asking.
    void pedirConfirmacaoSoAntesDoHorario()
    {
        // Half past eight puts the 08h00 session in the past and leaves the 09h00 one ahead, so
        // one page shows both cases.
        Relogio::fixar(QDateTime(kSegunda, QTime(8, 30)));
        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        auto* pedir = botao(&v, QStringLiteral("pedirConfirmacao"));
        const QString passou = QStringLiteral("O horário desta consulta já passou.");
        // The checks inside return from the lambda alone: a failure is recorded against the test,
        // but the lines after the call still run. The tool tip must carry the "already passed"
        // text exactly when the button is disabled.
        const auto conferir = [&](const QString& inicio, const QString& situacao, bool ativo) {
            QVERIFY(selecionar(t, inicio, situacao));
            QCOMPARE(pedir->isEnabled(), ativo);
            QCOMPARE(pedir->toolTip() == passou, !ativo);
        };
        conferir(QStringLiteral("08h00"), QStringLiteral("Agendada"), false);
        conferir(QStringLiteral("09h00"), QStringLiteral("Encaixe"), true);

        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("fecharDia"))->click();
        QVERIFY(
            v.findChild<QLabel*>(QStringLiteral("aviso"))->text().contains(QStringLiteral("Dia fechado")));
        conferir(QStringLiteral("08h00"), QStringLiteral("Compareceu"), false);
        // The day is closed and the session already counts as attended, yet the request is still
        // allowed because its start has not come.
        conferir(QStringLiteral("09h00"), QStringLiteral("Compareceu"), true);

        // The clock moves to exactly 09:00 while the page stays open. The button is still enabled
        // from the last refresh, so the click has to compare the time again, and a start equal to
        // the present time counts as passed.
        Relogio::fixar(QDateTime(kSegunda, QTime(9, 0)));
        Caixa::mostradas();
        pedir->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto, passou);
        QVERIFY(!pedir->isEnabled());
        QCOMPARE(pedir->toolTip(), passou);

        // The same weekday a week earlier, where the weekly booking shows again with no mark. It
        // is disabled for its date, even though the time on the clock plays no part in the
        // selection.
        v.irPara(kSegunda.addDays(-7));
        conferir(QStringLiteral("08h00"), QStringLiteral("Agendada"), false);
    }

    // The fit-in and rebook dialogs close at once when nothing was changed
    // and ask before a changed choice is thrown away.
    void descartarEscolha_data()
    {
        QTest::addColumn<QString>("dialogo");
        QTest::newRow("encaixe") << "encaixe";
        QTest::newRow("remarcar") << "remarcar";
    }
    void descartarEscolha()
    {
        QFETCH(QString, dialogo);
        // Builds a new dialog each time, since the two parts of the test need one that was never
        // touched. The return type is written out because the two branches make different dialog
        // types.
        const auto abrir = [&dialogo]() -> std::unique_ptr<QDialog> {
            if (dialogo == QLatin1String("encaixe"))
                return std::make_unique<EncaixeDialog>(QStringLiteral("11h00"));
            return std::make_unique<RemarcarDialog>(
                QStringLiteral("10/03/2025 10h00 - "), QStringLiteral("Ana"), QString());
        };
        // Changes a single field in each dialog: the patient in one, the date in the other. That
        // is enough to count as a change.
        const auto mudar = [&dialogo](QDialog* d) {
            if (dialogo == QLatin1String("encaixe")) {
                auto* p = d->findChild<QComboBox*>(QStringLiteral("paciente"));
                p->setCurrentIndex(p->findText(QStringLiteral("Bia")));
            } else {
                d->findChild<QDateEdit*>(QStringLiteral("data"))->setDate(kSegunda.addDays(7));
            }
        };
        {
            // Untouched dialog: Escape closes it and no box may appear.
            std::unique_ptr<QDialog> d = abrir();
            d->show();
            QTest::keyClick(d.get(), Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            QVERIFY(Caixa::mostradas().isEmpty());
        }
        std::unique_ptr<QDialog> d = abrir();
        d->show();
        mudar(d.get());
        // "Não" means keep editing, so the dialog has to be still open after Escape.
        Caixa::responder(QMessageBox::No);
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto, QStringLiteral("Descartar as alterações?"));
        Caixa::responder(QMessageBox::Yes);
        // Closes through close() instead of Escape, so both ways out are seen to ask before the
        // choice is lost.
        d->close();
        QVERIFY(!d->isVisible());
    }

    // Follows one holiday through both panels: its sessions are sent to the rebooking list, then
    // one is rebooked and the other dropped, until neither panel has anything to show.
    void paineis()
    {
        // Nothing to say: both panels stay hidden.
        {
            // The seed holds no holiday and no row waiting to be rebooked.
            FeriadosProximosPainel feriados;
            RemarcacoesPainel remarcacoes;
            QVERIFY(feriados.isHidden());
            QVERIFY(remarcacoes.isHidden());
            QCOMPARE(feriados.objectName(), QStringLiteral("feriadosProximos"));
            QVERIFY(feriados.styleSheet().contains(QStringLiteral("176, 137, 0")));
        }
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira', 10, 3)")));
        // Moves to Friday the 7th, three days ahead of the holiday, before the panels are built
        // and read the date.
        Relogio::fixar(QDateTime(kSegunda.addDays(-3), QTime(7, 0)));
        FeriadosProximosPainel feriados;
        RemarcacoesPainel remarcacoes;
        QVERIFY(!feriados.isHidden());
        QSignalSpy mudou(&feriados, &FeriadosProximosPainel::mudou);
        // The button's name ends in the holiday's ISO date, which tells apart the buttons of
        // several holidays.
        auto* enviar = botao(&feriados, QStringLiteral("enviar_2025-03-10"));
        QVERIFY(enviar);
        // Answering no writes nothing.
        const QString antes = retrato();
        Caixa::responder(QMessageBox::No);
        enviar->click();
        QCOMPARE(retrato(), antes);
        QCOMPARE(mudou.count(), 0);
        Caixa::responder(QMessageBox::Yes);
        enviar->click();
        QCOMPARE(mudou.count(), 1);
        QVERIFY(feriados.isHidden());
        // The two are Ana's weekly booking and Caio's fit-in. Bia's session was already cancelled
        // for that day and is not sent to be rebooked.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_excecoes WHERE remarcar = 1")),
            QVariant(2));

        // Nothing in this test connects the two panels, so the second one has to be told to read
        // the list again.
        remarcacoes.atualizar();
        QVERIFY(!remarcacoes.isHidden());
        // Names are drawn as plain text, whatever they look like.
        bool nomeComoTexto = false;
        // At least one label must hold the tags as written. The name is looked for after " - "
        // because the label has other text before it.
        for (RotuloNome* l : remarcacoes.findChildren<RotuloNome*>())
            nomeComoTexto = nomeComoTexto || l->texto().contains(QStringLiteral(" - <b>Ana</b>"));
        QVERIFY(nomeComoTexto);

        // Rebook Ana a week later at 11h00, take Caio off the list.
        const int idAna = BancoTeste::valor(
            QStringLiteral("SELECT id FROM agenda_excecoes WHERE remarcar = 1 AND id_paciente_original = 1"))
                              .toInt();
        // Caio was seeded as the substitute of a fit-in, but is found here as the original
        // patient: sending the session to be rebooked stores him on that side.
        const int idCaio = BancoTeste::valor(
            QStringLiteral("SELECT id FROM agenda_excecoes WHERE remarcar = 1 AND id_paciente_original = 3"))
                               .toInt();
        QSignalSpy remarcou(&remarcacoes, &RemarcacoesPainel::mudou);
        // Set before the click for the same reason as with the fit-in dialog: the click blocks
        // until the dialog is accepted. The 17th is also a Monday, so 11h00 lies within its
        // working hours.
        aoAbrirModal([](QWidget* d) {
            d->findChild<QDateEdit*>(QStringLiteral("data"))->setDate(kSegunda.addDays(7));
            auto* inicio = d->findChild<QComboBox*>(QStringLiteral("inicio"));
            inicio->setCurrentIndex(inicio->findText(QStringLiteral("11h00")));
            static_cast<QDialog*>(d)->accept();
        });
        botao(&remarcacoes, QStringLiteral("remarcar_%1").arg(idAna))->click();
        QCOMPARE(remarcou.count(), 1);
        // A rebooked session is stored on the new date as a fit-in, with the patient as substitute
        // and the name exactly as written.
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT nome_paciente_substituto FROM agenda_excecoes WHERE "
                                             "data = '2025-03-17' AND inicio_atendimento = '11h00'")),
            QVariant(QStringLiteral("<b>Ana</b>")));
        Caixa::responder(QMessageBox::Yes);
        botao(&remarcacoes, QStringLiteral("dispensar_%1").arg(idCaio))->click();
        // The spy adds up from its creation: 1 for Ana's rebooking and 1 more for Caio's removal.
        // With both handled the list is empty and the panel hides.
        QCOMPARE(remarcou.count(), 2);
        QVERIFY(remarcacoes.isHidden());
    }

    // Each change tells the server's reminders at once, through the queue:
    // what it took off is closed, what it gave back is reopened; a refused
    // change queues nothing. Without a token the rows wait.
    void referencias()
    {
        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        // Three changes follow, one of each kind: a weekly booking cancelled, a cancelled one
        // restored, and a fit-in removed.
        botao(&v, QStringLiteral("cancelar"))->click();
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Cancelada")));
        botao(&v, QStringLiteral("restaurar"))->click();
        QVERIFY(selecionar(t, QStringLiteral("09h00"), QStringLiteral("Encaixe")));
        botao(&v, QStringLiteral("removerEncaixe"))->click();
        // Entries come in the order of the clicks. The reopened one has no reason, shown as "-",
        // and times are written 08:00 in the queue where the agenda writes 08h00.
        QCOMPARE(filaDeReferencias(),
            QStringLiteral("encerrar desmarcado 1 2025-03-10 08:00|reabrir - 2 2025-03-10 10:00|encerrar "
                           "desmarcado 3 2025-03-10 09:00"));

        Caixa::responder(QMessageBox::Yes);
        botao(&v, QStringLiteral("fecharDia"))->click();
        Caixa::mostradas();
        // Bia's restored session had no mark, so closing the day counts it as attended.
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Compareceu")));
        // The page disables cancelling on a closed day, so the call goes straight to the data
        // layer, which has to refuse as well. The table row serves as the index into the rows just
        // read, so both must be in the same order.
        QVERIFY(!AgendaDiaDados::cancelar(
            kSegunda, AgendaDiaDados::ler(kSegunda).linhas.at(t->currentRow()), nullptr));
        // Two separators mean three entries, the same as before the refused cancellation.
        QCOMPARE(filaDeReferencias().count(QLatin1Char('|')), 2);
    }

    // The on-demand confirmation request, as the user drives it: only the
    // channels the patient can be reached on, the registration's default
    // first, the action disabled until the answer, the text of the outcome,
    // and the row's confirmation state after it.
    void pedirConfirmacao()
    {
        auto* servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // A single accepted e-mail is prepared, which matches the one e-mail request counted at
        // the end.
        servidor->quandoEmail({ ServidorApiTeste::avisoAceito(QStringLiteral("e-1")) });
        // Answers for WhatsApp, given in order: the first refuses the request with confirmation
        // buttons, the second accepts the reminder sent without them. Both are used up by Caio's
        // one click.
        servidor->quandoWhatsApp({ ServidorApiTeste::erro(409, QStringLiteral("confirmacao_nao_configurada")),
            ServidorApiTeste::avisoAceito(QStringLiteral("w-2")) });
        ServidorApiTeste::usarToken(QStringLiteral("tok-agenda"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, celular, pedir_confirmacao) VALUES (1, 'Dra. "
                           "Lia', '11 3333-4444', 2)")));
        // Ana can be reached both ways, so her question offers both channels.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "UPDATE meus_pacientes SET email = 'ana@exemplo.com', celular = '11987654321' WHERE id = 1")));
        // Caio's e-mail is a single space, which has to count as having none.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET email = ' ', celular = '11976543210' WHERE id = 3")));
        // Ana's automatic reminder failed: it was booked, but never went.
        AvisosAutomaticos::Item falhou(AvisosAutomaticos::TipoItem::Consulta, 1);
        falhou.data = kSegunda;
        falhou.horario = QStringLiteral("08h00");
        // The log entry marked as failed and the reminder row below must not count as a reminder
        // already sent, or Ana's first request would be turned down.
        AvisosAutomaticos::registrarLog(falhou, QStringLiteral("lembrete"), QStringLiteral("whatsapp"), false,
            QStringLiteral("Erro no servidor"), QString());
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, "
                                                "com_confirmacao) VALUES ('2025-03-10', '08h00', 1, 0)")));

        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        auto* pedir = botao(&v, QStringLiteral("pedirConfirmacao"));
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Cancelada")));
        QVERIFY(!pedir->isEnabled());

        // A run in progress: said at once, nothing asked.
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        Caixa::mostradas();
        // Stands in for an automatic run in progress. It is switched off right after the click,
        // which answers at once, because the steps that follow need sending to be allowed.
        AvisosAutomaticos::definirEnvioAutomatico(true);
        pedir->click();
        AvisosAutomaticos::definirEnvioAutomatico(false);
        QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto,
            QStringLiteral("Os avisos automáticos estão saindo agora. Tente de novo em instantes."));

        // Cancelled at the question: nothing goes.
        pedir->click();
        // No answer was queued for this box, and it ends as a cancelled one.
        caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Pedir confirmação"));
        QCOMPARE(caixas.first().formato, Qt::PlainText);
        QCOMPARE(caixas.first().texto,
            QStringLiteral("Pedir agora a <b>Ana</b> a confirmação da consulta de 10/03/2025 às 08h00?"));
        QCOMPARE(caixas.first().botoes,
            (QStringList {
                QStringLiteral("E-mail"), QStringLiteral("WhatsApp"), QStringLiteral("Cancelar") }));
        // A short turn of the event loop, so that a request sent by mistake would have time to
        // reach the server before the count.
        QTest::qWait(20);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).isEmpty());

        Caixa::responder(QStringLiteral("E-mail"));
        pedir->click();
        // The request runs in the background, so right after the click the button is still
        // disabled. Its return to enabled marks the arrival of the answer.
        QVERIFY(!pedir->isEnabled());
        QTRY_VERIFY(pedir->isEnabled());
        caixas = Caixa::mostradas();
        QCOMPARE(
            caixas.last().texto, QStringLiteral("Pedido de confirmação enviado a <b>Ana</b> por e-mail."));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);
        // Selected again so the check reads the row as it stands after the answer, not a position
        // remembered from before.
        QVERIFY(selecionar(t, QStringLiteral("08h00"), QStringLiteral("Agendada")));
        QCOMPARE(t->item(t->currentRow(), 6)->text(), QStringLiteral("⏳ Aguardando"));
        // The same click a second time: the reminder has now really gone, so the page says so and
        // sends nothing more.
        pedir->click();
        QCOMPARE(
            Caixa::mostradas().last().texto, QStringLiteral("O lembrete desta consulta já foi enviado."));

        // Caio has no e-mail: WhatsApp only, and the server's fallback.
        QVERIFY(selecionar(t, QStringLiteral("09h00"), QStringLiteral("Encaixe")));
        Caixa::responder(QStringLiteral("WhatsApp"));
        pedir->click();
        QTRY_VERIFY(pedir->isEnabled());
        caixas = Caixa::mostradas();
        // The first box is the question and the last one the outcome. The question leaves out
        // e-mail for Caio.
        QCOMPARE(
            caixas.first().botoes, (QStringList { QStringLiteral("WhatsApp"), QStringLiteral("Cancelar") }));
        QVERIFY2(caixas.last().texto.startsWith(
                     QStringLiteral("Lembrete enviado a Caio, mas SEM os botões de confirmação")),
            qPrintable(caixas.last().texto));
        QVERIFY(selecionar(t, QStringLiteral("09h00"), QStringLiteral("Encaixe")));
        // The reminder went without buttons, so there is no answer to wait for and the row does
        // not show as waiting.
        QCOMPARE(t->item(t->currentRow(), 6)->text(), QStringLiteral("-"));

        // The agenda changed after the page read it: nothing is sent.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET email = 'bia@exemplo.com' WHERE id = 2")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("DELETE FROM agenda_excecoes WHERE inicio_atendimento = '10h00'")));
        // Removes Bia's cancellation and reloads, so that the page holds her 10h00 session as
        // booked.
        v.carregar();
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Agendada")));
        // The cancellation returns in the database while the page still shows the booking. The
        // page has to read the agenda again before it sends.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original) VALUES ('2025-03-10', '10h00', '11h00', 2, "
            "'Bia', 1)")));
        Caixa::responder(QStringLiteral("E-mail"));
        pedir->click();
        caixas = Caixa::mostradas();
        QCOMPARE(caixas.last().texto,
            QStringLiteral("A agenda mudou: esta consulta não está mais neste horário. Nada foi enviado."));
        // The refusal also refreshes the table, so the user sees the state that caused it.
        QVERIFY(selecionar(t, QStringLiteral("10h00"), QStringLiteral("Cancelada")));
        QTest::qWait(20);
        // Still the one e-mail sent for Ana, counted over the whole test.
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAvisosEmail).size(), 1);

        // The token outlives this test, so it is emptied before the server is shut down.
        ServidorApiTeste::usarToken(QString());
        ServidorApiTeste::encerrar(servidor, nullptr);
    }

    // Last: from here on the process is consult-only.
    void somenteConsulta_data()
    {
        QTest::addColumn<QString>("acao");
        for (const char* acao :
            { "compareceu", "faltou", "faltaCobrada", "semCobrar", "cancelar", "restaurar", "removerEncaixe",
                "encaixar", "fecharDia", "reabrirDia", "enviar para remarcação", "remarcar", "não remarcar" })
            QTest::newRow(acao) << QString::fromUtf8(acao);
    }
    void somenteConsulta()
    {
        QFETCH(QString, acao);
        // The rows added here give the panel actions something to act on: a holiday on the fixed
        // Monday, and a session of 3 March waiting to be rebooked.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira', 10, 3)")));
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, remarcar) VALUES ('2025-03-03', '08h00', '09h00', 1, 'Ana', 1)")));
        // Reopening needs a day that is already closed, so one closed row is written for this case
        // alone.
        if (acao == QLatin1String("reabrirDia"))
            QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO agenda_realizada (data, horario, "
                                                        "id_paciente, nome_paciente, fechamento_dia) VALUES "
                                                        "('2025-03-10', '08h00', 1, 'Ana', 1)")));
        // Comes after the preparation and before the snapshot. From the second data row on, init
        // already runs in a consult-only process, so the helper that seeds the database is not
        // held back by that state.
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        QVERIFY(Sessao::somenteConsulta());
        const QString antes = retrato();
        // Answers that a missing gate would take as a go-ahead.
        for (int i = 0; i < 3; ++i)
            Caixa::responder(QMessageBox::Yes);

        AgendaDiaView v;
        auto* t = v.findChild<QTableWidget*>(QStringLiteral("tabela"));
        FeriadosProximosPainel feriados;
        RemarcacoesPainel remarcacoes;
        // The row each page action needs selected before its button applies. Actions missing from
        // this table work on the whole day or belong to a panel.
        const QHash<QString, QPair<QString, QString>> linha = {
            { "compareceu", { "08h00", "Agendada" } },
            { "faltou", { "08h00", "Agendada" } },
            { "faltaCobrada", { "08h00", "Agendada" } },
            { "semCobrar", { "08h00", "Agendada" } },
            { "cancelar", { "08h00", "Agendada" } },
            { "restaurar", { "10h00", "Cancelada" } },
            { "removerEncaixe", { "09h00", "Encaixe" } },
            { "encaixar", { "11h00", "Livre" } },
        };
        if (linha.contains(acao)) {
            QVERIFY(selecionar(t, linha.value(acao).first, linha.value(acao).second));
            botao(&v, acao)->click();
        } else if (acao == QLatin1String("fecharDia") || acao == QLatin1String("reabrirDia")) {
            // Closing and reopening stay enabled for a consult-only session. The refusal comes at
            // the click, with a box that explains it, and not through a disabled button.
            QVERIFY(botao(&v, acao)->isEnabled());
            botao(&v, acao)->click();
        } else if (acao == QLatin1String("enviar para remarcação")) {
            botao(&feriados, QStringLiteral("enviar_2025-03-10"))->click();
        } else {
            // Just one row is waiting to be rebooked, the session of 3 March inserted above, so
            // its id is enough to name the button.
            const int id
                = BancoTeste::valor(QStringLiteral("SELECT id FROM agenda_excecoes WHERE remarcar = 1"))
                      .toInt();
            botao(&remarcacoes,
                QString::fromLatin1(acao == QLatin1String("remarcar") ? "remarcar_%1" : "dispensar_%1")
                    .arg(id))
                ->click();
        }
        // The snapshot alone would also match if the click had done nothing, so the box is needed
        // to show that the action was reached and refused.
        QVERIFY(algumaCaixa(QStringLiteral("Somente consulta")));
        QCOMPARE(retrato(), antes);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the moc output for it has to be
// included below for its signals and slots to link.
ORVELA_TESTE_MAIN(TesteTelasAgendaDia)
#include "tst_screens_agenda_dia.moc"
