// The backup state on a computer whose secret store cannot be used: the local
// key lives in an owner-only file outside the data folder, one per data
// folder, and the data key still never sits in clear in any database file.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"

#include "backup/ChaveLocal.h"
#include "backup/EstadoBackup.h"
#include "db/DbLocal.h"
#include "server/CofreToken.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kChave
    = QByteArray::fromHex("11223344556677889900aabbccddeeff00112233445566778899aabbccddeeff");

bool soDoDono(const QString& caminho, QFile::Permissions dono)
{
    const QFile::Permissions outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions p = QFile::permissions(caminho);
    return (p & outros) == 0 && (p & dono) == dono;
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TesteEstadoBackupSemCofre : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // With no session bus and no display every store job fails at once.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        CofreToken::definirPrazoJobMs(5000);
    }

    void init() { QVERIFY(EstadoBackupTeste::prepararBanco()); }

    void cleanup()
    {
        QFile::remove(BackupNuvem::arquivoChaveLocal());
        AmbienteTeste::limparDados();
    }

    void chaveLocalEmArquivo()
    {
        QString erro;
        const QString selada = BackupNuvem::selarChaveDados(kChave, &erro);
        QVERIFY2(!selada.isEmpty(), qPrintable(erro));
        const QString arquivo = BackupNuvem::arquivoChaveLocal();
        QVERIFY(QFile::exists(arquivo));
        QCOMPARE(QFileInfo(arquivo).size(), 32);
        QVERIFY(soDoDono(arquivo, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(soDoDono(
            QFileInfo(arquivo).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString dados = QDir(DbLocal::pastaDados()).canonicalPath() + QLatin1Char('/');
        QVERIFY2(!QFileInfo(arquivo).absoluteFilePath().startsWith(dados), qPrintable(arquivo));
        QVERIFY(arquivo.endsWith(CofreToken::resumoDaPasta()));

        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ? WHERE id = 1"),
            { selada }));
        QVERIFY(BackupNuvem::ativo());
        QCOMPARE(BackupNuvem::chaveDados(), kChave);
        QCOMPARE(EstadoBackupTeste::arquivosComChave(kChave).join(QLatin1Char(' ')), QString());

        // Kept, never replaced: a second seal reuses the same file.
        const QByteArray local = ler(arquivo);
        QCOMPARE(BackupNuvem::abrirChaveDados(BackupNuvem::selarChaveDados(QByteArray(32, 'z'))),
            QByteArray(32, 'z'));
        QCOMPARE(ler(arquivo), local);

        // Without the file the sealed key opens no more.
        QVERIFY(QFile::remove(arquivo));
        QVERIFY(!BackupNuvem::ativo());
        QVERIFY(BackupNuvem::abrirChaveDados(selada).isEmpty());
    }

    void chaveEmClaroSeladaNaPrimeiraLeitura()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral(
                "UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ? WHERE id = 1"),
            { QString::fromLatin1(kChave.toBase64()) }));
        QVERIFY(BackupNuvem::ativo());
        QCOMPARE(BackupNuvem::abrirChaveDados(BackupNuvem::lerCampoCadastro("backup_chave_dados")), kChave);
        QCOMPARE(EstadoBackupTeste::arquivosComChave(kChave).join(QLatin1Char(' ')), QString());
    }

    // An unreadable key file may be what opens keys sealed earlier: it is
    // never written over, and sealing then fails instead.
    void arquivoDanificadoNaoESubstituido()
    {
        const QString arquivo = BackupNuvem::arquivoChaveLocal();
        QVERIFY(QDir().mkpath(QFileInfo(arquivo).absolutePath()));
        QVERIFY(BancoTeste::escreverLixo(arquivo, QByteArray("curta")));
        QString erro;
        QVERIFY(BackupNuvem::selarChaveDados(kChave, &erro).isEmpty());
        QCOMPARE(erro, QStringLiteral("Não foi possível guardar a chave do backup neste computador."));
        QCOMPARE(ler(arquivo), QByteArray("curta"));
        QCOMPARE(QDir(QFileInfo(arquivo).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(arquivo).fileName() });
    }

    // Each data folder has a file of its own.
    void umArquivoPorPasta()
    {
        const QString a = BackupNuvem::arquivoChaveLocal();
        CofreToken::iniciar(
            QStringLiteral("Orvela Kiv"), AmbienteTeste::raiz() + QStringLiteral("/outra-pasta"),
            [] { return QString(); }, [](const QString&) {});
        const QString b = BackupNuvem::arquivoChaveLocal();
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QVERIFY(a != b);
    }
};

ORVELA_TESTE_MAIN(TesteEstadoBackupSemCofre)
#include "tst_estadobackupsemcofre.moc"
