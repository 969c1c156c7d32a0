// The services page and its dialog on a real database: the table and its
// sorting, adding and altering with the checks that keep what was typed on a
// refusal, and the rules that keep a service in use from being deleted.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ColunasTeste.h"
#include "support/Digitar.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "patients/AtendimentoDialog.h"
#include "patients/MeusAtendimentos.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

using Telas::botao;

// Drives the services page as a user would: rows are put in the database, the page is built over
// them, buttons are clicked and the modal dialog is filled in by a callback while the click is
// still waiting. Results are read from three places: the page's table, the database through
// `servicos`, and the message boxes recorded by Caixa. Answers to those boxes must be queued
// before the click that raises them. Rows meant to be listed have to be inserted before
// `novaPagina`, or be followed by a reload.
int inserirServico(const QString& descricao, const QString& tempo, const QVariant& valor,
    const QString& forma = QStringLiteral("Presencial"), const QString& periodico = QStringLiteral("Semanal"))
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_atendimentos (descricao, tempo, valor, forma, "
                       "periodico) VALUES (?, ?, ?, ?, ?)"),
        { descricao, tempo, valor, forma, periodico });
}

// Every service as "descrição|tempo|valor|forma|periódico", by id.
QStringList servicos()
{
    QStringList r;
    // The price is fixed at two decimals so it compares as text, as in 150.00. A NULL price also
    // prints as 0.00 here, so this list can't tell the two apart. The order by id puts a new
    // service last, which the tests rely on when they take `first()` or `last()`.
    QSqlQuery q(QStringLiteral("SELECT descricao, tempo, printf('%.2f', valor), forma, periodico "
                               "FROM meus_atendimentos ORDER BY id"));
    while (q.next())
        r << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString() }
                 .join(QLatin1Char('|'));
    return r;
}

// The dialog's fields, in the order of the form.
struct Campos {
    QLineEdit* descricao;
    QComboBox* tempo;
    QLineEdit* valor;
    QComboBox* forma;
    QComboBox* periodico;

    explicit Campos(AtendimentoDialog* d)
    {
        // Fields are found by their position among the dialog's children, not by name. Another
        // line edit or combo placed before these, or a combo made editable (it brings a line edit
        // of its own), would shift the indexes and make the tests fill the wrong field.
        const auto linhas = d->findChildren<QLineEdit*>();
        const auto combos = d->findChildren<QComboBox*>();
        descricao = linhas.at(0);
        valor = linhas.at(1);
        tempo = combos.at(0);
        forma = combos.at(1);
        periodico = combos.at(2);
    }

    // Same order as a line of `servicos`, but the price is as the field shows it: "150,00" here
    // against "150.00" there.
    QString valores() const
    {
        return QStringList { descricao->text(), tempo->currentText(), valor->text(), forma->currentText(),
            periodico->currentText() }
            .join(QLatin1Char('|'));
    }
};

} // namespace

// The test object holds one page at a time and deletes it itself, as the page has no parent. The
// helpers above the slots are not in the slots section, so QtTest does not run them as tests.
class TesteMeusAtendimentos : public QObject {
    Q_OBJECT

    MeusAtendimentos* pagina = nullptr;
    // Counts the dialogs that did open. Checks placed in a callback never run if no dialog
    // appears, so this number is what reveals a click that opened nothing.
    int dialogosAbertos = 0;

    // Looked up on every use, because `novaPagina` replaces the page and a kept pointer would
    // dangle.
    QTableWidget* tabela() const { return pagina->findChild<QTableWidget*>(); }

    // The texts of one column from top to bottom, in the order shown after sorting; hidden columns
    // can be read as well.
    QStringList coluna(int c) const
    {
        QStringList r;
        for (int i = 0; i < tabela()->rowCount(); ++i)
            r << tabela()->item(i, c)->text();
        return r;
    }

    // Takes the first row with that description. Descriptions may repeat, so a test with two alike
    // must use `selecionarId`. A failed QVERIFY leaves only this helper: the test is marked as
    // failed but its next lines still run.
    void selecionar(const QString& descricao)
    {
        const QStringList d = coluna(1);
        QVERIFY(d.contains(descricao));
        tabela()->selectRow(d.indexOf(descricao));
    }

