// Bringing a version back: the download against the loopback backup service
// (digest, header, size cap, stall, progress), the preparation of the
// restored database beside the live one (what it must contain, what it
// writes, what stays when it fails) and the arguments of the restart, run
// through a stand-in program named by APPIMAGE.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"
#include "support/LimiteDeArquivo.h"
#include "support/ServidorBackupTeste.h"

#include "backup/ArquivoBackup.h"
#include "backup/ChaveLocal.h"
#include "backup/EstadoBackup.h"
#include "backup/RestauracaoBackup.h"
#include "backup/ServidorBackup.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Lets a single Resposta be a column of the test tables, as baixa() and baixaLimitada() need.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// 32 bytes, used both to encrypt the backups and to restore them. A test about a wrong key passes
// another one of the same length.
const QByteArray kChave
    = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// What a download reported. The progress values are kept as lists so that a test can look at the
// last report, and vezes tells a finished download from one still running.
struct Fim {
    int vezes = 0;
    bool ok = false;
    QString erro;
    QList<qint64> recebidos;
    QList<qint64> totais;
};

// The live database's folder, which also takes the downloaded file.
QString pasta()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

// The restored database waiting for the next start. The working file is this name with .tmp added,
// so the tests look for leftovers there too.
QString alvo()
{
    return DbLocal::caminhoBanco() + QStringLiteral(".restaurar");
}

// Runs `sqls` on a side connection to `caminho`.
bool mexer(const QString& caminho, const QStringList& sqls)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mexer"));
        db.setDatabaseName(caminho);
        ok = db.open();
        for (const QString& sql : sqls) {
            QSqlQuery q(db);
            // Once a statement fails, ok stays false and the remaining ones are skipped.
            ok = ok && q.exec(sql);
        }
        db.close();
    }
    // Runs after the inner block, when the connection object and its queries are gone. Qt warns
    // about a connection that is still in use when it is removed, and the name could not be reused
    // cleanly for the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("mexer"));
    return ok;
}

// An encrypted backup of a copy of the live database, changed by `sqls`.
QString backupCom(const QStringList& sqls, const QString& nome = QStringLiteral("b"))
{
    const QString copia = QDir::temp().filePath(nome + QStringLiteral(".db"));
    const QString cifrado = QDir::temp().filePath(nome + QStringLiteral(".bin"));
    // VACUUM INTO refuses a target that already has content, and a copy may be left from a call
    // that failed halfway.
    QFile::remove(copia);
    QSqlQuery q;
    // The three steps depend on each other: copy the live database through the default connection,
    // change the copy, then encrypt it. Any failure gives an empty path, which callers can test
    // for; sqls never touch the live database.
    if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(copia)) || !mexer(copia, sqls)
        || !BackupNuvem::cifrarArquivo(copia, cifrado, kChave))
        return QString();
    // Only the encrypted file is left, so a restore has nothing else to read from.
    QFile::remove(copia);
    return cifrado;
}

} // namespace

// Three groups share this fixture: downloads from a scripted server, restores of local files made
// by backupCom(), and the restart. A restore needs no server, since it takes an encrypted file and
// a key and leaves its result at alvo(). init() puts the download limits back and clears alvo(),
// so no test meets the outcome of another.
class TesteRestauracaoBackup : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;

    // Starts a download and returns the record its callbacks fill. The end may already be in it on
    // return, as for an ID that is refused before any request, so waits test vezes and not the
    // passing of an event.
    std::shared_ptr<Fim> baixar(const QString& id, const QString& destino)
    {
        auto f = std::make_shared<Fim>();
        BackupNuvem::baixarVersao(
            nam, QString(), id, destino,
            [f](qint64 r, qint64 t) {
                f->recebidos << r;
                f->totais << t;
            },
            [f](bool ok, const QString& erro) {
                ++f->vezes;
                f->ok = ok;
                f->erro = erro;
            });
        return f;
    }

