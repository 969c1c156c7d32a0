// The health-receipt dialog: period presets and typed dates, the patient
// filter and the exported payments, the rows that cannot be marked, the
// summary, the portal, and every way "Gerar o arquivo..." ends: the checks
// before the file, the file itself against a hand-made copy, and failures of
// the write and of the bookkeeping.
#include "BancoFinanceiro.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/DesktopTeste.h"
#include "support/Digitar.h"
#include "support/FerramentasTeste.h"
#include "support/LimiteDeArquivo.h"

#include "app/Relogio.h"
#include "finance/ReciboSaudeDados.h"
#include "finance/ReciboSaudeDialog.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

using namespace BancoFinanceiro;

namespace {

// The title the tests expect on the boxes the dialog opens. The table of checks before the file
// spells it out again as the prefix of each expected text.
const QString kTitulo = QStringLiteral("Receita Saúde");

// Finds the widget by its object name, so the dialog must keep the name "tabela". findChild
// returns null for a name that does not exist, and the callers use the pointer at once.
QTableWidget* tabela(QWidget& d)
{
    return d.findChild<QTableWidget*>(QStringLiteral("tabela"));
}
QComboBox* combo(QWidget& d, const char* nome)
{
    return d.findChild<QComboBox*>(QLatin1String(nome));
}
QDateEdit* data(QWidget& d, const char* nome)
{
    return d.findChild<QDateEdit*>(QLatin1String(nome));
}
QLineEdit* ocupacao(QWidget& d)
{
    return d.findChild<QLineEdit*>(QStringLiteral("ocupacao"));
}
QString resumo(QWidget& d)
{
    return d.findChild<QLabel*>(QStringLiteral("resumo"))->text();
}
// Buttons are found by the exact text they show, so a changed label, even in its final dots, makes
// this return null.
QPushButton* botao(QWidget& d, const QString& texto)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}
QPushButton* gerar(QWidget& d)
{
    return botao(d, QStringLiteral("Gerar o arquivo..."));
}

// One row as text: its cells joined by " | ", with the check state first
// ("[x]", "[ ]", or "--" for a row that cannot be marked).
QString linha(QTableWidget* t, int l)
{
    // Column 0 carries both the payment date and the check box, so the row's mark is read from
    // there.
    const QTableWidgetItem* primeira = t->item(l, 0);
    QString marca = QStringLiteral("--");
    // The flag has to be asked first: checkState() also answers Qt::Unchecked for an item that has
    // no check box, and "--" would then look like "[ ]".
    if (primeira->flags() & Qt::ItemIsUserCheckable)
        marca = primeira->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    QStringList celulas { marca };
    // Needs an item in each cell of the row. The columns are date, patient, amount, payer's CPF,
    // patient's CPF, description and situation, which is why the tests read the situation from
    // column 6.
    for (int c = 0; c < t->columnCount(); ++c)
        celulas << t->item(l, c)->text();
    return celulas.join(QStringLiteral(" | "));
}
QStringList linhas(QWidget& d)
{
    QStringList r;
    for (int l = 0; l < tabela(d)->rowCount(); ++l)
        r << linha(tabela(d), l);
    return r;
}

QString pastaDocumentos()
{
    // Asks Qt for the folder instead of writing it out, so the expected suggestion follows the
    // environment the test runs in.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

int exportados()
{
    // The table is made sure of first, because tests that expect zero exports also count, and
    // there the dialog may have had no reason to write to it.
    ReciboSaudeDados::garantirTabelas();
    return BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM recibo_saude_exportados")).toInt();
}

// Joins title and text of each recorded box, in order, so one list comparison checks the number of
// boxes as well as their words.
QStringList textosDasCaixas()
{
    QStringList r;
    for (const Caixa::Registro& c : Caixa::mostradas())
        r << c.titulo + QStringLiteral(" | ") + c.texto;
    return r;
}

} // namespace

// Each test seeds the database, builds the dialog, which reads its rows already in the
// constructor, then works its widgets and compares what they show with what was stored. Message
// and file boxes go through Caixa, which takes the answers queued with responder() and keeps a
// record of what was asked. Qt Test calls init() and cleanup() around each test and each data row,
// so no test may count on the rows of another.
class TesteReciboSaudeDialog : public QObject {
    Q_OBJECT

    int m_joao = 0;
    // Patient ids, set by semearAbril(). They are also the data values of the patient filter and
    // end up in the suggested file name.
    int m_lia = 0;
    // Payment ids, the keys by which the bookkeeping of exports is checked. They stay 0 in tests
    // that do not call semearAbril().
    int m_pagJoao = 0;
    int m_pagLia = 0;
    // One folder serves all the tests, and several write a file of the same name in it.
    // falhasDaGravacao() compares the whole listing, so init() has to leave the folder empty.
    QTemporaryDir m_pasta;

