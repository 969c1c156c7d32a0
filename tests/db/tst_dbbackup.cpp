// The daily local copy: one per day number, replaced only by a complete new
// one, never touching the other files of the safety folder.
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"
#include "support/BancoTeste.h"
#include "support/LimiteDeArquivo.h"

#include "app/Relogio.h"
#include "db/DbBackup.h"
#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString pastaBackup()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
}

QStringList copias()
{
    return QDir(pastaBackup()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QDateTime em(int dia, int hora, int minuto)
{
    return QDateTime(QDate(2024, 3, dia), QTime(hora, minuto));
}

bool copiar(const QDateTime& momento, QString* erro = nullptr)
{
    Relogio::parar(momento);
    return DbBackup::executar(erro);
}

bool criarArquivo(const QString& nome, const QByteArray& bytes = "antiga")
{
    return BancoTeste::escreverLixo(pastaBackup() + QLatin1Char('/') + nome, bytes);
}

} // namespace

class TesteDbBackup : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY(QDir().mkpath(pastaBackup()));
    }
    void cleanup()
    {
        EspacoEmDisco::definirMedida({});
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void copiaEhUmBancoPrivadoComOsDados()
    {
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE marca (texto TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO marca VALUES ('antes da cópia')")));

        QString erro;
        QVERIFY2(copiar(em(5, 14, 30), &erro), qPrintable(erro));
        QCOMPARE(copias(), QStringList { QStringLiteral("db-05-14h30.db") });
        const QString copia = pastaBackup() + QStringLiteral("/db-05-14h30.db");
        QCOMPARE(BancoTeste::ler(copia, QStringLiteral("SELECT texto FROM marca")).toString(),
            QStringLiteral("antes da cópia"));
        // Owner-only: nothing for the group or others.
        QCOMPARE(QFile::permissions(copia) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void mesmoDiaSubstituiOutrosFicam()
    {
        // Another month's copy of the 5th, other days, the copies before a
        // schema upgrade and the databases kept before a restore.
        QVERIFY(criarArquivo(QStringLiteral("db-05-09h15.db")));
        QVERIFY(criarArquivo(QStringLiteral("db-04-23h59.db")));
        QVERIFY(criarArquivo(QStringLiteral("db-15-10h00.db")));
        QVERIFY(criarArquivo(QStringLiteral("antes-da-atualizacao-v12-2024-03-01-101010.db")));
        QVERIFY(QDir().mkpath(pastaBackup() + QStringLiteral("/antes-da-restauracao-2024-03-02-080000")));

        QVERIFY(copiar(em(5, 10, 0)));
        QVERIFY(copiar(em(5, 18, 45))); // rollover, then close, the same day
        QCOMPARE(copias(),
            (QStringList { QStringLiteral("antes-da-atualizacao-v12-2024-03-01-101010.db"),
                QStringLiteral("antes-da-restauracao-2024-03-02-080000"), QStringLiteral("db-04-23h59.db"),
                QStringLiteral("db-05-18h45.db"), QStringLiteral("db-15-10h00.db") }));
    }

    void mesmoMinutoSubstitui()
    {
        QVERIFY(criarArquivo(QStringLiteral("db-05-14h30.db")));
        QVERIFY(copiar(em(5, 14, 30)));
        QCOMPARE(copias(), QStringList { QStringLiteral("db-05-14h30.db") });
        QVERIFY(BancoTeste::ler(
            pastaBackup() + QStringLiteral("/db-05-14h30.db"), QStringLiteral("PRAGMA user_version"))
                    .isValid());
    }

    void falhaMantemACopiaAnterior()
    {
        QVERIFY(criarArquivo(QStringLiteral("db-05-10h00.db"), "cópia de manhã"));
        // Something that cannot be removed holds the name the copy is written to.
        const QString ocupado = pastaBackup() + QStringLiteral("/db-copia-em-andamento.tmp");
        QVERIFY(QDir().mkpath(ocupado + QStringLiteral("/dentro")));

        QString erro;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^DbBackup::executar falhou: ")));
        QVERIFY(!copiar(em(5, 14, 30), &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Falha ao gerar backup: ")), qPrintable(erro));
        QFile antiga(pastaBackup() + QStringLiteral("/db-05-10h00.db"));
        QVERIFY(antiga.open(QIODevice::ReadOnly));
        QCOMPARE(antiga.readAll(), QByteArray("cópia de manhã"));
        QVERIFY(!QFile::exists(pastaBackup() + QStringLiteral("/db-05-14h30.db")));
    }

    // A copy that the disk cannot hold says that the disk of the safety
    // folder is full and what to do, and leaves the day's earlier copy.
    void discoCheioDizQueEstaCheio()
    {
        QVERIFY(criarArquivo(QStringLiteral("db-05-10h00.db"), "cópia de manhã"));
        QString erro;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^DbBackup::executar falhou: ")));
        {
            // Writes fail past a few pages, on a disk seen with no room.
            LimiteDeArquivo limite(3 * 4096);
            EspacoEmDisco::definirMedida([](const QString&) { return qint64(0); });
            QVERIFY(!copiar(em(5, 14, 30), &erro));
        }
        QVERIFY2(
            erro.startsWith(
                QStringLiteral("Falha ao gerar backup: o disco da pasta %1 está cheio (").arg(pastaBackup())),
            qPrintable(erro));
        QVERIFY2(erro.endsWith(QStringLiteral("e tente de novo.")), qPrintable(erro));
        QFile antiga(pastaBackup() + QStringLiteral("/db-05-10h00.db"));
        QVERIFY(antiga.open(QIODevice::ReadOnly));
        QCOMPARE(antiga.readAll(), QByteArray("cópia de manhã"));
        QCOMPARE(copias(), QStringList { QStringLiteral("db-05-10h00.db") });
    }

    // A copy that fails on a damaged file says so, not what the database
    // library reports for it ("database or disk is full").
    void bancoDanificadoDizACausa()
    {
        AmbienteTeste::limparDados();
        const QString banco = DbLocal::caminhoBanco();
        QVERIFY(BancoAntigo::criarDanificado(banco));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(banco);
        QVERIFY(db.open());

        QString erro;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^DbBackup::executar falhou: ")));
        QVERIFY(!copiar(em(5, 14, 30), &erro));
        QVERIFY2(erro.startsWith(QStringLiteral("Falha ao gerar backup: o banco de dados está danificado (")),
            qPrintable(erro));
        QVERIFY(!QFile::exists(pastaBackup() + QStringLiteral("/db-05-14h30.db")));
    }

    void semBancoAbertoNaoTocaEmNada()
    {
        AmbienteTeste::limparDados();
        QString erro;
        QVERIFY(!copiar(em(5, 14, 30), &erro));
        QCOMPARE(erro, QStringLiteral("Banco de dados não está aberto."));
        QVERIFY(!QFile::exists(pastaBackup()));
    }
};

ORVELA_TESTE_MAIN(TesteDbBackup)
#include "tst_dbbackup.moc"
