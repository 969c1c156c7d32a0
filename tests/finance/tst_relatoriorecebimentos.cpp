// The receipts report: what it shows on opening, the totals per account
// label, the filters, sorting and the remembered header, a failed read, and
// the CSV export against a hand-made copy, with failed writes.
#include "BancoFinanceiro.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/LimiteDeArquivo.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "finance/RelatorioRecebimentosDados.h"
#include "finance/RelatorioRecebimentosDialog.h"
#include "receiving/RepasseView.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace BancoFinanceiro;

namespace {

// Settings keys under which the header layouts are kept. They must equal the keys the dialog
// itself uses: init() clears them so no test inherits widths or a sort order, and the header tests
// read and write the payments key directly.
const QString kChaveTotais = QStringLiteral("relatorio_recebimentos/totais");
const QString kChavePagamentos = QStringLiteral("relatorio_recebimentos/pagamentos");

// The lookups go by object name, so the names given to the dialog's widgets are part of what these
// tests rely on. findChild gives null when no child has that name and type.
QTableWidget* tabela(QWidget& d, const char* nome)
{
    return d.findChild<QTableWidget*>(QLatin1String(nome));
}
QComboBox* contas(QWidget& d)
{
    return d.findChild<QComboBox*>(QStringLiteral("conta"));
}
QDateEdit* data(QWidget& d, const char* nome)
{
    return d.findChild<QDateEdit*>(QLatin1String(nome));
}
QString rotulo(QWidget& d, const char* nome)
{
    return d.findChild<QLabel*>(QLatin1String(nome))->text();
}
QPushButton* exportar(QWidget& d)
{
    return d.findChild<QPushButton*>(QStringLiteral("exportar"));
}
// The receipts tab's own button (the statement tab has one of the same name).
QPushButton* consultar(QWidget& d)
{
    // Only page 0 of the tab widget is searched, and the button is told apart by its caption.
    // Searching the whole dialog could return the statement tab's button, and a click there would
    // leave the receipts tables untouched.
    for (QPushButton* b : d.findChild<QTabWidget*>()->widget(0)->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Consultar"))
            return b;
    return nullptr;
}

// Flattens the table in its displayed order, one string per row with cells joined by "|". A cell
// with no item at all reads "<nada>", while an item with empty text reads as nothing, so a
// trailing "|" in an expected row means the last cell exists and is blank.
QStringList linhas(QTableWidget* t)
{
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l) {
        QStringList c;
        for (int col = 0; col < t->columnCount(); ++col)
            c << (t->item(l, col) ? t->item(l, col)->text() : QStringLiteral("<nada>"));
        r << c.join(QLatin1Char('|'));
    }
    return r;
}
// Reads one column from top to bottom as currently sorted. Unlike linhas(), it needs an item in
// every cell of that column.
QStringList coluna(QTableWidget* t, int col)
{
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l)
        r << t->item(l, col)->text();
    return r;
}

// Sends a real mouse click, so the header's own sorting runs instead of a direct call to sort. The
// dialog has to be on screen first, because the click position comes from the laid-out section.
void clicarTitulo(QTableWidget* t, int secao)
{
    QHeaderView* h = t->horizontalHeader();
    // sectionViewportPosition already allows for horizontal scrolling. Aiming at the middle of the
    // section keeps clear of its edges, where a press would start a resize instead of a sort.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(secao) + h->sectionSize(secao) / 2, h->height() / 2));
}

} // namespace

// Each test seeds its own rows, builds the dialog on the stack and reads the widgets back. Seeding
// comes before construction because the dialog queries while it is being built. Message boxes and
// file dialogs are inspected through the records Caixa keeps.
class TesteRelatorioRecebimentos : public QObject {
    Q_OBJECT

    QTemporaryDir m_pasta;
    // Account ids filled in by semearAbril(); they mean nothing in a test that does not call it
    // first.
    int m_caixa = 0;
    int m_banco = 0;

