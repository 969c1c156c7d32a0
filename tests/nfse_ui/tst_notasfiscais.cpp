// The month invoice list: which month it opens on, the rows it builds from
// the agenda's records and the stored notes, their sort keys, the actions on
// the selected row, the situation window and how it follows the issue queue.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Modal.h"
#include "support/NotaDanfseTeste.h"
#include "support/NotasMesTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "nfse/NfseFila.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "nfse_ui/NotasFiscaisDados.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

using namespace NotasMesTeste;

namespace {

// The CPFs are written with punctuation because the same string is both seeded on the patient and
// expected in the list's document column. They differ so that a test can tell whose CPF a row
// shows.
const QString kCpfAna = QStringLiteral("111.444.777-35");
const QString kCpfBia = QStringLiteral("123.456.789-09");

// One row as the professional reads it: the first cell with its tick and
// whether it can be ticked, its tooltip, then the texts of the other cells.
QString descrever(QTableWidget* t, int l)
{
    // Column 0 carries three things at once: the name, the tick and the tooltip. The item is
    // fetched once and never checked for null, so each row must have all its cells filled.
    const QTableWidgetItem* p = t->item(l, 0);
    // The tick and the permission to change it are independent. An issued note reads "marcada
    // fixa", while a patient who cannot be billed reads "desmarcada fixa".
    const QString marca = QString::fromLatin1(p->checkState() == Qt::Checked ? "marcada" : "desmarcada")
        + QString::fromLatin1(p->flags() & Qt::ItemIsUserCheckable ? " livre" : " fixa");
    // The tooltip takes the third place even when empty, so a row without one shows two bars in a
    // row, as in "Ana|desmarcada livre||111.444.777-35|...".
    QStringList r { p->text(), marca, p->toolTip() };
    // Starts at 1 because column 0 is already in the list. With the table's six columns the result
    // has eight fields: name, mark, tooltip, document, days, amount, number and situation.
    for (int c = 1; c < t->columnCount(); ++c)
        r << t->item(l, c)->text();
    return r.join(QLatin1Char('|'));
}

// Describes the rows in the order the table holds at that moment, so a sort or a reload changes
// the result.
QStringList descrever(QTableWidget* t)
{
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l)
        r << descrever(t, l);
    return r;
}

// Finds the line under the table by its word wrap, the first such label winning. Callers
// dereference the result directly, so the window needs a wrapped label, and another one found
// earlier would be read in its place.
QLabel* rodape(QWidget* janela)
{
    for (QLabel* l : janela->findChildren<QLabel*>())
        if (l->wordWrap())
            return l;
    return nullptr;
}

// Everything the list could write, but the NFS-e number cache.
QString retrato()
{
    QString r;
    for (const char* tabela : { "nfse_notas", "nfse_config", "agenda_realizada", "meus_pacientes" }) {
        // The fixed order by rowid lets two snapshots be compared as plain strings: equal text
        // means that no row was added, removed or changed in these tables, apart from the skipped
        // column.
        QSqlQuery q(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(tabela)));
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                if (q.record().fieldName(c) != QLatin1String("numero_nfse"))
                    r += q.value(c).toString() + QLatin1Char('|');
    }
    return r;
}

const QString kEmitida = QStringLiteral("Nota emitida.");
// Tooltip of a refused attempt beside notes already issued for the same month. Such a row cannot
// be ticked in the list.
const QString kAMais = QStringLiteral("Nota a mais que não saiu: tente de novo pelo botão Nota Fiscal do paciente.");

} // namespace