    // The golden case: João pays for himself three April sessions of a
    // service with accents, a separator and an emoji in its text; Lia's
    // mother pays for Lia, and the payment is not applied to any appointment.
    void semearAbril()
    {
        // The CPF is stored with its punctuation and the second value with spaces around it, as
        // someone might type them. Other tests store the bare digits of the same CPF.
        QVERIFY(profissional(QStringLiteral("123.456.789-09"), QStringLiteral(" 06/123456 ")));
        m_joao = paciente(QStringLiteral("João Conceição"), QStringLiteral("111.444.777-35"));
        m_lia = paciente(QStringLiteral("Lia Prado"), QStringLiteral("529.982.247-25"),
            QStringLiteral("Márcia Prado"), QStringLiteral("390.533.447-05"));
        // The two amounts are chosen apart enough to tell which rows are marked: 150.00 alone,
        // 1,234.50 alone, or 1,384.50 for both. The second also needs a thousands separator on the
        // screen.
        m_pagJoao = pagamento(m_joao, QStringLiteral("2025-04-17"), 150);
        m_pagLia = pagamento(m_lia, QStringLiteral("2025-04-22"), 1234.5);
        // Three appointments share one payment, so their dates must be gathered in a single
        // description, with the year written only after the last one.
        for (const char* dia : { "2025-04-03", "2025-04-10", "2025-04-17" })
            QVERIFY(atendimentoPago(m_pagJoao, m_joao, QString::fromLatin1(dia), QStringLiteral("08h00"),
                        QString::fromUtf8("Avaliação; retorno 🙂"))
                > 0);
    }

private Q_SLOTS:
    // Besides the database, this sets the moment the tests live in: without fixing the clock
    // themselves they expect April 2025 as the current month and exports stamped 2025-04-30
    // 10:00:00.
    void init() { QVERIFY(comecar(m_pasta)); }
    // Qt Test runs this after a failed test too, so a clock fixed by periodos() does not reach the
    // next one.
    void cleanup() { Relogio::liberar(); }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    // Seeding comes before the constructor because the dialog fills its table there. It is shown
    // only at the end, for the focus check.
    void abertura()
    {
        semearAbril();
        ReciboSaudeDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Receita Saúde (recibo eletrônico da Receita Federal)"));
        QCOMPARE(d.size(), QSize(1100, 620));
        QCOMPARE(combo(d, "periodo")->currentText(), QStringLiteral("Este mês"));
        QCOMPARE(data(d, "de")->date(), QDate(2025, 4, 1));
        QCOMPARE(data(d, "ate")->date(), QDate(2025, 4, 30));
        // No code was saved, so the field offers the default for the professional's occupation.
        QCOMPARE(ocupacao(d)->text(), QStringLiteral("255"));
        QStringList pacientes;
        for (int i = 0; i < combo(d, "paciente")->count(); ++i)
            pacientes << combo(d, "paciente")->itemText(i);
        QCOMPARE(pacientes, QStringList({ "Todos os pacientes", "João Conceição", "Lia Prado" }));
        QVERIFY(d.findChild<QCheckBox*>()->isChecked());
        // The two CPF columns are payer first, then patient. They are equal when patients pay for
        // themselves and differ when a responsible person pays. A payment applied to no
        // appointment gets the general description without dates.
        QCOMPARE(linhas(d),
            QStringList({ "[x] | 17/04/2025 | João Conceição | 150,00 | 111.444.777-35 | 111.444.777-35 | "
                          "Avaliação; retorno 🙂 - sessões de 03/04, 10/04 e 17/04/2025 | Pronto",
                "[x] | 22/04/2025 | Lia Prado | 1.234,50 | 390.533.447-05 | 529.982.247-25 | Atendimento "
                "psicológico | Pronto" }));
        // 150.00 + 1,234.50 = 1,384.50: payments not exported yet come already marked.
        QCOMPARE(resumo(d),
            QStringLiteral("2 pagamento(s) no período. Marcados para o arquivo: 2 (R$ 1.384,50)."));
        QVERIFY(gerar(d)->isEnabled());
        // Only the responsible payer gets a tooltip, which names them.
        QVERIFY(tabela(d)->item(0, 3)->toolTip().isEmpty());
        // The tooltip is rich text, so it is turned back into plain text before comparing. This
        // leaves the dialog free to change its markup.
        QCOMPARE(QTextDocumentFragment::fromHtml(tabela(d)->item(1, 3)->toolTip()).toPlainText(),
            QStringLiteral("Pago por Márcia Prado (responsável, no cadastro do paciente)"));
        d.show();
        // focusWidget() is null until the application has an active window, so the focus can only
        // be compared after this wait.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), ocupacao(d));
    }

    // A name with markup in it has to be escaped in the rich-text tooltip. Inserted as it is,
    // "<b>Mãe</b> & cia" would come back from the HTML as "Mãe & cia", without the tags that were
    // typed.
    void nomeDoPagadorNaDicaComoDigitado()
    {
        const int id = paciente(QStringLiteral("Rui"), QStringLiteral("11144477735"),
            QStringLiteral("<b>Mãe</b> & cia"), QStringLiteral("39053344705"));
        QVERIFY(pagamento(id, QStringLiteral("2025-04-10"), 10) > 0);
        ReciboSaudeDialog d;
        QCOMPARE(QTextDocumentFragment::fromHtml(tabela(d)->item(0, 3)->toolTip()).toPlainText(),
            QStringLiteral("Pago por <b>Mãe</b> & cia (responsável, no cadastro do paciente)"));
    }

