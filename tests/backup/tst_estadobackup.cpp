// The backup state of this computer with the desktop's secret store at hand
// (the private gnome-keyring of ./scripts/testar.sh): the data key sealed
// under a local key kept in the store, never in clear in any database file.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"

#include "backup/ChaveLocal.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "server/CofreToken.h"
#include "server/CofreTokenJobs.h"

#include <QFile>

namespace {

const QByteArray kChave
    = QByteArray::fromHex("8f3a11c2d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f");

QString entradaLocal()
{
    return CofreToken::entradaDaPasta(QStringLiteral("backup_chave_local"));
}

QString localNoCofre()
{
    QString texto;
    CofreToken::lerDoCofre(CofreToken::servico(), entradaLocal(), &texto);
    return texto;
}

bool ativar(const QString& valorChave, int ativo = 1)
{
    return BancoTeste::executar(
        QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = ?, backup_chave_dados = ? WHERE id = 1"),
        { ativo, valorChave });
}

} // namespace

class TesteEstadoBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private secret store of ./scripts/testar.sh");
        CofreToken::definirPrazoJobMs(10000);
    }

    void init()
    {
        QVERIFY(EstadoBackupTeste::prepararBanco());
        CofreToken::apagarDoCofre(CofreToken::servico(), entradaLocal());
    }

    void cleanup()
    {
        CofreToken::apagarDoCofre(CofreToken::servico(), entradaLocal());
        CofreToken::definirToken(QString());
        AmbienteTeste::limparDados();
    }

    void chaveSeladaNoCofre()
    {
        QString erro;
        const QString selada = BackupNuvem::selarChaveDados(kChave, &erro);
        QVERIFY2(!selada.isEmpty(), qPrintable(erro));
        QVERIFY(!localNoCofre().isEmpty());
        QVERIFY(!QFile::exists(BackupNuvem::arquivoChaveLocal())); // the store serves: no file
        QVERIFY(ativar(selada));
        QVERIFY(BackupNuvem::ativo());
        QCOMPARE(BackupNuvem::chaveDados(), kChave);
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chave_dados"), selada);
        QCOMPARE(EstadoBackupTeste::arquivosComChave(kChave).join(QLatin1Char(' ')), QString());

        // The local key is made once and kept: a second seal uses it.
        const QString local = localNoCofre();
        const QString outra = BackupNuvem::selarChaveDados(QByteArray(32, 'q'));
        QCOMPARE(localNoCofre(), local);
        QCOMPARE(BackupNuvem::abrirChaveDados(outra), QByteArray(32, 'q'));
        QCOMPARE(BackupNuvem::abrirChaveDados(selada), kChave);
    }

    // A database written before the key was sealed holds it in clear: the
    // first read takes it and seals it in place.
    void chaveEmClaroSeladaNaPrimeiraLeitura()
    {
        QVERIFY(ativar(QString::fromLatin1(kChave.toBase64())));
        QCOMPARE(BackupNuvem::chaveDados(), kChave);
        const QString agora = BackupNuvem::lerCampoCadastro("backup_chave_dados");
        QVERIFY(agora != QString::fromLatin1(kChave.toBase64()));
        QCOMPARE(BackupNuvem::abrirChaveDados(agora), kChave);
        QVERIFY(BackupNuvem::ativo());
        QCOMPARE(EstadoBackupTeste::arquivosComChave(kChave).join(QLatin1Char(' ')), QString());
    }

    void ativoOuNao_data()
    {
        QTest::addColumn<int>("ligado");
        QTest::addColumn<QString>("valor"); // "selada": the key sealed here
        QTest::addColumn<bool>("comToken");
        QTest::addColumn<bool>("cofreZerado");
        QTest::addColumn<bool>("ativo");
        QTest::newRow("ligado") << 1 << "selada" << true << false << true;
        QTest::newRow("desligado") << 0 << "selada" << true << false << false;
        QTest::newRow("ligado com 2") << 2 << "selada" << true << false << false;
        QTest::newRow("sem token") << 1 << "selada" << false << false << false;
        QTest::newRow("sem chave") << 1 << "" << true << false << false;
        QTest::newRow("chave ilegível") << 1 << "não é chave" << true << false << false;
        QTest::newRow("Base64 de 31 bytes")
            << 1 << QString::fromLatin1(QByteArray(31, 'x').toBase64()) << true << false << false;
        QTest::newRow("embrulho que não abre")
            << 1 << "{\"nonce\":\"AAAA\",\"cifra\":\"BBBB\"}" << true << false << false;
        // The secret store was reset: the local key is gone, and with it the
        // data key; nothing in the database can stand in for it.
        QTest::newRow("cofre zerado") << 1 << "selada" << true << true << false;
    }
    void ativoOuNao()
    {
        QFETCH(int, ligado);
        QFETCH(QString, valor);
        QFETCH(bool, comToken);
        QFETCH(bool, cofreZerado);
        QFETCH(bool, ativo);
        if (!comToken)
            QVERIFY(EstadoBackupTeste::prepararBanco(QString()));
        if (valor == QLatin1String("selada"))
            valor = BackupNuvem::selarChaveDados(kChave);
        if (cofreZerado)
            CofreToken::apagarDoCofre(CofreToken::servico(), entradaLocal());
        QVERIFY(ativar(valor, ligado));
        QCOMPARE(BackupNuvem::ativo(), ativo);
        if (!ativo && ligado == 1 && comToken)
            QVERIFY(BackupNuvem::chaveDados().isEmpty());
        // Nothing that failed to open is rewritten.
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chave_dados"), valor);
    }

    // A store that does not answer in time (locked, waiting for its owner)
    // may still hold the key of earlier seals: the new key goes to the file
    // and the store's entry is left as it was.
    void cofreQueNaoResponde()
    {
        const QString antes = BackupNuvem::selarChaveDados(kChave);
        const QString local = localNoCofre();
        QVERIFY(!local.isEmpty());

        CofreToken::definirPrazoJobMs(0);
        const QString depois = BackupNuvem::selarChaveDados(QByteArray(32, 'w'));
        CofreToken::definirPrazoJobMs(10000);
        QVERIFY(!depois.isEmpty());
        QVERIFY(QFile::exists(BackupNuvem::arquivoChaveLocal()));
        QCOMPARE(localNoCofre(), local);
        QCOMPARE(BackupNuvem::abrirChaveDados(antes), kChave);
        QCOMPARE(BackupNuvem::abrirChaveDados(depois), QByteArray(32, 'w'));
        QVERIFY(QFile::remove(BackupNuvem::arquivoChaveLocal()));
    }

    void leitoresDoCadastro()
    {
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_envio = ?, "
                                                    "backup_chaveiro_versao = ? WHERE id = 1"),
            { QStringLiteral("2026-12-26 10:00:00"), 7 }));
        QCOMPARE(BackupNuvem::ultimoEnvio(), QStringLiteral("2026-12-26 10:00:00"));
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_chaveiro_versao"), QStringLiteral("7"));
        QVERIFY(BackupNuvem::lerCampoCadastro("coluna_que_nao_existe").isEmpty());
        QVERIFY(BackupNuvem::lerCampoCadastro("id\" FROM meu_cadastro; --").isEmpty());
        QVERIFY(BackupNuvem::lerCampoCadastro(nullptr).isEmpty());
        QVERIFY(BackupNuvem::executarSql(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = ? WHERE id = 1"),
            { QStringLiteral("abc") }));
        QCOMPARE(BackupNuvem::lerCampoCadastro("backup_ultimo_hash"), QStringLiteral("abc"));
        QVERIFY(!BackupNuvem::executarSql(QStringLiteral("UPDATE tabela_que_nao_existe SET x = ?"), { 1 }));
        int linhas = -1;
        QVERIFY(BackupNuvem::executarSql(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = ? WHERE id = 1"), { QString() }, &linhas));
        QCOMPARE(linhas, 1);
        QVERIFY(!BackupNuvem::executarSql(QStringLiteral("UPDATE tabela_que_nao_existe SET x = ?"), { 1 }, &linhas));
        QCOMPARE(linhas, 0);
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM meu_cadastro")));
        // A write to a missing row runs but changes nothing: the caller must see that.
        QVERIFY(BackupNuvem::executarSql(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = ? WHERE id = 1"), { QString() }, &linhas));
        QCOMPARE(linhas, 0);
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!BackupNuvem::ativo());
    }

    void reiniciando()
    {
        QVERIFY(!BackupNuvem::reiniciando());
        BackupNuvem::marcarReiniciando();
        QVERIFY(BackupNuvem::reiniciando());
        BackupNuvem::marcarReiniciando();
        QVERIFY(BackupNuvem::reiniciando());
    }
};

ORVELA_TESTE_MAIN(TesteEstadoBackup)
#include "tst_estadobackup.moc"
