// A reconnect on a computer whose secret store cannot be used: the new token
// stays in the registration row, which is then the token's store.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ChavesBackup.h"
#include "backup/RecuperacaoBackup.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"

#include <QNetworkAccessManager>

#include <memory>

// Runs one reconnect end to end with no session bus and no display, which leaves the registration
// row as the only place for the new token. The server is handed the recovery data of a freshly
// made keyring, and the row gets the server's ID and an old token before the reconnect starts. The
// result is read twice, through tokenApi() and straight from the row, so the two must agree.
class TesteReconexaoSemCofre : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        CofreToken::definirPrazoJobMs(2000);
    }

    void reconecta()
    {
        QVERIFY(EstadoBackupTeste::prepararBanco());
        ServidorBackupTeste servidor;
        QVERIFY(servidor.ligar());
        BackupNuvem::ChaveiroNovo novo;
        QVERIFY(BackupNuvem::criarChaveiro(QStringLiteral("senha"), &novo));
        servidor.recuperacao = novo.recuperacao;
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET id_sistema = ? WHERE id = 1"),
            { servidor.idSistema }));
        QVERIFY(EstadoBackupTeste::guardarTokenNoBanco(QStringLiteral("tok-antigo")));

        QNetworkAccessManager nam;
        // 0 means still running and the callback writes 1 or -1, so a failure ends the wait at
        // once with its text. The shared pointer keeps the pair alive if the wait gives up first.
        auto fim = std::make_shared<QPair<int, QString>>(0, QString());
        BackupNuvem::reconectar(&nam, true, QStringLiteral("senha"),
            [fim](bool ok, const QString& erro) { *fim = { ok ? 1 : -1, erro }; });
        QVERIFY(QTest::qWaitFor([fim] { return fim->first != 0; }, 30000));
        QVERIFY2(fim->first == 1, qPrintable(fim->second));
        QCOMPARE(tokenApi(), servidor.tokenRecuperado);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(),
            servidor.tokenRecuperado);
    }
};

ORVELA_TESTE_MAIN(TesteReconexaoSemCofre)
#include "tst_reconexaosemcofre.moc"
