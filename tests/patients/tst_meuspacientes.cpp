// The patient list page: rows, totals, selection, deletion rules, WhatsApp.
#include "BancoPacientes.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ColunasTeste.h"
#include "support/Modal.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "patients/MeusPacientes.h"
#include "patients/PacienteDialog.h"
#include "server/Sessao.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using namespace BancoPacientes;

namespace {

using Telas::botao;

// The search goes down through all child widgets and gives null when no table is found. The
// helpers below use the result unchecked, so they rely on the page owning a table.
QTableWidget* tabela(MeusPacientes& p)
{
    return p.findChild<QTableWidget*>();
}

// Reads one column from top to bottom, the blank and "Total" rows included, so a list compare
// checks row order and row count at once. A missing cell becomes a marker text, which makes the
// compare fail with a readable message instead of following a null item.
QStringList coluna(MeusPacientes& p, int c)
{
    QStringList r;
    QTableWidget* t = tabela(p);
    for (int l = 0; l < t->rowCount(); ++l)
        r << (t->item(l, c) ? t->item(l, c)->text() : QStringLiteral("<sem célula>"));
    return r;
}

// Matches the whole text of column 3, so a patient with a state prefix has to be looked up as
// shown, such as "Inativo- Zeca". Gives the first match, or -1 when the name is not listed.
int linhaDe(MeusPacientes& p, const QString& nome)
{
    return coluna(p, 3).indexOf(nome);
}

// Every row is what its place says: patients selectable and plain, then the
// blank row and the bold "Total" row, neither selectable, numbered 1 to N
// and then unlabelled. A reload reuses the cells in place, so a row that
// changes kind must change with it.
void conferirTiposDeLinha(MeusPacientes& p, int pacientes)
{
    QTableWidget* t = tabela(p);
    // Checked before the loop because the expected labels and flags are worked out from this
    // count. A failed check returns from this helper alone; the calling test goes on to its next
    // line.
    QCOMPARE(t->rowCount(), pacientes + 2);
    for (int l = 0; l < t->rowCount(); ++l) {
        const QString rotulo = l < pacientes ? QString::number(l + 1) : QString();
        // Read through the model because a row without a header item reports its own number by
        // default. The blank and "Total" rows therefore need an explicit empty label to pass.
        QCOMPARE(t->model()->headerData(l, Qt::Vertical).toString(), rotulo);
        for (int c = 0; c < 9; ++c) {
            const QTableWidgetItem* item = t->item(l, c);
            QVERIFY(item);
            QCOMPARE(bool(item->flags() & Qt::ItemIsSelectable), l < pacientes);
            QCOMPARE(item->font().bold(), l == pacientes + 1);
            // Columns 7 and 8 hold money and are right-aligned. The other columns must have no
            // alignment set at all, which reads as 0.
            QCOMPARE(item->textAlignment(), c >= 7 ? int(Qt::AlignRight | Qt::AlignVCenter) : 0);
        }
    }
}

// Buttons that any selected patient enables. "Nota Fiscal" and "WhatsApp" are left out because
// they also depend on the patient's own settings, and "Adicionar" because it needs no selection.
const QStringList kBotoesDePaciente { QStringLiteral("Exibir"), QStringLiteral("Alterar"),
    QStringLiteral("Excluir"), QStringLiteral("Atendimentos"), QStringLiteral("Prontuário"),
    QStringLiteral("Anamnese Adulto"), QStringLiteral("Anamnese Infantil"), QStringLiteral("Documentos"),
    QStringLiteral("Emitir Documento"), QStringLiteral("Pagamentos"), QStringLiteral("Gerar PIX") };

} // namespace