    // Reads the hidden id column, the only one that tells apart services with equal descriptions.
    void selecionarId(int id)
    {
        const QStringList ids = coluna(0);
        QVERIFY(ids.contains(QString::number(id)));
        tabela()->selectRow(ids.indexOf(QString::number(id)));
    }

    // Clicks `texto` on the page; the dialog that opens is handed to `acao`,
    // which must close it. A dialog left open is rejected so the test ends.
    void clicarComDialogo(const QString& texto, std::function<void(AtendimentoDialog*, Campos&)> acao)
    {
        // A click that opens no dialog must leave no look-out behind for the
        // next one.
        QObject vigia;
        // The timer is set before the click because the click does not return while the dialog is
        // open; it fires inside the dialog's own event loop. `vigia` is its context object, so
        // leaving this function cancels a timer that has not fired.
        QTimer::singleShot(0, &vigia, [this, acao] {
            auto* d = qobject_cast<AtendimentoDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            ++dialogosAbertos;
            // The fields are looked up with the dialog already open, so the callback sees the
            // values it opened with.
            Campos c(d);
            acao(d, c);
            // Also reached when a check inside the callback fails, since that only returns from
            // the callback. Without this rejection the click below would never come back and the
            // whole run would hang.
            if (d->isVisible()) {
                // Comes before QFAIL, which returns from the function at once and would leave the
                // dialog open.
                d->done(QDialog::Rejected);
                QFAIL("o diálogo ficou aberto");
            }
        });
        // Returns only after the dialog, if one opened, is closed, so callers can check the
        // outcome on the next line.
        botao(pagina, texto)->click();
    }

    // Deleting a null page is harmless, so this serves the first page of a test and any later one.
    void novaPagina()
    {
        delete pagina;
        pagina = new MeusAtendimentos;
        pagina->show();
    }

private Q_SLOTS:
    void init()
    {
        // Session, recorded boxes and dialog count all start from nothing, as the tests compare
        // exact numbers of boxes and dialogs.
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Sessao::detalhe::zerar();
        Caixa::limpar();
        dialogosAbertos = 0;
    }

    void cleanup()
    {
        // The page goes before the data is cleared, so no live page is left over data that has
        // been removed.
        delete pagina;
        // Cleared so that a test that builds no page does not delete the same one again in its own
        // cleanup.
        pagina = nullptr;
        Sessao::detalhe::zerar();
        AmbienteTeste::limparDados();
    }