    // April 2025 with the quoting cases in names, a reversal, every origin,
    // a payment without account and one whose account was deleted.
    void semearAbril()
    {
        // The order of these three calls matters: abertura() expects the id of "Antiga" to be
        // m_banco + 1, so no account may be inserted between the last two.
        m_caixa = conta(QStringLiteral("Caixa"));
        m_banco = conta(QStringLiteral("Banco \"Sul\"; PJ"));
        QVERIFY(conta(QStringLiteral("Antiga"), false) > 0);
        const int ana = paciente(QStringLiteral("Ana \"Nina\" Souza"));
        const int bruno = paciente(QStringLiteral("Bruno; Lima"));
        const int carla = paciente(QStringLiteral("Carla\nDias"));
        const int soma = paciente(QStringLiteral("=SOMA(A1)"));
        const int davi = paciente(QStringLiteral("Davi\rRocha"));
        // This payment and the one of 1 May sit one day outside April on either side. A period
        // that leaked at either end would show seven or eight rows instead of six.
        QVERIFY(pagamento(ana, QStringLiteral("2025-03-31"), 10, false, QString(), m_caixa) > 0);
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-01"), 150, false, QString(), m_caixa) > 0);
        QVERIFY(pagamento(bruno, QStringLiteral("2025-04-03"), 1234.5, false, QStringLiteral("pix"), m_banco)
            > 0);
        QVERIFY(
            pagamento(carla, QStringLiteral("2025-04-03"), 200, true, QStringLiteral("pix_teste"), m_banco)
            > 0);
        QVERIFY(pagamento(soma, QStringLiteral("2025-04-10"), 80) > 0);
        // Neither patient 999 nor account 999 exists. The row must still appear, with an empty
        // name and the label for payments without an account.
        QVERIFY(pagamento(999, QStringLiteral("2025-04-15"), 50, false, QStringLiteral("boleto"), 999) > 0);
        QVERIFY(pagamento(davi, QStringLiteral("2025-04-20"), 100, false, QString(), m_caixa) > 0);
        QVERIFY(pagamento(davi, QStringLiteral("2025-05-01"), 10, false, QString(), m_caixa) > 0);
    }

private Q_SLOTS:
    // Runs before each test. Accounts are emptied so that the exact list in the combo box, and the
    // labels in the totals, come only from what the test inserts.
    void init()
    {
        QVERIFY(comecar(m_pasta));
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        Preferencias::loja().remove(kChaveTotais);
        Preferencias::loja().remove(kChavePagamentos);
    }
    // Runs after each test, also after a failed one, so the state of the clock does not carry over
    // into the next.
    void cleanup() { Relogio::liberar(); }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void abertura()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Relatório de recebimentos"));
        QCOMPARE(d.size(), QSize(980, 680));
        auto* abas = d.findChild<QTabWidget*>();
        QCOMPARE(abas->tabText(0), QStringLiteral("Recebimentos"));
        QCOMPARE(abas->tabText(1), QStringLiteral("Repasse por profissional"));
        QVERIFY(abas->isTabEnabled(1));
        QVERIFY(qobject_cast<RepasseView*>(abas->widget(1)));
        QCOMPARE(abas->tabToolTip(1),
            QStringLiteral(
                "PIX com baixa automática por profissional, do servidor (na conta da empresa, para o "
                "repasse aos associados)"));
        // The opening period is a whole month, from its first to its last day. The other tests
        // lean on this: the seeded April rows show up without any date being set.
        QCOMPARE(data(d, "de")->date(), QDate(2025, 4, 1));
        QCOMPARE(data(d, "ate")->date(), QDate(2025, 4, 30));
        QStringList itens;
        // Each entry is checked as "text=data". The data is what the query filters by: -1 for all
        // accounts, 0 for payments stored without one, otherwise the account id. The inactive
        // account comes after the active ones, with a suffix.
        for (int i = 0; i < contas(d)->count(); ++i)
            itens << contas(d)->itemText(i) + QLatin1Char('=') + contas(d)->itemData(i).toString();
        QCOMPARE(itens,
            QStringList({ "Todas as contas=-1", QStringLiteral("Banco \"Sul\"; PJ=%1").arg(m_banco),
                QStringLiteral("Caixa=%1").arg(m_caixa),
                QStringLiteral("Antiga (desativada)=%1").arg(m_banco + 1),
                "Sem conta informada (pagamentos antigos)=0" }));
        QCOMPARE(contas(d)->currentIndex(), 0);
        // Already queried.
        QCOMPARE(tabela(d, "pagamentos")->rowCount(), 6);
        QVERIFY(exportar(d)->isEnabled());
        d.show();
        // Focus can only be checked once the window is active; before that,
        // QApplication::focusWidget() may be null.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), contas(d));
    }

    void tabelasETotais()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        QTableWidget* pagamentos = tabela(d, "pagamentos");
        // Covers how each stored value is turned into text: an empty origin reads as entered by
        // hand, the two PIX codes get their own wording, and an unknown code such as "boleto" is
        // shown as stored.
        QCOMPARE(linhas(pagamentos),
            QStringList({ "01/04/2025|Ana \"Nina\" Souza|150,00|Caixa|Lançado à mão|",
                "03/04/2025|Bruno; Lima|1.234,50|Banco \"Sul\"; PJ|PIX (baixa automática)|",
                "03/04/2025|Carla\nDias|200,00|Banco \"Sul\"; PJ|PIX TESTE (baixa automática)|Estornado",
                "10/04/2025|=SOMA(A1)|80,00|Sem conta informada|Lançado à mão|",
                "15/04/2025||50,00|Sem conta informada|boleto|",
                "20/04/2025|Davi\rRocha|100,00|Caixa|Lançado à mão|" }));
        // Row 2 is the reversed payment, and every cell of it must be grey. Row 1 is the control:
        // its items carry no brush, so ordinary rows keep the colours of the palette.
        for (int col = 0; col < pagamentos->columnCount(); ++col) {
            QCOMPARE(pagamentos->item(2, col)->foreground().color(), QColor(QStringLiteral("#888888")));
            QCOMPARE(pagamentos->item(1, col)->foreground().style(), Qt::NoBrush);
        }
        QCOMPARE(pagamentos->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // One row per label, in code-unit order; the deleted account joins account 0.
        QCOMPARE(linhas(tabela(d, "totais")),
            QStringList({ "Banco \"Sul\"; PJ|1|1.234,50|200,00", "Caixa|2|250,00|-",
                "Sem conta informada|2|130,00|-" }));
        QCOMPARE(tabela(d, "totais")->item(0, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        // Received is 150 + 1234.50 + 80 + 50 + 100 = 1614.50. The reversed 200 is stated apart
        // and is not subtracted from it.
        QCOMPARE(
            rotulo(d, "resumo"), QStringLiteral("Total recebido: <b>R$ 1.614,50</b> · estornado: R$ 200,00"));
        QCOMPARE(rotulo(d, "situacao"), QString());
    }

    // Totals are grouped by label and not by account id, so two accounts called "Banco" share one
    // row: 10 + 20 = 30,00 received in two payments, and 5,00 reversed. The inactive one has no
    // "(desativada)" suffix here, unlike in the combo box.
    void contasComOMesmoNome()
    {
        const int a = conta(QStringLiteral("Banco"));
        const int b = conta(QStringLiteral("Banco"), false);
        const int ana = paciente(QStringLiteral("Ana"));
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-02"), 10, false, QString(), a) > 0);
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-03"), 20, false, QString(), b) > 0);
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-04"), 5, true, QString(), b) > 0);
        RelatorioRecebimentosDialog d;
        QCOMPARE(linhas(tabela(d, "totais")), QStringList { "Banco|2|30,00|5,00" });
        QCOMPARE(coluna(tabela(d, "pagamentos"), 3), QStringList({ "Banco", "Banco", "Banco" }));
    }

    void dataIlegivel()
    {
        const int ana = paciente(QStringLiteral("Ana"));
        // As text, "2025-04-1x" still falls between "2025-04-01" and "2025-04-30", so the row
        // belongs to the period although it is no valid date. It is listed with a blank date, and
        // its amount still counts in the totals.
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-1x"), 10) > 0);
        RelatorioRecebimentosDialog d;
        QCOMPARE(
            linhas(tabela(d, "pagamentos")), QStringList { "|Ana|10,00|Sem conta informada|Lançado à mão|" });
        QCOMPARE(linhas(tabela(d, "totais")), QStringList { "Sem conta informada|1|10,00|-" });
    }

    void filtros_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("datas");
        QTest::addColumn<QStringList>("totais");
        QTest::newRow("one account") << "Caixa" << QStringList { "01/04/2025", "20/04/2025" }
                                     << QStringList { "Caixa|2|250,00|-" };
        // Filtering by 0 matches only payments stored without an account. The 50,00 on deleted
        // account 999 carries the same label under "all accounts" but is left out here, so the
        // total is 80,00 and not 130,00.
        QTest::newRow("stored without account only")
            << "Sem conta informada (pagamentos antigos)" << QStringList { "10/04/2025" }
            << QStringList { "Sem conta informada|1|80,00|-" };
        QTest::newRow("inactive account without payments")
            << "Antiga (desativada)" << QStringList {} << QStringList {};
    }
    void filtros()
    {
        QFETCH(QString, item);
        semearAbril();
        RelatorioRecebimentosDialog d;
        // Choosing an account queries at once; no click on the button is needed. Dates behave
        // differently, as periodo() shows.
        contas(d)->setCurrentIndex(contas(d)->findText(item));
        QTEST(coluna(tabela(d, "pagamentos"), 0), "datas");
        QTEST(linhas(tabela(d, "totais")), "totais");
        QFETCH(QStringList, datas);
        // An empty result is not a failure: it gets its own message, the summary drops the
        // reversed part, and there is nothing to export.
        if (datas.isEmpty()) {
            QCOMPARE(rotulo(d, "situacao"), QStringLiteral("Nenhum pagamento neste período."));
            QCOMPARE(rotulo(d, "resumo"), QStringLiteral("Total recebido: <b>R$ 0,00</b>"));
            QVERIFY(!exportar(d)->isEnabled());
        }
    }

    void periodo()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        const QStringList antes = linhas(tabela(d, "pagamentos"));
        // "De" is put one day after "até", the smallest reversed period. The query must be refused
        // with a single warning, leaving the earlier rows in place.
        data(d, "de")->setDate(QDate(2025, 4, 21));
        data(d, "ate")->setDate(QDate(2025, 4, 20));
        // Changing a date does not query by itself.
        QCOMPARE(linhas(tabela(d, "pagamentos")), antes);
        consultar(d)->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Período"));
        QCOMPARE(caixas.first().texto, QStringLiteral("A data \"De\" não pode ser depois da data \"até\"."));
        QCOMPARE(linhas(tabela(d, "pagamentos")), antes);

        // With both dates on 20 April the period is valid and covers that one day, so both ends
        // are inclusive and only Davi's payment remains.
        data(d, "de")->setDate(QDate(2025, 4, 20));
        consultar(d)->click();
        QCOMPARE(coluna(tabela(d, "pagamentos"), 1), QStringList { "Davi\rRocha" });
    }

    void leituraQueFalha()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        // Renaming the table makes the next read fail while the dialog is open and already filled.
        // The rows survive under the other name, so the second half can bring them back.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE mp_pagamentos RENAME TO mp_pagamentos_fora")));
        consultar(d)->click();
        QCOMPARE(rotulo(d, "situacao"), QStringLiteral("❌ Não foi possível ler os pagamentos."));
        // After a failed read the payment list is emptied, but the totals keep their three rows
        // from the first query. That mismatch is why export has to be disabled.
        QCOMPARE(tabela(d, "pagamentos")->rowCount(), 0);
        QCOMPARE(tabela(d, "totais")->rowCount(), 3);
        // Totals of an earlier query are never exported beside an empty list.
        QVERIFY(!exportar(d)->isEnabled());

        // Once the table is back, the same dialog must recover with a plain new query, without
        // being reopened.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE mp_pagamentos_fora RENAME TO mp_pagamentos")));
        consultar(d)->click();
        QCOMPARE(tabela(d, "pagamentos")->rowCount(), 6);
        QVERIFY(exportar(d)->isEnabled());
    }

    void ordenacao_data()
    {
        QTest::addColumn<int>("secao");
        QTest::addColumn<QStringList>("crescente");
        // Sorting on the displayed text would go by day first and put 01/05/2025 ahead of
        // 02/04/2025. The stored year-month-day text sorts in calendar order.
        QTest::newRow("date by its stored text")
            << 0 << QStringList { "31/03/2025", "02/04/2025", "01/05/2025", "10/05/2025" };
        // Plain code-unit order would put "Paciente 10" before "Paciente 9", and both before "ana"
        // and "Érica". The expected order ignores case and accents at the start of the alphabet
        // and compares digits as numbers.
        QTest::newRow("name by collation")
            << 1 << QStringList { "ana", "Érica", "Paciente 9", "Paciente 10" };
        // As text, "1.234,50" would come first and "9,99" last, the exact reverse of the order by
        // value.
        QTest::newRow("amount by cents") << 2 << QStringList { "9,99", "80,00", "200,00", "1.234,50" };
    }
    void ordenacao()
    {
        QFETCH(int, secao);
        QFETCH(QStringList, crescente);
        const int p9 = paciente(QStringLiteral("Paciente 9"));
        const int p10 = paciente(QStringLiteral("Paciente 10"));
        const int ana = paciente(QStringLiteral("ana"));
        const int erica = paciente(QStringLiteral("Érica"));
        // The rows go in sorted by none of the tested columns, and no column holds equal values.
        // That makes each order unique, so the descending list is simply the ascending one
        // reversed.
        QVERIFY(pagamento(p10, QStringLiteral("2025-05-01"), 200) > 0);
        QVERIFY(pagamento(erica, QStringLiteral("2025-04-02"), 80) > 0);
        QVERIFY(pagamento(p9, QStringLiteral("2025-05-10"), 1234.5) > 0);
        QVERIFY(pagamento(ana, QStringLiteral("2025-03-31"), 9.99) > 0);
        RelatorioRecebimentosDialog d;
        // The dates run from March to May, so the period is widened first; with the opening period
        // only the payment of 2 April would be listed.
        data(d, "de")->setDate(QDate(2025, 3, 1));
        data(d, "ate")->setDate(QDate(2025, 5, 31));
        consultar(d)->click();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableWidget* t = tabela(d, "pagamentos");
        clicarTitulo(t, secao);
        QCOMPARE(coluna(t, secao), crescente);
        // The second click on the same title turns ascending into descending, and the requery
        // below must keep that direction as well as the column.
        clicarTitulo(t, secao);
        std::reverse(crescente.begin(), crescente.end());
        QCOMPARE(coluna(t, secao), crescente);
        // A new query keeps the order chosen.
        consultar(d)->click();
        QCOMPARE(coluna(t, secao), crescente);
    }

    void cabecalhoLembrado()
    {
        {
            // With no rows there is nothing to fit the columns to, so the property stays false and
            // a later opening with data can still do the fitting.
            RelatorioRecebimentosDialog vazio;
            QVERIFY(!tabela(vazio, "pagamentos")->property("larguraGuardada").toBool());
        }
        semearAbril();
        {
            RelatorioRecebimentosDialog d;
            QTableWidget* t = tabela(d, "pagamentos");
            // Fitted to the first rows, and that fit is not stored.
            QVERIFY(t->property("larguraGuardada").toBool());
            QVERIFY(!Preferencias::loja().contains(kChavePagamentos));
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // A width changed by the user is stored at once, not when the dialog closes. 333 is
            // simply a width easy to recognise again below.
            t->horizontalHeader()->resizeSection(1, 333);
            QVERIFY(Preferencias::loja().contains(kChavePagamentos));
            // The sort is chosen just before this dialog is destroyed, so the next one can only
            // learn of column 2 from the settings.
            clicarTitulo(t, 2);
        }
        RelatorioRecebimentosDialog d;
        QTableWidget* t = tabela(d, "pagamentos");
        QVERIFY(t->property("larguraGuardada").toBool());
        QCOMPARE(t->horizontalHeader()->sectionSize(1), 333);
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 2);
        // The remembered sort applies to the rows and not just to the arrow in the header: amounts
        // come out ascending by value although the dialog has only just been opened.
        QCOMPARE(coluna(t, 2), QStringList({ "50,00", "80,00", "100,00", "150,00", "200,00", "1.234,50" }));
    }

    void cabecalhoIlegivel()
    {
        // A stored value that is no header state must not break the opening. The columns are
        // fitted as if nothing were stored, no sort column is marked (-1), and the bad value is
        // left as it was, since the dialog's own fitting is not saved.
        Preferencias::loja().setValue(kChavePagamentos, QByteArray("lixo"));
        semearAbril();
        RelatorioRecebimentosDialog d;
        QTableWidget* t = tabela(d, "pagamentos");
        QVERIFY(t->property("larguraGuardada").toBool());
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(Preferencias::loja().value(kChavePagamentos).toByteArray(), QByteArray("lixo"));
    }

    void planilha()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        const QString caminho = m_pasta.filePath(QStringLiteral("abril.csv"));
        // The answer has to be queued before the click, because the file dialog takes it while the
        // export runs.
        Caixa::responder(caminho);
        exportar(d)->click();
        const QList<Caixa::DialogoArquivo> dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos.first().titulo, QStringLiteral("Exportar planilha"));
        QCOMPARE(dialogos.first().filtro, QStringLiteral("Planilha CSV (*.csv)"));
        QCOMPARE(dialogos.first().caminho,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                + QStringLiteral("/recebimentos_2025-04-01_a_2025-04-30.csv"));
        // The comparison is byte for byte, so encoding, line ends, separators and quoting all
        // count. Any intended change of format needs the expected file changed with it.
        QCOMPARE(lerArquivo(caminho),
            lerArquivo(QFINDTESTDATA("finance/esperados/recebimentos_2025-04-01_a_2025-04-30.csv")));
        // The list holds patients' names and payments, so neither the group nor other users may
        // read the file.
        QCOMPARE(QFile(caminho).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(rotulo(d, "situacao"), QStringLiteral("✅ Planilha salva em: ") + caminho);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void planilhaDoQueFoiConsultado()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        // Picking the account runs the query with the full April period still set. The date
        // changed next is not queried, so both the suggested file name and the period line must
        // keep 01/04 to 30/04.
        contas(d)->setCurrentIndex(contas(d)->findData(m_banco));
        // Dates changed after the query do not describe what the tables show.
        data(d, "de")->setDate(QDate(2025, 4, 10));
        const QString caminho = m_pasta.filePath(QStringLiteral("banco.csv"));
        Caixa::responder(caminho);
        exportar(d)->click();
        QVERIFY(Caixa::dialogosDeArquivo().first().caminho.endsWith(
            QStringLiteral("/recebimentos_2025-04-01_a_2025-04-30.csv")));
        // The UTF-8 byte order mark is joined as raw bytes, ahead of the text converted by
        // toUtf8(). Fields holding a semicolon, a quote or a line feed are quoted, so Carla's
        // record spans two lines of the file.
        const QByteArray esperado = QByteArrayLiteral("\xEF\xBB\xBF")
            + QStringLiteral(
                "Período;01/04/2025 a 30/04/2025;Conta;\"Banco \"\"Sul\"\"; PJ\"\n\n"
                "Conta;Pagamentos;Recebido (R$);Estornado (R$)\n"
                "\"Banco \"\"Sul\"\"; PJ\";1;1.234,50;200,00\n\n"
                "Data;Paciente;Valor (R$);Conta;Origem;Situação\n"
                "03/04/2025;\"Bruno; Lima\";1.234,50;\"Banco \"\"Sul\"\"; PJ\";PIX (baixa automática);\n"
                "03/04/2025;\"Carla\nDias\";200,00;\"Banco \"\"Sul\"\"; PJ\";PIX TESTE (baixa "
                "automática);Estornado\n")
                  .toUtf8();
        QCOMPARE(lerArquivo(caminho), esperado);
    }

    // Names typed by patients and accounts never reach a spreadsheet as
    // formulas; the program's dates, amounts and dashes stay as they are.
    void planilhaSemFormulas()
    {
        // The local variable hides the helper function of the same name, hence the qualified call.
        const int conta = BancoFinanceiro::conta(QStringLiteral("=Conta Sul"));
        const QStringList nomes { "=1+1", "@SOMA(A1)", "-2+3", "+55 Ana" };
        const QList<double> valores { 10, 20, 30, 1040 };
        // Dates run from 2 to 5 April, which keeps the rows in the order of the list. The amounts
        // add up to 10 + 20 + 30 + 1040 = 1.100,00.
        for (int i = 0; i < nomes.size(); ++i)
            QVERIFY(pagamento(paciente(nomes.at(i)), QStringLiteral("2025-04-0%1").arg(i + 2), valores.at(i),
                        false, QString(), conta)
                > 0);
        RelatorioRecebimentosDialog d;
        contas(d)->setCurrentIndex(contas(d)->findData(conta));
        const QString caminho = m_pasta.filePath(QStringLiteral("formulas.csv"));
        Caixa::responder(caminho);
        exportar(d)->click();
        const QByteArray esperado = QByteArrayLiteral("\xEF\xBB\xBF")
            + QStringLiteral("Período;01/04/2025 a 30/04/2025;Conta;'=Conta Sul\n\n"
                             "Conta;Pagamentos;Recebido (R$);Estornado (R$)\n"
                             "'=Conta Sul;4;1.100,00;-\n\n"
                             "Data;Paciente;Valor (R$);Conta;Origem;Situação\n"
                             "02/04/2025;'=1+1;10,00;'=Conta Sul;Lançado à mão;\n"
                             "03/04/2025;'@SOMA(A1);20,00;'=Conta Sul;Lançado à mão;\n"
                             "04/04/2025;'-2+3;30,00;'=Conta Sul;Lançado à mão;\n"
                             "05/04/2025;'+55 Ana;1.040,00;'=Conta Sul;Lançado à mão;\n")
                  .toUtf8();
        QCOMPARE(lerArquivo(caminho), esperado);
    }

    void planilhaCancelada()
    {
        semearAbril();
        RelatorioRecebimentosDialog d;
        // No answer was queued, which counts as cancelling the file dialog. Cancelling is no
        // error: no message, no status text and no file under the suggested name.
        exportar(d)->click();
        QCOMPARE(rotulo(d, "situacao"), QString());
        QVERIFY(Caixa::mostradas().isEmpty());
        QVERIFY(!QFile::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + QStringLiteral("/recebimentos_2025-04-01_a_2025-04-30.csv")));
    }

    void planilhaQueNaoGrava_data()
    {
        QTest::addColumn<bool>("limite");
        QTest::newRow("write fails after the file is open") << true;
        QTest::newRow("folder is a regular file") << false;
    }
    void planilhaQueNaoGrava()
    {
        QFETCH(bool, limite);
        semearAbril();
        RelatorioRecebimentosDialog d;
        const QString anterior = m_pasta.filePath(QStringLiteral("abril.csv"));
        QVERIFY(FerramentasTeste::gravar(anterior, "planilha anterior"));
        // With the limit, the target is the existing file, and writing breaks off partway. Without
        // it, the path runs through "abril.csv" as if that were a folder, so the file cannot even
        // be created.
        Caixa::responder(limite ? anterior : anterior + QStringLiteral("/abril.csv"));
        {
            // The limit lasts only for this block. It must be lifted before the checks below, so
            // that nothing but the export runs under it.
            std::unique_ptr<LimiteDeArquivo> limitado(limite ? new LimiteDeArquivo(100) : nullptr);
            exportar(d)->click();
        }
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Critical);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Exportar"));
        // The fixed text is 34 characters long including the line break, so a longer message
        // proves that a reason follows it.
        QVERIFY2(caixas.first().texto.startsWith(QStringLiteral("Não foi possível criar o arquivo:\n"))
                && caixas.first().texto.size() > 34,
            qPrintable(caixas.first().texto));
        // A failed export must leave the earlier spreadsheet whole and no partial file beside it.
        // The exact listing also requires the folder to start empty, since other tests write their
        // own files there.
        QCOMPARE(lerArquivo(anterior), QByteArray("planilha anterior"));
        QCOMPARE(arquivosEm(m_pasta.path()), QStringList { QStringLiteral("abril.csv") });
        QCOMPARE(rotulo(d, "situacao"), QString());
    }

    void cadaContaLidaUmaVez()
    {
        const int caixa = conta(QStringLiteral("Caixa"));
        const int ana = paciente(QStringLiteral("Ana"));
        const QList<int> ids { caixa, 0, 999 };
        // One transaction around the 365 inserts spares a commit for each row, which would slow
        // the test down.
        QVERIFY(BancoTeste::executar(QStringLiteral("BEGIN")));
        // 2024 has 366 days, so the payments run from 1 January to 30 December and all fall in the
        // queried year. The three account ids take turns, and every seventh day is a reversal.
        for (int dia = 0; dia < 365; ++dia)
            QVERIFY(pagamento(ana, QDate(2024, 1, 1).addDays(dia).toString(Qt::ISODate), 10, dia % 7 == 0,
                        QString(), ids.at(dia % 3))
                > 0);
        QVERIFY(BancoTeste::executar(QStringLiteral("COMMIT")));
        QHash<int, int> buscas;
        RelatorioRecebimentosDados::Resultado r;
        // The lookup is passed in as a function, so the test can count calls while still getting
        // real answers. Without reuse there would be 365 calls; one per distinct id is expected,
        // including 0 and the missing 999.
        QVERIFY(RelatorioRecebimentosDados::consultar(
            QDate(2024, 1, 1), QDate(2024, 12, 31), -1, &r, [&](int id) {
                ++buscas[id];
                return ContasRecebimento::contaPorId(id);
            }));
        QCOMPARE(r.pagamentos.size(), 365);
        QCOMPARE(buscas, (QHash<int, int> { { caixa, 1 }, { 0, 1 }, { 999, 1 } }));
        // Ids 0 and 999 are looked up separately but end under one label, so three ids give two
        // totals.
        QCOMPARE(r.totais.keys(), QStringList({ "Caixa", "Sem conta informada" }));
    }

    void campoCsv_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("campo");
        QTest::newRow("plain") << "Caixa"
                               << "Caixa";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separator") << "a;b"
                                   << "\"a;b\"";
        QTest::newRow("quotes doubled") << "diz \"oi\""
                                        << "\"diz \"\"oi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        // A carriage return inside the text does not cause quoting, unlike a line feed. At the
        // start of the text it counts as a formula sign and gets the apostrophe.
        QTest::newRow("carriage return alone") << "a\rb"
                                               << "a\rb";
        QTest::newRow("formula") << "=SOMA(A1)"
                                 << "'=SOMA(A1)";
        // The apostrophe is added before quoting and so ends up inside the quotes. Placed outside,
        // it would stop the field from starting with a quote, and the semicolon would split it.
        QTest::newRow("formula with a separator") << "=A1;B1"
                                                  << "\"'=A1;B1\"";
        QTest::newRow("plus") << "+55 11"
                              << "'+55 11";
        QTest::newRow("at") << "@X2"
                            << "'@X2";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("leading tab") << "\tx"
                                     << "'\tx";
        QTest::newRow("leading carriage return") << "\rx"
                                                 << "'\rx";
        // Only the first character decides; a sign further on is harmless and stays unchanged.
        QTest::newRow("formula sign inside") << "Ana =1"
                                             << "Ana =1";
        QTest::newRow("dash of an empty column") << "-"
                                                 << "-";
        // A leading minus is let through only for a lone dash or a well-formed amount: groups of
        // three digits split by dots, then a comma and two decimals. The rows below break one of
        // these rules each and get the apostrophe.
        QTest::newRow("negative amount") << "-1.234,56"
                                         << "-1.234,56";
        QTest::newRow("small negative amount") << "-0,05"
                                               << "-0,05";
        QTest::newRow("negative amount, bad groups") << "-12.34,56"
                                                     << "'-12.34,56";
        QTest::newRow("negative, three decimals") << "-1,234"
                                                  << "'-1,234";
        QTest::newRow("two dashes") << "--"
                                    << "'--";
    }
    void campoCsv()
    {
        QFETCH(QString, texto);
        QTEST(RelatorioRecebimentosDados::campoCsv(texto), "campo");
    }
};

// A screen with room for the dialogs' designed sizes, the smallest the
// program is made for.
ORVELA_TESTE_MAIN_NA_TELA(TesteRelatorioRecebimentos, 1366, 768)
#include "tst_relatoriorecebimentos.moc"