// Each test seeds patients, sessions and notes first and only then builds the dialog, which loads
// its month on construction. The window is then read through its table, buttons and footer, and
// the database through direct queries.
class TesteNotasFiscais : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Done once for the class. In test mode the message boxes are answered from replies queued
    // beforehand and kept in a record, which cancelarESubstituirPelaLista reads back.
    void initTestCase() { Caixa::ativarModoTeste(); }
    // Runs before each test and each data row, so none sees the patients or notes of another. If
    // the database does not open, QVERIFY leaves here and Qt Test skips that test.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        configurar();
        Caixa::limpar();
        // A fixed date keeps the results independent of the day the tests run. On 20 November
        // 2026, October, the month most tests use, is already over.
        Relogio::fixar(QDateTime(QDate(2026, 11, 20), QTime(10, 0)));
    }
    // Qt Test calls this after a failed test too, so the fixed clock is released even when a
    // comparison stopped the test halfway.
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void mesDeAbertura_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("mostrado");
        // Up to day 10 the window opens on the previous month and from day 11 on the current one;
        // this row and the next hold both sides of that limit.
        QTest::newRow("day 10: previous month") << QDate(2026, 3, 10) << 0 << 0 << "2026-02";
        QTest::newRow("day 11: this month") << QDate(2026, 3, 11) << 0 << 0 << "2026-03";
        // Going back from January also has to take one off the year: 2027-01 becomes 2026-12.
        QTest::newRow("5 January: December") << QDate(2027, 1, 5) << 0 << 0 << "2026-12";
        QTest::newRow("month given") << QDate(2026, 3, 20) << 2025 << 7 << "2025-07";
        // An invalid month or a zero year discards the whole request and the rule of the day
        // applies. Month 13 on the 20th gives March, while month 0 on the 5th gives February.
        QTest::newRow("month 13") << QDate(2026, 3, 20) << 2026 << 13 << "2026-03";
        QTest::newRow("month 0") << QDate(2026, 3, 5) << 2026 << 0 << "2026-02";
        QTest::newRow("year 0") << QDate(2026, 3, 20) << 0 << 5 << "2026-03";
        // A year outside 2025 to 2100 is brought to the nearest end and the month asked for is
        // kept, unlike year 0 above, which drops the month as well.
        QTest::newRow("year after the range") << QDate(2026, 3, 20) << 2101 << 5 << "2100-05";
        QTest::newRow("year before the range") << QDate(2026, 3, 20) << 2020 << 5 << "2025-05";
    }
    void mesDeAbertura()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, ano);
        QFETCH(int, mes);
        QFETCH(QString, mostrado);
        // Must come before the dialog, which chooses its month while being built. It replaces the
        // date set in init.
        Relogio::fixar(QDateTime(hoje, QTime(9, 0)));
        NotasFiscaisDialog d(nullptr, ano, mes);
        // The month box is recognised only by being the first combo box found in the window; a new
        // one placed before it would be read instead.
        const QComboBox* caixaMes = d.findChildren<QComboBox*>().at(0);
        const QSpinBox* caixaAno = d.findChild<QSpinBox*>();
        // The month is padded to two digits, so February reads "02" and matches the text of the
        // data row.
        QCOMPARE(QStringLiteral("%1-%2").arg(caixaAno->value()).arg(caixaMes->currentData().toInt(), 2, 10,
                     QLatin1Char('0')),
            mostrado);
        // The name is compared with the Brazilian Portuguese locale given explicitly, so the
        // machine's own locale does not affect the expected value.
        QCOMPARE(caixaMes->currentText(), QLocale(QLocale::Portuguese, QLocale::Brazil)
                                              .standaloneMonthName(caixaMes->currentData().toInt()));
    }

    // Each case seeds one patient of October 2026 and reads its rows.
    void linhas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QStringList>("linhas");
        // The base case: two sessions of 150,00 make one open row of 300,00. The F after 14 comes
        // from the session that linhas seeds with true as its last argument.
        QTest::newRow("no note") << "sem nota"
                                 << QStringList { "Ana|desmarcada livre||111.444.777-35|07, 14F|300,00||Não emitida" };
        // Note rows come newest first and show the note's own amount: DPS 7 covers both days and
        // still reads 150,00. The refused attempt becomes the open row with the 300,00 of the
        // sessions, fixed because the month already has issued notes.
        QTest::newRow("two issued, a newer refused")
            << "duas e recusada"
            << QStringList { "Ana|marcada fixa|" + kEmitida + "|111.444.777-35|07, 14F|150,00|9|✅ Emitida (DPS nº 8)",
                   "Ana|marcada fixa|" + kEmitida + "|111.444.777-35|07, 14F|150,00|8|✅ Emitida (DPS nº 7)",
                   "Ana|desmarcada fixa|" + kAMais + "|111.444.777-35|07, 14F|300,00||❌ Mensagem da Sefin" };
        // Cancelling gives the sessions back. The cancelled note stays as a fixed, unticked row
        // and a second row, free to tick, offers the full 300,00 again.
        QTest::newRow("only note cancelled")
            << "cancelada"
            << QStringList { "Ana|desmarcada fixa|Nota cancelada.|111.444.777-35|07, 14F|150,00|5|🚫 Cancelada (DPS nº 41)",
                   "Ana|desmarcada livre||111.444.777-35|07, 14F|300,00||Não emitida" };
        // A note left without an answer adds no row of its own. It only changes the situation of
        // the open row, which stays free to tick for another try.
        QTest::newRow("pending") << "pendente"
                                 << QStringList { "Ana|desmarcada livre||111.444.777-35|07, 14F|300,00||⏳ Sem resposta da "
                                                  "Sefin — tente de novo" };
        // The substitute lists only day 07, yet no open row appears for day 14: an issued note is
        // enough to close the patient's month in the list.
        QTest::newRow("replaced and its substitute")
            << "substituida"
            << QStringList { "Ana|marcada fixa|" + kEmitida + "|111.444.777-35|07|150,00|3|✅ Emitida (DPS nº 42)",
                   "Ana|desmarcada fixa|Nota substituída por outra (não vale mais).|111.444.777-35|07, 14F|150,00|2|"
                   "🔁 DPS nº 41 — Mensagem da Sefin" };
        // The patient's own CPF is valid here, and the document cell still shows a dash: a company
        // without a CNPJ does not fall back to the CPF.
        QTest::newRow("company without CNPJ")
            << "empresa"
            << QStringList { "Ana|desmarcada fixa|Sem razão social/CNPJ válido no cadastro: corrija em Meus "
                             "Pacientes > Contato para poder marcar.|—|07, 14F|300,00||⚠ Empresa sem razão "
                             "social/CNPJ válido no cadastro" };
        QTest::newRow("no CPF") << "sem cpf"
                                << QStringList { "Ana|desmarcada fixa|Sem CPF válido no cadastro: corrija em Meus "
                                                 "Pacientes para poder marcar.|—|07, 14F|300,00||⚠ Sem CPF válido no "
                                                 "cadastro" };
        // The note lists days 21 and 14, but only 14 was seeded as a session, so only 14F is
        // shown. The amount stays the one stored in the note.
        QTest::newRow("note lists appointments no longer billed")
            << "sessoes sumidas"
            << QStringList { "Ana|marcada fixa|" + kEmitida + "|111.444.777-35|14F|150,00||✅ Emitida (DPS nº 41)" };
        // An issued note from another environment or from September must neither appear nor close
        // October, so the row equals that of the first case.
        QTest::newRow("other environment and month ignored")
            << "outros"
            << QStringList { "Ana|desmarcada livre||111.444.777-35|07, 14F|300,00||Não emitida" };
    }
    void linhas()
    {
        QFETCH(QString, caso);
        QFETCH(QStringList, linhas);
        const bool semCpf = caso == QLatin1String("sem cpf");
        QVariantMap extras;
        // An empty CNPJ together with the company type produces the warning row; the other cases
        // pass no extra fields.
        if (caso == QLatin1String("empresa"))
            extras = { { QStringLiteral("nf_tipo"), QStringLiteral("pj") },
                { QStringLiteral("nf_cnpj"), QString() } };
        const int ana = paciente(QStringLiteral("Ana"), semCpf ? QString() : kCpfAna, extras);
        sessao(ana, QStringLiteral("2026-10-07"));
        // The last argument is what puts the F after the day in the expected rows; the session of
        // day 07 goes without it.
        sessao(ana, QStringLiteral("2026-10-14"), QStringLiteral("08h00"), true);
        const QString out = QStringLiteral("2026-10");
        const auto numero = [](int n) { return QVariantMap { { QStringLiteral("numero_nfse"), QString::number(n) } }; };
        if (caso == QLatin1String("duas e recusada")) {
            // Sessions are stored as date and time joined by a bar, with commas between them. DPS
            // and NFS-e numbers differ on purpose (7 and 8 here), so swapped columns would show.
            nota(ana, out, QStringLiteral("emitida"),
                { { QStringLiteral("n_dps"), 7 }, { QStringLiteral("numero_nfse"), 8 },
                    { QStringLiteral("sessoes"), QStringLiteral("2026-10-07|08h00,2026-10-14|08h00") } });
            nota(ana, out, QStringLiteral("emitida"), { { QStringLiteral("n_dps"), 8 }, { QStringLiteral("numero_nfse"), 9 } });
            // Seeded last, which makes the refusal newer than both issued notes. In ordenacao the
            // order is reversed, and there the refusal leaves no row.
            nota(ana, out, QStringLiteral("rejeitada"));
        } else if (caso == QLatin1String("cancelada")) {
            nota(ana, out, QStringLiteral("cancelada"), numero(5));
        } else if (caso == QLatin1String("pendente")) {
            nota(ana, out, QStringLiteral("pendente"));
        } else if (caso == QLatin1String("substituida")) {
            nota(ana, out, QStringLiteral("substituida"), numero(2));
            // The substitute gets number 42 because the helper's default is 41, the number
            // expected on the replaced note.
            nota(ana, out, QStringLiteral("emitida"),
                { { QStringLiteral("n_dps"), 42 }, { QStringLiteral("numero_nfse"), 3 },
                    { QStringLiteral("sessoes"), QStringLiteral("2026-10-07|08h00") } });
        } else if (caso == QLatin1String("sessoes sumidas")) {
            nota(ana, out, QStringLiteral("emitida"),
                { { QStringLiteral("sessoes"), QStringLiteral("2026-10-21|08h00,2026-10-14|08h00") } });
        } else if (caso == QLatin1String("outros")) {
            // Two separate notes, each wrong in one respect only, so neither filter can hide a
            // failure of the other.
            nota(ana, out, QStringLiteral("emitida"), { { QStringLiteral("ambiente"), QStringLiteral("1") } });
            nota(ana, QStringLiteral("2026-09"), QStringLiteral("emitida"));
        }
        NotasFiscaisDialog d(nullptr, 2026, 10);
        // The rows come in load order: notes first, then the open row.
        QCOMPARE(descrever(tabela(&d)), linhas);
    }

    // The line under the table: counts and sums of the month, or none.
    void rodapeDoMes()
    {
        // Built before anything is seeded: a month without billed sessions shows one sentence
        // naming the month in place of the counts.
        NotasFiscaisDialog vazio(nullptr, 2026, 9);
        QCOMPARE(rodape(&vazio)->text(), QStringLiteral("Nenhuma sessão cobrada em setembro/2026."));

        const int ana = paciente(QStringLiteral("Ana"), kCpfAna);
        const int bia = paciente(QStringLiteral("Bia"), kCpfBia);
        // Nine sessions would come to 1.350,00, but Ana's note is for 1.234,50 and the footer must
        // show the note's amount.
        for (int i = 1; i <= 9; ++i)
            sessao(ana, QStringLiteral("2026-10-%1").arg(i, 2, 10, QLatin1Char('0')));
        sessao(bia, QStringLiteral("2026-10-02"));
        nota(ana, QStringLiteral("2026-10"), QStringLiteral("emitida"), { { QStringLiteral("valor"), 1234.5 } });
        // A cancelled note beside an issued one counts nowhere: it is not added to the issued sum
        // and does not put Ana back among those to issue. Only Bia's 150,00 remains to be issued.
        nota(ana, QStringLiteral("2026-10"), QStringLiteral("cancelada"));
        NotasFiscaisDialog d(nullptr, 2026, 10);
        QCOMPARE(rodape(&d)->text(),
            QStringLiteral("2 paciente(s). Notas emitidas: 1 (R$ 1.234,50). A emitir: 1 (R$ 150,00)."));
    }

    // Open rows first by number, days by count, names as a reader orders them.
    void ordenacao_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QStringList>("nomes");
        // The open rows have no number and come first. Then 9 comes before 10, which a comparison
        // as text would reverse.
        QTest::newRow("number") << 4 << QStringList { "ana 10", "BIA", "BIA", "Ana 2" };
        // The day counts are 1, 2, 3 and 12, so the two BIA rows end up at opposite ends: her note
        // covers one day and her open row all twelve.
        QTest::newRow("days") << 2 << QStringList { "BIA", "Ana 2", "ana 10", "BIA" };
        // Letter case is ignored and digits compare as numbers; plain text order would put "ana
        // 10" before "Ana 2" once case is set aside.
        QTest::newRow("patient") << 0 << QStringList { "Ana 2", "ana 10", "BIA", "BIA" };
    }
    void ordenacao()
    {
        QFETCH(int, coluna);
        QFETCH(QStringList, nomes);
        // "ana 10" is created before "Ana 2", so the order of creation does not already match the
        // expected order by name.
        const int a10 = paciente(QStringLiteral("ana 10"), kCpfAna);
        const int a2 = paciente(QStringLiteral("Ana 2"), kCpfBia);
        const int bia = paciente(QStringLiteral("BIA"), QStringLiteral("987.654.321-00"));
        for (int i = 1; i <= 3; ++i)
            sessao(a10, QStringLiteral("2026-10-0%1").arg(i));
        for (int i = 1; i <= 2; ++i)
            sessao(a2, QStringLiteral("2026-10-0%1").arg(i));
        for (int i = 1; i <= 12; ++i)
            sessao(bia, QStringLiteral("2026-10-%1").arg(i, 2, 10, QLatin1Char('0')));
        // Rows: ana 10 open (3 days); Ana 2's note numbered 10 (2 days); Bia's
        // note numbered 9 (1 day) and Bia's open row (12 days).
        nota(a2, QStringLiteral("2026-10"), QStringLiteral("rejeitada"));
        // Issued after the refusal, so it settles the month and Ana 2 has a single row. A leftover
        // open row would make five rows instead of four.
        nota(a2, QStringLiteral("2026-10"), QStringLiteral("emitida"), { { QStringLiteral("numero_nfse"), QStringLiteral("10") } });
        nota(bia, QStringLiteral("2026-10"), QStringLiteral("cancelada"),
            { { QStringLiteral("numero_nfse"), QStringLiteral("9") },
                { QStringLiteral("sessoes"), QStringLiteral("2026-10-01|08h02") } });
        NotasFiscaisDialog d(nullptr, 2026, 10);
        QTableWidget* t = tabela(&d);
        // Sorting the loaded table directly exercises the sort keys kept in the cells, without
        // simulating a click on the header.
        t->sortItems(coluna, Qt::AscendingOrder);
        QStringList lidos;
        for (int l = 0; l < t->rowCount(); ++l)
            lidos << t->item(l, 0)->text();
        if (coluna == 4) // ties among the open rows keep no order of their own
            std::sort(lidos.begin(), lidos.begin() + 2, [](const QString& x, const QString& y) { return x.toLower() < y.toLower(); });
        QCOMPARE(lidos, nomes);
    }

    // Ticking, the emit count and the note buttons; the list writes nothing.
    void acoesNaLinha()
    {
        const int ana = paciente(QStringLiteral("Ana"), kCpfAna);
        const int bia = paciente(QStringLiteral("Bia"), kCpfBia);
        // No CPF, so Caio's row must stay unticked even when everything is ticked at once.
        const int caio = paciente(QStringLiteral("Caio"), QString());
        for (int p : { ana, bia, caio })
            sessao(p, QStringLiteral("2026-10-07"));
        const QString chave = QStringLiteral("35503082212345678000199000000000012325031234567890");
        nota(ana, QStringLiteral("2026-10"), QStringLiteral("emitida"),
            { { QStringLiteral("chave_acesso"), chave }, { QStringLiteral("numero_nfse"), QStringLiteral("77") } });
        // Davi has two rows: the cancelled note, which has a key to view and copy, and an open row
        // that can be issued again.
        const int davi = paciente(QStringLiteral("Davi"), QStringLiteral("987.654.321-00"));
        sessao(davi, QStringLiteral("2026-10-08"));
        nota(davi, QStringLiteral("2026-10"), QStringLiteral("cancelada"), { { QStringLiteral("chave_acesso"), chave } });
        // Taken after the seeding and before the window exists, so a write made while loading
        // would be noticed as well.
        const QString antes = retrato();

        NotasFiscaisDialog d(nullptr, 2026, 10);
        QTableWidget* t = tabela(&d);
        QPushButton* emitir = Telas::botao(&d, QStringLiteral("Emitir selecionadas"));
        QVERIFY(!emitir->isEnabled());
        Telas::botao(&d, QStringLiteral("Marcar todos"))->click();
        // The two are Bia and Davi's open row. Ana already has her note and Caio cannot be ticked.
        QCOMPARE(emitir->text(), QStringLiteral("Emitir selecionadas (2)"));
        QVERIFY(emitir->isEnabled());
        QCOMPARE(t->item(linhaDe(t, QStringLiteral("Caio")), 0)->checkState(), Qt::Unchecked);
        // Changing the tick on the item itself must update the button's count at once, without
        // another call to the window.
        t->item(linhaDe(t, QStringLiteral("Bia")), 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(emitir->text(), QStringLiteral("Emitir selecionadas (1)"));

        QPushButton* ver = Telas::botao(&d, QStringLiteral("Ver / imprimir a nota"));
        QPushButton* copiar = Telas::botao(&d, QStringLiteral("Copiar chave"));
        // Cancelling and replacing need a note still in force, so unlike viewing and copying they
        // stay disabled on Davi's cancelled one.
        const QList<QPushButton*> soDeEmitida
            = { Telas::botao(&d, QStringLiteral("Cancelar nota...")), Telas::botao(&d, QStringLiteral("Substituir nota...")) };
        struct Caso {
            QString nome;
            bool comChave;
        };
        for (const Caso& c : { Caso { QStringLiteral("Ana"), true }, Caso { QStringLiteral("Davi"), true },
                 Caso { QStringLiteral("Bia"), false } }) {
            t->selectRow(linhaDe(t, c.nome));
            QCOMPARE(ver->isEnabled(), c.comChave);
            QCOMPARE(copiar->isEnabled(), c.comChave);
            for (QPushButton* b : soDeEmitida)
                QCOMPARE(b->isEnabled(), c.nome == QLatin1String("Ana"));
            // The chosen note's id is above zero for a row that stands for a note and 0 for an
            // open row, so it also tells whether there is a note.
            QCOMPARE(d.notaEscolhida() > 0, c.comChave);
        }
        // A known text in the clipboard makes "nothing was copied" visible. The loop ended on Bia,
        // whose row has no key.
        QApplication::clipboard()->setText(QStringLiteral("antes"));
        d.copiarChave(); // an open row without key: nothing
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));
        t->selectRow(linhaDe(t, QStringLiteral("Ana")));
        d.copiarChave();
        QCOMPARE(QApplication::clipboard()->text(), chave);
        QCOMPARE(rodape(&d)->text(), QStringLiteral("Chave copiada: ") + chave);

        // A row whose stored index leads nowhere is a row without element.
        t->item(linhaDe(t, QStringLiteral("Ana")), 0)->setData(Qt::UserRole + 20, 99);
        // Selecting a row that is already selected changes nothing and would leave the buttons as
        // they were. Clearing first makes the window read the altered index again.
        t->clearSelection();
        t->selectRow(linhaDe(t, QStringLiteral("Ana")));
        QVERIFY(!ver->isEnabled());
        QCOMPARE(d.notaEscolhida(), 0);
        // Called with nothing queued, so that following the queue is also covered by the
        // comparison of the database below.
        d.acompanharFila();
        QCOMPARE(retrato(), antes);
    }

    // "Ver / imprimir a nota" opens the note's viewer; the NFS-e number in
    // the list comes from the stored document.
    void verNota()
    {
        configurar(QStringLiteral("1"));
        const int maria = NotaDanfseTeste::paciente(QStringLiteral("Maria"), QStringLiteral("m@exemplo.com.br"));
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meus_pacientes SET cpf = ? WHERE id = ?"), { kCpfAna, maria }));
        sessao(maria, QStringLiteral("2025-03-05"));
        const int id = NotaDanfseTeste::nota(maria, NotaDanfseTeste::guardado(NotaDanfseTeste::xml()));
        // Any text serves as key here. The number 123 expected below therefore cannot have been
        // taken from the key.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET chave_acesso = 'x' WHERE id = ?"), { id }));
        NotasFiscaisDialog d(nullptr, 2025, 3);
        QTableWidget* t = tabela(&d);
        QCOMPARE(t->item(0, 4)->text(), QStringLiteral("123"));
        t->selectRow(0);
        QString titulo;
        // Has to be set before the click: a modal window holds the click until it closes, so the
        // title is read and the window closed from inside this callback.
        aoAbrirModal([&](QWidget* w) {
            titulo = w->windowTitle();
            w->close();
        });
        Telas::botao(&d, QStringLiteral("Ver / imprimir a nota"))->click();
        QCOMPARE(titulo, QStringLiteral("Nota fiscal — NFS-e nº 123"));
    }

    // The situation window: the tooltip or the cell text, one key line.
    void situacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("mensagens");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        // Without a note there is no tooltip, so the window shows the text of the situation cell
        // instead.
        QTest::newRow("no note") << "" << "" << "" << "Não emitida";
        QTest::newRow("refused with markup") << "rejeitada" << "E0010 <b>CPF</b> inválido\n& mais" << ""
                                             << "E0010 <b>CPF</b> inválido\n& mais";
        // The key goes on a line of its own after the message. In the next case the message
        // already mentions CHAVE9 and the line is still added, exactly once.
        QTest::newRow("key added") << "emitida" << "Emitida." << "CHAVE123" << "Emitida.\nChave: CHAVE123";
        QTest::newRow("key already there") << "substituida" << "Substituída pela nota CHAVE9" << "CHAVE9"
                                           << "Substituída pela nota CHAVE9\nChave: CHAVE9";
    }
    void situacao()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, mensagens);
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        // The name mixes markup, an ampersand and an emoji that takes two UTF-16 units, so
        // escaping or cutting it wrongly would show in the window title.
        const int ana = paciente(QStringLiteral("Ana <i>&</i> 😀"), kCpfAna);
        sessao(ana, QStringLiteral("2026-10-07"));
        if (!situacao.isEmpty())
            nota(ana, QStringLiteral("2026-10"), situacao,
                { { QStringLiteral("mensagens"), mensagens }, { QStringLiteral("chave_acesso"), chave } });
        NotasFiscaisDialog d(nullptr, 2026, 10);
        QTableWidget* t = tabela(&d);
        // The national service's words show in the tooltip as typed.
        const QString dica = t->item(0, 5)->toolTip();
        // The tooltip is turned back into plain text before comparing. An empty one is compared as
        // it is, for the case without a note.
        QCOMPARE(dica.isEmpty() ? QString() : Telas::textoSimples(dica),
            situacao.isEmpty() ? QString() : mensagens + (chave.isEmpty() ? QString() : "\nChave: " + chave));
        QString titulo, lido;
        aoAbrirModal([&](QWidget* w) {
            titulo = w->windowTitle();
            // Read before the buttons are pressed, since "Fechar" ends the window. Had no window
            // opened, both strings would stay empty and the comparisons below would fail.
            lido = w->findChild<QPlainTextEdit*>()->toPlainText();
            Telas::botao(w, QStringLiteral("Copiar tudo"))->click();
            Telas::botao(w, QStringLiteral("Fechar"))->click();
        });
        // The signal is emitted directly, with no mouse involved. Column 2 holds the days, so the
        // window must open from a cell other than the situation.
        emit t->cellDoubleClicked(0, 2);
        QCOMPARE(titulo, QStringLiteral("Situação — Ana <i>&</i> 😀"));
        QCOMPARE(lido, texto);
        QCOMPARE(QApplication::clipboard()->text(), texto);
    }

    // The holder's name reaches the tooltip as typed, never as markup.
    void tomadorComoDigitado()
    {
        // The payer differs from the patient in both name and CPF: the document cell must show
        // 123.456.789-09, and Ana's own number must not appear.
        const int ana = paciente(QStringLiteral("Ana"), kCpfAna,
            { { QStringLiteral("nf_nome"), QStringLiteral("<b>Zé</b> & 😀") }, { QStringLiteral("nf_cpf"), kCpfBia } });
        sessao(ana, QStringLiteral("2026-10-07"));
        NotasFiscaisDialog d(nullptr, 2026, 10);
        const QTableWidgetItem* documento = tabela(&d)->item(0, 1);
        QCOMPARE(documento->text(), QStringLiteral("123.456.789-09"));
        QCOMPARE(Telas::textoSimples(documento->toolTip()), QStringLiteral("A nota sai em nome de <b>Zé</b> & 😀 (quem paga)."));
    }

    // A queued patient follows the queue, and the list reloads once the
    // patient has left it; closing the window with that reload pending is safe.
    void acompanhaAFila()
    {
        const int ana = paciente(QStringLiteral("Ana"), kCpfAna);
        const int bia = paciente(QStringLiteral("Bia"), kCpfBia);
        sessao(ana, QStringLiteral("2026-10-07"));
        sessao(bia, QStringLiteral("2026-10-07"));
        Nfse::Fila* fila = Nfse::Fila::instancia();
        // Created on the heap because the test deletes it midway; the QPointer becomes null by
        // itself when that happens.
        QPointer<NotasFiscaisDialog> d = new NotasFiscaisDialog(nullptr, 2026, 10);
        QTableWidget* t = tabela(d);
        // Bia is never queued. Her tick serves first to check the button's count and later to
        // reveal that the list was rebuilt.
        t->item(linhaDe(t, QStringLiteral("Bia")), 0)->setCheckState(Qt::Checked);
        // A certificate without its key: the queue gives the item up at once.
        auto semChave = std::make_shared<NfseCore::Certificado>();
        fila->enfileirar(semChave, 2026, 10, 2026, 10, { ana }, {}, 0);
        const int l = linhaDe(t, QStringLiteral("Ana"));
        // Read before the event loop runs again, so the row must change during the call that
        // queues Ana. While queued she is ticked and fixed.
        QCOMPARE(descrever(t, l), QStringLiteral("Ana|marcada fixa|Na fila de envio (em segundo plano).|111.444.777-35|07|150,00||⏳ Na fila"));
        // The button is found by its text, so this also proves that Ana's fixed tick is not
        // counted: only Bia is.
        QVERIFY(Telas::botao(d.data(), QStringLiteral("Emitir selecionadas (1)")));
        // Keeps events running until the queue is empty. The queue is a single shared instance, so
        // an item left in it would reach the next tests.
        QTRY_COMPARE(fila->quantidade(), 0);
        // The reload may come after the queue empties, hence a second wait. Ana's row is looked up
        // on each try because a reload rebuilds the table.
        QTRY_VERIFY(!t->item(linhaDe(t, QStringLiteral("Ana")), 0)->toolTip().startsWith(QStringLiteral("Na fila")));
        // The reload unticked Bia.
        QCOMPARE(t->item(linhaDe(t, QStringLiteral("Bia")), 0)->checkState(), Qt::Unchecked);

        // A patient who seems to have left the queue schedules a reload,
        // which dies with the window.
        t->item(linhaDe(t, QStringLiteral("Ana")), 0)->setToolTip(QStringLiteral("Na fila de envio (em segundo plano)."));
        // The queue is empty but the row says it is queued, which is the difference that schedules
        // a reload.
        d->acompanharFila();
        delete d;
        // Gives a pending reload time to fire after the window is gone; one still pointing at the
        // deleted window would run here.
        QTest::qWait(20);
        QVERIFY(!d);
    }

    // A busy month fills in one pass and adds up.
    void mesCheio()
    {
        QSqlQuery q;
        // One transaction for 300 patients, 1200 sessions and 150 notes; a commit for each insert
        // would make the seeding slow.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        for (int p = 1; p <= 300; ++p) {
            const int id = paciente(QStringLiteral("Paciente %1").arg(p), kCpfAna);
            for (int dia = 1; dia <= 4; ++dia)
                sessao(id, QStringLiteral("2026-10-%1").arg(dia * 7, 2, 10, QLatin1Char('0')));
            // Even-numbered patients get a note of 600,00, the same as their four sessions of
            // 150,00. Issued and open sums therefore both reach 150 times 600, or 90.000,00.
            if (p % 2 == 0)
                nota(id, QStringLiteral("2026-10"), QStringLiteral("emitida"),
                    { { QStringLiteral("valor"), 600.0 }, { QStringLiteral("numero_nfse"), QString::number(p) } });
        }
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        NotasFiscaisDialog d(nullptr, 2026, 10);
        // One row per patient: an issued note replaces the open row and does not add to it.
        QCOMPARE(tabela(&d)->rowCount(), 300);
        QCOMPARE(rodape(&d)->text(),
            QStringLiteral("300 paciente(s). Notas emitidas: 150 (R$ 90.000,00). A emitir: 150 (R$ 90.000,00)."));
    }

    // "Cancelar nota..." and "Substituir nota..." refuse a row without an
    // issued note and run the forms for one; a carried-out form reloads.
    void cancelarESubstituirPelaLista()
    {
        const int ana = paciente(QStringLiteral("Ana"), kCpfAna);
        const int bia = paciente(QStringLiteral("Bia"), kCpfBia);
        sessao(ana, QStringLiteral("2026-10-07"));
        sessao(bia, QStringLiteral("2026-10-07"));
        const int id = nota(ana, QStringLiteral("2026-10"), QStringLiteral("emitida"),
            { { QStringLiteral("chave_acesso"), QStringLiteral("35503082212345678000199000000000012325031234567890") },
                { QStringLiteral("emitida_em"), QStringLiteral("2026-10-31 10:00:00") } });
        NotasFiscaisDialog d(nullptr, 2026, 10);
        QTableWidget* t = tabela(&d);
        // Bia has no note and the buttons are disabled on such a row, so the two actions are
        // called directly to reach their own refusal.
        t->setCurrentCell(linhaDe(t, QStringLiteral("Bia")), 1);
        d.cancelarNota();
        d.substituirNota();
        const QList<Caixa::Registro> recusas = Caixa::mostradas();
        QCOMPARE(recusas.size(), 2);
        QCOMPARE(recusas[0].titulo, QStringLiteral("Cancelar nota"));
        QCOMPARE(recusas[1].titulo, QStringLiteral("Substituir nota"));
        for (const Caixa::Registro& r : recusas)
            QCOMPARE(r.texto, QStringLiteral("Escolha a linha de uma nota emitida."));

        t->setCurrentCell(linhaDe(t, QStringLiteral("Ana")), 1);
        // Replies are queued before the click and used in order: the first chooses how to cancel,
        // the second confirms.
        Caixa::responder(QStringLiteral("Marcar como cancelada"));
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(&d, QStringLiteral("Cancelar nota..."))->click();
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT situacao FROM nfse_notas WHERE id = ?"), { id }).toString(),
            QStringLiteral("cancelada"));
        // The row is searched again because the reload rebuilt the table and the earlier index may
        // belong to another row.
        const int linha = linhaDe(t, QStringLiteral("Ana"));
        QVERIFY(linha >= 0);
        t->setCurrentCell(linha, 1);
        // Neither of the rows a cancelled note leaves allows cancelling, so the disabled button
        // shows that the list reflects the new situation.
        QVERIFY(!Telas::botao(&d, QStringLiteral("Cancelar nota..."))->isEnabled());
    }
};

// The test class is declared in this source file, so the moc output has to be included below,
// after the class it refers to.
ORVELA_TESTE_MAIN(TesteNotasFiscais)
#include "tst_notasfiscais.moc"