    void tabelaMostraOsServicos()
    {
        inserirServico("Sessão", "00h50", 150);
        inserirServico("Avaliação", "01h30", 1200.5, "On-Line", "Eventual");
        // A service without a price; it must show as a blank cell and not as 0,00.
        inserirServico("Social", "00h45", QVariant());
        novaPagina();
        QTableWidget* t = tabela();
        QStringList cabecalhos;
        for (int c = 0; c < t->columnCount(); ++c)
            cabecalhos << t->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalhos, QStringList({ "Id", "Descrição", "Tempo", "Valor", "Forma", "Periódico" }));
        QVERIFY(t->isColumnHidden(0));
        // The table opens sorted by description, which is why the rows come out as Avaliação,
        // Sessão, Social and not as inserted.
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(coluna(1), QStringList({ "Avaliação", "Sessão", "Social" }));
        QCOMPARE(coluna(2), QStringList({ "01h30", "00h50", "00h45" }));
        // 1200.5 shows as 1.200,50, with a dot for thousands and a comma for decimals.
        QCOMPARE(coluna(3), QStringList({ "1.200,50", "150,00", "" }));
        QCOMPARE(coluna(4), QStringList({ "On-Line", "Presencial", "Presencial" }));
        QCOMPARE(coluna(5), QStringList({ "Eventual", "Semanal", "Semanal" }));
        QCOMPARE(t->item(0, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(t->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(t->editTriggers() == QAbstractItemView::NoEditTriggers);

        // Nothing is selected on opening, so there is no service for the button to act on; it
        // follows the selection both ways below.
        QVERIFY(!botao(pagina, "Alterar")->isEnabled());
        selecionar("Sessão");
        QVERIFY(botao(pagina, "Alterar")->isEnabled() && botao(pagina, "Excluir")->isEnabled());
        t->clearSelection();
        QVERIFY(!botao(pagina, "Alterar")->isEnabled() && !botao(pagina, "Excluir")->isEnabled());
    }

    void ordenar_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QStringList>("descricoes"); // "d" comes in with the reload
        // The prices are 150, 1200, 90 and 5000, sorted as numbers. Sorted by their text,
        // "1.200,00" would come before "150,00" and "90,00" would be last.
        QTest::newRow("valor crescente")
            << 3 << int(Qt::AscendingOrder) << QStringList { "c", "a", "b", "d" };
        QTest::newRow("valor decrescente")
            << 3 << int(Qt::DescendingOrder) << QStringList { "d", "b", "a", "c" };
        QTest::newRow("descrição") << 1 << int(Qt::AscendingOrder) << QStringList { "a", "b", "c", "d" };
        QTest::newRow("descrição decrescente")
            << 1 << int(Qt::DescendingOrder) << QStringList { "d", "c", "b", "a" };
        // The durations are 01h00, 00h30, 00h45 and 02h00, so this order differs from both of the
        // others.
        QTest::newRow("tempo") << 2 << int(Qt::AscendingOrder) << QStringList { "b", "c", "a", "d" };
    }
    void ordenar()
    {
        QFETCH(int, coluna);
        QFETCH(int, ordem);
        QFETCH(QStringList, descricoes);
        inserirServico("a", "01h00", 150);
        inserirServico("b", "00h30", 1200);
        inserirServico("c", "00h45", 90);
        novaPagina();
        tabela()->horizontalHeader()->setSortIndicator(coluna, Qt::SortOrder(ordem));
        // The first check runs before "d" is inserted, so it is taken out of the expected list.
        QStringList tres = descricoes;
        tres.removeAll("d");
        // `this->` is needed because the fetched variable `coluna` hides the method of the same
        // name.
        QCOMPARE(this->coluna(1), tres);
        // The order chosen survives a reload.
        inserirServico("d", "02h00", 5000);
        // Reloading must place the new row by the chosen column and keep the indicator, not go
        // back to the description order of a fresh page.
        pagina->carregar();
        QCOMPARE(this->coluna(1), descricoes);
        QCOMPARE(tabela()->horizontalHeader()->sortIndicatorSection(), coluna);
        QCOMPARE(int(tabela()->horizontalHeader()->sortIndicatorOrder()), ordem);
    }

    // Typing a new service: what is stored, or the box that refuses it while
    // the dialog keeps what was typed.
    void adicionar_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("tempo");
        // Digits enter as cents from the right, so "25000" is 250,00.
        QTest::addColumn<QString>("preco"); // keys typed in the price field; "<" is a backspace
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("periodico");
        QTest::addColumn<QString>("recusa"); // title of the refusing box; empty when saved
        QTest::addColumn<QString>("gravado");

        const QString todos = QStringLiteral("Todos os campos devem ser preenchidos!");
        QTest::newRow("novo") << "Sessão de casal"
                              << "01h30"
                              << "25000"
                              << "On-Line"
                              << "Quatorzenal"
                              << ""
                              << "Sessão de casal|01h30|250.00|On-Line|Quatorzenal";
        // The service already stored is Sessão, 00h45, 150.00, Presencial, Semanal. This row and
        // the next each differ from it in one field, which is enough to be accepted.
        QTest::newRow("mesma descrição, outra duração") << "Sessão"
                                                        << "01h00"
                                                        << "15000"
                                                        << "Presencial"
                                                        << "Semanal"
                                                        << ""
                                                        << "Sessão|01h00|150.00|Presencial|Semanal";
        QTest::newRow("mesma descrição, outra forma") << "Sessão"
                                                      << "00h45"
                                                      << "15000"
                                                      << "On-Line"
                                                      << "Semanal"
                                                      << ""
                                                      << "Sessão|00h45|150.00|On-Line|Semanal";
        // A price typed and then erased is saved as zero, whereas one never typed, in "sem preço"
        // below, counts as not filled in and is refused.
        QTest::newRow("preço apagado vale zero") << "Social"
                                                 << "00h45"
                                                 << "5<"
                                                 << "Presencial"
                                                 << "Eventual"
                                                 << ""
                                                 << "Social|00h45|0.00|Presencial|Eventual";
        // Digits past the eighth are ignored: 1234567890 stays at 12345678 cents, or 123456.78.
        QTest::newRow("preço além do limite") << "Pacote"
                                              << "05h00"
                                              << "1234567890"
                                              << "Presencial"
                                              << "Semanal"
                                              << ""
                                              << "Pacote|05h00|123456.78|Presencial|Semanal";
        QTest::newRow("sem descrição") << ""
                                       << "01h00"
                                       << "100"
                                       << "Presencial"
                                       << "Semanal" << todos << "";
        // Spaces alone count as an empty description.
        QTest::newRow("descrição em branco") << "   "
                                             << "01h00"
                                             << "100"
                                             << "Presencial"
                                             << "Semanal" << todos << "";
        QTest::newRow("sem preço") << "Avaliação"
                                   << "01h00"
                                   << ""
                                   << "Presencial"
                                   << "Semanal" << todos << "";
        // Equal to the stored service in all five fields, the only case taken as a duplicate.
        QTest::newRow("igual em tudo")
            << "Sessão"
            << "00h45"
            << "15000"
            << "Presencial"
            << "Semanal"
            << "Já existe um tipo de atendimento igual a este: mesma descrição, duração, "
               "valor, forma e periodicidade.\n\nA descrição pode repetir, desde que "
               "alguma dessas informações seja diferente."
            << "";
    }
    void adicionar()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, tempo);
        QFETCH(QString, preco);
        QFETCH(QString, forma);
        QFETCH(QString, periodico);
        QFETCH(QString, recusa);
        QFETCH(QString, gravado);
        inserirServico("Sessão", "00h45", 150);
        // Taken before the click, to show that a refusal changes nothing and that a save adds one
        // line and touches no other.
        const QStringList antes = servicos();
        novaPagina();

        QString abertos, depoisDaRecusa;
        QList<Caixa::Registro> caixas;
        clicarComDialogo("Adicionar", [&](AtendimentoDialog* d, Campos& c) {
            // The values as the dialog opens, before any typing; they are compared once it has
            // closed.
            abertos = c.valores();
            digitar(c.descricao, descricao);
            c.tempo->setCurrentText(tempo);
            for (QChar k : preco)
                k == QLatin1Char('<') ? QTest::keyClick(c.valor, Qt::Key_Backspace)
                                      : QTest::keyClick(c.valor, k.toLatin1());
            c.forma->setCurrentText(forma);
            c.periodico->setCurrentText(periodico);
            // Read back from the fields rather than built from the test row, since the price field
            // reformats what is typed.
            const QString digitados = c.valores();
            botao(d, "Salvar")->click();
            // Copied now because "Voltar" further down raises a box of its own, which would spoil
            // the count of one.
            caixas = Caixa::mostradas();
            if (d->isVisible()) {
                depoisDaRecusa = c.valores();
                QCOMPARE(depoisDaRecusa, digitados);
                // Queued before the click: leaving with unsaved values asks for confirmation, and
                // the dialog closes only on a yes.
                Caixa::responder(QMessageBox::Yes); // discard what was typed
                botao(d, "Voltar")->click();
            }
        });
        // Shows that the callback ran, without which the checks inside it would prove nothing.
        QCOMPARE(dialogosAbertos, 1);
        // A new service opens with no description and no price, and with 01h00, Presencial and
        // Semanal already chosen.
        QCOMPARE(abertos, QStringLiteral("|01h00||Presencial|Semanal"));
        if (recusa.isEmpty()) {
            QVERIFY(caixas.isEmpty());
            QVERIFY(depoisDaRecusa.isEmpty());
            QCOMPARE(servicos(), antes + QStringList { gravado });
            // The page shows the new service without being rebuilt: saving reloads its table.
            QVERIFY(coluna(1).contains(gravado.section('|', 0, 0)));
            QCOMPARE(tabela()->rowCount(), 2);
        } else {
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(caixas.first().texto, recusa);
            // Filled only when the dialog was still open after "Salvar", so this is the check that
            // it was not closed.
            QVERIFY(!depoisDaRecusa.isEmpty());
            QCOMPARE(servicos(), antes);
        }
    }

    // On a page first opened empty, a price longer than the first one added
    // shows on one line, whole: the column follows what "Adicionar" adds.
    void valorMaisLongoInteiro()
    {
        novaPagina();
        // Column widths can only be judged on a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(pagina));
        QCOMPARE(tabela()->rowCount(), 0);
        for (const auto& [descricao, preco] :
            { std::pair { "Sessão", "25000" }, std::pair { "Avaliação neuropsicológica", "123450" } })
            clicarComDialogo("Adicionar", [&](AtendimentoDialog* d, Campos& c) {
                // The description has accents and is decoded as UTF-8; the price is digits only,
                // so Latin-1 will do.
                digitar(c.descricao, QString::fromUtf8(descricao));
                QTest::keyClicks(c.valor, QLatin1String(preco));
                botao(d, "Salvar")->click();
            });
        // Sorted by description, the service added last is in row 0, so the measurement below is
        // of the longer price, 1.234,50.
        QCOMPARE(coluna(3), QStringList({ "1.234,50", "250,00" }));
        // Retried for a while, as the column may take its final width only after pending events
        // are handled.
        QTRY_VERIFY2(
            ColunasTeste::inteira(tabela(), 0, 3), qPrintable(ColunasTeste::medidas(tabela(), 0, 3)));
    }

    void alterar()
    {
        // Both services are called "Sessão", so the one to alter has to be picked by id.
        const int sessao = inserirServico("Sessão", "00h50", 150, "Presencial", "");
        inserirServico("Sessão", "01h00", 150);
        novaPagina();
        selecionarId(sessao);

        // Unchanged: the service does not count as its own duplicate. An
        // empty periodicity opens as "Semanal".
        QString abertos;
        clicarComDialogo("Alterar", [&](AtendimentoDialog* d, Campos& c) {
            abertos = c.valores();
            QCOMPARE(d->windowTitle(), QStringLiteral("Alterar Atendimento"));
            botao(d, "Salvar")->click();
        });
        QCOMPARE(abertos, QStringLiteral("Sessão|00h50|150,00|Presencial|Semanal"));
        QVERIFY(Caixa::mostradas().isEmpty());
        // Saving without touching a field still writes what the dialog showed: the empty
        // periodicity is stored as Semanal.
        QCOMPARE(servicos().first(), QStringLiteral("Sessão|00h50|150.00|Presencial|Semanal"));
        // After a save the table is reloaded and nothing stays selected, so the service must be
        // selected again before the next change.
        QVERIFY(!botao(pagina, "Alterar")->isEnabled());

        // Made equal to the other one: refused, the dialog keeps the change.
        selecionarId(sessao);
        clicarComDialogo("Alterar", [&](AtendimentoDialog* d, Campos& c) {
            // With 01h00 it equals the second service in every field, and the first "Salvar" is
            // refused.
            c.tempo->setCurrentText("01h00");
            botao(d, "Salvar")->click();
            QVERIFY(d->isVisible());
            QCOMPARE(c.tempo->currentText(), QStringLiteral("01h00"));
            // One differing field is enough, so the same dialog can now save.
            c.forma->setCurrentText("On-Line");
            botao(d, "Salvar")->click();
        });
        const auto caixas = Caixa::mostradas();
        // Two saves and a single box: the second one went through without a message.
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Tipo repetido"));
        QCOMPARE(servicos().first(), QStringLiteral("Sessão|01h00|150.00|On-Line|Semanal"));
    }

    void alterarServicoQueSumiu()
    {
        const int id = inserirServico("Sessão", "00h50", 150);
        novaPagina();
        selecionar("Sessão");
        // The row is removed behind the page's back, so the table still lists and selects a
        // service that no longer exists.
        QVERIFY(BancoTeste::executar("DELETE FROM meus_atendimentos WHERE id = ?", { id }));
        // No dialog is expected; the callback is there only to close one should it open.
        clicarComDialogo("Alterar", [](AtendimentoDialog* d, Campos&) { d->reject(); });
        // The missing row is noticed before the dialog is shown, so the user gets the message and
        // never an empty form.
        QCOMPARE(dialogosAbertos, 0);
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().texto, QStringLiteral("Não foi possível carregar os dados."));
    }

    // A stored duration that is not among the choices is shown and kept;
    // one that does not read as a duration falls back to the first choice.
    void duracaoGuardada_data()
    {
        QTest::addColumn<QString>("guardada");
        QTest::addColumn<QString>("mostrada");
        QTest::addColumn<QString>("depois"); // empty: saving is refused
        QTest::newRow("entre as opções") << "01h15"
                                         << "01h15"
                                         << "01h15";
        QTest::newRow("fora das opções") << "00h50"
                                         << "00h50"
                                         << "00h50";
        // The choices are not limited to the usual range: a longer stored duration is added after
        // the last one.
        QTest::newRow("além da última opção") << "12h30"
                                              << "12h30"
                                              << "12h30";
        // Saving then replaces the unreadable text with the fallback that was shown, 00h15.
        QTest::newRow("ilegível") << "1 hora"
                                  << "00h15"
                                  << "00h15";
        QTest::newRow("vazia") << ""
                               << "00h15"
                               << "00h15";
        // This does read as a duration, so it is shown and not replaced, but saving treats zero as
        // a field left unfilled.
        QTest::newRow("zero") << "00h00"
                              << "00h00"
                              << "";
    }
    void duracaoGuardada()
    {
        QFETCH(QString, guardada);
        QFETCH(QString, mostrada);
        QFETCH(QString, depois);
        inserirServico("Sessão", guardada, 150);
        novaPagina();
        selecionar("Sessão");
        QStringList opcoes;
        clicarComDialogo("Alterar", [&](AtendimentoDialog* d, Campos& c) {
            QCOMPARE(c.tempo->currentText(), mostrada);
            // Collected while the dialog is open, as its combo can't be read after it closes.
            for (int i = 0; i < c.tempo->count(); ++i)
                opcoes << c.tempo->itemText(i);
            botao(d, "Salvar")->click();
            // Only the refused case is still open here; rejecting it spares the callback helper
            // from reporting a failure.
            if (d->isVisible())
                d->reject();
        });
        // The odd value sits in order among the choices, each one once.
        QCOMPARE(opcoes.count(mostrada), 1);
        QStringList ordenadas = opcoes;
        // Hours and minutes have two digits each, so the order of the texts is also the order of
        // the durations.
        std::sort(ordenadas.begin(), ordenadas.end());
        QCOMPARE(opcoes, ordenadas);
        if (depois.isEmpty()) {
            QCOMPARE(
                Caixa::mostradas().first().texto, QStringLiteral("Todos os campos devem ser preenchidos!"));
            // The refusal leaves the stored duration as it was.
            QCOMPARE(servicos().first().section('|', 1, 1), guardada);
        } else {
            QVERIFY(Caixa::mostradas().isEmpty());
            QCOMPARE(servicos().first().section('|', 1, 1), depois);
        }
    }

    // The database refuses the write: the message names why, the dialog stays
    // open with the values, and a second "Salvar" once it is fixed saves them.
    void falhaAoGravar_data()
    {
        QTest::addColumn<bool>("alterando");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("inserção") << false << "Falha ao salvar:\n";
        QTest::newRow("alteração") << true << "Falha ao alterar:\n";
    }
    void falhaAoGravar()
    {
        QFETCH(bool, alterando);
        QFETCH(QString, inicio);
        inserirServico("Sessão", "00h50", 150);
        // The trigger makes SQLite abort just the one kind of write under test, with a text that
        // must reach the user. Its name carries the operation so that the callback can drop it
        // again.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER recusa_%1 BEFORE %1 ON meus_atendimentos BEGIN "
                           "SELECT RAISE(ABORT, 'disco cheio'); END")
                .arg(alterando ? "UPDATE" : "INSERT")));
        novaPagina();
        if (alterando)
            selecionar("Sessão");
        clicarComDialogo(alterando ? "Alterar" : "Adicionar", [&](AtendimentoDialog* d, Campos& c) {
            c.descricao->setText("Terapia breve");
            // Cleared first, because an altered service opens with 150,00 and the keys would be
            // added to it. "9000" then gives 90,00.
            c.valor->setText("");
            QTest::keyClicks(c.valor, "9000");
            botao(d, "Salvar")->click();
            QVERIFY(d->isVisible());
            const auto caixas = Caixa::mostradas();
            // Counted before the second try, which must add no box.
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(caixas.first().titulo, QStringLiteral("Erro"));
            QVERIFY2(caixas.first().texto.startsWith(inicio) && caixas.first().texto.contains("disco cheio"),
                qPrintable(caixas.first().texto));
            QCOMPARE(c.descricao->text(), QStringLiteral("Terapia breve"));
            QCOMPARE(c.valor->text(), QStringLiteral("90,00"));
            // Removed with the dialog still open, so the second "Salvar" works on the values kept
            // in it and not on typed anew ones.
            QVERIFY(BancoTeste::executar(
                QStringLiteral("DROP TRIGGER recusa_%1").arg(alterando ? "UPDATE" : "INSERT")));
            botao(d, "Salvar")->click();
        });
        // The altered service keeps its 00h50, while the added one takes the default 01h00, as the
        // duration is not touched.
        QCOMPARE(servicos().last(),
            alterando ? QStringLiteral("Terapia breve|00h50|90.00|Presencial|Semanal")
                      : QStringLiteral("Terapia breve|01h00|90.00|Presencial|Semanal"));
        // Altering leaves the one row; adding makes two, so the failed try left no row behind.
        QCOMPARE(servicos().size(), alterando ? 1 : 2);
        QVERIFY(coluna(1).contains("Terapia breve"));
    }

    // Deleting: refused with the count of each kind of agenda row that uses
    // the service, otherwise asked and done.
    void excluir_data()
    {
        QTest::addColumn<QStringList>("vinculos"); // SQL run with the service id bound to every '?'
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("linhas"); // empty: not linked
        QTest::addColumn<bool>("excluido");

        // Held appointments and exceptions are unique per date and time.
        const QString semanal = QStringLiteral("INSERT INTO agenda_semanal (id_atendimento) VALUES (?)");
        // The day is a placeholder so that two appointments of one service can fall on different
        // dates.
        const QString realizada
            = QStringLiteral("INSERT INTO agenda_realizada (id_atendimento, data) VALUES (?, '2025-03-%1')");
        // The weekly row is inserted between the two held ones, yet the message names it first:
        // lines go by kind, not by insertion. The queued yes must have no effect.
        QTest::newRow("semanal e realizados")
            << QStringList { realizada.arg(10), semanal, realizada.arg(17) } << int(QMessageBox::Yes)
            << "1 agendamento(s) semanal(is)\n2 atendimento(s) já realizado(s)/cobrado(s)" << false;
        // The service is linked through a different column in each exception; both count towards
        // the same line, giving 2.
        QTest::newRow("exceções original e substituto")
            << QStringList { "INSERT INTO agenda_excecoes (id_atendimento_original, data) VALUES (?, "
                             "'2025-03-10')",
                   "INSERT INTO agenda_excecoes (id_atendimento_substituto, data) VALUES (?, '2025-03-11')" }
            << int(QMessageBox::Yes) << "2 exceção(ões)/encaixe(s) de agenda" << false;
        QTest::newRow("livre, confirmado") << QStringList() << int(QMessageBox::Yes) << "" << true;
        QTest::newRow("livre, desistiu") << QStringList() << int(QMessageBox::No) << "" << false;
        // The id plus one is "Outro", inserted right after "Sessão". A link to it must not hold
        // back the deletion of its neighbour.
        QTest::newRow("outro serviço em uso")
            << QStringList { "INSERT INTO agenda_semanal (id_atendimento) VALUES (? + 1)" }
            << int(QMessageBox::Yes) << "" << true;
    }
    void excluir()
    {
        QFETCH(QStringList, vinculos);
        QFETCH(int, resposta);
        QFETCH(QString, linhas);
        QFETCH(bool, excluido);
        const int id = inserirServico("Sessão", "00h50", 150);
        // Stays in every case, so a deletion that took more than the chosen service would show in
        // the final count.
        inserirServico("Outro", "00h50", 150);
        for (const QString& sql : vinculos)
            QVERIFY(BancoTeste::executar(sql, { id }));
        novaPagina();
        selecionar("Sessão");
        Caixa::responder(QMessageBox::StandardButton(resposta));
        botao(pagina, "Excluir")->click();
        const auto caixas = Caixa::mostradas();
        // One box in every case: a linked service gets the refusal in place of the question, not
        // after it.
        QCOMPARE(caixas.size(), 1);
        if (!linhas.isEmpty()) {
            QCOMPARE(caixas.first().titulo, QStringLiteral("Não é possível excluir"));
            QCOMPARE(caixas.first().texto,
                "Este tipo de atendimento está vinculado a registros existentes e não pode ser excluído:\n\n"
                    + linhas
                    + "\n\nRemova antes os agendamentos vinculados, ou apenas altere os dados deste "
                      "atendimento "
                      "em vez de excluí-lo.");
        } else {
            QCOMPARE(caixas.first().titulo, QStringLiteral("Excluir Atendimento?"));
            QCOMPARE(caixas.first().texto, QStringLiteral("Deseja realmente excluir:\nSessão?"));
        }
        QCOMPARE(servicos().size(), excluido ? 1 : 2);
        // The page must agree with the database: the row leaves the table only if it was really
        // deleted.
        QCOMPARE(coluna(1).contains("Sessão"), !excluido);
    }

    void falhaAoExcluir()
    {
        inserirServico("Sessão", "00h50", 150);
        // Aborts the deletion itself, after the link check has passed and the user has confirmed.
        QVERIFY(BancoTeste::executar(
            "CREATE TRIGGER recusa BEFORE DELETE ON meus_atendimentos BEGIN SELECT RAISE(ABORT, 'x'); END"));
        novaPagina();
        selecionar("Sessão");
        Caixa::responder(QMessageBox::Yes);
        botao(pagina, "Excluir")->click();
        const auto caixas = Caixa::mostradas();
        // The question comes first and the failure message second, so `last()` is the one to read.
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas.last().texto, QStringLiteral("Atendimento não foi excluído!"));
        QCOMPARE(servicos().size(), 1);
        QVERIFY(botao(pagina, "Excluir")->isEnabled()); // not reloaded
    }

    // On a consult-only computer the "Fechar" answer stops every change.
    void somenteConsulta_data()
    {
        QTest::addColumn<QString>("acao");
        QTest::newRow("adicionar") << "Adicionar";
        QTest::newRow("alterar") << "Alterar";
        QTest::newRow("excluir") << "Excluir";
    }
    void somenteConsulta()
    {
        QFETCH(QString, acao);
        inserirServico("Sessão", "00h50", 150);
        novaPagina();
        selecionar("Sessão");
        // Entered with the page already built and a row selected, so the block has to act at the
        // click and can't depend on how the page was opened.
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        // Answers are used in the order queued: this one goes to the consult-only box, and the yes
        // after it would be taken by any further question.
        Caixa::responder(QStringLiteral("Fechar"));
        Caixa::responder(QMessageBox::Yes); // would confirm a deletion that must not be asked
        clicarComDialogo(acao, [](AtendimentoDialog* d, Campos&) { d->reject(); });
        // Gives anything the click may have deferred a chance to run before the counts are read.
        QTest::qWait(20);
        QCOMPARE(dialogosAbertos, 0);
        const auto caixas = Caixa::mostradas();
        // Just the consult-only box, so the question about deleting was never reached.
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Somente consulta"));
        QCOMPARE(servicos().size(), 1);
    }

    void abertaEFechadaPeloVoltar()
    {
        MainWindow janela;
        // The method is found by name at run time, so renaming it would still compile; the
        // returned false is what makes this fail.
        QVERIFY(QMetaObject::invokeMethod(&janela, "abrirAtendimentos"));
        auto* aberta = qobject_cast<MeusAtendimentos*>(janela.telaAtual());
        QVERIFY(aberta);
        botao(aberta, "Voltar")->click();
        // From here on `aberta` is only compared as an address, since going back may have deleted
        // the page.
        QVERIFY(janela.telaAtual() != aberta);
        // Rules out that "Voltar" merely put another services page in place of the first.
        QVERIFY(!qobject_cast<MeusAtendimentos*>(janela.telaAtual()));
    }
};

ORVELA_TESTE_MAIN(TesteMeusAtendimentos)
#include "tst_meusatendimentos.moc"
