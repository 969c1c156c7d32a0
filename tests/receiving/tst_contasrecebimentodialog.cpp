/*
 * Drives the receiving-account list and the account form through their widgets and checks the
 * table cells, message boxes, stored rows and HTTP requests that result. Every test starts from a
 * new database and a local test server, prepared in init() and released in cleanup(). Tests insert
 * rows straight into the tables, set the server replies, open a dialog and then act on it. Box
 * answers are queued with Caixa::responder() before the action that opens the box, and
 * caixasVistas() is read afterwards. Server replies arrive through the event loop, so checks that
 * depend on them wait with the QTRY macros.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/ServidorRecebimentosTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "receiving/ContaRecebimentoDialog.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/ContasRecebimentoDialog.h"
#include "receiving/RecebimentosLocal.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// Also the prefix for a single account: desligar() appends "/7" to it for the DELETE.
const QString kContas = QStringLiteral("/v1/recebimentos/contas");
const QString kBancos = QStringLiteral("/v1/recebimentos/bancos");
// Lower case matters here: salvar() types this key in upper case with a leading space and expects
// exactly this form in the table.
const QString kChave = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");

// Writes the row directly, bypassing the form's checks, so a test can build states such as a
// linked account without a key. The defaults give an active, unlinked account that is not the
// default one. The result is used as the row id.
int conta(const QString& nome, const QString& tipo, const QString& chave, const QString& contaId = QString(),
    int ativo = 1, int padrao = 0)
{
    // Fixed literals sit between the placeholders, so the values bind in the order nome, tipo,
    // chave, contaId, ativo, padrao. The literal city 'Recife' is what configurarPede() compares
    // against.
    return BancoTeste::inserir(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, banco, pix_tipo_chave, "
                                              "pix_chave, recebedor, cidade, conta_id, ativo, padrao) VALUES (?, ?, "
                                              "'Sicoob', 'aleatoria', ?, 'Ana', 'Recife', ?, ?, ?)"),
        { nome, tipo, chave, contaId, ativo, padrao });
}

// Links n patients to the account, named for example P3-0 and P3-1 for account 3 and n = 2.
// QVERIFY returns only from this helper: on a failed insert the test is marked failed, but its
// caller keeps running.
void pacientes(int idConta, int n)
{
    for (int i = 0; i < n; ++i)
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (nome, id_conta_recebimento) VALUES (?, ?)"),
            { QStringLiteral("P%1-%2").arg(idConta).arg(i), idConta }));
}

// The text must be a JSON array. array() yields an empty list for anything else, so a typo in a
// fixture looks like a server with no accounts.
Resposta contas(const char* json)
{
    return Resposta::json(200, QJsonObject { { QStringLiteral("contas"), QJsonDocument::fromJson(json).array() } });
}

// "nome|tipo|banco|pix_tipo_chave|pix_chave|recebedor|cidade|conta_id|padrao|ativo" of the row.
QString linha(int id)
{
    QStringList c;
    // padrao and ativo must stay last: tests cut the result with section('|', 8), where "0|1"
    // reads as not default but active. NULL and empty text both give an empty field.
    for (const char* col :
        { "nome", "tipo", "banco", "pix_tipo_chave", "pix_chave", "recebedor", "cidade", "conta_id", "padrao", "ativo" })
        c << BancoTeste::valor(QStringLiteral("SELECT %1 FROM contas_recebimento WHERE id = ?").arg(QLatin1String(col)),
            { id })
                 .toString();
    return c.join(QLatin1Char('|'));
}

// Needs a valid row with an item in every column, because item() returns null for a missing cell.
QStringList celulas(QTableWidget* t, int linhaTabela)
{
    QStringList r;
    for (int c = 0; c < t->columnCount(); ++c)
        r << t->item(linhaTabela, c)->text();
    return r;
}

// Rows are found by the name in column 0 because sorting can move them. The first match wins, and
// -1 means the name is not in the table.
int linhaDe(QTableWidget* t, const QString& nome)
{
    for (int i = 0; i < t->rowCount(); ++i)
        if (t->item(i, 0)->text() == nome)
            return i;
    return -1;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and, for data-driven ones, around
// each data row, so no row inherits another's accounts or replies.
class TesteContasRecebimentoDialog : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Passed to the form dialogs and to atualizarDoServidor(), so it has to stay alive until
    // cleanup() hands it over together with the server.
    QNetworkAccessManager* nam = nullptr;

    // Accounts must be inserted before this call: the tests select rows right after it without
    // waiting. What the server knows about them arrives later. The caller owns the dialog.
    std::unique_ptr<ContasRecebimentoDialog> abrirLista()
    {
        auto d = std::make_unique<ContasRecebimentoDialog>(nullptr, true);
        d->recarregar();
        return d;
    }

    // Goes through the table's selection model, so the dialog's buttons react as they would to a
    // user's click.
    static void selecionar(ContasRecebimentoDialog* d, const QString& nome)
    {
        auto* t = d->findChild<QTableWidget*>();
        t->selectRow(linhaDe(t, nome));
    }

    // Finds an edit field by the exact text of its label, colon included, and follows the label's
    // buddy. Returns null when no label matches, or when the buddy is missing or is not a
    // QLineEdit.
    static QLineEdit* campo(QWidget* d, const QString& rotulo)
    {
        for (auto* l : d->findChildren<QLabel*>())
            if (l->text() == rotulo)
                return qobject_cast<QLineEdit*>(l->buddy());
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // Source of the "Dra. Ana" and "Recife" that a new account form starts with; salvar()
        // relies on both.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade) VALUES (1, 'Dra. Ana', 'Recife')")));
        // Tests count rows and compare rowCount() with 0 or 1, so no account may exist beforehand.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        // Without this, the sort order and column widths stored by an earlier test would carry
        // over into the next list.
        Preferencias::loja().remove(QStringLiteral("contas_recebimento/cabecalho"));
        // somenteConsultaNaoMuda() enters a read-only session, which must not reach later tests.
        Sessao::detalhe::zerar();
        Caixa::limpar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        // Empty lists are the base case. A test that needs other data sets its own reply for the
        // same path before it opens the dialog.
        servidor->quando("GET", kContas, contas("[]"));
        servidor->quando("GET", kBancos, Resposta::json(200, { { "bancos", QJsonArray() } }));
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
    }

    void cleanup()
    {
        ServidorApiTeste::encerrar(servidor, nam);
        servidor = nullptr;
        nam = nullptr;
        // Some rows queue an answer for a box that never opens, such as the personal account in
        // configurarPede(). Dropping it here keeps it from answering a box in the next test.
        Caixa::limpar();
    }

    // ---- The list --------------------------------------------------------------

    void celulasDaTabela()
    {
        // Five accounts, one per case: a cash box, a link the server knows, a link it does not, an
        // account without key or link, and an inactive one. The cash box carries conta_id 3, yet
        // its key and server columns must show a dash, so the type outranks the link.
        conta(QStringLiteral("Caixa"), QStringLiteral("caixa"), QString(), QStringLiteral("3"), 1, 1);
        conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), kChave, QStringLiteral("7"));
        conta(QStringLiteral("Sumida"), QStringLiteral("pessoal"), kChave, QStringLiteral("8"));
        conta(QStringLiteral("Sem chave"), QStringLiteral("pessoal"), QString());
        conta(QStringLiteral("Antiga"), QStringLiteral("pessoal"), kChave, QString(), 0);
        // Only account 7 is in the reply, so "Sumida", linked to 8, has to be reported as not
        // found.
        servidor->quando("GET", kContas,
            contas(R"([{"conta_id": "7", "status": "com_erro", "ultimo_erro": "<b>certificado</b>",
                        "banco": "sicoob", "da_empresa": true, "chave_pix": "x"}])"));
        auto d = abrirLista();
        auto* t = d->findChild<QTableWidget*>();
        // The wait also covers the later check on "Sumida", whose text depends on the same reply.
        QTRY_COMPARE(celulas(t, linhaDe(t, QStringLiteral("Sicoob PJ"))).at(4),
            QStringLiteral("❌ com erro: <b>certificado</b>"));
        QCOMPARE(celulas(t, linhaDe(t, QStringLiteral("Caixa"))),
            QStringList({ "Caixa", "Consultório (Caixa)", "Sicoob", "—", "—", "✔ padrão", "Ativa" }));
        // mid(3, 2) picks columns 3 and 4, the Pix key and the server state.
        QCOMPARE(celulas(t, linhaDe(t, QStringLiteral("Sumida"))).mid(3, 2),
            QStringList({ QStringLiteral("Chave aleatória: ") + kChave, "(não encontrada no servidor neste ambiente)" }));
        QCOMPARE(celulas(t, linhaDe(t, QStringLiteral("Sem chave"))).mid(3, 2), QStringList({ "(sem chave)", "Não" }));
        const int antiga = linhaDe(t, QStringLiteral("Antiga"));
        QCOMPARE(celulas(t, antiga).at(6), QStringLiteral("Desativada"));
        for (int c = 0; c < 7; ++c)
            QCOMPARE(t->item(antiga, c)->foreground().color(), QColor(QStringLiteral("#888888")));
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
        // A server text that looks like markup stays as typed in the status line too.
        servidor->quando("GET", kContas, Resposta::json(500, { { "erro", "x" }, { "detalhes", "<i>fora</i>" } }));
        d->buscarNoServidor();
        // Searches again on every call, because QTRY_VERIFY repeats the expression until the
        // failed reply has put the warning into a label.
        const auto status = [&d]() -> QLabel* {
            for (auto* l : d->findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("⚠ ")))
                    return l;
            return nullptr;
        };
        QTRY_VERIFY(status());
        QCOMPARE(status()->textFormat(), Qt::PlainText);
        // A failed fetch must not wipe the state learned from the earlier reply.
        QCOMPARE(t->item(linhaDe(t, QStringLiteral("Sicoob PJ")), 4)->text(),
            QStringLiteral("❌ com erro: <b>certificado</b>"));
    }

    void botoesSeguemASelecao()
    {
        conta(QStringLiteral("Padrão"), QStringLiteral("pessoal"), kChave, QString(), 1, 1);
        conta(QStringLiteral("Outra"), QStringLiteral("pessoal"), kChave);
        conta(QStringLiteral("Parada"), QStringLiteral("pessoal"), kChave, QString(), 0);
        auto d = abrirLista();
        QPushButton* alterar = Telas::botao(d.get(), QStringLiteral("Alterar"));
        QPushButton* padrao = Telas::botao(d.get(), QStringLiteral("Tornar padrão"));
        QPushButton* excluir = Telas::botao(d.get(), QStringLiteral("Excluir"));
        QPushButton* desativar = Telas::botao(d.get(), QStringLiteral("Desativar"));
        // Nothing is selected yet, so there is no account for these buttons to act on.
        QVERIFY(!alterar->isEnabled() && !padrao->isEnabled() && !excluir->isEnabled() && !desativar->isEnabled());
        selecionar(d.get(), QStringLiteral("Parada"));
        // One button serves both directions and changes its text with the selected account. The
        // pointer was looked up under the first text and stays valid.
        QCOMPARE(desativar->text(), QStringLiteral("Reativar"));
        // An inactive account can be edited but cannot become the default.
        QVERIFY(alterar->isEnabled() && !padrao->isEnabled());
        selecionar(d.get(), QStringLiteral("Padrão"));
        QCOMPARE(desativar->text(), QStringLiteral("Desativar"));
        QVERIFY(!padrao->isEnabled());
        selecionar(d.get(), QStringLiteral("Outra"));
        QVERIFY(padrao->isEnabled());
        padrao->click();
        QCOMPARE(ContasRecebimento::contaPadrao().nome, QStringLiteral("Outra"));
        // Making "Outra" the default must also clear the mark on "Padrão"; a count of 2 would mean
        // the old one was left behind.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento WHERE padrao = 1")).toInt(), 1);
        QVERIFY(caixasVistas().isEmpty());
        // Embedded, Escape never hides the page.
        d->show();
        // QDialog turns Escape into reject(), so calling it directly stands for the key press.
        d->reject();
        QVERIFY(d->isVisible());
    }

    // A failure between the two statements keeps the old default.
    void tornarPadraoEmUmaTransacao()
    {
        const int velha = conta(QStringLiteral("Velha"), QStringLiteral("pessoal"), kChave, QString(), 1, 1);
        const int nova = conta(QStringLiteral("Nova"), QStringLiteral("pessoal"), kChave);
        // The trigger fires only when padrao becomes 1, so clearing the old default passes and
        // setting the new one fails. In SQLite, ABORT undoes just the failing statement, so the
        // old mark survives only if the surrounding transaction is rolled back.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "CREATE TRIGGER falha BEFORE UPDATE OF padrao ON contas_recebimento WHEN NEW.padrao = 1 "
            "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QString erro;
        QVERIFY(!ContasRecebimento::tornarPadrao(nova, &erro));
        QVERIFY(erro.contains(QStringLiteral("disco cheio")));
        QCOMPARE(ContasRecebimento::contaPadrao().id, velha);
    }

    void desativarEReativar()
    {
        // Linked, default and used by two patients, so that the question has to include each of
        // its optional paragraphs.
        const int id = conta(QStringLiteral("Sicoob PF"), QStringLiteral("pessoal"), kChave, QStringLiteral("9"), 1, 1);
        pacientes(id, 2);
        auto d = abrirLista();
        selecionar(d.get(), QStringLiteral("Sicoob PF"));
        // click() returns only after the box has been dealt with, so the answer has to be queued
        // first.
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(d.get(), QStringLiteral("Desativar"))->click();
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral(
                "Desativar | Desativar a conta \"Sicoob PF\"?\n\n2 paciente(s) recebem nela. Enquanto ela estiver "
                "desativada, eles passam a usar a conta padrão.\n\nEla é a conta padrão: escolha depois outra conta "
                "como padrão.\n\nA baixa automática dela continua ligada no servidor (para desligar: Alterar).")));
        // Deactivating also removes the default mark, which leaves the practice without a default
        // account; the combo's first entry must then say so.
        QCOMPARE(linha(id).section(QLatin1Char('|'), 8), QStringLiteral("0|0"));
        QComboBox combo;
        ContasRecebimento::preencherCombo(&combo, 0);
        QCOMPARE(combo.itemText(0), QStringLiteral("Padrão do consultório (nenhuma conta marcada)"));
        Telas::botao(d.get(), QStringLiteral("Reativar"))->click();
        // The deactivation box was already read above, so an empty list here shows that
        // reactivating asks nothing.
        QVERIFY(caixasVistas().isEmpty());
        // Reactivating does not give the default mark back: the row ends as 0|1, not 1|1.
        QCOMPARE(linha(id).section(QLatin1Char('|'), 8), QStringLiteral("0|1"));
    }

    void excluir_data()
    {
        QTest::addColumn<QString>("contaId");
        QTest::addColumn<int>("nPacientes");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<bool>("excluida");
        // A server link or a patient using the account blocks deletion, and the box is then a
        // notice. Only the free account gets a real question.
        QTest::newRow("linked, unused") << "9" << 0
                                        << "Excluir | A conta \"C\" tem baixa automática no servidor e não pode ser "
                                           "excluída.\n\nSe não for mais usar, clique em \"Desativar\" (ou desligue "
                                           "a baixa em Alterar)."
                                        << false;
        QTest::newRow("used by three") << "" << 3
                                       << "Excluir | A conta \"C\" não pode ser excluída: 3 paciente(s) recebem "
                                          "nela.\n\nSe não for mais usar, clique em \"Desativar\"."
                                       << false;
        QTest::newRow("free") << "" << 0 << "Excluir | Excluir a conta \"C\"?" << true;
    }
    void excluir()
    {
        QFETCH(QString, contaId);
        QFETCH(int, nPacientes);
        QFETCH(QString, caixa);
        QFETCH(bool, excluida);
        const int id = conta(QStringLiteral("C"), QStringLiteral("pessoal"), kChave, contaId);
        pacientes(id, nPacientes);
        auto d = abrirLista();
        selecionar(d.get(), QStringLiteral("C"));
        // Yes is queued for the refused rows too, so they also prove that the answer to a notice
        // cannot delete the account.
        Caixa::responder(QMessageBox::Yes);
        Telas::botao(d.get(), QStringLiteral("Excluir"))->click();
        QCOMPARE(caixasVistas(), QStringList(caixa));
        // contaPorId() reports an account that does not exist with id 0.
        QCOMPARE(ContasRecebimento::contaPorId(id).id == 0, excluida);
        QCOMPARE(d->findChild<QTableWidget*>()->rowCount(), excluida ? 0 : 1);
    }

    void somenteConsultaNaoMuda()
    {
        const int id = conta(QStringLiteral("C"), QStringLiteral("pessoal"), kChave);
        auto d = abrirLista();
        selecionar(d.get(), QStringLiteral("C"));
        // The session changes after the account is selected. The buttons are already enabled, and
        // click() does nothing on a disabled one, so the refusal has to come from the action
        // itself.
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        for (const char* acao : { "Tornar padrão", "Desativar", "Excluir" }) {
            Caixa::responder(QStringLiteral("Fechar"));
            // Would accept a confirmation if one followed the notice; the box count and the final
            // row check would then fail.
            Caixa::responder(QMessageBox::Yes);
            Telas::botao(d.get(), QString::fromUtf8(acao))->click();
            const QList<Caixa::Registro> vistas = Caixa::mostradas();
            QCOMPARE(vistas.size(), 1);
            QCOMPARE(vistas.first().titulo, QStringLiteral("Somente consulta"));
            // Drops the unused answer and the recorded box, so the next action again counts from
            // zero.
            Caixa::limpar();
        }
        QCOMPARE(linha(id).section(QLatin1Char('|'), 8), QStringLiteral("0|1"));
    }

    void ordemEColunasLembradas()
    {
        // Mixed case and numbers on purpose: plain text order would place "Conta 10" before "conta
        // 2", while the list must compare the numbers and ignore case.
        for (const char* n : { "Conta 10", "conta 2", "Conta 1" })
            conta(QLatin1String(n), QStringLiteral("pessoal"), kChave);
        {
            // The inner block destroys this list before the second one opens, so the sort column
            // and the width of 211 can only come from stored settings.
            auto d = abrirLista();
            auto* t = d->findChild<QTableWidget*>();
            t->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
            QCOMPARE(QStringList({ t->item(0, 0)->text(), t->item(1, 0)->text(), t->item(2, 0)->text() }),
                QStringList({ "Conta 1", "conta 2", "Conta 10" }));
            t->horizontalHeader()->resizeSection(2, 211);
        }
        auto d = abrirLista();
        auto* t = d->findChild<QTableWidget*>();
        QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 0);
        QCOMPARE(t->horizontalHeader()->sectionSize(2), 211);
        // Checks that the rows are really sorted again, not just that the header shows the
        // indicator.
        QCOMPARE(t->item(2, 0)->text(), QStringLiteral("Conta 10"));
    }

    void ambienteDeTeste_data()
    {
        QTest::addColumn<QByteArray>("bancos");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("a bank with sandbox") << QByteArray(R"([{"id": "a", "ambientes": [{"ambiente": "producao"}]},
            {"id": "b", "ambientes": [{"ambiente": "sandbox"}]}])") << true;
        QTest::newRow("production only") << QByteArray(R"([{"id": "a", "ambientes": [{"ambiente": "producao"}]}])")
                                         << false;
        // The word "sandbox" is present, but as a plain string instead of a list of environments,
        // and must not make the selector appear.
        QTest::newRow("environments not a list") << QByteArray(R"([{"id": "a", "ambientes": "sandbox"}])") << false;
    }
    void ambienteDeTeste()
    {
        QFETCH(QByteArray, bancos);
        QFETCH(bool, visivel);
        servidor->quando("GET", kBancos,
            Resposta::json(200, { { "bancos", QJsonDocument::fromJson(bancos).array() } }));
        auto d = abrirLista();
        // isVisible() is false for any child of a hidden window, so the dialog must really be
        // shown.
        d->show();
        auto* combo = d->findChild<QComboBox*>();
        QTRY_VERIFY(!servidor->pedidosPara(kBancos).isEmpty());
        // The request has been seen, but its reply may still be on the way. In the hidden cases
        // nothing changes that could be waited for, hence a fixed pause.
        QTest::qWait(50);
        QCOMPARE(combo->isVisible(), visivel);
        if (!visivel)
            return;
        // Forgets the requests made while opening, so the wait below can only end on the one
        // caused by switching the environment.
        servidor->limparPedidos();
        combo->setCurrentIndex(1);
        QCOMPARE(RecebimentosLocal::ambienteAtual(), QStringLiteral("sandbox"));
        QTRY_VERIFY(!servidor->pedidosPara(kContas).isEmpty());
        QCOMPARE(servidor->pedidosPara(kContas).last().consulta, QStringLiteral("ambiente=sandbox"));
    }

    // ---- The account form ------------------------------------------------------

    void salvar_data()
    {
        QTest::addColumn<QString>("tipo"); // chosen in the form
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("recebedor");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("caixa"); // expected box, empty when saved
        QTest::addColumn<QString>("gravada");
        // Key, recipient and bank are all typed in, yet the stored row must leave the six fields
        // from bank to conta_id empty.
        QTest::newRow("cash box keeps no Pix data") << "caixa" << kChave << "Ana" << "Caixa 2" << ""
                                                    << "Caixa 2|caixa|||||||1|1";
        // Only the start of the box is given; the test compares with startsWith().
        QTest::newRow("refused key") << "pessoal" << "abc" << "Ana" << "Nubank" << "Chave PIX | " << "";
        QTest::newRow("no name in the Pix") << "pessoal" << kChave << " " << "Nubank"
                                            << "PIX | Preencha o nome e a cidade que vão no PIX." << "";
        // The clash is with the inactive "Parada", so inactive accounts keep their names reserved.
        QTest::newRow("name of an inactive account") << "pessoal" << kChave << "Ana" << "Parada"
                                                     << "Conta | Já existe uma conta com este nome. Escolha outro."
                                                     << "";
        QTest::newRow("no name") << "pessoal" << kChave << "Ana" << " "
                                 << "Conta | Dê um nome para a conta (ex.: Sicoob PJ)." << "";
        QTest::newRow("Pix account") << "empresa" << QString(" " + kChave.toUpper()) << "Clínica" << "Nubank PJ"
                                     << "" << "Nubank PJ|empresa|Nubank|aleatoria|" + kChave + "|Clínica|Recife||1|1";
    }
    void salvar()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, chave);
        QFETCH(QString, recebedor);
        QFETCH(QString, nome);
        QFETCH(QString, caixa);
        QFETCH(QString, gravada);
        // Supplies the name clash, and being inactive it leaves the new account as the first
        // active one. It is also the single row that must remain after a refused save.
        conta(QStringLiteral("Parada"), QStringLiteral("pessoal"), kChave, QString(), 0, 0);
        ContasRecebimento::Conta nova;
        nova.tipo = QStringLiteral("pessoal");
        ContaRecebimentoDialog d(nova, nam, nullptr);
        QCOMPARE(campo(&d, QStringLiteral("Nome no PIX:"))->text(), QStringLiteral("Dra. Ana"));
        // The type selector is found by position, so it must stay the first combo box among the
        // form's children.
        auto* tipos = d.findChildren<QComboBox*>().at(0);
        tipos->setCurrentIndex(tipos->findData(tipo));
        // The form is never shown here, so isVisible() would be false in every case; isHidden()
        // tells whether the field itself was hidden.
        QCOMPARE(campo(&d, QStringLiteral("Chave PIX:"))->isHidden(), tipo == QLatin1String("caixa"));
        campo(&d, QStringLiteral("Nome:"))->setText(nome);
        campo(&d, QStringLiteral("Banco:"))->setText(QStringLiteral("Nubank"));
        campo(&d, QStringLiteral("Chave PIX:"))->setText(chave);
        campo(&d, QStringLiteral("Nome no PIX:"))->setText(recebedor);
        QCOMPARE(d.salvar(false), caixa.isEmpty());
        const QStringList vistas = caixasVistas();
        if (caixa.isEmpty()) {
            QVERIFY(vistas.isEmpty());
            // After a successful save the same form goes on as an edit of the stored account.
            QCOMPARE(d.windowTitle(), QStringLiteral("Alterar conta"));
            // The new row was inserted after "Parada", so it has the highest id.
            const int id = BancoTeste::valor(QStringLiteral("SELECT MAX(id) FROM contas_recebimento")).toInt();
            // The first active account becomes the default.
            QCOMPARE(linha(id), gravada);
        } else {
            QCOMPARE(vistas.size(), 1);
            QVERIFY2(vistas.first().startsWith(caixa), qPrintable(vistas.first()));
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")).toInt(), 1);
        }
    }

    void contaDoServidorSemChave()
    {
        const int id = conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), QString(), QStringLiteral("7"));
        ContaRecebimentoDialog d(ContasRecebimento::contaPorId(id), nam, nullptr);
        // Type, bank and recipient are locked while the account is linked to the server.
        QVERIFY(!d.findChildren<QComboBox*>().at(0)->isEnabled());
        QVERIFY(!campo(&d, QStringLiteral("Banco:"))->isEnabled());
        QVERIFY(!campo(&d, QStringLiteral("Nome no PIX:"))->isEnabled());
        // An empty key is accepted for this linked account, but a malformed one is still refused.
        // The single box counted at the end covers both saves.
        QVERIFY(d.salvar(false));
        campo(&d, QStringLiteral("Chave PIX:"))->setText(QStringLiteral("abc"));
        QVERIFY(!d.salvar(false));
        QCOMPARE(caixasVistas().size(), 1);
    }

    void painel_data()
    {
        QTest::addColumn<QByteArray>("servidorJson");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("botoes"); // visible: C(onfigurar) D(igitar) L(desligar)
        // The server list does not contain the account, so the panel falls back to the local link
        // and still offers to configure or switch off.
        QTest::newRow("not in the cache") << QByteArray("[]") << "Ligada (conta nº 7 no servidor)." << "CL";
        QTest::newRow("company, not ours")
            << QByteArray(R"([{"conta_id": "7", "status": "ativa", "pode_gerir": false}])")
            << "✔ ativa — conta nº 7\nConta da Minha Empresa: só o responsável pela empresa altera." << "";
        // No pode_gerir in this reply, and the buttons still appear, so a missing value counts as
        // allowed; only an explicit false hides them. The tags in the holder's name must show up
        // as literal text.
        QTest::newRow("holder with markup, code pending")
            << QByteArray(R"([{"conta_id": "7", "status": "ativa", "titular": "<b>Ana</b>", "documento": "1<2",
                              "pendente": {"status": "pendente_confirmacao"}}])")
            << "✔ ativa — conta nº 7\nTitular: <b>Ana</b> (1<2)\nTroca de certificado em andamento: falta o código "
               "do e-mail."
            << "CDL";
        QTest::newRow("switched off") << QByteArray(R"([{"conta_id": "7", "status": "desativada"}])")
                                      << "desativada — conta nº 7" << "C";
    }
    void painel()
    {
        QFETCH(QByteArray, servidorJson);
        QFETCH(QString, texto);
        QFETCH(QString, botoes);
        servidor->quando("GET", kContas, contas(servidorJson.constData()));
        bool pronto = false;
        // Loads the server data before the form is built, since the panel is read right after
        // construction. The callback ignores the result and only marks the end; it holds a
        // reference to pronto, so the wait must finish before this function returns.
        ContasRecebimento::atualizarDoServidor(nam, [&pronto](bool, const QString&) { pronto = true; });
        QTRY_VERIFY(pronto);
        const int id = conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), kChave, QStringLiteral("7"));
        ContaRecebimentoDialog d(ContasRecebimento::contaPorId(id), nam, nullptr);
        QLabel* situacao = nullptr;
        // The panel has no other handle here than its minimum width of 520. If that width changes
        // in the dialog, this lookup must change too, or situacao stays null.
        for (auto* l : d.findChildren<QLabel*>())
            if (l->minimumWidth() == 520)
                situacao = l;
        QCOMPARE(Telas::textoSimples(situacao->text()), texto);
        QString visiveis;
        // The fixed order C, D, L builds the same letter sequence as the data rows, for example
        // "CDL".
        for (const auto& [letra, rotulo] : { std::pair { 'C', "Trocar certificado..." },
                 std::pair { 'D', "Digitar o código" }, std::pair { 'L', "Desligar" } })
            if (!Telas::botao(&d, QString::fromUtf8(rotulo))->isHidden())
                visiveis += QLatin1Char(letra);
        QCOMPARE(visiveis, botoes);
    }

    void configurarPede_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("caixa");
        QTest::newRow("no key: only the notice")
            << "empresa" << ""
            << "Baixa automática | Preencha antes a chave PIX desta conta: a cobrança no banco usa a mesma "
               "chave.\n\nDe preferência, uma chave aleatória criada só para o Orvela.";
        QTest::newRow("company account: the company question")
            << "empresa" << kChave << "Baixa automática | Esta conta é da MINHA EMPRESA";
        // No box is expected, so control goes straight on to the bank registration window.
        QTest::newRow("personal account: no question") << "pessoal" << kChave << "";
    }
    void configurarPede()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, chave);
        QFETCH(QString, caixa);
        const int id = conta(QStringLiteral("Conta"), tipo, chave);
        ContaRecebimentoDialog d(ContasRecebimento::contaPorId(id), nam, nullptr);
        // An edit that is not saved explicitly. It reveals whether configurarBaixa() stores the
        // form: the row starts as "Recife" and becomes "Olinda" only through a save.
        campo(&d, QStringLiteral("Cidade no PIX:"))->setText(QStringLiteral("Olinda"));
        // Must be set up before configurarBaixa(), because a modal window would otherwise hold the
        // test there.
        Telas::fecharModal([](QWidget*) {});
        // The company row declines its question and still expects "Olinda", so the form has to be
        // stored before the question is asked.
        Caixa::responder(QMessageBox::No);
        d.configurarBaixa(false);
        const QStringList vistas = caixasVistas();
        QCOMPARE(vistas.isEmpty(), caixa.isEmpty());
        if (!caixa.isEmpty())
            QVERIFY2(vistas.first().startsWith(caixa), qPrintable(vistas.first()));
        // With a key the form was stored before the bank registration opened.
        QCOMPARE(ContasRecebimento::contaPorId(id).cidade, chave.isEmpty() ? QStringLiteral("Recife") : QStringLiteral("Olinda"));
    }

    void desligar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<bool>("desligada");
        QTest::newRow("ok") << 200 << "" << true;
        // The server refuses with 409, but the goal is already reached, so the local link must be
        // removed just as after a 200.
        QTest::newRow("already off on the server") << 409 << "conta_ja_desativada" << true;
        QTest::newRow("other error") << 500 << "falhou" << false;
    }
    void desligar()
    {
        QFETCH(int, status);
        QFETCH(QString, erro);
        QFETCH(bool, desligada);
        const int id = conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), kChave, QStringLiteral("7"));
        servidor->quando("DELETE", kContas + QStringLiteral("/7"), Resposta::json(status, { { "erro", erro } }));
        ContaRecebimentoDialog d(ContasRecebimento::contaPorId(id), nam, nullptr);
        Caixa::responder(QMessageBox::Yes);
        d.desligarBaixa();
        QTRY_COMPARE(servidor->pedidosPara(kContas + QStringLiteral("/7")).size(), 1);
        // The button being enabled again is the sign that the reply was handled. Seeing the
        // request alone is too early to check the link.
        QTRY_VERIFY(Telas::botao(&d, QStringLiteral("Desligar"))->isEnabled());
        const QStringList vistas = caixasVistas();
        // The confirmation is the first box; a real error adds a second one.
        QCOMPARE(vistas.size(), desligada ? 1 : 2);
        QVERIFY(vistas.first().startsWith(QStringLiteral("Desligar a baixa automática | Desligar a baixa automática da conta \"Sicoob PJ\"?")));
        // An account that is still active on the server must keep its link, or the form would show
        // it as switched off.
        QCOMPARE(ContasRecebimento::contaPorId(id).conta_id.isEmpty(), desligada);
        // The bank field opens for editing again once the link is gone and stays locked after an
        // error.
        QCOMPARE(campo(&d, QStringLiteral("Banco:"))->isEnabled(), desligada);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included below
// it, or the program would not link.
ORVELA_TESTE_MAIN(TesteContasRecebimentoDialog)
#include "tst_contasrecebimentodialog.moc"
