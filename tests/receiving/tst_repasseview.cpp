/*
 * Opens the settlement statement view against a test server and checks what it asks for, what it
 * shows and what it writes to a CSV file. The view reads its accounts from the database when it is
 * built and sends its first query from the event loop, so accounts, preferences and the server's
 * reply must be in place before that. Tests then wait for the request and for its answer to be
 * handled before they read the widgets, which they find by object name. Message boxes and file
 * dialogs go through Caixa, which records them and hands back prepared answers.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/MedidaTeste.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "receiving/RepasseDados.h"
#include "receiving/RepasseView.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>
#include <time.h>

using Resposta = ServidorHttpTeste::Resposta;
using Pedido = ServidorHttpTeste::Pedido;
// Lets a whole server reply be a column of test data, as in recusaDoServidor_data. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

const QString kRepasse = QStringLiteral("/v1/recebimentos/repasse");

// JSON written with single quotes, to keep the fixtures readable.
QJsonObject json(const char* texto)
{
    // Every single quote becomes a double one, so a value cannot contain an apostrophe. A quote
    // escaped as \\' in the C++ text ends up as an escaped double quote inside the JSON string.
    // Text that does not parse gives an empty object.
    return QJsonDocument::fromJson(QByteArray(texto).replace('\'', '"')).object();
}

// A statement of April 2025 for account 11, the practice's company account.
QJsonObject abril()
{
    // The values mix forms on purpose for the tests: numbers and digits as text, a name with a
    // semicolon, one with quotes and a line break, markup in the company name and in a txid, and a
    // payment time that is no date. The total matches the members: 123400000 + 56789 = 123456789
    // centavos.
    return json(
        "{'conta_id': 11, 'conta': 'empresa', 'ambiente': 'producao', "
        "'empresa': {'nome': 'Clínica <b>Sol</b> & Cia', 'cnpj': '12.345.678/0001-90'}, "
        "'periodo': {'de': '2025-04-01', 'ate': '2025-04-30'}, "
        "'total_geral_centavos': 123456789, 'total_devolvido_centavos': 5000, "
        "'totais_por_membro': [ "
        "{'membro': 'Dra. Ana; Souza', 'id_sistema': 'A1B2', 'situacao': 'ativo', 'quantidade': 3, "
        "'total_centavos': 123400000, 'devolvido_centavos': 0}, "
        "{'membro': 'Dr. \\'Beto\\'\\nLima', 'id_sistema': 'C3', 'situacao': 'saiu', 'quantidade': '2', "
        "'total_centavos': '56789', 'devolvido_centavos': 5000}], "
        "'pagamentos': [ "
        "{'pago_em': '2025-04-03T13:05:09.250Z', 'membro': 'Dra. Ana; Souza', 'valor_centavos': 123400000, "
        "'devolvido_centavos': 0, 'numero_cobranca': 17, 'txid': 'TX<i>1</i>'}, "
        "{'pago_em': 'ontem', 'data': '2025-04-04', 'membro': 'Dr. \\'Beto\\'\\nLima', 'valor_centavos': "
        "'56789', "
        "'devolvido_centavos': 5000, 'numero_cobranca': 'C-9', 'txid': 'TX2'}]} ");
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns one table row as texts. A cell without an item comes out as "<nada>", which tells it
// apart from a cell with empty text.
QStringList linha(const QTableWidget* t, int l)
{
    QStringList r;
    for (int c = 0; c < t->columnCount(); ++c)
        r << (t->item(l, c) ? t->item(l, c)->text() : QStringLiteral("<nada>"));
    return r;
}

} // namespace

class TesteRepasseView : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorApiTeste> m_servidor;
    // Shared by all tests of the run, so each test uses a file name of its own. The folder is
    // removed together with this object.
    QTemporaryDir m_pasta;

    // Finds a child by the name "repasse_" plus `nome`, so the object names in the view are part
    // of what these tests depend on. The assertion catches a wrong name or type at once in builds
    // that have assertions enabled.
    template <typename T> static T* filho(const RepasseView& v, const char* nome)
    {
        T* w = v.findChild<T*>(QLatin1String("repasse_") + QLatin1String(nome));
        Q_ASSERT(w);
        return w;
    }
    static QComboBox* contas(const RepasseView& v) { return filho<QComboBox>(v, "conta"); }
    static QTableWidget* tabela(const RepasseView& v, const char* nome)
    {
        return filho<QTableWidget>(v, nome);
    }
    static QString texto(const RepasseView& v, const char* nome) { return filho<QLabel>(v, nome)->text(); }
    static QPushButton* botao(const RepasseView& v, const char* nome) { return filho<QPushButton>(v, nome); }

    // An account with automatic settlement (or without, for an empty `contaId`).
    static int conta(const QString& nome, const QString& tipo, const QString& contaId, bool padrao = false,
        bool ativo = true)
    {
        // Returns the new row's id; callers check that it is above 0 to know that the insert
        // worked.
        return BancoTeste::inserir(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, conta_id, "
                                                  "padrao, ativo) VALUES (?, ?, ?, ?, ?)"),
            { nome, tipo, contaId, padrao ? 1 : 0, ativo ? 1 : 0 });
    }

    // The practice's two accounts with settlement, a cash box and a plain Pix key.
    void contasDaClinica()
    {
        // Starts from an empty table, because abertura() compares the whole list of accounts and
        // its order.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        // The cash box has a conta_id too, so it can be kept out of the list by its type alone.
        // The plain key below has an empty conta_id.
        QVERIFY(conta(QStringLiteral("Caixa"), QStringLiteral("caixa"), QStringLiteral("9")) > 0);
        QVERIFY(conta(QStringLiteral("Chave simples"), QStringLiteral("pessoal"), QString()) > 0);
        QVERIFY(conta(QStringLiteral("Clínica Sol PJ"), QStringLiteral("empresa"), QStringLiteral("11"), true)
            > 0);
        // Deactivated, yet still expected in the list: past payments to it can be consulted.
        QVERIFY(
            conta(QStringLiteral("Antiga PF"), QStringLiteral("pessoal"), QStringLiteral("12"), false, false)
            > 0);
    }

    // Counts since init(), which makes a new server for each test.
    int pedidosDeRepasse() const { return m_servidor->pedidosPara(kRepasse).size(); }

    // `n` is the total of requests in the test so far, not the number of new ones: after the
    // opening query a second one is awaited with 2. The request reaches the server before the view
    // has its answer, hence the second wait, until the status text no longer starts with
    // "Consultando". Returns false if either wait takes over 5 seconds.
    bool esperarRepasse(const RepasseView& v, int n)
    {
        if (!QTest::qWaitFor([&] { return pedidosDeRepasse() >= n; }, 5000))
            return false;
        return QTest::qWaitFor(
            [&v] { return !texto(v, "situacao").startsWith(QStringLiteral("Consultando")); }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Payment times are shown in local time; the fixture is read in Brazil's.
        qputenv("TZ", "America/Sao_Paulo");
        // Applies the TZ variable to the C library's time functions, so that 13:05 UTC shows as
        // 10:05.
        tzset();
    }

    // Puts everything the view reads at opening in place: database, clock, session, token, a
    // standard reply and the accounts. Tests replace the reply or the rows before they create a
    // view.
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id, nome) VALUES (1, 'Dra. Teste')")));
        // The fixed day, April 30, makes the view's default period run from 2025-04-01 to
        // 2025-04-30, the same as in abril().
        Relogio::fixar(QDateTime(QDate(2025, 4, 30), QTime(10, 0)));
        Caixa::limpar();
        Sessao::detalhe::zerar();
        m_servidor = std::make_unique<ServidorApiTeste>();
        QVERIFY(m_servidor->ligar());
        m_servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-repasse"));
        m_servidor->quando("GET", kRepasse, Resposta::json(200, abril()));
        contasDaClinica();
    }

    // The views are local to the test methods and are already destroyed here, so the server can
    // go. The session and the clock are global and must be reset for the next test.
    void cleanup()
    {
        m_servidor.reset();
        Sessao::detalhe::zerar();
        Relogio::liberar();
    }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    // ---- Accounts and the first query ------------------------------------------------

    void abertura()
    {
        // Checks the view twice: right after construction, before the event loop has run, and
        // again once the first answer has been handled.
        RepasseView v;
        QCOMPARE(texto(v, "situacao"), QStringLiteral("Buscando as contas com baixa automática..."));
        QStringList itens;
        // Packs the three things stored per entry into one text: the label, the account number and
        // the side sent to the server. "pessoal" in the database becomes "propria" there.
        for (int i = 0; i < contas(v)->count(); ++i)
            itens << contas(v)->itemText(i) + QLatin1Char('=') + contas(v)->itemData(i).toString()
                    + QLatin1Char('/') + contas(v)->itemData(i, Qt::UserRole + 1).toString();
        // Active first (the default among them), then the rest; no cash box, no plain key.
        QCOMPARE(itens,
            QStringList({ QStringLiteral("Clínica Sol PJ=11/empresa"),
                QStringLiteral("Antiga PF (desativada)=12/propria") }));
        QCOMPARE(contas(v)->currentIndex(), 0);
        QVERIFY(!filho<QComboBox>(v, "ambiente")->isEnabled());
        QCOMPARE(filho<QDateEdit>(v, "de")->date(), QDate(2025, 4, 1));
        QCOMPARE(filho<QDateEdit>(v, "ate")->date(), QDate(2025, 4, 30));
        // There is no statement yet, so there is nothing to export.
        QVERIFY(!botao(v, "exportar")->isEnabled());

        QVERIFY(esperarRepasse(v, 1));
        QCOMPARE(pedidosDeRepasse(), 1);
        const Pedido p = m_servidor->pedidosPara(kRepasse).first();
        QCOMPARE(p.metodo, QByteArray("GET"));
        // The whole query string is compared, so the order of the parameters counts as well as
        // their values.
        QCOMPARE(p.consulta,
            QStringLiteral("de=2025-04-01&ate=2025-04-30&conta_id=11&conta=empresa&ambiente=producao"));
        QCOMPARE(p.cabecalho("authorization"), QByteArray("Bearer tok-repasse"));
        QCOMPARE(tabela(v, "totais")->rowCount(), 2);
    }

    void semContas()
    {
        // Removes both accounts with settlement. The cash box and the plain key remain, and
        // neither counts as an account to query.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("DELETE FROM contas_recebimento WHERE conta_id <> '' AND tipo <> 'caixa'")));
        RepasseView v;
        QCOMPARE(contas(v)->count(), 1);
        QCOMPARE(contas(v)->itemText(0), QStringLiteral("(nenhuma conta com baixa automática)"));
        QVERIFY(!contas(v)->isEnabled());
        QVERIFY(!botao(v, "consultar")->isEnabled());
        // The explanation does not stand there at once: it replaces the opening text when the
        // event loop runs.
        QVERIFY(QTest::qWaitFor(
            [&v] { return texto(v, "situacao").startsWith(QStringLiteral("O repasse")); }, 2000));
        QCOMPARE(texto(v, "situacao"),
            QStringLiteral(
                "O repasse por profissional vale para as contas com baixa automática (Contas de "
                "recebimento → Alterar → Baixa automática). Os recebimentos no Caixa e no PIX simples "
                "estão na aba Recebimentos."));
        // A request that is not sent gives no event to wait for, so the test allows 100 ms before
        // it counts.
        QTest::qWait(100);
        QCOMPARE(pedidosDeRepasse(), 0);
    }

    // The rows give the order of precedence: a stored preference counts if it names an account,
    // otherwise the screen's setting does, and without either it is production. The last row has a
    // sandbox preference without an account, so it falls through to the empty screen setting and
    // ends in "producao".
    void ambiente_data()
    {
        QTest::addColumn<QString>("contaPreferida");
        QTest::addColumn<QString>("ambientePreferido");
        QTest::addColumn<QString>("ambienteTela");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("nada guardado") << ""
                                       << ""
                                       << ""
                                       << "producao";
        QTest::newRow("tela em teste") << ""
                                       << ""
                                       << "sandbox"
                                       << "sandbox";
        // The comparison is exact: "SANDBOX" in capitals is not taken as sandbox.
        QTest::newRow("tela com outro texto") << ""
                                              << ""
                                              << "SANDBOX"
                                              << "producao";
        QTest::newRow("preferência em teste") << "11"
                                              << "sandbox"
                                              << ""
                                              << "sandbox";
        // The preference, when it names an account, wins over the screen.
        QTest::newRow("preferência em produção") << "11"
                                                 << "producao"
                                                 << "sandbox"
                                                 << "producao";
        QTest::newRow("preferência sem conta") << ""
                                               << "sandbox"
                                               << ""
                                               << "producao";
    }

    void ambiente()
    {
        QFETCH(QString, contaPreferida);
        QFETCH(QString, ambientePreferido);
        QFETCH(QString, ambienteTela);
        QFETCH(QString, esperado);
        // Written before the view is built, as the view reads these columns when it opens.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET recebimento_conta = ?, "
                           "recebimento_ambiente = ?, recebimento_ambiente_tela = ? WHERE id = 1"),
            { contaPreferida, ambientePreferido, ambienteTela }));
        RepasseView v;
        // The environment is checked in the combo box and again in the request, so that what is
        // displayed and what is asked cannot differ.
        QCOMPARE(filho<QComboBox>(v, "ambiente")->currentData().toString(), esperado);
        QVERIFY(esperarRepasse(v, 1));
        QCOMPARE(QUrlQuery(m_servidor->pedidosPara(kRepasse).first().consulta)
                     .queryItemValue(QStringLiteral("ambiente")),
            esperado);
    }

    // The refill keeps the account chosen, wherever it stands.
    void escolhaMantida()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        // Index 1 is the deactivated personal account 12. Choosing another account sends a query
        // by itself; no click on the button is needed.
        contas(v)->setCurrentIndex(1);
        QVERIFY(esperarRepasse(v, 2));
        QCOMPARE(QUrlQuery(m_servidor->pedidosPara(kRepasse).last().consulta)
                     .queryItemValue(QStringLiteral("conta")),
            QStringLiteral("propria"));
        // A new default account does not take the choice over.
        QVERIFY(
            conta(QStringLiteral("Aaa nova PJ"), QStringLiteral("empresa"), QStringLiteral("13"), true) > 0);
        RepasseView outra;
        QCOMPARE(contas(outra)->currentData().toString(), QStringLiteral("13"));
        QCOMPARE(contas(v)->currentData().toString(), QStringLiteral("12"));
    }

    // ---- The period ----------------------------------------------------------------------

    void periodo()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        // Reading the list of boxes also empties it, so this call discards earlier ones. The same
        // effect lets the later check expect an empty list after one warning was read.
        Caixa::mostradas();
        // Sets April 20 to April 19, a reversed period. Changing the dates sends nothing by
        // itself, and the click is refused before any request is made.
        filho<QDateEdit>(v, "de")->setDate(QDate(2025, 4, 20));
        filho<QDateEdit>(v, "ate")->setDate(QDate(2025, 4, 19));
        botao(v, "consultar")->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Período"));
        QCOMPARE(caixas.first().texto, QStringLiteral("A data \"De\" não pode ser depois da data \"até\"."));
        // Nothing else changed: the earlier statement is still shown.
        QCOMPARE(tabela(v, "totais")->rowCount(), 2);
        QTest::qWait(100);
        QCOMPARE(pedidosDeRepasse(), 1);

        // Both dates are now April 20. A period of a single day is valid and goes to the server.
        filho<QDateEdit>(v, "ate")->setDate(QDate(2025, 4, 20));
        botao(v, "consultar")->click();
        QVERIFY(esperarRepasse(v, 2));
        QVERIFY(Caixa::mostradas().isEmpty());
        QCOMPARE(QUrlQuery(m_servidor->pedidosPara(kRepasse).last().consulta)
                     .queryItemValue(QStringLiteral("ate")),
            QStringLiteral("2025-04-20"));
    }

    // ---- What the statement shows ------------------------------------------------------

    void extrato()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        QCOMPARE(texto(v, "situacao"), QString());
        // The summary is rich text, so the company name from the server must be escaped: <b> in
        // the name shows as characters and does not turn into bold.
        QCOMPARE(texto(v, "resumo"),
            QStringLiteral(
                "<b>Clínica Sol PJ</b> · Clínica &lt;b&gt;Sol&lt;/b&gt; &amp; Cia (12.345.678/0001-90)"
                " · de 01/04/2025 até 30/04/2025"));
        // 123456789 centavos received less 5000 refunded leave 123451789, shown as R$
        // 1.234.517,89.
        QCOMPARE(texto(v, "total"),
            QStringLiteral("Total recebido: <b>R$ 1.234.567,89</b> · devolvido: R$ 50,00 · <b>líquido: R$ "
                           "1.234.517,89</b>"));

        const QTableWidget* totais = tabela(v, "totais");
        // The totals table shows a refund of zero as "0,00", while the payments table uses a dash.
        QCOMPARE(linha(totais, 0),
            QStringList({ "Dra. Ana; Souza", "A1B2", "ativo", "3", "1.234.000,00", "0,00" }));
        // The count and the amount came as text, "2" and "56789", and are read like numbers. The
        // status "saiu" is spelled out for the user.
        QCOMPARE(linha(totais, 1),
            QStringList({ "Dr. \"Beto\"\nLima", "C3", "saiu da empresa", "2", "567,89", "50,00" }));
        const QTableWidget* pagamentos = tabela(v, "pagamentos");
        // 13:05:09.250 UTC is shown as 10:05 local time. The txid keeps its tags here because a
        // table cell displays plain text.
        QCOMPARE(linha(pagamentos, 0),
            QStringList({ "03/04/2025 10:05", "Dra. Ana; Souza", "1.234.000,00", "-", "17", "TX<i>1</i>" }));
        // "ontem" cannot be read as a time, so the payment's "data" field is shown instead,
        // exactly as it came and not in the day/month/year form.
        QCOMPARE(linha(pagamentos, 1),
            QStringList({ "2025-04-04", "Dr. \"Beto\"\nLima", "567,89", "50,00", "C-9", "TX2" }));
        // Counts and amounts are aligned to the right. The payments table has its numeric columns
        // one place further left, and there the charge number is included.
        for (const int c : { 3, 4, 5 })
            QCOMPARE(totais->item(0, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        for (const int c : { 2, 3, 4 })
            QCOMPARE(pagamentos->item(0, c)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!(totais->item(0, 0)->textAlignment() & Qt::AlignRight));
        QVERIFY(botao(v, "exportar")->isEnabled());
        // The column with the professional's name takes the spare width: column 0 in the totals
        // and column 1 in the payments. The others can be resized by the user.
        QCOMPARE(totais->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(totais->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        QCOMPARE(pagamentos->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(pagamentos->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    // A statement of 10,000 rows opens whole, its columns sized once after
    // the filling (never row by row), within a bounded memory.
    void extratoLongo()
    {
        // Replaces just the two lists; the account, period and totals of abril() stay, so the
        // answer still belongs to the account asked for.
        QJsonObject resposta = abril();
        QJsonArray totais;
        QJsonArray pagamentos;
        for (int i = 0; i < 10000; ++i) {
            totais.append(QJsonObject { { "membro", QStringLiteral("Profissional %1").arg(i) },
                { "quantidade", 1 }, { "total_centavos", 15000 } });
            pagamentos.append(QJsonObject { { "data", "2025-04-04" },
                { "membro", QStringLiteral("Profissional %1").arg(i) }, { "valor_centavos", 15000 + i },
                { "numero_cobranca", i }, { "txid", QStringLiteral("TX%1").arg(i) } });
        }
        resposta.insert(QStringLiteral("totais_por_membro"), totais);
        resposta.insert(QStringLiteral("pagamentos"), pagamentos);
        m_servidor->quando("GET", kRepasse, Resposta::json(200, resposta));
        // The peak is reset before the first reading. The later difference then shows how much the
        // view and its 10,000 rows added.
        QVERIFY(MedidaTeste::zerarPicoMemoria());
        const qint64 antes = MedidaTeste::picoMemoria();
        RepasseView v;
        v.show();
        QHash<int, int> redimensionadas;
        // Counts resizes per column, with the column index as key. Connected before the answer
        // arrives, so a resize for each added row would show up in the thousands.
        connect(tabela(v, "pagamentos")->horizontalHeader(), &QHeaderView::sectionResized, this,
            [&redimensionadas](int coluna) { ++redimensionadas[coluna]; });
        QVERIFY(esperarRepasse(v, 1));
        QTRY_COMPARE(tabela(v, "pagamentos")->rowCount(), 10000);
        QCOMPARE(tabela(v, "totais")->rowCount(), 10000);
        // The last row holds 15000 + 9999 = 24999 centavos, shown as 249,99. The item has no
        // refund field, which shows as a dash.
        QCOMPARE(linha(tabela(v, "pagamentos"), 9999),
            QStringList({ "2025-04-04", "Profissional 9999", "249,99", "-", "9999", "TX9999" }));
        QTest::qWait(100);
        // Sized to the titles when the empty table opens, then once to the
        // rows; the stretched column follows the window.
        for (auto it = redimensionadas.cbegin(); it != redimensionadas.cend(); ++it)
            if (it.key() != 1)
                QVERIFY2(it.value() <= 2,
                    qPrintable(QString::number(it.key()) + QLatin1Char(' ') + QString::number(it.value())));
        QVERIFY(MedidaTeste::picoMemoria() - antes < 300 * 1024 * 1024);
    }

    void respostasDoServidor_data()
    {
        // Each row is a valid answer with missing, empty or odd fields. The expected lists hold
        // the first row of each table, and an empty list means that the table has no rows.
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("primeiroTotal");
        QTest::addColumn<QStringList>("primeiroPagamento");
        QTest::addColumn<bool>("exportar");

        QTest::newRow("vazio") << json(
            "{'conta_id': '11', 'periodo': {'de': '2025-04-01', 'ate': '2025-04-30'}, "
            "'totais_por_membro': [], 'pagamentos': [], 'total_geral_centavos': 0}")
                               << "Nenhum PIX recebido neste período."
                               << "Total recebido: <b>R$ 0,00</b>" << QStringList() << QStringList() << false;
        // Missing lists are treated like empty ones, and a missing total like zero.
        QTest::newRow("sem as listas")
            << json("{'conta_id': '11'}") << "Nenhum PIX recebido neste período."
            << "Total recebido: <b>R$ 0,00</b>" << QStringList() << QStringList() << false;
        // Export stays disabled although there is a total: it depends on the payments, and this
        // answer has none. A missing status is shown as "ativo".
        QTest::newRow("totais sem pagamentos")
            << json("{'conta_id': '11', 'total_geral_centavos': 100, 'total_devolvido_centavos': 0, "
                    "'totais_por_membro': [{'membro': 'Ana', 'quantidade': 1, 'total_centavos': 100}]}")
            << ""
            << "Total recebido: <b>R$ 1,00</b>" << QStringList({ "Ana", "", "ativo", "1", "1,00", "0,00" })
            << QStringList() << false;
        // Unreadable amounts become 0,00 and negative refunds count as none, so the total line
        // leaves the refund out. The payment time has month 13 and there is no "data" field to
        // fall back on, which leaves the cell empty.
        QTest::newRow("valores ilegíveis e negativos")
            << json("{'conta_id': '11', 'total_geral_centavos': 'muito', 'total_devolvido_centavos': -30, "
                    "'pagamentos': [{'pago_em': '2025-13-40T99:00:00.000Z', 'membro': '<script>x</script>', "
                    "'valor_centavos': '12,50', 'devolvido_centavos': -4, 'numero_cobranca': null}]}")
            << ""
            << "Total recebido: <b>R$ 0,00</b>" << QStringList()
            << QStringList({ "", "<script>x</script>", "0,00", "-", "", "" }) << true;
        // The number 11.0 matches account "11". A negative payment is shown with its sign as
        // -2,50, and the total stays at 0,00 because it is taken from its own field and not added
        // up from the rows.
        QTest::newRow("conta_id em número")
            << json("{'conta_id': 11.0, 'pagamentos': [{'valor_centavos': -250}]}") << ""
            << "Total recebido: <b>R$ 0,00</b>" << QStringList()
            << QStringList({ "", "", "-2,50", "-", "", "" }) << true;
    }

    void respostasDoServidor()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, situacao);
        QFETCH(QString, total);
        QFETCH(QStringList, primeiroTotal);
        QFETCH(QStringList, primeiroPagamento);
        QFETCH(bool, exportar);
        m_servidor->quando("GET", kRepasse, Resposta::json(200, resposta));
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        // The button is enabled again when the query is over, so the fields are read after the
        // answer was handled.
        QVERIFY(QTest::qWaitFor([&v] { return botao(v, "consultar")->isEnabled(); }, PrazosTeste::kLongoMs));
        QCOMPARE(texto(v, "situacao"), situacao);
        QCOMPARE(texto(v, "total"), total);
        QCOMPARE(tabela(v, "totais")->rowCount() > 0 ? linha(tabela(v, "totais"), 0) : QStringList(),
            primeiroTotal);
        QCOMPARE(tabela(v, "pagamentos")->rowCount() > 0 ? linha(tabela(v, "pagamentos"), 0) : QStringList(),
            primeiroPagamento);
        QCOMPARE(botao(v, "exportar")->isEnabled(), exportar);
    }

    // Only figures about the account asked for are shown.
    void outraConta_data()
    {
        // In the first row the side and the environment match and the different conta_id alone is
        // enough to refuse the answer. In the second there is no conta_id, and the other side and
        // environment give it away.
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("situacao");
        QTest::newRow("outro conta_id")
            << json("{'conta_id': '99', 'conta': 'empresa', 'ambiente': 'producao', "
                    "'pagamentos': [{'valor_centavos': 1}]}")
            << "❌ O servidor respondeu sobre outra conta (empresa, producao) e não sobre a "
               "pedida (empresa, producao). Os números não foram mostrados. Avise o suporte.";
        QTest::newRow("sem conta_id, outro lado")
            << json("{'conta': 'propria', 'ambiente': 'sandbox', 'pagamentos': [{'valor_centavos': 1}]}")
            << "❌ O servidor respondeu sobre outra conta (propria, sandbox) e não sobre a pedida (empresa, "
               "producao). Os números não foram mostrados. Avise o suporte.";
    }

    void outraConta()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, situacao);
        m_servidor->quando("GET", kRepasse, Resposta::json(200, resposta));
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        QCOMPARE(texto(v, "situacao"), situacao);
        QCOMPARE(tabela(v, "pagamentos")->rowCount(), 0);
        // Empty, not "R$ 0,00": a zero total would be a statement about the account.
        QCOMPARE(texto(v, "total"), QString());
        QVERIFY(!botao(v, "exportar")->isEnabled());
        // An answer is ready for the file dialog, but a disabled button ignores click(), so no
        // dialog may be recorded.
        Caixa::responder(m_pasta.filePath(QStringLiteral("nao.csv")));
        botao(v, "exportar")->click();
        QVERIFY(Caixa::dialogosDeArquivo().isEmpty());
    }

    // A refusal, and a statement of 20 MB cut at the reply's cap, are said
    // as failures; neither is read as figures of some account.
    void recusaDoServidor_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("situacao");
        // The error code is unknown to the client, so the message falls back to the HTTP status
        // and adds the server's detail text.
        QTest::newRow("recusa") << ServidorApiTeste::erro(
            400, QStringLiteral("erro_desconhecido_x"), json("{'detalhes': 'período maior que um ano'}"))
                                << "❌ Erro no servidor (código 400).\n\nDetalhe: período maior que um ano";
        // 20 << 20 is 20971520 bytes, above the limit of 16 MB. The text begins with the right
        // conta_id, so it is the size and not the account that must cause the refusal.
        const QByteArray vinteMb = "{\"conta_id\":\"11\",\"x\":\"" + QByteArray(20 << 20, 'a') + "\"}";
        QTest::newRow("20 MB") << Resposta::texto(200, vinteMb)
                               << "❌ A resposta do servidor é grande demais (mais de 16 MB).";
    }
    void recusaDoServidor()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, situacao);
        m_servidor->quando("GET", kRepasse, resposta);
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        QVERIFY(QTest::qWaitFor([&v] { return botao(v, "consultar")->isEnabled(); }, PrazosTeste::kLongoMs));
        QCOMPARE(texto(v, "situacao"), situacao);
        QCOMPARE(tabela(v, "totais")->rowCount(), 0);
        QCOMPARE(tabela(v, "pagamentos")->rowCount(), 0);
        QVERIFY(!botao(v, "exportar")->isEnabled());
    }

    // An answer that comes after the choice changed is dropped; the later one is shown.
    void respostaAtrasada()
    {
        // Built from abril() with another conta_id and a single member, so one row in the totals
        // tells this answer from the two rows of the first. Its "conta" still says "empresa",
        // though "propria" is asked for; the matching conta_id decides.
        QJsonObject propria = abril();
        propria[QStringLiteral("conta_id")] = QStringLiteral("12");
        propria[QStringLiteral("totais_por_membro")]
            = QJsonArray { json("{'membro': 'Só a própria', 'quantidade': 1}") };
        // The third argument delays the reply. Account 11 answers after 600 ms and account 12
        // after 50 ms, so the answer to the older request comes last.
        m_servidor->quandoTratar("GET", kRepasse, [propria](const Pedido& p) {
            if (QUrlQuery(p.consulta).queryItemValue(QStringLiteral("conta_id")) == QLatin1String("11"))
                return Resposta::json(200, abril(), 600);
            return Resposta::json(200, propria, 50);
        });
        RepasseView v;
        QVERIFY(QTest::qWaitFor([&] { return pedidosDeRepasse() == 1; }, 5000));
        // While a query runs the button is disabled, but the account can still be changed, and
        // this starts a second request next to the first.
        QVERIFY(!botao(v, "consultar")->isEnabled());
        contas(v)->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([&] { return pedidosDeRepasse() == 2; }, 5000));
        QVERIFY(QTest::qWaitFor([&v] { return tabela(v, "totais")->rowCount() == 1; }, 5000));
        QTest::qWait(900); // the first answer has arrived by now
        QCOMPARE(tabela(v, "totais")->rowCount(), 1);
        QCOMPARE(tabela(v, "totais")->item(0, 0)->text(), QStringLiteral("Só a própria"));
        // The button must be enabled in the end, even though one of the two answers was dropped.
        QVERIFY(botao(v, "consultar")->isEnabled());
    }

    // ---- The CSV file ----------------------------------------------------------------------

    void planilha()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        const QString caminho = m_pasta.filePath(QStringLiteral("repasse.csv"));
        // The answer must be queued before the click, because the dialog is opened and answered
        // within it.
        Caixa::responder(caminho);
        botao(v, "exportar")->click();
        const QList<Caixa::DialogoArquivo> dialogos = Caixa::dialogosDeArquivo();
        QCOMPARE(dialogos.size(), 1);
        QCOMPARE(dialogos.first().titulo, QStringLiteral("Exportar planilha"));
        QCOMPARE(dialogos.first().filtro, QStringLiteral("Planilha CSV (*.csv)"));
        // The proposed name is made from the account's name and the statement's period. The
        // accented letter and the spaces of "Clínica Sol PJ" each become an underscore.
        QCOMPARE(dialogos.first().caminho,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                + QStringLiteral("/repasse_Cl_nica_Sol_PJ_2025-04-01_a_2025-04-30.csv"));
        // Compared byte for byte with a stored file, so separators, quoting, line ends and number
        // format are all fixed by it.
        QCOMPARE(lerArquivo(caminho), lerArquivo(QFINDTESTDATA("receiving/esperados/repasse_2025-04.csv")));
        // The file holds payment data, so neither the group nor other users may read it.
        QCOMPARE(QFile(caminho).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(texto(v, "situacao"), QStringLiteral("✅ Planilha salva em: ") + caminho);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // Texts from the server never reach a spreadsheet as formulas, its raw
    // date text included; amounts and the dash of a payment without refund
    // stay as they are.
    void planilhaSemFormulas()
    {
        const QString hiperlink = QStringLiteral("=HYPERLINK(\"http://x\")");
        QJsonObject resposta = abril();
        // Each text field that starts with =, @, + or - must get an apostrophe in front in the
        // file. The fields are spread over both tables so that both are covered.
        resposta[QStringLiteral("totais_por_membro")] = QJsonArray { QJsonObject { { "membro", hiperlink },
            { "id_sistema", "@X2" }, { "situacao", "ativo" }, { "quantidade", 1 },
            { "total_centavos", 123456 }, { "devolvido_centavos", 0 } } };
        resposta[QStringLiteral("pagamentos")] = QJsonArray { QJsonObject { { "data", "=AGORA()" },
            { "membro", hiperlink }, { "valor_centavos", 123456 }, { "devolvido_centavos", 0 },
            { "numero_cobranca", "+1" }, { "txid", "-TX" } } };
        m_servidor->quando("GET", kRepasse, Resposta::json(200, resposta));
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        const QString caminho = m_pasta.filePath(QStringLiteral("formulas.csv"));
        Caixa::responder(caminho);
        botao(v, "exportar")->click();
        // The file starts with the UTF-8 byte order mark, and a blank line separates the two
        // tables. The formula in the name gets its apostrophe first and is then quoted with its
        // inner quotes doubled. A lone "-" for no refund stays bare, while the txid "-TX" is
        // prefixed.
        const QByteArray esperado = QByteArrayLiteral("\xEF\xBB\xBF")
            + QStringLiteral(
                "Profissional;ID Sistema;Situação;PIX recebidos;Recebido (R$);Devolvido (R$)\n"
                "\"'=HYPERLINK(\"\"http://x\"\")\";'@X2;ativo;1;1.234,56;0,00\n\n"
                "Data;Profissional;Valor (R$);Devolvido (R$);Nº cobrança;Identificador no extrato\n"
                "'=AGORA();\"'=HYPERLINK(\"\"http://x\"\")\";1.234,56;-;'+1;'-TX\n")
                  .toUtf8();
        QCOMPARE(lerArquivo(caminho), esperado);
    }

    void nomeProposto_data()
    {
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("nome");
        QTest::newRow("teste")
            << "Sicoob PJ 2"
            << json("{'ambiente': 'sandbox', 'periodo': {'de': '2025-04-01', 'ate': '2025-04-02'}}")
            << "repasse_Sicoob_PJ_2_2025-04-01_a_2025-04-02_TESTE.csv";
        // Each run of characters outside the plain set becomes one underscore, so "Ação!!" turns
        // into "A_o_". From the dates slashes, dots, letters and line breaks are dropped: the
        // first one ends up empty and "2025/04\n30" becomes 20250430. No path separator reaches
        // the file name.
        QTest::newRow("período com caminho")
            << "Ação!!" << json("{'periodo': {'de': '../../.config/x', 'ate': '2025/04\\n30'}}")
            << "repasse_A_o___a_20250430.csv";
        // Without a period both dates are empty, and the fixed parts around them remain: "_", then
        // "_a_".
        QTest::newRow("sem período") << "Conta" << json("{}") << "repasse_Conta__a_.csv";
        // 255 bytes: "repasse_" (8), the account cut to 210 and "…" (3),
        // "_2025-04-01_a_2025-04-02_TESTE.csv" (34).
        QTest::newRow("conta de nome longo")
            << QString(300, 'C')
            << json("{'ambiente': 'sandbox', 'periodo': {'de': '2025-04-01', 'ate': '2025-04-02'}}")
            << "repasse_" + QString(210, 'C') + QChar(0x2026) + "_2025-04-01_a_2025-04-02_TESTE.csv";
    }

    void nomeProposto()
    {
        QFETCH(QString, conta);
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, nome);
        // Calls the naming function directly; neither a view nor a request is involved.
        QCOMPARE(RepasseDados::nomeArquivo(conta, resposta), nome);
    }

    void planilhaQueNaoGrava()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        const QString anterior = m_pasta.filePath(QStringLiteral("arquivo"));
        // Creates an ordinary file and then uses its path as if it were a folder. Nothing can be
        // created below it, whatever rights the user has, so the export is sure to fail.
        QVERIFY(FerramentasTeste::gravar(anterior, "outra coisa"));
        Caixa::responder(anterior + QStringLiteral("/repasse.csv"));
        botao(v, "exportar")->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Critical);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Exportar"));
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral("Não foi possível criar o arquivo:\n")));
        // The status line must not claim a saved file after the error box, and the file in the way
        // must keep its content.
        QCOMPARE(texto(v, "situacao"), QString());
        QCOMPARE(lerArquivo(anterior), QByteArray("outra coisa"));
    }

    void planilhaCancelada()
    {
        RepasseView v;
        QVERIFY(esperarRepasse(v, 1));
        // No answer was queued for the file dialog, so this counts as the user cancelling it: no
        // message, no error box and no change in the status line.
        botao(v, "exportar")->click();
        QCOMPARE(texto(v, "situacao"), QString());
        QVERIFY(Caixa::mostradas().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteRepasseView)
#include "tst_repasseview.moc"
