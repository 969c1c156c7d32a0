// The vault on a computer without a secret service: the token stays in the
// database copy and is used from there.
#include "support/AmbienteTeste.h"
#include "support/RegistroLog.h"

#include "server/CofreToken.h"

#include <QApplication>

#include <memory>

class TesteCofreTokenBanco : public QObject {
    Q_OBJECT

    std::shared_ptr<QString> banco;
    std::shared_ptr<QStringList> gravacoes;

    void iniciar(const QString& noBanco)
    {
        banco = std::make_shared<QString>(noBanco);
        gravacoes = std::make_shared<QStringList>();
        auto b = banco;
        auto g = gravacoes;
        CofreToken::iniciar(
            QStringLiteral("Orvela Kiv"), AmbienteTeste::pastaDados(), [b] { return *b; },
            [b, g](const QString& t) {
                *g << t;
                *b = t;
            });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any job: with no session bus and no display every job fails at once.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        CofreToken::definirPrazoJobMs(5000);
    }

    // Every job fails at once, so none waits out its deadline.
    void tokenFicaNoBanco()
    {
        iniciar(QStringLiteral(" tok-banco "));
        RegistroLog log;
        QCOMPARE(CofreToken::token(), QStringLiteral("tok-banco"));
        QVERIFY2(!log.contem(QStringLiteral("o cofre do sistema não respondeu")),
            qPrintable(log.linhas().join(QLatin1Char('\n'))));
        QVERIFY(gravacoes->isEmpty()); // the only copy is not cleared
        QCOMPARE(CofreToken::descricaoArmazenamento(),
            QStringLiteral("banco de dados (o cofre do sistema não está disponível)"));
    }

    void semCopiaNoBancoNaoHaToken()
    {
        iniciar(QString());
        QVERIFY(CofreToken::token().isEmpty());
        QCOMPARE(
            CofreToken::descricaoArmazenamento(), QStringLiteral("nenhum token guardado neste computador"));
    }

    void novoTokenVaiParaOBanco()
    {
        iniciar(QString());
        CofreToken::definirToken(QStringLiteral("  tok-novo "));
        QCOMPARE(*gravacoes, QStringList { QStringLiteral("tok-novo") });
        QCOMPARE(CofreToken::token(), QStringLiteral("tok-novo"));
        CofreToken::definirToken(QString());
        QCOMPARE(gravacoes->last(), QString());
        QVERIFY(CofreToken::token().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteCofreTokenBanco)
#include "tst_cofretokenbanco.moc"