// Stands in for the browser: while it is registered as a URL handler, opened links land in a list
// that the test can read. Qt calls the handler by slot name, so the class needs Q_OBJECT and a
// slot taking a QUrl.
class CapturaUrl : public QObject {
    Q_OBJECT
public:
    // Links in the order they were opened; still empty when the page refused to open one.
    QList<QUrl> abertas;
public slots:
    void abrir(const QUrl& url) { abertas << url; }
};

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data feeds
// rows to the test of the same name. The order matters here: the last test changes the session for
// the rest of the process.
class TesteMeusPacientes : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so patients added by one row are not
    // there for the next. If the database cannot be opened, the check fails and Qt Test skips the
    // test body.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
        // Ages depend on today's date, so the clock is pinned. Moving it changes the age text
        // expected in linhasGruposEFiguras().
        Relogio::fixar(QDateTime(QDate(2024, 3, 30), QTime(10, 0)));
    }

    void registroVazio()
    {
        // The page loads its list on construction, so tests insert their data first. With no
        // patients, row 0 is the blank row and row 1 the "Total" row.
        MeusPacientes p;
        QTableWidget* t = tabela(p);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->item(1, 3)->text(), QStringLiteral("Total"));
        QCOMPARE(t->item(1, 7)->text(), QStringLiteral("0,00"));
        QCOMPARE(t->item(1, 8)->text(), QStringLiteral("0,00"));
        QVERIFY(t->item(1, 3)->font().bold());
        QVERIFY(!(t->item(0, 3)->flags() & Qt::ItemIsSelectable));
        for (const QString& b :
            kBotoesDePaciente + QStringList { QStringLiteral("Nota Fiscal"), QStringLiteral("WhatsApp") })
            QVERIFY2(!botao(&p, b)->isEnabled(), qPrintable(b));
        QVERIFY(botao(&p, QStringLiteral("Adicionar"))->isEnabled());
    }

    void linhasGruposEFiguras()
    {
        // Inserted first but expected after Ana, so insertion order cannot make the test pass by
        // chance. The spaces around the nickname must be gone in column 2.
        const int zeca = paciente(QStringLiteral("Zeca"), QStringLiteral("Inativo"), QStringLiteral(" Zé "));
        atendimento(zeca, 1234.5, 0);
        const int ana = paciente(QStringLiteral("Ana"), QString(), QString(), QStringLiteral("2000-01-31"));
        // A payment with no session to settle shows up as credit in column 8, while the unpaid
        // session of Zeca shows up as debt in column 7.
        pagamento(ana, 10);
        paciente(QStringLiteral("Bia"), QStringLiteral("Alta"));

        MeusPacientes p;
        // Bia, whose state is "Alta", is hidden until the check box is ticked. Ana has no state
        // and is listed without a prefix, ahead of the "Inativo" patient.
        QCOMPARE(coluna(p, 3),
            (QStringList { QStringLiteral("Ana"), QStringLiteral("Inativo- Zeca"), QString(),
                QStringLiteral("Total") }));
        QTableWidget* t = tabela(p);
        QVERIFY(t->isColumnHidden(0));
        // From 2000-01-31 to the pinned 2024-03-30. The result fits 24 years to 31 January, then
        // month steps to 29 February and 29 March, then one day.
        QCOMPARE(t->item(0, 6)->text(), QStringLiteral("24a, 2m e 1d"));
        QCOMPARE(t->item(0, 8)->text(), QStringLiteral("10,00"));
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("Zé"));
        QCOMPARE(t->item(1, 7)->text(), QStringLiteral("1.234,50"));
        QCOMPARE(t->item(1, 7)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(t->item(3, 7)->text(), QStringLiteral("1.234,50"));
        QCOMPARE(t->verticalHeaderItem(1)->text(), QStringLiteral("2"));
        QCOMPARE(t->verticalHeaderItem(2)->text(), QString());

        conferirTiposDeLinha(p, 2);

        // The list has reloaded by the time setChecked() returns. Row 2 turns from blank into a
        // patient and row 3 from "Total" into blank, which is what the row check after it looks
        // for.
        p.findChild<QCheckBox*>()->setChecked(true);
        // The order follows the state groups and not the shown text: sorted as text, "Alta- Bia"
        // would come before "Ana".
        QCOMPARE(coluna(p, 3),
            (QStringList { QStringLiteral("Ana"), QStringLiteral("Alta- Bia"),
                QStringLiteral("Inativo- Zeca"), QString(), QStringLiteral("Total") }));
        conferirTiposDeLinha(p, 3);
        QCOMPARE(t->item(2, 7)->text(), QStringLiteral("1.234,50"));
        // The way back shrinks the table: row 2 must lose its number, its selectable flag and its
        // amounts, and row 3 must become bold again.
        p.findChild<QCheckBox*>()->setChecked(false);
        QCOMPARE(coluna(p, 3),
            (QStringList { QStringLiteral("Ana"), QStringLiteral("Inativo- Zeca"), QString(),
                QStringLiteral("Total") }));
        conferirTiposDeLinha(p, 2);
        QCOMPARE(t->item(3, 7)->text(), QStringLiteral("1.234,50"));
    }

    // Past the first thousand patients the money columns still show the
    // bold "Total" row whole, and the names elide on one line instead of
    // wrapping.
    void totalInteiroAlemDeMilPacientes()
    {
        // The recursive query yields the numbers 1 to 1500, so one statement creates all the
        // patients. The long names compete with the money columns for width.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
            "INSERT INTO meus_pacientes (nome, estado, apelido) "
            "SELECT printf('Paciente %04d da Conceição Albuquerque', i), 'Ativo', printf('P%d', i) FROM n")));
        // One unpaid session of 123.45 for each patient, with the patient id used as the hour so
        // that the times differ. The total debt is 1500 x 123.45 = 185,175.00.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                           "valor_pago, fechamento_dia) SELECT '2024-03-01', printf('%04dh00', id), id, 1, "
                           "123.45, 0, 1 FROM meus_pacientes")));
        MeusPacientes p;
        p.resize(1000, 600);
        p.show();
        // Column widths can be measured only once the window is laid out, so the page is shown at
        // a fixed size and waited for. The width checks below also retry, since resizing may take
        // further turns of the event loop.
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QTableWidget* t = tabela(p);
        const int total = t->rowCount() - 1;
        QCOMPARE(t->rowCount(), 1502);
        QCOMPARE(t->item(total, 7)->text(), QStringLiteral("185.175,00"));
        for (const int c : { 7, 8 })
            QTRY_VERIFY2(ColunasTeste::inteira(t, total, c), qPrintable(ColunasTeste::medidas(t, total, c)));
        QVERIFY(ColunasTeste::semRolagemLateral(t));
    }

    void selecao()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        const int bia = paciente(QStringLiteral("Bia"));
        // The billing-notice flag enables "WhatsApp" for Bia. A null emitir_nf counts as taking
        // invoices, which the enabled "Nota Fiscal" button below confirms.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET avisar_cobranca_whats = 1, emitir_nf = NULL "
                           "WHERE id = ?"),
            { bia }));
        atendimento(bia, 100, 40);
        // This session is overpaid by 10, and the surplus does not reduce the other session's
        // debt: the tooltip below expects 100 - 40 = 60,00, not 50,00.
        atendimento(bia, 50, 60);
        MeusPacientes p;
        QTableWidget* t = tabela(p);

        t->selectRow(linhaDe(p, QStringLiteral("Ana")));
        for (const QString& b : kBotoesDePaciente)
            QVERIFY(botao(&p, b)->isEnabled());
        QVERIFY(!botao(&p, QStringLiteral("WhatsApp"))->isEnabled());
        // "Gerar PIX" stays enabled without a debt and the tooltip gives the reason. Clicking it
        // then is covered by gerarPix().
        QCOMPARE(botao(&p, QStringLiteral("Gerar PIX"))->toolTip(),
            QStringLiteral("Este paciente não tem débito em aberto."));
        Q_UNUSED(ana);

        t->selectRow(linhaDe(p, QStringLiteral("Bia")));
        QVERIFY(botao(&p, QStringLiteral("WhatsApp"))->isEnabled());
        QCOMPARE(botao(&p, QStringLiteral("Gerar PIX"))->toolTip(),
            QStringLiteral("Débito em aberto: R$ 60,00\nGera o PIX desse valor (ou de parte dele)"));
        QCOMPARE(botao(&p, QStringLiteral("Nota Fiscal"))->toolTip(),
            QStringLiteral("Emite a nota fiscal (NFS-e) deste paciente: escolhe o mês e confere o valor"));
        QVERIFY(botao(&p, QStringLiteral("Nota Fiscal"))->isEnabled());

        // The blank row and the "Total" row are not patients.
        t->setCurrentCell(t->rowCount() - 1, 3);
        QVERIFY(!botao(&p, QStringLiteral("Excluir"))->isEnabled());
        // The signal is emitted by hand in place of a mouse double click. The row is not a
        // patient, so no dialog may be open afterwards.
        emit t->itemDoubleClicked(t->item(t->rowCount() - 1, 3));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // "Nota Fiscal" opens the patient's invoice dialog, only for patients
    // who take invoices.
    void notaFiscal()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        paciente(QStringLiteral("Bia"));
        // An explicit 0 turns invoices off. Bia keeps the value she was created with, and her
        // button must work.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET emitir_nf = 0 WHERE id = ?"), { ana }));
        MeusPacientes p;
        QTableWidget* t = tabela(p);
        t->selectRow(linhaDe(p, QStringLiteral("Ana")));
        QVERIFY(!botao(&p, QStringLiteral("Nota Fiscal"))->isEnabled());
        QCOMPARE(botao(&p, QStringLiteral("Nota Fiscal"))->toolTip(),
            QStringLiteral("Este paciente está sem \"Emitir nota fiscal\" no cadastro."));
        t->selectRow(linhaDe(p, QStringLiteral("Bia")));
        QString titulo;
        // Set up before the click, because click() does not return while the modal dialog is open.
        // Closing the dialog inside the callback lets the test go on.
        aoAbrirModal([&](QWidget* w) {
            titulo = w->windowTitle();
            w->close();
        });
        botao(&p, QStringLiteral("Nota Fiscal"))->click();
        QCOMPARE(titulo, QStringLiteral("Nota fiscal — Bia"));
    }

    void pagamentosRecarregamALista()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 100, 0);
        MeusPacientes p;
        QTableWidget* t = tabela(p);
        t->selectRow(linhaDe(p, QStringLiteral("Ana")));
        QString titulo;
        // Pays 130 against a debt of 100 from inside the dialog: the debt column must fall to 0,00
        // and the remaining 30,00 must appear as credit.
        Telas::fecharModal([&titulo](QWidget* w) {
            titulo = w->windowTitle();
            w->findChild<QLineEdit*>(QStringLiteral("valor"))->setText(QStringLiteral("130,00"));
            w->findChild<QPushButton*>(QStringLiteral("registrar"))->click();
        });
        botao(&p, QStringLiteral("Pagamentos"))->click();
        QCOMPARE(titulo, QStringLiteral("Pagamentos - Ana"));
        // The row is looked up again because the list was reloaded. The table pointer is kept,
        // since a reload refills the same widget.
        const int linha = linhaDe(p, QStringLiteral("Ana"));
        QCOMPARE(t->item(linha, 7)->text(), QStringLiteral("0,00"));
        QCOMPARE(t->item(linha, 8)->text(), QStringLiteral("30,00"));
    }

    // No debt: a box instead of the dialog. A debt: the Pix dialog of the
    // whole debt, and the list reads the database again when it closes.
    void gerarPix()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        const int bia = paciente(QStringLiteral("Bia"));
        // Charged 100 with 40 paid, so the dialog must open with 60,00 already filled in.
        atendimento(bia, 100, 40);
        MeusPacientes p;
        QTableWidget* t = tabela(p);

        t->selectRow(linhaDe(p, QStringLiteral("Ana")));
        Caixa::mostradas();
        botao(&p, QStringLiteral("Gerar PIX"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Gerar PIX"));
        QCOMPARE(caixas.first().texto, QStringLiteral("Este paciente não tem débito em aberto."));
        Q_UNUSED(ana);

        t->selectRow(linhaDe(p, QStringLiteral("Bia")));
        QString titulo, valor;
        // The values are copied out while the dialog exists. The update bypasses the page, so the
        // 0,00 expected at the end can only come from a fresh read of the database.
        Telas::fecharModal([&](QWidget* w) {
            titulo = w->windowTitle();
            valor = w->findChild<QLineEdit*>()->text();
            // Paid meanwhile by hand: the reloaded list shows it.
            QVERIFY(BancoTeste::executar(
                QStringLiteral("UPDATE agenda_realizada SET valor_pago = valor_cobrado WHERE id_paciente = ?"), { bia }));
        });
        botao(&p, QStringLiteral("Gerar PIX"))->click();
        QCOMPARE(titulo, QStringLiteral("PIX para Bia"));
        QCOMPARE(valor, QStringLiteral("60,00"));
        QCOMPARE(t->item(linhaDe(p, QStringLiteral("Bia")), 7)->text(), QStringLiteral("0,00"));
    }

    // The columns are: whether weekly appointments exist, the answer given, and whether booking
    // may go on. Without appointments the answer is not used.
    void agendamentosExistentes_data()
    {
        QTest::addColumn<bool>("comAgenda");
        QTest::addColumn<bool>("sim");
        QTest::addColumn<bool>("segue");
        QTest::newRow("no weekly rows: no question") << false << false << true;
        QTest::newRow("rows, answered yes") << true << true << true;
        QTest::newRow("rows, answered no") << true << false << false;
    }
    void agendamentosExistentes()
    {
        QFETCH(bool, comAgenda);
        QFETCH(bool, sim);
        QFETCH(bool, segue);
        const int ana = paciente(QStringLiteral("Ana"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_atendimentos (id, descricao) VALUES (1, 'Psicoterapia')")));
        if (comAgenda) {
            const QString sql = QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                                               "inicio_atendimento, id_paciente) VALUES (?, ?, ?, ?)");
            // Inserted in reverse weekday order, since the message must list Monday (2) before
            // Wednesday (4). Service id 0 has no row in meus_atendimentos, so its line falls back
            // to "Atendimento sem descrição".
            QVERIFY(BancoTeste::executar(sql, { 4, 0, QStringLiteral("14h00"), ana }));
            QVERIFY(BancoTeste::executar(sql, { 2, 1, QStringLiteral("07h30"), ana }));
            // The answer is queued before the call that asks the question. It is not queued when
            // no question is expected.
            Caixa::responder(sim ? QMessageBox::Yes : QMessageBox::No);
        }
        MeusPacientes p;
        // Called directly, without a button or a selection: the patient id is passed in and the
        // result says whether to continue.
        QCOMPARE(p.confirmarAgendamentosExistentes(ana), segue);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), comAgenda ? 1 : 0);
        if (comAgenda) {
            QCOMPARE(caixas.first().titulo, QStringLiteral("Aviso - Agendamentos existentes"));
            QCOMPARE(caixas.first().texto,
                QStringLiteral(
                    "Paciente já tem atendimento(s) agendado(s):\n\nSegunda - 07:30 - Psicoterapia\n"
                    "Quarta - 14:00 - Atendimento sem descrição\n\nDeseja continuar e agendar mais "
                    "um atendimento?"));
        }
    }

    void atendimentosAbreAgendaDoPaciente()
    {
        paciente(QStringLiteral("Ana"));
        MeusPacientes p;
        tabela(p)->selectRow(linhaDe(p, QStringLiteral("Ana")));
        QString titulo;
        // Both the title and the patient's name are checked, so the agenda must open for the
        // selected patient.
        Telas::fecharModal([&titulo](QWidget* w) { titulo = w->windowTitle(); });
        botao(&p, QStringLiteral("Atendimentos"))->click();
        QCOMPARE(titulo, QStringLiteral("Agenda Semanal - Ana"));
    }

    void excluirComVinculos()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_paciente) VALUES (2, ?)"),
            { ana }));
        pagamento(ana, 10);
        pagamento(ana, 20);
        MeusPacientes p;
        tabela(p)->selectRow(0);
        // Links are checked before any confirmation: a single box explains the refusal and no
        // question is asked, so no answer is queued.
        botao(&p, QStringLiteral("Excluir"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Não é possível excluir"));
        // Each kind of link gets a line with its count, here 1 weekly appointment and 2 payments.
        // Kinds with no records are left out of the text.
        QCOMPARE(caixas.at(0).texto,
            QStringLiteral(
                "Este paciente possui registros vinculados e não pode ser excluído, para preservar o "
                "histórico clínico e financeiro:\n\n1 agendamento(s) semanal(is)\n2 pagamento(s) "
                "registrado(s)\n\nSe o paciente não está mais em atendimento, altere o \"Estado\" "
                "para Inativo, Alta ou Desistência em vez de excluí-lo."));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM meus_pacientes")).toInt(), 1);
    }

    // Covers the two kinds of link that excluirComVinculos() does not create. An agenda exception
    // counts through id_paciente_substituto, the patient who takes the slot.
    void vinculosDeAgendaEEncaixe()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 10, 0);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, id_paciente_substituto) "
                           "VALUES ('2024-03-01', '08h00', ?)"),
            { ana }));
        QString detalhes;
        // Returns true when links exist and fills the text with one line per kind, with no line
        // break at the end.
        QVERIFY(MeusPacientes::verificarVinculos(ana, &detalhes));
        QCOMPARE(detalhes,
            QStringLiteral(
                "1 atendimento(s) já realizado(s)/cobrado(s)\n1 exceção(ões)/encaixe(s) de agenda"));
    }

    void excluirSemVinculos_data()
    {
        QTest::addColumn<bool>("sim");
        QTest::addColumn<QString>("apelido");
        QTest::newRow("confirmado") << true << QString();
        QTest::newRow("recusado") << false << QString();
        // A nickname is shown as typed, even one that looks like a placeholder.
        QTest::newRow("apelido com %1") << false << QStringLiteral("Ana%1");
    }

    void excluirSemVinculos()
    {
        QFETCH(bool, sim);
        QFETCH(QString, apelido);
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("Ativo"), apelido);
        // An intake form is not a link.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO anamnese (id_paciente) VALUES (?)"), { ana }));
        MeusPacientes p;
        tabela(p)->selectRow(0);
        Caixa::responder(sim ? QMessageBox::Yes : QMessageBox::No);
        botao(&p, QStringLiteral("Excluir"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.at(0).titulo, QStringLiteral("Confirmação de Exclusão"));
        // The id is filled into the last piece alone, because .arg() binds tighter than +. For
        // "Ana%1" the nickname therefore keeps its %1 and the id lands after "ID".
        QCOMPARE(caixas.at(0).texto,
            QStringLiteral("Deseja realmente excluir o paciente\n") + apelido
                + QStringLiteral(" (ID %1)?").arg(ana));
        QCOMPARE(caixas.size(), sim ? 2 : 1);
        if (sim)
            QCOMPARE(caixas.at(1).texto, QStringLiteral("Paciente excluído com sucesso."));
        // After a confirmed deletion just the blank and "Total" rows remain; after a refusal Ana's
        // row is still there, making three.
        QCOMPARE(tabela(p)->rowCount(), sim ? 2 : 3);
        // The intake form stays in the database in both cases, even when its patient has been
        // deleted.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM anamnese")).toInt(), 1);
    }

    // Eleven digits without a plus get the prefix 55. A leading plus keeps the digits as they are,
    // as do twelve digits without one. Nine digits alone, or seven after a plus, are refused.
    void whatsApp_data()
    {
        QTest::addColumn<QString>("celular");
        QTest::addColumn<QString>("numero"); // empty: refused
        QTest::newRow("brasileiro com DDD")
            << QStringLiteral("(11) 98765-4321") << QStringLiteral("5511987654321");
        QTest::newRow("com mais") << QStringLiteral("+1 555 123 4567") << QStringLiteral("15551234567");
        QTest::newRow("nove dígitos") << QStringLiteral("98765-4321") << QString();
        QTest::newRow("mais com sete dígitos") << QStringLiteral("+351 1234") << QString();
        QTest::newRow("doze dígitos sem mais")
            << QStringLiteral("551198765432") << QStringLiteral("551198765432");
    }

    void whatsApp()
    {
        QFETCH(QString, celular);
        QFETCH(QString, numero);
        const int id = paciente(QStringLiteral("João da Silva"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meus_pacientes SET celular = ?, avisar_lembrete_whats = 1 WHERE id = ?"),
            { celular, id }));
        CapturaUrl captura;
        // The handler applies to the whole process, so it is removed right after the click and
        // before the first check. A failing check returns at once and would otherwise leave the
        // handler pointing at a local object.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &captura, "abrir");
        MeusPacientes p;
        tabela(p)->selectRow(0);
        botao(&p, QStringLiteral("WhatsApp"))->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        if (numero.isEmpty()) {
            QVERIFY(captura.abertas.isEmpty());
            QCOMPARE(Caixa::mostradas().at(0).texto,
                QStringLiteral("Este paciente não tem um número de celular válido cadastrado."));
            return;
        }
        QCOMPARE(captura.abertas.size(), 1);
        // The greeting uses the first name alone. One arg() call replaces just the lowest-numbered
        // marker, %1, so the escapes %20, %2C and %3F survive; a second call would corrupt them.
        QCOMPARE(captura.abertas.at(0).toString(QUrl::FullyEncoded),
            QStringLiteral("https://wa.me/%1?text=Ol%C3%A1%20Jo%C3%A3o%2C%20tudo%20bem%3F").arg(numero));
    }

    void ordenarPeloCabecalho()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        atendimento(ana, 10, 0);
        const int bia = paciente(QStringLiteral("Bia"));
        atendimento(bia, 50, 0);
        paciente(QStringLiteral("Caio"));
        const int zeca = paciente(QStringLiteral("Zeca"), QStringLiteral("Inativo"));
        // The largest debt belongs to the "Inativo" patient on purpose: sorted by debt in
        // descending order, Zeca must still come last, because sorting works inside the state
        // groups.
        atendimento(zeca, 500, 0);

        MeusPacientes p;
        QHeaderView* h = tabela(p)->horizontalHeader();
        tabela(p)->selectRow(linhaDe(p, QStringLiteral("Ana")));
        emit h->sectionClicked(7);
        // The first click on a new column sorts ascending and the second reverses it: 50, 10 and 0
        // for Bia, Ana and Caio.
        emit h->sectionClicked(7);
        QCOMPARE(coluna(p, 3).mid(0, 4),
            (QStringList { QStringLiteral("Bia"), QStringLiteral("Ana"), QStringLiteral("Caio"),
                QStringLiteral("Inativo- Zeca") }));
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        // The same patient is selected again after each reload.
        QCOMPARE(tabela(p)->currentRow(), 1);
        QVERIFY(botao(&p, QStringLiteral("Excluir"))->isEnabled());

        emit h->sectionClicked(3);
        QCOMPARE(coluna(p, 3).mid(0, 3),
            (QStringList { QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio") }));
        emit h->sectionClicked(3);
        QCOMPARE(coluna(p, 3).mid(0, 3),
            (QStringList { QStringLiteral("Caio"), QStringLiteral("Bia"), QStringLiteral("Ana") }));
        emit h->sectionClicked(0); // the hidden id orders nothing
        QCOMPARE(h->sortIndicatorSection(), 3);
    }

    void adicionarPeloFormulario()
    {
        MeusPacientes p;
        // The zero timer is queued before the click and fires inside the dialog's own event loop,
        // which is the one chance to fill in the form while click() is blocked.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<PacienteDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->findChild<QLineEdit*>(QStringLiteral("nome"))->setText(QStringLiteral("Nova Paciente"));
            botao(d, QStringLiteral("Salvar"))->click();
        });
        botao(&p, QStringLiteral("Adicionar"))->click();
        QCOMPARE(coluna(p, 3).first(), QStringLiteral("Nova Paciente"));
        QCOMPARE(tabela(p)->rowCount(), 3);
    }

    void abertaPeloMenuEFechadaPorVoltar()
    {
        MainWindow janela;
        botao(&janela, QStringLiteral("Pacientes"))->click();
        auto* pagina = qobject_cast<MeusPacientes*>(janela.telaAtual());
        QVERIFY(pagina);
        botao(pagina, QStringLiteral("Voltar"))->click();
        // The window is asked again for its current screen; the old page pointer is not used after
        // "Voltar", as the page may be gone by then.
        QVERIFY(!qobject_cast<MeusPacientes*>(janela.telaAtual()));
    }

    // Last: nothing short of the server leaves the consult-only state again.
    void somenteConsultaNaoExclui()
    {
        paciente(QStringLiteral("Ana"));
        MeusPacientes p;
        tabela(p)->selectRow(0);
        // The session changes after the page is built and the row selected, so the rule has to be
        // applied at the click and not just when the page opens.
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        Caixa::responder(QStringLiteral("Fechar"));
        botao(&p, QStringLiteral("Excluir"))->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        // The one box shown offers "Abrir aqui" instead of a delete confirmation. Answered with
        // "Fechar", it leaves Ana in the list.
        QVERIFY(caixas.at(0).botoes.contains(QStringLiteral("Abrir aqui")));
        QCOMPARE(tabela(p)->rowCount(), 3);
    }
};

// The .moc include after this line is required because both Q_OBJECT classes are declared in this
// source file and not in a header.
ORVELA_TESTE_MAIN(TesteMeusPacientes)
#include "tst_meuspacientes.moc"
