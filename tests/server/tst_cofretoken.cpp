// The vault against a real secret store (the private gnome-keyring that the
// test script starts in its own D-Bus session).
#include "support/AmbienteTeste.h"

#include "server/CofreToken.h"
#include "server/CofreTokenJobs.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace {

// The database copy as the vault sees it, with a count of every access.
struct Banco {
    // Current content of the copy; a test sets it directly to play a writer other than the vault.
    QString token;
    int leituras = 0;
    // Writes in order, where an empty string means the copy was cleared. An empty list means no
    // write at all, which is a different result.
    QStringList gravacoes;
};

// Points the vault at a folder and a copy. Calling it again with a fresh Banco plays a restart
// with an empty database, so a token read afterwards can only come from the store. The lambdas
// hold the shared_ptr by value, which keeps the Banco alive after the test function returns.
void iniciarEm(const QString& pasta, const std::shared_ptr<Banco>& b)
{
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv"), pasta,
        [b] {
            ++b->leituras;
            return b->token;
        },
        [b](const QString& t) {
            // The log alone would not do: the copy must change too, so that a later read returns
            // what the vault last wrote.
            b->gravacoes << t;
            b->token = t;
        });
}

} // namespace

// The vault is reached through static calls and the store outlives each test, so every test starts
// by choosing its folder and callbacks again.
class TesteCofreToken : public QObject {
    Q_OBJECT

    QString pasta(const QString& nome) const { return AmbienteTeste::raiz() + QStringLiteral("/") + nome; }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips all the tests, before the vault is used.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private secret store of ./scripts/testar.sh");
        CofreToken::definirPrazoJobMs(10000);
        QDir().mkpath(pasta(QStringLiteral("dados")));
    }

    // Runs after each test function and each data row. Without it, a token left in the store for
    // "dados" would be found by the next test.
    void cleanup()
    {
        iniciarEm(pasta(QStringLiteral("dados")), std::make_shared<Banco>());
        CofreToken::definirToken(QString());
    }

    // Both rows must end as "abc123": the second loses its two leading spaces and the trailing
    // newline and tab.
    void tokenDoBancoVaiParaOCofre_data()
    {
        QTest::addColumn<QString>("noBanco");
        QTest::newRow("limpo") << "abc123";
        QTest::newRow("com brancos") << "  abc123\n\t";
    }
    void tokenDoBancoVaiParaOCofre()
    {
        QFETCH(QString, noBanco);
        auto b = std::make_shared<Banco>();
        b->token = noBanco;
        iniciarEm(pasta(QStringLiteral("dados")), b);
        QCOMPARE(CofreToken::token(), QStringLiteral("abc123"));
        QCOMPARE(b->gravacoes, QStringList { QString() }); // cleared once the store holds it
        QCOMPARE(CofreToken::descricaoArmazenamento(), QStringLiteral("cofre de senhas do sistema"));

        // The next run finds it in the store: one database read, then memory.
        auto depois = std::make_shared<Banco>();
        iniciarEm(pasta(QStringLiteral("dados")), depois);
        QCOMPARE(CofreToken::token(), QStringLiteral("abc123"));
        QCOMPARE(CofreToken::token(), QStringLiteral("abc123"));
        QCOMPARE(depois->leituras, 1);
        // The copy was already empty, so there is nothing to move or clear.
        QVERIFY(depois->gravacoes.isEmpty());
    }

    // A token found in the database wins over the one in the store: with "antigo" stored and
    // "novo" in the copy, "novo" is returned and replaces the stored entry.
    void novoTokenDepoisDaRecuperacao()
    {
        auto b = std::make_shared<Banco>();
        iniciarEm(pasta(QStringLiteral("dados")), b);
        CofreToken::definirToken(QStringLiteral("antigo"));
        QCOMPARE(CofreToken::token(), QStringLiteral("antigo"));
        b->token = QStringLiteral("novo"); // written by the recovery
        // Drops the remembered "antigo", so that the next token() looks at the database again.
        CofreToken::esquecerCache();
        QCOMPARE(CofreToken::token(), QStringLiteral("novo"));
        QVERIFY(b->token.isEmpty());
        iniciarEm(pasta(QStringLiteral("dados")), std::make_shared<Banco>());
        QCOMPARE(CofreToken::token(), QStringLiteral("novo"));
    }

    void apagarToken()
    {
        auto b = std::make_shared<Banco>();
        iniciarEm(pasta(QStringLiteral("dados")), b);
        CofreToken::definirToken(QStringLiteral("xyz"));
        // One write, of an empty string: "xyz" itself never reaches the database.
        QCOMPARE(b->gravacoes, QStringList { QString() });
        CofreToken::definirToken(QString());
        QCOMPARE(b->gravacoes, QStringList({ QString(), QString() }));
        QCOMPARE(
            CofreToken::descricaoArmazenamento(), QStringLiteral("nenhum token guardado neste computador"));
        iniciarEm(pasta(QStringLiteral("dados")), std::make_shared<Banco>());
        QVERIFY(CofreToken::token().isEmpty());
        QString lido;
        // The service name is the real one but the account does not exist, so a missing entry must
        // be reported as not found.
        QCOMPARE(CofreToken::lerDoCofre(CofreToken::nomeServico(QStringLiteral("Orvela Kiv")),
                     QStringLiteral("token_api@inexistente"), &lido),
            CofreToken::Leitura::NaoEncontrado);
    }

    // Each data folder keeps its own token; the same folder reached another
    // way (a link, "..", a folder not made yet) finds the same entry.
    void umaEntradaPorPasta()
    {
        const QString a = pasta(QStringLiteral("dados-a"));
        const QString b = pasta(QStringLiteral("dados-b"));
        QDir().mkpath(a);
        QDir().mkpath(b);
        QVERIFY(QFile::link(a, pasta(QStringLiteral("atalho-a"))));

        iniciarEm(a, std::make_shared<Banco>());
        CofreToken::definirToken(QStringLiteral("token-a"));
        iniciarEm(b, std::make_shared<Banco>());
        CofreToken::definirToken(QStringLiteral("token-b"));
        // Reduces to "nova" under the test root. The test creates neither folder, so the path has
        // to be normalised without relying on them existing.
        iniciarEm(pasta(QStringLiteral("ainda-nao-existe")) + QStringLiteral("/../nova//"),
            std::make_shared<Banco>());
        CofreToken::definirToken(QStringLiteral("token-nova"));

        // Read back only after all three writes, which also shows that no folder overwrote
        // another's token.
        iniciarEm(pasta(QStringLiteral("atalho-a")), std::make_shared<Banco>());
        QCOMPARE(CofreToken::token(), QStringLiteral("token-a"));
        iniciarEm(pasta(QStringLiteral("dados-b/.")), std::make_shared<Banco>());
        QCOMPARE(CofreToken::token(), QStringLiteral("token-b"));
        iniciarEm(pasta(QStringLiteral("nova")), std::make_shared<Banco>());
        QCOMPARE(CofreToken::token(), QStringLiteral("token-nova"));

        // cleanup() empties only "dados", so the entries of these three folders are removed here.
        for (const QString& p : { a, b, pasta(QStringLiteral("nova")) }) {
            iniciarEm(p, std::make_shared<Banco>());
            CofreToken::definirToken(QString());
        }
    }

    void semConfiguracaoNaoHaToken()
    {
        // Configured with no callbacks is what an unconfigured vault is.
        CofreToken::iniciar(QStringLiteral("Orvela Kiv"), pasta(QStringLiteral("dados")), nullptr, nullptr);
        QVERIFY(CofreToken::token().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteCofreToken)
#include "tst_cofretoken.moc"
