/*
 * Checks how ContasRecebimento merges the server's account list into the local contas_recebimento
 * table, and tests its PIX codes, unique names and display texts. The merge tests seed rows with
 * conta(), run one refresh through atualizar() against a local test server, and compare the whole
 * table as text from linhas(). The server's list is also kept in a cache, read through
 * contasDoServidor(), which can change while the rows stay as they are. Each test starts with an
 * empty accounts table, a registered professional and a valid token, which semTokenNaoPede then
 * takes away.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/ServidorRecebimentosTeste.h"

#include "app/Relogio.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/Pix.h"
#include "receiving/RecebimentosLocal.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSqlQuery>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QString kContas = QStringLiteral("/v1/recebimentos/contas");

// Inserts one account and returns its id, which nomeUnico uses. By default the row is active, not
// the default account and not linked to the server.
int conta(const QString& nome, const QString& tipo, const QString& chave, const QString& contaId = QString(),
    int ativo = 1, int padrao = 0)
{
    return BancoTeste::inserir(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, pix_tipo_chave, pix_chave, "
                                              "conta_id, ativo, padrao) VALUES (?, ?, 'aleatoria', ?, ?, ?, ?)"),
        { nome, tipo, chave, contaId, ativo, padrao });
}

// Every row as "nome|tipo|banco|recebedor|cidade|conta_id|padrao|ativo|pix_chave", by id.
QStringList linhas()
{
    // Ordering by id keeps seeded rows first and rows added by a refresh last, so positions in the
    // result are predictable. NULL and empty text both come out as an empty field and cannot be
    // told apart here.
    QStringList r;
    QSqlQuery q(QStringLiteral("SELECT nome, tipo, banco, recebedor, cidade, conta_id, padrao, ativo, pix_chave FROM "
                               "contas_recebimento ORDER BY id"));
    while (q.next()) {
        QStringList c;
        // The 9 must match the number of columns in the SELECT above, and their order is the order
        // of the fields in the expected strings.
        for (int i = 0; i < 9; ++i)
            c << q.value(i).toString();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

class TesteContasRecebimento : public QObject {
    Q_OBJECT

    ServidorRecebimentosTeste* servidor = nullptr;
    // Passed to each refresh and renewed for every test.
    QNetworkAccessManager* nam = nullptr;

    // One refresh answered with `contas`; what its callback got.
    QPair<bool, QString> atualizar(const Resposta& resposta)
    {
        // The answer must be queued before the refresh starts, as the request goes out from the
        // call below.
        servidor->quando("GET", kContas, resposta);
        QList<QPair<bool, QString>> r;
        ContasRecebimento::atualizarDoServidor(nam, [&r](bool ok, const QString& m) { r << qMakePair(ok, m); });
        // On failure QTRY_COMPARE executes a bare return, which would not compile in a function
        // that returns a value, hence the void lambda. The outer function then carries on, and
        // value(0) gives (false, "") for an empty list where an index would be out of range.
        [&] { QTRY_COMPARE(r.size(), 1); }();
        return r.value(0);
    }

    // Wraps a JSON array in the server's envelope. Text that does not parse becomes an empty
    // array, so a typo in a test looks like a server with no accounts.
    static Resposta contas(const char* json)
    {
        return Resposta::json(200, QJsonObject { { QStringLiteral("contas"), QJsonDocument::fromJson(json).array() } });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The padding around name and city is deliberate: later tests expect "Dra. Ana" and
        // "Recife" without it.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade) VALUES (1, ' Dra. Ana ', ' Recife ')")));
        // Removes any accounts a new database comes with, so linhas() lists only what the test and
        // its refresh put there.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM contas_recebimento")));
        Sessao::detalhe::zerar();
        servidor = new ServidorRecebimentosTeste;
        QVERIFY(servidor->ligar());
        servidor->concederCracha();
        ServidorApiTeste::usarToken(QStringLiteral("tok-rec"));
        nam = new QNetworkAccessManager;
    }

    // The network manager goes first, along with the replies it owns, while the server they talk
    // to still exists.
    void cleanup()
    {
        delete nam;
        delete servidor;
        Sessao::detalhe::zerar();
    }

    // ---- Linking server accounts ----------------------------------------------

    void vinculo_data()
    {
        // A masked key shows only its start and end. "ABCD…WXYZ" fits "abcd-1234-wxyz" because
        // both ends match when case is ignored; an unmasked key must match exactly, case included.
        QTest::addColumn<QString>("chaveLocal");
        QTest::addColumn<QString>("chaveServidor");
        QTest::addColumn<bool>("liga");
        QTest::newRow("masked with an ellipsis, other case") << "abcd-1234-wxyz" << "ABCD\u2026WXYZ" << true;
        QTest::newRow("masked with three dots") << "abcd-1234-wxyz" << "abcd...wxyz" << true;
        QTest::newRow("masked, wrong end") << "abcd-1234-wxyz" << "abcd\u2026wxyq" << false;
        // With nothing after the ellipsis this is not treated as a mask, since the start alone
        // would be too weak a match. It is compared as a whole key and differs.
        QTest::newRow("mask with an empty end compares exactly") << "abcd-1234-wxyz" << "abcd\u2026" << false;
        QTest::newRow("unmasked, same key") << "abcd-1234-wxyz" << "abcd-1234-wxyz" << true;
        QTest::newRow("unmasked, other case") << "abcd-1234-wxyz" << "ABCD-1234-WXYZ" << false;
    }
    void vinculo()
    {
        QFETCH(QString, chaveLocal);
        QFETCH(QString, chaveServidor);
        QFETCH(bool, liga);
        // The cash account has the same key and is active, yet it must not be linked; only the
        // second row may be.
        conta(QStringLiteral("Caixa do consultório"), QStringLiteral("caixa"), chaveLocal, QString(), 1, 1);
        conta(QStringLiteral("Minha chave PIX"), QStringLiteral("pessoal"), chaveLocal, QString(), 0);
        // conta_id arrives as a number here and as text in atualizacao; in both cases it is stored
        // and cached as text, "17".
        const QJsonObject o { { "conta_id", 17 }, { "status", "ativa" }, { "banco", "sicoob" },
            { "documento", "12.345.678/0001-90" }, { "titular", " Clínica Ana " }, { "chave_pix", chaveServidor } };
        QCOMPARE(atualizar(Resposta::json(200, { { "contas", QJsonArray { o } } })), qMakePair(true, QString()));
        const QStringList r = linhas();
        if (liga) {
            // Linked by its key: reactivated, named from the server, key and city untouched.
            QCOMPARE(r.size(), 2);
            QCOMPARE(r.at(1), QStringLiteral("Sicoob PJ|empresa|Sicoob|Clínica Ana||17|0|1|") + chaveLocal);
        } else {
            // With no match the local row stays as it was and a third is added, taking its city
            // from the registration. It does not become the default, because the cash account
            // already is.
            QCOMPARE(r.size(), 3);
            QCOMPARE(r.at(1), QStringLiteral("Minha chave PIX|pessoal|||||0|0|") + chaveLocal);
            QCOMPARE(r.at(2), QStringLiteral("Sicoob PJ|empresa|Sicoob|Clínica Ana|Recife|17|0|1|"));
        }
        QCOMPARE(ContasRecebimento::contasDoServidor().keys(), QStringList { QStringLiteral("17") });
    }

    void atualizacao()
    {
        // Inactive and already linked to account 5, so it shows that a match by id updates the row
        // without activating it.
        conta(QStringLiteral("Sicoob PF"), QStringLiteral("pessoal"), QStringLiteral("k1"), QStringLiteral("5"), 0);
        conta(QStringLiteral("Consultório Centro"), QStringLiteral("pessoal"), QStringLiteral("k2"), QStringLiteral("6"));
        // Takes the name that account 10 would get, which forces the new row to become "Banco
        // simulado PF 2".
        conta(QStringLiteral("Banco simulado PF"), QStringLiteral("pessoal"), QString());
        conta(QStringLiteral("Sem servidor"), QStringLiteral("pessoal"), QStringLiteral("k3"), QStringLiteral("8"));
        // Eight entries leave five accounts in the cache: two have a missing or empty conta_id and
        // are skipped, and the two for "10" count as one. Account 9 is cached but gets no row, as
        // it is disabled.
        QCOMPARE(atualizar(contas(R"([
            {"conta_id": "5", "status": "ativa", "apelido": " Minha PF ", "banco": "sicoob", "titular": "Ana"},
            {"conta_id": "6", "status": "ativa", "banco": "", "da_empresa": true},
            {"status": "ativa", "banco": "sicoob"},
            {"conta_id": "", "banco": "sicoob"},
            {"conta_id": "9", "status": "desativada", "banco": "sicoob"},
            {"conta_id": "10", "status": "ativa", "banco": "simulado"},
            {"conta_id": "10", "status": "com_erro", "banco": "simulado", "ultimo_erro": "x"},
            {"conta_id": "11", "status": "ativa", "banco": "inter", "documento": "1/2"}
        ])")).first, true);
        QCOMPARE(linhas(),
            (QStringList {
                // linked by id: renamed (a name this program made), not reactivated
                QStringLiteral("Minha PF|pessoal|Sicoob|Ana||5|0|0|k1"),
                // a name the professional chose stays; an empty bank code keeps the bank
                QStringLiteral("Consultório Centro|empresa||||6|0|1|k2"),
                QStringLiteral("Banco simulado PF|pessoal|||||0|1|"),
                QStringLiteral("Sem servidor|pessoal||||8|0|1|k3"),
                // new rows, one per server account: unique names, the first becomes the
                // default (none was active)
                QStringLiteral("Banco simulado PF 2|pessoal|Banco simulado||Recife|10|1|1|"),
                QStringLiteral("Inter PJ|empresa|Inter||Recife|11|0|1|"),
            }));
        // The keys are sorted as text, so "10" and "11" come before "5".
        QCOMPARE(ContasRecebimento::contasDoServidor().keys(),
            (QStringList { QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("6"),
                QStringLiteral("9") }));
        // Account 10 was listed first as active and then with an error; the later entry is the one
        // kept.
        QCOMPARE(ContasRecebimento::textoDaSituacao(ContasRecebimento::contasDoServidor().value(QStringLiteral("10"))),
            QStringLiteral("❌ com erro: x"));

        // A failed refresh keeps rows and cache; an empty list empties only the cache.
        const QStringList antes = linhas();
        const auto falha = atualizar(Resposta::json(500, { { "erro", "interno" } }));
        QVERIFY(!falha.first);
        QVERIFY(!falha.second.isEmpty());
        QCOMPARE(linhas(), antes);
        QCOMPARE(ContasRecebimento::contasDoServidor().size(), 5);
        QCOMPARE(atualizar(contas("[]")).first, true);
        QVERIFY(ContasRecebimento::contasDoServidor().isEmpty());
        QCOMPARE(linhas(), antes);
    }

    // The environment saved on this computer travels as a query parameter, so the server lists the
    // accounts of that environment only when asked for it.
    void pedeOAmbienteDaTela()
    {
        RecebimentosLocal::salvarAmbienteDaTela(QStringLiteral("sandbox"));
        QVERIFY(atualizar(contas("[]")).first);
        QCOMPARE(servidor->pedidosPara(kContas).value(0).consulta, QStringLiteral("ambiente=sandbox"));
    }

    void semTokenNaoPede()
    {
        ServidorApiTeste::usarToken(QString());
        QList<bool> r;
        QString mensagem;
        ContasRecebimento::atualizarDoServidor(nam, [&r, &mensagem](bool ok, const QString& m) {
            r << ok;
            mensagem = m;
        });
        // Without a token, a null network manager is also answered through the callback.
        ContasRecebimento::atualizarDoServidor(nullptr, [&r](bool ok, const QString&) { r << ok; });
        // No waiting here: both callbacks must have run before their calls returned.
        QCOMPARE(r, (QList<bool> { false, false }));
        // What is missing and what to do, not an account to log in to.
        QCOMPARE(mensagem,
            QStringLiteral("As contas com baixa automática ficam no servidor do Orvela da Dolvek, e este "
                           "computador ainda não tem a conta dele lá. Salve o Meu Cadastro com a internet "
                           "ligada e volte aqui."));
        // Runs the event loop for a moment, so a request sent by mistake would have time to arrive
        // before the count is checked.
        QTest::qWait(30);
        QVERIFY(servidor->pedidosPara(kContas).isEmpty());
    }

    // ---- Small look-ups ------------------------------------------------------------

    void codigoPix()
    {
        // The clock is fixed because the identifier inside the code ends in the year and month: 42
        // is padded to six digits, giving "P000042M202605".
        Relogio::fixar(QDateTime(QDate(2026, 5, 10), QTime(12, 0)));
        ContasRecebimento::Conta c;
        c.id = 3;
        c.tipo = QStringLiteral("pessoal");
        c.pix_chave = QStringLiteral("ana@exemplo.com");
        // The account has no recebedor of its own, so the name and city come from the
        // registration, trimmed.
        const QString esperado = Pix::montarCopiaECola(
            c.pix_chave, QStringLiteral("Dra. Ana"), QStringLiteral("Recife"), 15000, QStringLiteral("P000042M202605"));
        QCOMPARE(ContasRecebimento::codigoPix(c, 42, 15000), esperado);
        // The account's own recebedor takes precedence over the registered name, and is trimmed
        // and stripped of its accent.
        c.recebedor = QStringLiteral(" Clínica ");
        QVERIFY(ContasRecebimento::codigoPix(c, 42, 15000).contains(QStringLiteral("Clinica")));
        // A zero amount, a cash account and a missing key each give an empty string instead of a
        // code. Each is tried alone, with the other values put back in between.
        QVERIFY(ContasRecebimento::codigoPix(c, 42, 0).isEmpty());
        c.tipo = QStringLiteral("caixa");
        QVERIFY(ContasRecebimento::codigoPix(c, 42, 15000).isEmpty());
        c.tipo = QStringLiteral("pessoal");
        c.pix_chave.clear();
        QVERIFY(ContasRecebimento::codigoPix(c, 42, 15000).isEmpty());
        // Nobody registered: the code's own defaults.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET nome = '', cidade = ''")));
        c.pix_chave = QStringLiteral("ana@exemplo.com");
        c.recebedor.clear();
        // A negative number is written as zeros, "P000000", so the identifier keeps its length.
        QVERIFY(ContasRecebimento::codigoPix(c, -5, 100).contains(QStringLiteral("RECEBEDOR")));
        QVERIFY(ContasRecebimento::codigoPix(c, -5, 100).contains(QStringLiteral("P000000M202605")));
        Relogio::liberar();
    }

    void nomeUnico()
    {
        const int a = conta(QStringLiteral("Sicoob PJ"), QStringLiteral("empresa"), QString());
        conta(QStringLiteral("Sicoob PJ 2"), QStringLiteral("empresa"), QString());
        // The second argument is the id of a row to leave out of the search, and 0 leaves out
        // none. "Sicoob PJ" and "Sicoob PJ 2" are both taken, so the result is "Sicoob PJ 3"; the
        // next line leaves out the owner and gets the plain name back.
        QCOMPARE(ContasRecebimento::nomeUnico(QStringLiteral("Sicoob PJ"), 0), QStringLiteral("Sicoob PJ 3"));
        QCOMPARE(ContasRecebimento::nomeUnico(QStringLiteral("Sicoob PJ"), a), QStringLiteral("Sicoob PJ"));
        QCOMPARE(ContasRecebimento::nomeUnico(QStringLiteral("Outra"), 0), QStringLiteral("Outra"));
        QCOMPARE(ContasRecebimento::pacientesNaConta(a), 0);
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meus_pacientes (nome, estado, id_conta_recebimento) "
                                                    "VALUES ('A', 'Inativo', ?), ('B', 'Ativo', ?)"),
            { a, a }));
        // Inactive patients count as well, so an account that only they use does not look unused.
        QCOMPARE(ContasRecebimento::pacientesNaConta(a), 2);
    }

    void textos_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("texto");
        QTest::newRow("active") << R"({"status":"ativa"})" << "✔ ativa";
        // The expiry notice includes day 30 and stops there: 30 adds the text, 31 in the next row
        // does not.
        QTest::newRow("active, expiring") << R"({"status":"ativa","dias_para_vencer":30})"
                                          << "✔ ativa (certificado vence em 30 dias)";
        QTest::newRow("active, 31 days") << R"({"status":"ativa","dias_para_vencer":31})" << "✔ ativa";
        QTest::newRow("team") << R"({"status":"aguardando_equipe"})" << "⏳ em análise pela equipe do Orvela";
        QTest::newRow("e-mail code") << R"({"status":"pendente_confirmacao"})" << "✉ falta digitar o código do e-mail";
        QTest::newRow("error, no text") << R"({"status":"com_erro"})" << "❌ com erro";
        QTest::newRow("closing") << R"({"status":"encerrando"})" << "encerrando (cobranças antigas ainda acompanhadas)";
        QTest::newRow("no certificate") << R"({"status":"sem_credencial"})" << "sem certificado";
        // A status the program does not know is shown as it came, so a new one on the server still
        // displays something.
        QTest::newRow("other") << R"({"status":"nova"})" << "nova";
        QTest::newRow("empty") << "{}" << "";
    }
    void textos()
    {
        QFETCH(QString, json);
        QFETCH(QString, texto);
        QCOMPARE(ContasRecebimento::textoDaSituacao(QJsonDocument::fromJson(json.toUtf8()).object()), texto);
    }

    void nomesDeBanco()
    {
        QCOMPARE(ContasRecebimento::nomeDoBanco(QStringLiteral("sicoob")), QStringLiteral("Sicoob"));
        QCOMPARE(ContasRecebimento::nomeDoBanco(QStringLiteral("simulado")), QStringLiteral("Banco simulado"));
        // A code without a name of its own is shown with a capital first letter, accents kept; an
        // empty code gives the general word "Banco".
        QCOMPARE(ContasRecebimento::nomeDoBanco(QStringLiteral("itaú")), QStringLiteral("Itaú"));
        QCOMPARE(ContasRecebimento::nomeDoBanco(QString()), QStringLiteral("Banco"));
    }
};

ORVELA_TESTE_MAIN(TesteContasRecebimento)
#include "tst_contasrecebimento.moc"