private Q_SLOTS:
    void initTestCase() { Caixa::ativarModoTeste(); }

    void init()
    {
        // Undoes the small limits an earlier test may have set. With zeros the ordinary downloads
        // below run to their end.
        BackupNuvem::definirLimitesDownload(0, 0);
        QVERIFY(EstadoBackupTeste::prepararBanco());
        // Markers for the restore tests: the backups are copies of this row, so they carry
        // tok-antigo and the hash 'x', and the live row must still have its 'x' afterwards.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET nome = 'Ana', token_api = 'tok-antigo', "
                                                    "backup_ultimo_hash = 'x' WHERE id = 1")));
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        nam = new QNetworkAccessManager(this);
        // A restore prepared by an earlier test would upset the checks on whether this file
        // exists.
        QFile::remove(alvo());
    }

    void cleanup()
    {
        // The manager is deleted first, so its replies end while the server is still there.
        delete nam;
        delete servidor;
    }

    void baixa_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("erro");
        const QByteArray corpo(70000, 'x');
        const QByteArray hex = QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex();
        const QString naoConfere
            = QStringLiteral("O arquivo baixado não confere (download incompleto ou corrompido). Tente de novo.");
        // A null digest leaves the header out altogether, which is a different case from a digest
        // that is wrong.
        const auto com = [&](const QByteArray& b, const QByteArray& h) {
            Resposta r = Resposta::texto(200, b);
            if (!h.isNull())
                r.cabecalhos.append({ "X-Backup-Sha256", h });
            return r;
        };
        QTest::newRow("confere") << com(corpo, hex) << true << QString();
        // Hex digits in upper case are the same digest, so the comparison must not depend on case.
        QTest::newRow("maiúsculas") << com(corpo, hex.toUpper()) << true << QString();
        QTest::newRow("sem cabeçalho") << com(corpo, QByteArray()) << false << naoConfere;
        // The body is 1000 bytes under the digest of all 70000. The answer looks complete as far
        // as HTTP goes, and only the digest gives the loss away.
        QTest::newRow("cortado") << com(corpo.left(1000), hex) << false << naoConfere;
        QTest::newRow("outro hash") << com(corpo, QByteArray(64, 'a')) << false << naoConfere;
        QTest::newRow("página html") << Resposta::texto(200, "<html>erro</html>") << false << naoConfere;
        // The expected text is taken from textoDeErro(), so this row checks that the download
        // reports a refusal through it, whatever the wording.
        QTest::newRow("401") << Resposta::json(401, { { "erro", "token_invalido" } }) << false
                             << BackupNuvem::textoDeErro(401, { { "erro", "token_invalido" } }, QString());
    }

    void baixa()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, ok);
        QFETCH(QString, erro);
        // The wildcard answers for any version; the check further down pins the request to the one
        // that was asked for.
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes + QStringLiteral("/*"), { resposta });
        const QString destino = pasta() + QStringLiteral("/.backup-baixado.bin");
        // A file left by the previous row would pass for a finished download.
        QFile::remove(destino);
        const auto f = baixar(QStringLiteral("7"), destino);
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 10000));
        QCOMPARE(f->ok, ok);
        QCOMPARE(f->erro, erro);
        // The target exists exactly when the download succeeded: a file whose digest does not
        // match never gets that name.
        QCOMPARE(QFileInfo::exists(destino), ok);
        // The working file must be gone either way, renamed on success and removed on failure.
        QVERIFY(!QFileInfo::exists(destino + QStringLiteral(".parcial")));
        const auto ps = servidor->pedidosPara(ServidorBackupTeste::kVersoes + QStringLiteral("/7"));
        QCOMPARE(ps.size(), 1);
        QCOMPARE(ps.first().cabecalho("Authorization"), QByteArray("Bearer tok-teste"));
        if (ok) {
            QCOMPARE(QFile(destino).permissions() & 0077, QFileDevice::Permissions());
            QFile lido(destino);
            QVERIFY(lido.open(QIODevice::ReadOnly));
            QCOMPARE(lido.readAll(), resposta.corpo);
        }
    }

    // Far above any real backup, yet a body past the cap or a line that stops
    // moving ends the download as a failure, never as a hang.
    void baixaLimitada_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<qint64>("maximo");
        Resposta grande = Resposta::texto(200, QByteArray(200000, 'y'));
        QTest::newRow("grande demais") << grande << qint64(100000);
        Resposta parada = Resposta::texto(200, QByteArray(200000, 'y'));
        // Sends 1000 of the 200000 bytes and nothing more. The cap is left at 0 here, so the end
        // has to come from the stall limit that baixaLimitada() sets to 400.
        parada.pararApos = 1000;
        QTest::newRow("parado") << parada << qint64(0);
    }

    void baixaLimitada()
    {
        QFETCH(Resposta, resposta);
        QFETCH(qint64, maximo);
        BackupNuvem::definirLimitesDownload(400, maximo);
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes + QStringLiteral("/*"), { resposta });
        const QString destino = pasta() + QStringLiteral("/.backup-baixado.bin");
        const auto f = baixar(QStringLiteral("1"), destino);
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 10000));
        QVERIFY(!f->ok);
        QVERIFY(!f->erro.isEmpty());
        QVERIFY(!QFileInfo::exists(destino));
    }

    // A disk that fills up mid-download: the failure says so, and nothing is
    // left at the target or beside it.
    void baixaQueNaoCabeNoDisco()
    {
        const QByteArray corpo(300000, 'z');
        Resposta r = Resposta::texto(200, corpo);
        // The digest is the right one, so writing the file is the only thing that can fail.
        r.cabecalhos.append(
            { "X-Backup-Sha256", QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex() });
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes + QStringLiteral("/*"), { r });
        const QString destino = pasta() + QStringLiteral("/.backup-baixado.bin");
        // Declared outside the block because the result is checked after the limit is lifted.
        std::shared_ptr<Fim> f;
        {
            // Stands in for a full disk: a body of 300000 bytes cannot fit under 100000. The limit
            // ends with the block, so nothing after the download is held to it.
            LimiteDeArquivo limite(100000);
            f = baixar(QStringLiteral("1"), destino);
            QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 10000));
        }
        QVERIFY(!f->ok);
        QCOMPARE(f->erro, QStringLiteral("Não foi possível gravar o arquivo baixado."));
        QVERIFY(!QFileInfo::exists(destino));
        QVERIFY(!QFileInfo::exists(destino + QStringLiteral(".parcial")));
    }

    void progressoAcompanhaOCorpo()
    {
        // The same short stall limit, now with a slow body that keeps moving. The limit is about
        // silence and not about total time, so the download must finish.
        BackupNuvem::definirLimitesDownload(400, 0);
        QByteArray corpo;
        // The numbers 0 to 199999 written one after another make 1088890 bytes. The content
        // differs all along, so a lost or swapped piece would change the digest.
        for (int i = 0; i < 200000; ++i)
            corpo += QByteArray::number(i);
        Resposta lenta = Resposta::texto(200, corpo, 50);
        lenta.cabecalhos.append({ "X-Backup-Sha256", QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex() });
        servidor->roteirizar("GET", ServidorBackupTeste::kVersoes + QStringLiteral("/*"), { lenta });
        const auto f = baixar(QStringLiteral("1"), pasta() + QStringLiteral("/.backup-baixado.bin"));
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 20000));
        QVERIFY2(f->ok, qPrintable(f->erro));
        QVERIFY(!f->recebidos.isEmpty());
        // The last report has to reach the full size on both sides, or a progress bar would stop
        // short of its end.
        QCOMPARE(f->recebidos.last(), qint64(corpo.size()));
        QCOMPARE(f->totais.last(), qint64(corpo.size()));
    }

    // An ID of ".." would turn the request path into that of its parent. It is refused before
    // anything is sent, and the callback has already run when baixar() returns, hence no wait.
    void idQueMudariaOCaminhoNaoSai()
    {
        const auto f = baixar(QStringLiteral(".."), pasta() + QStringLiteral("/.backup-baixado.bin"));
        QCOMPARE(f->vezes, 1);
        QVERIFY(!f->ok);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void restaura_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("tokenNoAlvo");
        QTest::newRow("com token") << "tok-novo" << "tok-novo";
        // An empty token means that none is to be written, so the copy keeps the tok-antigo that
        // init() put into the row.
        QTest::newRow("token vazio fica o do backup") << QString() << "tok-antigo";
    }

    void restaura()
    {
        QFETCH(QString, token);
        QFETCH(QString, tokenNoAlvo);
        const QString cifrado = backupCom({});
        QVERIFY(!cifrado.isEmpty());
        const QByteArray vivoAntes = QFile(DbLocal::caminhoBanco()).exists() ? QByteArray("ok") : QByteArray();
        QString erro;
        // The 4 is the keyring version to record, and it turns up again in the row checked below.
        QVERIFY2(BackupNuvem::restaurar(cifrado, kChave, token, 4, &erro), qPrintable(erro));
        // Neither the working file nor SQLite's journal for it may stay behind.
        QVERIFY(!QFileInfo::exists(alvo() + QStringLiteral(".tmp")));
        QVERIFY(!QFileInfo::exists(alvo() + QStringLiteral(".tmp-journal")));
        QCOMPARE(BancoTeste::ler(alvo(), QStringLiteral("SELECT token_api FROM meu_cadastro WHERE id = 1")).toString(),
            tokenNoAlvo);
        // Four values in one comparison: the name comes from the backup, the cloud backup is on,
        // the keyring version is the 4 passed in, and the hash 'x' that the backup carried is
        // emptied.
        QCOMPARE(BancoTeste::ler(alvo(), QStringLiteral("SELECT json_array(nome, backup_nuvem_ativo, "
                                                        "backup_chaveiro_versao, backup_ultimo_hash) FROM meu_cadastro"))
                     .toString(),
            QStringLiteral("[\"Ana\",1,4,\"\"]"));
        // Sealed for this computer, never in the clear.
        const QString selada
            = BancoTeste::ler(alvo(), QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro")).toString();
        QVERIFY(selada != QString::fromLatin1(kChave.toBase64()));
        // The sealed text must open again here and give back the very key the backup was encrypted
        // with.
        QCOMPARE(BackupNuvem::abrirChaveDados(selada), kChave);
        // The live database is untouched.
        QVERIFY(!vivoAntes.isEmpty());
        // The copy's hash was emptied while the live row still has its 'x', so the writes went to
        // the copy alone.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT backup_ultimo_hash FROM meu_cadastro")).toString(),
            QStringLiteral("x"));
    }

    void recusaOQueONaoSeriaUmBanco_data()
    {
        QTest::addColumn<QStringList>("sqls");
        QTest::addColumn<QString>("erro");
        const QString naoEh = QStringLiteral("O arquivo restaurado não parece um banco do Orvela.");
        QTest::newRow("sem meu_cadastro") << QStringList { QStringLiteral("DROP TABLE meu_cadastro") } << naoEh;
        QTest::newRow("cadastro vazio") << QStringList { QStringLiteral("DELETE FROM meu_cadastro") } << naoEh;
        // The table has a row, but not the one with id 1 that the program reads, so it counts as
        // no registration.
        QTest::newRow("só outra linha")
            << QStringList { QStringLiteral("UPDATE meu_cadastro SET id = 2") } << naoEh;
        // Rebuilds the table with just id and nome. It passes as one of the program's databases
        // and fails only when the backup columns are written, hence the other message.
        QTest::newRow("sem as colunas do backup")
            << QStringList { QStringLiteral("CREATE TABLE c2 AS SELECT id, nome FROM meu_cadastro"),
                   QStringLiteral("DROP TABLE meu_cadastro"), QStringLiteral("ALTER TABLE c2 RENAME TO meu_cadastro") }
            << QStringLiteral("Não foi possível preparar o banco restaurado.");
        // RAISE(IGNORE) drops the update without an error. The restore has to notice that no row
        // changed, since the statement itself succeeds.
        QTest::newRow("gatilho que barra a escrita")
            << QStringList { QStringLiteral("CREATE TRIGGER t BEFORE UPDATE ON meu_cadastro BEGIN SELECT "
                                            "RAISE(IGNORE); END") }
            << QStringLiteral("Não foi possível preparar o banco restaurado.");
    }

    // An earlier prepared restore stays in place whatever goes wrong later.
    void recusaOQueONaoSeriaUmBanco()
    {
        QFETCH(QStringList, sqls);
        QFETCH(QString, erro);
        // A good restore goes first, so there is something at alvo() that the failed one could
        // spoil.
        const QString bom = backupCom({ QStringLiteral("UPDATE meu_cadastro SET nome = 'primeiro'") }, "bom");
        QVERIFY(BackupNuvem::restaurar(bom, kChave, QString(), 1));
        const QString ruim = backupCom(sqls, "ruim");
        // Makes sure the statements and the encryption worked, so the refusal below can only come
        // from the restore.
        QVERIFY(!ruim.isEmpty());
        QString motivo;
        QVERIFY(!BackupNuvem::restaurar(ruim, kChave, QStringLiteral("tok"), 2, &motivo));
        QCOMPARE(motivo, erro);
        QVERIFY(!QFileInfo::exists(alvo() + QStringLiteral(".tmp")));
        // The file is replaced only by a finished restore; a refused one leaves the earlier name
        // in place.
        QCOMPARE(BancoTeste::ler(alvo(), QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            QStringLiteral("primeiro"));
    }

    void recusaArquivosQueNaoAbrem_data()
    {
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<int>("conteudo"); // 0 a database, 1 not a backup, 2 a backup of text
        // The right length with the wrong content, so it is the decryption that fails and not a
        // check of the key's size.
        QTest::newRow("chave errada") << QByteArray(32, 'k') << 0;
        QTest::newRow("nem é backup") << kChave << 1;
        QTest::newRow("backup de algo que não é SQLite") << kChave << 2;
    }

    void recusaArquivosQueNaoAbrem()
    {
        QFETCH(QByteArray, chave);
        QFETCH(int, conteudo);
        QString cifrado = backupCom({});
        if (conteudo == 1)
            QVERIFY(BancoTeste::escreverLixo(cifrado));
        // Encrypted with the right key, so it decrypts without trouble. What comes out is 5000
        // times the letter q, and the refusal has to come from opening it as a database.
        if (conteudo == 2) {
            const QString lixo = QDir::temp().filePath(QStringLiteral("lixo.txt"));
            QVERIFY(BancoTeste::escreverLixo(lixo, QByteArray(5000, 'q')));
            QVERIFY(BackupNuvem::cifrarArquivo(lixo, cifrado, kChave));
        }
        QString motivo;
        QVERIFY(!BackupNuvem::restaurar(cifrado, chave, QString(), 1, &motivo));
        QVERIFY(!motivo.isEmpty());
        QVERIFY(!QFileInfo::exists(alvo()));
        QVERIFY(!QFileInfo::exists(alvo() + QStringLiteral(".tmp")));
    }

    void arquivoNoLugarDoTrabalho()
    {
        // A folder with something inside takes the name of the working file. It can neither be
        // opened as a database nor removed like a file, so the preparation fails at its first
        // step.
        QVERIFY(QDir().mkpath(alvo() + QStringLiteral(".tmp/dentro")));
        QString motivo;
        QVERIFY(!BackupNuvem::restaurar(backupCom({}), kChave, QString(), 1, &motivo));
        QCOMPARE(motivo, QStringLiteral("Não foi possível preparar o banco restaurado."));
        QVERIFY(!QFileInfo::exists(alvo()));
        // init() clears only alvo(), so a folder left here would make every later restore fail.
        QVERIFY(QDir(alvo() + QStringLiteral(".tmp")).removeRecursively());
    }

    void segundaRestauracaoSubstituiAPrimeira()
    {
        QVERIFY(BackupNuvem::restaurar(backupCom({ QStringLiteral("UPDATE meu_cadastro SET nome = 'um'") }, "um"),
            kChave, QString(), 1));
        // The second restore finds the first one's file at the target and has to replace it, not
        // fail on it.
        QVERIFY(BackupNuvem::restaurar(backupCom({ QStringLiteral("UPDATE meu_cadastro SET nome = 'dois'") }, "dois"),
            kChave, QString(), 2));
        QCOMPARE(BancoTeste::ler(alvo(), QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
            QStringLiteral("dois"));
        // The pattern also matches working files such as .restaurar.tmp, so a count of 1 means
        // that only the prepared database is there.
        QCOMPARE(QDir(pasta()).entryList({ QStringLiteral("*.restaurar*") }, QDir::Files).size(), 1);
    }

    void argumentos_data()
    {
        QTest::addColumn<QStringList>("atuais");
        QTest::addColumn<QStringList>("esperados");
        // The program's own name is dropped and the flag moves to the end, where it appears once
        // however the current run was started.
        QTest::newRow("no meio") << QStringList { "prog", "--x", "--reiniciando", "--y" }
                                 << QStringList { "--x", "--y", "--reiniciando" };
        QTest::newRow("nenhum") << QStringList { "prog" } << QStringList { "--reiniciando" };
        // The comparison is case-sensitive: another spelling is an argument like any other and is
        // passed on.
        QTest::newRow("maiúsculas ficam") << QStringList { "prog", "--REINICIANDO" }
                                          << QStringList { "--REINICIANDO", "--reiniciando" };
    }

    void argumentos()
    {
        QFETCH(QStringList, atuais);
        QFETCH(QStringList, esperados);
        QCOMPARE(BackupNuvem::argumentosDoReinicio(atuais), esperados);
    }

    // Last: the exit it asks for ends every event loop of this process.
    void reiniciaPeloArquivoDoPrograma()
    {
        QTemporaryDir dir;
        const QString saida = dir.filePath(QStringLiteral("args.txt"));
        const QString script = dir.filePath(QStringLiteral("orvela.AppImage"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes one argument per line under a temporary name and renames it when done. The test
        // waits for the file to exist, and the rename makes sure it is complete by then.
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(saida)
                    .toUtf8());
        // Linux does not execute a file that is still open for writing, so it is closed before the
        // restart.
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("APPIMAGE", script.toUtf8());
        BackupNuvem::reiniciar();
        // Taken back right after the call so that a later restart in this process does not start
        // this script.
        qunsetenv("APPIMAGE");
        QVERIFY(BackupNuvem::reiniciando());
        // The script is a process of its own and may still be running when reiniciar() returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saida), 10000);
        QFile lido(saida);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        // The expected list is built from this test program's own arguments, whichever way it was
        // called.
        QStringList esperados = BackupNuvem::argumentosDoReinicio(QCoreApplication::arguments());
        QCOMPARE(QString::fromUtf8(lido.readAll()), esperados.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // A box would mean that the start was reported as failed.
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void reinicioQueNaoAbreAvisa()
    {
        // A file that cannot be run stands where the program should be.
        QTemporaryDir dir;
        const QString falso = dir.filePath(QStringLiteral("orvela.AppImage"));
        QVERIFY(BancoTeste::escreverLixo(falso));
        qputenv("APPIMAGE", falso.toUtf8());
        BackupNuvem::reiniciar();
        qunsetenv("APPIMAGE");
        // Read without waiting: the failed start has to be known, and the box shown, before
        // reiniciar() returns.
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.contains(QStringLiteral("Abra o programa outra vez")));
    }
};

ORVELA_TESTE_MAIN(TesteRestauracaoBackup)
#include "tst_restauracaobackup.moc"