    void periodos_data()
    {
        // The index is the position in the period box: 0 today, 1 this week, 2 this month, 3 last
        // month. Position 4, the dates chosen by hand, has its own test.
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("indice");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::newRow("today") << QDate(2025, 4, 16) << 0 << QDate(2025, 4, 16) << QDate(2025, 4, 16);
        // Weeks run from Monday to Sunday, so Wednesday the 16th gives the 14th to the 20th.
        QTest::newRow("week on a Wednesday")
            << QDate(2025, 4, 16) << 1 << QDate(2025, 4, 14) << QDate(2025, 4, 20);
        // Sunday closes the week instead of opening one: the 20th still belongs to the week that
        // began on the 14th.
        QTest::newRow("week on a Sunday")
            << QDate(2025, 4, 20) << 1 << QDate(2025, 4, 14) << QDate(2025, 4, 20);
        QTest::newRow("week on a Monday across months")
            << QDate(2025, 3, 31) << 1 << QDate(2025, 3, 31) << QDate(2025, 4, 6);
        QTest::newRow("leap February") << QDate(2024, 2, 10) << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Going back one month from January must also change the year.
        QTest::newRow("last month in January")
            << QDate(2025, 1, 15) << 3 << QDate(2024, 12, 1) << QDate(2024, 12, 31);
    }
    void periodos()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, indice);
        // The clock has to be fixed before the dialog is built, since the dialog takes today's
        // date from it.
        Relogio::fixar(QDateTime(hoje, QTime(9, 0)));
        ReciboSaudeDialog d;
        QComboBox* periodo = combo(d, "periodo");
        // Setting the index a combo box already has emits no change signal. The dialog opens on
        // index 2, so the leap-year row would test nothing without first moving to another entry.
        periodo->setCurrentIndex(indice == 0 ? 1 : 0);
        periodo->setCurrentIndex(indice);
        QTEST(data(d, "de")->date(), "de");
        QTEST(data(d, "ate")->date(), "ate");
        // The dialog's own date changes never switch to "Escolher as datas".
        QCOMPARE(periodo->currentIndex(), indice);
    }

    // The number of rows tells whether the dialog read the database again: a third payment is
    // added behind its back, and it appears only after a new reading.
    void datasEscolhidas()
    {
        semearAbril();
        ReciboSaudeDialog d;
        QComboBox* periodo = combo(d, "periodo");
        // "Escolher as datas" keeps the dates and does not read again.
        QVERIFY(pagamento(m_joao, QStringLiteral("2025-04-05"), 99) > 0);
        // Still two rows, although the new payment on the 5th lies inside the dates shown.
        periodo->setCurrentIndex(4);
        QCOMPARE(data(d, "de")->date(), QDate(2025, 4, 1));
        QCOMPARE(tabela(d)->rowCount(), 2);

        // A date changed by hand reads again without applying a preset.
        periodo->setCurrentIndex(2);
        // Going back to a preset does read again, and the payment of the 5th makes three rows.
        QCOMPARE(tabela(d)->rowCount(), 3);
        d.show();
        data(d, "de")->setFocus();
        // The arrow key changes the section that is current, so the day is selected first: one
        // step up turns 1 April into 2 April.
        data(d, "de")->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(data(d, "de"), Qt::Key_Up);
        QCOMPARE(data(d, "de")->date(), QDate(2025, 4, 2));
        // A change made in the date field itself moves the period box to "Escolher as datas",
        // unlike the changes a preset makes.
        QCOMPARE(periodo->currentIndex(), 4);
        QCOMPARE(tabela(d)->rowCount(), 3);

        // The end before the start reads the same period the other way round.
        data(d, "de")->setDate(QDate(2025, 4, 30));
        data(d, "ate")->setDate(QDate(2025, 4, 17));
        QCOMPARE(data(d, "de")->date(), QDate(2025, 4, 30));
        // From the 17th to the 30th there are the payments of the 17th and the 22nd, but not that
        // of the 5th. The fields keep the inverted dates as they were entered; only the reading
        // puts them in order.
        QCOMPARE(tabela(d)->rowCount(), 2);
        QCOMPARE(periodo->currentIndex(), 4);
    }

    void pacienteEExportados()
    {
        semearAbril();
        // The export is recorded before the dialog is built, so that its first reading already
        // finds it.
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { m_pagLia }, QStringLiteral("x.csv"), QStringLiteral("2025-04-25 18:07:33")));
        ReciboSaudeDialog d;
        QCOMPARE(tabela(d)->rowCount(), 2);
        // A payment already exported stays in the list but starts unmarked, and so stays out of
        // the total.
        QCOMPARE(linha(tabela(d), 1).left(4), QStringLiteral("[ ] "));
        // The stored time has seconds, 18:07:33, and the screen shows it only to the minute.
        QCOMPARE(tabela(d)->item(1, 6)->text(), QStringLiteral("✅ Exportado em 25/04/2025 18:07"));
        QCOMPARE(
            resumo(d), QStringLiteral("2 pagamento(s) no período. Marcados para o arquivo: 1 (R$ 150,00)."));

        // Without its check the box hides the exported payments, and the summary then counts just
        // the rows that remain.
        d.findChild<QCheckBox*>()->setChecked(false);
        QCOMPARE(tabela(d)->rowCount(), 1);
        QCOMPARE(
            resumo(d), QStringLiteral("1 pagamento(s) no período. Marcados para o arquivo: 1 (R$ 150,00)."));
        // Checked again before filtering, because the only payment of the patient chosen next is
        // the exported one and would otherwise be hidden.
        d.findChild<QCheckBox*>()->setChecked(true);

        combo(d, "paciente")->setCurrentIndex(combo(d, "paciente")->findData(m_lia));
        QCOMPARE(tabela(d)->rowCount(), 1);
        QCOMPARE(tabela(d)->item(0, 1)->text(), QStringLiteral("Lia Prado"));
    }

    // A stored moment that cannot be read as a date is shown as it stands, and the payment still
    // counts as exported.
    void situacaoDeExportacaoIlegivel()
    {
        semearAbril();
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { m_pagLia }, QStringLiteral("x.csv"), QStringLiteral("ontem")));
        ReciboSaudeDialog d;
        QCOMPARE(tabela(d)->item(1, 6)->text(), QStringLiteral("✅ Exportado em ontem"));
    }

    void linhasQueNaoPodemSerMarcadas()
    {
        semearAbril();
        // A CPF with too few digits is shown as it was typed, "123", since it cannot take the
        // usual punctuation.
        const int semCpf = paciente(QStringLiteral("Nina"), QStringLiteral("123"));
        // Here the patient's own CPF is complete and it is the payer that rules the row out: a
        // company, whose column for the payer's CPF stays empty.
        const int empresa = paciente(QStringLiteral("Otto"), QStringLiteral("52998224725"),
            QStringLiteral("Clínica Sol"), QString(), QStringLiteral("pj"));
        QVERIFY(pagamento(semCpf, QStringLiteral("2025-04-02"), 50) > 0);
        QVERIFY(pagamento(empresa, QStringLiteral("2025-04-02"), 70) > 0);
        ReciboSaudeDialog d;
        QCOMPARE(linha(tabela(d), 0),
            QStringLiteral(
                "-- | 02/04/2025 | Nina | 50,00 | 123 | 123 | Atendimento psicológico | ⚠ Paciente sem CPF "
                "no cadastro"));
        QCOMPARE(linha(tabela(d), 1),
            QStringLiteral(
                "-- | 02/04/2025 | Otto | 70,00 |  | 529.982.247-25 | Atendimento psicológico | ⚠ Pago por "
                "empresa (Recibo Saúde só aceita pessoa física)"));
        // All four payments are counted in the period, but the total leaves out the 50.00 and the
        // 70.00 of the rows that cannot be marked.
        QCOMPARE(resumo(d),
            QStringLiteral(
                "4 pagamento(s) no período. Marcados para o arquivo: 2 (R$ 1.384,50).  ⚠ 2 sem CPF: corrija "
                "o cadastro do paciente para incluir."));
        // Marking everything not yet exported must not give these rows a check box.
        d.marcarNaoExportados();
        QCOMPARE(linha(tabela(d), 0).left(3), QStringLiteral("-- "));
    }

    void marcasEResumo()
    {
        semearAbril();
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { m_pagLia }, QStringLiteral("x.csv"), QStringLiteral("2025-04-25 18:07:33")));
        ReciboSaudeDialog d;
        d.show();
        QTableWidget* t = tabela(d);
        // The space bar toggles the mark of the current row, without the mouse.
        t->setFocus();
        t->setCurrentCell(0, 0);
        QTest::keyClick(t->viewport(), Qt::Key_Space);
        QCOMPARE(t->item(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(
            resumo(d), QStringLiteral("2 pagamento(s) no período. Marcados para o arquivo: 0 (R$ 0,00)."));
        // With nothing marked there is no file to make, so the button goes off, and it comes back
        // with the first mark.
        QVERIFY(!gerar(d)->isEnabled());

        // An exported payment can still be marked by hand. The summary follows a change made
        // through the item just as it follows the keyboard.
        t->item(1, 0)->setCheckState(Qt::Checked);
        QCOMPARE(resumo(d),
            QStringLiteral("2 pagamento(s) no período. Marcados para o arquivo: 1 (R$ 1.234,50)."));
        QVERIFY(gerar(d)->isEnabled());

        // The button sets the marks anew rather than adding to them: row 0 is marked again and row
        // 1, exported before, loses the mark it was given by hand.
        botao(d, QStringLiteral("Marcar os não exportados"))->click();
        QCOMPARE(t->item(0, 0)->checkState(), Qt::Checked);
        QCOMPARE(t->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(
            resumo(d), QStringLiteral("2 pagamento(s) no período. Marcados para o arquivo: 1 (R$ 150,00)."));
    }

    void semPagamentos()
    {
        // Nothing is seeded, not even the professional: the dialog must open and show zeros.
        ReciboSaudeDialog d;
        QCOMPARE(tabela(d)->rowCount(), 0);
        QCOMPARE(
            resumo(d), QStringLiteral("0 pagamento(s) no período. Marcados para o arquivo: 0 (R$ 0,00)."));
        QVERIFY(!gerar(d)->isEnabled());
    }

    void codigoDaOcupacao()
    {
        semearAbril();
        ReciboSaudeDialog d;
        d.show();
        QLineEdit* campo = ocupacao(d);
        campo->setFocus();
        campo->selectAll();
        // The letters are dropped and the fifth digit no longer fits: "12a34x5" leaves "1234".
        QTest::keyClicks(campo, "12a34x5");
        QCOMPARE(campo->text(), QStringLiteral("1234"));
        // In a dialog, Return can also press the default button. Here it must save the code and
        // leave the window open.
        QTest::keyClick(campo, Qt::Key_Return);
        QCOMPARE(ReciboSaudeDados::ocupacao(), QStringLiteral("1234"));
        QVERIFY(d.isVisible());
        // An Arabic-Indic three counts as a digit in Unicode, but it must not get into the code.
        digitar(campo, QString::fromUtf8("٣"));
        QCOMPARE(campo->text(), QStringLiteral("1234"));

        // Emptied: the profession's default again, the field stays empty.
        campo->clear();
        // clear() does not emit editingFinished, which comes from Return or from leaving the
        // field, so the signal is sent by hand.
        Q_EMIT campo->editingFinished();
        QCOMPARE(ReciboSaudeDados::ocupacao(), QStringLiteral("255"));
        QCOMPARE(campo->text(), QString());
    }

    void portal()
    {
        DesktopTeste navegador;
        // Qt hands https addresses to this object instead of the system's browser, so the test
        // opens nothing and can read which address was asked for.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
        ReciboSaudeDialog d;
        botao(d, QStringLiteral("Abrir o e-CAC"))->click();
        // Taken off before the comparisons: a failed one returns from the test at once, and the
        // handler would then stay registered while its object is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(navegador.pedidos.size(), 1);
        QCOMPARE(navegador.pedidos.first(), QUrl(QString::fromLatin1(ReciboSaudeDialog::kEnderecoECac)));
        // Comparing with the dialog's own constant would accept whatever the constant says, so the
        // host is checked separately.
        QVERIFY(navegador.pedidos.first().host().endsWith(QLatin1String("receita.fazenda.gov.br")));
        QVERIFY(
            botao(d, QStringLiteral("Abrir o e-CAC"))
                ->toolTip()
                .contains(QStringLiteral("\nO Carnê-Leão Web fica em Meu Imposto de Renda → Carnê-Leão.")));
    }

    void arquivoGerado()
    {
        semearAbril();
        ReciboSaudeDialog d;
        const QString caminho = m_pasta.filePath(QStringLiteral("abril.csv"));
        // The answer is queued before the click, because click() returns only when the whole
        // export, boxes included, is over.
        Caixa::responder(caminho);
        gerar(d)->click();

        const QList<Caixa::DialogoArquivo> dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos.first().titulo, QStringLiteral("Salvar o arquivo do Receita Saúde"));
        QCOMPARE(dialogos.first().caminho,
            pastaDocumentos() + QStringLiteral("/receita-saude_2025-04-01_a_2025-04-30.csv"));
        QCOMPARE(dialogos.first().filtro, QStringLiteral("CSV (*.csv)"));

        // The comparison is of raw bytes, so encoding, line ends, separators and the treatment of
        // the emoji all have to match the hand-made copy.
        QCOMPARE(lerArquivo(caminho),
            lerArquivo(QFINDTESTDATA("finance/esperados/receita-saude_2025-04-01_a_2025-04-30.csv")));
        // The file holds CPFs and payments, so neither the group nor other users may read it.
        QCOMPARE(QFile(caminho).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Information);
        QCOMPARE(caixas.first().titulo, kTitulo);
        QVERIFY2(caixas.first().texto.startsWith(
                     QStringLiteral("Arquivo salvo com 2 recibo(s):\n%1\n\nPara emitir os recibos:\n1. ")
                         .arg(caminho)),
            qPrintable(caixas.first().texto));
        // Only the beginning and the end of the text are compared, which leaves the wording of
        // step 1 free.
        QVERIFY(caixas.first().texto.endsWith(
            QStringLiteral("2. Menu Escrituração → Importar → escolha este arquivo.\n3. Confira os recibos "
                           "na ficha Rendimentos.\n\nSe "
                           "algum sair errado, dá para cancelar em até 10 dias no próprio Carnê-Leão.")));

        // The bookkeeping keeps the file name without its folder. The inner query sorts by payment
        // because group_concat promises no order of its own.
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT group_concat(id_pagamento || '=' || exportado_em || '=' || "
                                    "arquivo, ' ') FROM (SELECT * FROM recibo_saude_exportados ORDER BY "
                                    "id_pagamento)"))
                     .toString(),
            QStringLiteral("%1=2025-04-30 10:00:00=abril.csv %2=2025-04-30 10:00:00=abril.csv")
                .arg(m_pagJoao)
                .arg(m_pagLia));
        // Reloaded: both now show their export and are no longer marked.
        QCOMPARE(tabela(d)->item(0, 6)->text(), QStringLiteral("✅ Exportado em 30/04/2025 10:00"));
        QCOMPARE(tabela(d)->item(0, 0)->checkState(), Qt::Unchecked);
        // Both payments are now exported and unmarked after the reload, which leaves nothing for a
        // second file.
        QVERIFY(!gerar(d)->isEnabled());
    }

    void nomeComUmPaciente()
    {
        semearAbril();
        ReciboSaudeDialog d;
        combo(d, "paciente")->setCurrentIndex(combo(d, "paciente")->findData(m_lia));
        // The dates are entered backwards, from the 30th to the 2nd, and the suggested name must
        // still put the earlier one first.
        data(d, "de")->setDate(QDate(2025, 4, 30));
        data(d, "ate")->setDate(QDate(2025, 4, 2));
        gerar(d)->click(); // cancelled
        const QList<Caixa::DialogoArquivo> dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        // With one patient chosen the name also carries the patient's id, so it differs from the
        // name for everybody in the same period.
        QCOMPARE(dialogos.first().caminho,
            pastaDocumentos()
                + QStringLiteral("/receita-saude_2025-04-02_a_2025-04-30_paciente-%1.csv").arg(m_lia));
        QCOMPARE(exportados(), 0);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void verificacoesAntesDoArquivo_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("caixas");
        QTest::newRow("no professional's CPF")
            << "cpf"
            << QStringList {
                   "Receita Saúde | Preencha o seu CPF no Meu Cadastro: ele vai em todos os recibos."
               };
        QTest::newRow("no occupation code")
            << "ocupacao"
            << QStringList {
                   "Receita Saúde | Preencha o código da sua ocupação no Carnê-Leão (no alto da janela). Na "
                   "dúvida, confirme com a sua contabilidade."
               };
        QTest::newRow("two years")
            << "anos"
            << QStringList { "Receita Saúde | A Receita só aceita pagamentos do MESMO ano em cada "
                             "arquivo.\nGere um arquivo para cada ano." };
        // No answer is queued for this question, so it gets its default, which must be not to
        // include the payment.
        QTest::newRow("exported before, default answer")
            << "dobro"
            << QStringList {
                   "Receita Saúde | 1 dos pagamentos marcados JÁ foram exportados antes.\n\nSe o arquivo "
                   "anterior já foi importado no Carnê-Leão, importar de novo gera recibo EM DOBRO.\n\n"
                   "Incluir mesmo assim?"
               };
        // The date cannot be written out, hence the two spaces in a row before the patient's name.
        QTest::newRow("a malformed payment date")
            << "data"
            << QStringList {
                   "Receita Saúde | O pagamento de  (Ana) não pode ir para o arquivo: data do pagamento "
                   "inválida."
               };
        QTest::newRow("a record refused")
            << "zerado"
            << QStringList {
                   "Receita Saúde | O pagamento de 10/04/2025 (Ana) não pode ir para o arquivo: valor zerado."
               };
    }
    void verificacoesAntesDoArquivo()
    {
        QFETCH(QString, caso);
        // Nine digits instead of eleven: the CPF is filled in but incomplete, and gets the same
        // message as a missing one.
        const QString cpf
            = caso == QLatin1String("cpf") ? QStringLiteral("123.456.789") : QStringLiteral("12345678909");
        // This other profession has no default occupation code, so the field starts empty and the
        // check for it can be reached.
        QVERIFY(profissional(cpf, QString(),
            caso == QLatin1String("ocupacao") ? QStringLiteral("nutricao") : QStringLiteral("psicologia")));
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("11144477735"));
        // "2025-04-1x" is no date, yet as text it sorts inside April. 0.004 is above zero but
        // rounds to 0.00, the amount that would go into the file.
        const int pago = pagamento(ana,
            caso == QLatin1String("data") ? QStringLiteral("2025-04-1x") : QStringLiteral("2025-04-10"),
            caso == QLatin1String("zerado") ? 0.004 : 100);
        if (caso == QLatin1String("anos"))
            QVERIFY(pagamento(ana, QStringLiteral("2024-12-30"), 100) > 0);
        if (caso == QLatin1String("dobro"))
            QVERIFY(ReciboSaudeDados::registrarExportados(
                { pago }, QStringLiteral("x.csv"), QStringLiteral("2025-04-11 08:00:00")));
        ReciboSaudeDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The start moves back to December so that the payment of 30/12/2024 enters the same
        // period as the one of April 2025.
        data(d, "de")->setDate(QDate(2024, 12, 1));
        d.marcarNaoExportados();
        // marcarNaoExportados() leaves an exported payment unmarked, so this case needs the mark
        // set by hand to reach the question.
        if (caso == QLatin1String("dobro"))
            tabela(d)->item(0, 0)->setCheckState(Qt::Checked);
        Caixa::mostradas();
        const QString caminho = m_pasta.filePath(QStringLiteral("r.csv"));
        gerar(d)->click();
        QTEST(textosDasCaixas(), "caixas");
        // Each check must stop the export before the user is asked where to save.
        QVERIFY(Caixa::dialogosDeArquivo().isEmpty());
        QVERIFY(!QFile::exists(caminho));
        // In the repeated-export case the one record is the one seeded above; a refused export
        // adds none.
        QCOMPARE(exportados(), caso == QLatin1String("dobro") ? 1 : 0);
        // Besides the message, the dialog takes the user to the field that has to be filled in.
        if (caso == QLatin1String("ocupacao"))
            QCOMPARE(QApplication::focusWidget(), ocupacao(d));
    }

    void exportadoAntesComSim()
    {
        semearAbril();
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { m_pagLia }, QStringLiteral("x.csv"), QStringLiteral("2025-04-25 18:07:33")));
        ReciboSaudeDialog d;
        tabela(d)->item(1, 0)->setCheckState(Qt::Checked);
        // Answers are used in the order they are queued: first the question about exporting twice,
        // then the path for the file.
        Caixa::responder(QMessageBox::Yes);
        Caixa::responder(m_pasta.filePath(QStringLiteral("de-novo.csv")));
        gerar(d)->click();
        QCOMPARE(lerArquivo(m_pasta.filePath(QStringLiteral("de-novo.csv"))),
            lerArquivo(QFINDTESTDATA("finance/esperados/receita-saude_2025-04-01_a_2025-04-30.csv")));
        // The new export takes the place of the old record, so the payment now points to the new
        // file instead of "x.csv".
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT arquivo FROM recibo_saude_exportados WHERE id_pagamento = ?"),
                     { m_pagLia })
                     .toString(),
            QStringLiteral("de-novo.csv"));
    }

    void codigoVazioUsaOPadrao()
    {
        semearAbril();
        QVERIFY(ReciboSaudeDados::salvarOcupacao(QStringLiteral("999")));
        ReciboSaudeDialog d;
        // The field is emptied without editingFinished, so the saved "999" has not been replaced
        // when the button is clicked. The export must go by the empty field and use the default
        // code, giving the same file as the golden case.
        ocupacao(d)->clear();
        Caixa::responder(m_pasta.filePath(QStringLiteral("a.csv")));
        gerar(d)->click();
        QCOMPARE(lerArquivo(m_pasta.filePath(QStringLiteral("a.csv"))),
            lerArquivo(QFINDTESTDATA("finance/esperados/receita-saude_2025-04-01_a_2025-04-30.csv")));
    }

    void limiteDeRecibos_data()
    {
        QTest::addColumn<int>("quantidade");
        QTest::newRow("1000 fit") << 1000;
        QTest::newRow("1001 do not") << 1001;
    }
    void limiteDeRecibos()
    {
        QFETCH(int, quantidade);
        QVERIFY(profissional(QStringLiteral("12345678909"), QString()));
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("11144477735"));
        // A recursive query adds all the payments in a single statement. The values are bound in
        // the order of the marks: first the quantity, then the patient.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO mp_pagamentos (id_paciente, data, valor_pago) SELECT ?, "
                           "'2025-04-10', 10 FROM n"),
            { quantidade, ana }));
        ReciboSaudeDialog d;
        const QString caminho = m_pasta.filePath(QStringLiteral("mil.csv"));
        Caixa::responder(caminho);
        gerar(d)->click();
        if (quantidade == 1000) {
            // Each receipt is one line ended by CRLF, so the line ends count the receipts written.
            QCOMPARE(lerArquivo(caminho).count("\r\n"), 1000);
            QCOMPARE(exportados(), 1000);
        } else {
            QCOMPARE(textosDasCaixas(),
                QStringList(
                    { "Receita Saúde | A Receita aceita até 1.000 recibos por arquivo (marcados: 1001). "
                      "Escolha um período menor." }));
            QVERIFY(!QFile::exists(caminho));
            // Over the limit nothing is cut down to the first 1,000: there is no file and no
            // record at all.
            QCOMPARE(exportados(), 0);
        }
    }

    void falhasDaGravacao_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::newRow("write fails after the file is open") << "limite";
        QTest::newRow("folder is a regular file") << "arquivo";
    }
    void falhasDaGravacao()
    {
        QFETCH(QString, onde);
        semearAbril();
        ReciboSaudeDialog d;
        const QString anterior = m_pasta.filePath(QStringLiteral("abril.csv"));
        // A file from before is put in place so the test can tell whether a failed save damages
        // it.
        QVERIFY(FerramentasTeste::gravar(anterior, "arquivo anterior"));
        const bool limite = onde == QLatin1String("limite");
        // The second case uses that regular file as if it were a folder, so the new file cannot
        // even be created.
        Caixa::responder(limite ? anterior : anterior + QStringLiteral("/abril.csv"));
        {
            // The limit lives only in this block, around the click. The comparisons and the
            // reading of the files come after it is gone. In the other case the pointer is null
            // and nothing is limited.
            std::unique_ptr<LimiteDeArquivo> limitado(limite ? new LimiteDeArquivo(64) : nullptr);
            gerar(d)->click();
        }
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Critical);
        QCOMPARE(caixas.first().titulo, kTitulo);
        // The fixed beginning has 35 characters, so a text longer than 36 must go on to give a
        // reason.
        QVERIFY2(caixas.first().texto.startsWith(QStringLiteral("Não foi possível salvar o arquivo:\n"))
                && caixas.first().texto.size() > 36,
            qPrintable(caixas.first().texto));
        QCOMPARE(lerArquivo(anterior), QByteArray("arquivo anterior"));
        // The listing must hold the earlier file alone: a failed save leaves no partial or
        // temporary file beside it.
        QCOMPARE(arquivosEm(m_pasta.path()), QStringList { QStringLiteral("abril.csv") });
        QCOMPARE(exportados(), 0);
        QCOMPARE(tabela(d)->item(0, 6)->text(), QStringLiteral("Pronto"));
    }

    void falhaAoRegistrarAExportacao()
    {
        semearAbril();
        // The table must exist before a trigger can be attached to it.
        ReciboSaudeDados::garantirTabelas();
        // The trigger refuses only the second payment, so the record of the first would go through
        // if each were kept on its own.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON recibo_saude_exportados "
                           "WHEN NEW.id_pagamento = %1 BEGIN SELECT RAISE(ABORT, 'disco "
                           "cheio'); END")
                .arg(m_pagLia)));
        ReciboSaudeDialog d;
        const QString caminho = m_pasta.filePath(QStringLiteral("abril.csv"));
        Caixa::responder(caminho);
        gerar(d)->click();
        // The file is whole, but nothing says it was exported.
        QCOMPARE(lerArquivo(caminho),
            lerArquivo(QFINDTESTDATA("finance/esperados/receita-saude_2025-04-01_a_2025-04-30.csv")));
        // Zero, not one: the exports of a file are recorded all together or not at all.
        QCOMPARE(exportados(), 0);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Critical);
        const QString texto = caixas.first().texto;
        QVERIFY2(
            texto.startsWith(QStringLiteral("O arquivo foi salvo em:\n") + caminho + QStringLiteral("\n\n")),
            qPrintable(texto));
        // The database's own message has to reach the user.
        QVERIFY2(texto.contains(QStringLiteral("disco cheio")), qPrintable(texto));
        // Both payments are listed, not just the one that was refused, since neither was recorded.
        QVERIFY2(texto.endsWith(QStringLiteral("\n17/04/2025 — João Conceição\n22/04/2025 — Lia Prado")),
            qPrintable(texto));
        // A list this short fits in the text, so the box needs no details.
        QVERIFY(caixas.first().detalhes.isEmpty());
    }

    void falhaAoRegistrarMuitos()
    {
        QVERIFY(profissional(QStringLiteral("12345678909"), QString()));
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("11144477735"));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                           "INSERT INTO mp_pagamentos (id_paciente, data, valor_pago) SELECT ?, "
                           "'2025-04-10', 10 FROM n"),
            { ana }));
        ReciboSaudeDados::garantirTabelas();
        // Without a WHEN clause this trigger refuses any record, whichever payment comes first.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON recibo_saude_exportados BEGIN SELECT "
                           "RAISE(ABORT, 'cheio'); END")));
        ReciboSaudeDialog d;
        Caixa::responder(m_pasta.filePath(QStringLiteral("a.csv")));
        gerar(d)->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        // The text names the first ones and fits the screen; the details name all.
        QCOMPARE(caixas.first().texto.count(QStringLiteral("10/04/2025 — Ana")), 15);
        // Of the 20 payments the text names 15, and 20 - 15 = 5 are left for the closing line.
        QVERIFY(caixas.first().texto.endsWith(QStringLiteral("… e mais 5 (veja os detalhes).")));
        // The details repeat the complete list, one payment to a line, including the 15 already in
        // the text.
        QCOMPARE(caixas.first().detalhes.split(QLatin1Char('\n')).size(), 20);
    }
};

// A screen with room for the dialogs' designed sizes, the smallest the
// program is made for.
ORVELA_TESTE_MAIN_NA_TELA(TesteReciboSaudeDialog, 1366, 768)
#include "tst_recibosaudedialog.moc"
