// A write that fails for want of space is told as a full disk of the folder
// it went to, with the database's words in parentheses; a failure that the
// disk did not cause keeps the database's own words.
#include "support/AmbienteTeste.h"
#include "support/LimiteDeArquivo.h"

#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"
#include "db/ExecutarSql.h"
#include "db/Transacao.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString pastaDoBanco()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

QString inicioDoAviso()
{
    return QStringLiteral("o disco da pasta %1 está cheio (database or disk is full").arg(pastaDoBanco());
}

int marcas()
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM marca"));
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TesteEspacoEmDisco : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY(QSqlQuery().exec(QStringLiteral("CREATE TABLE marca (dados BLOB)")));
    }
    void cleanup()
    {
        EspacoEmDisco::definirMedida({});
        AmbienteTeste::limparDados();
    }

    // Which failures of the database library are the disk's: its "full"
    // code whatever the disk says; an I/O or opening failure only while the
    // disk has (almost) nothing left; nothing else, however full the disk.
    void qualFalhaEhDoDisco_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<qint64>("livre");
        QTest::addColumn<bool>("doDisco");
        const qint64 muito = qint64(10) * 1024 * 1024 * 1024;
        QTest::newRow("full, with room left") << "13" << muito << true;
        QTest::newRow("shared-memory I/O error, disk full") << "4874" << qint64(0) << true;
        QTest::newRow("I/O error, just under the margin") << "10" << EspacoEmDisco::kMinimo - 1 << true;
        QTest::newRow("I/O error, at the margin") << "10" << EspacoEmDisco::kMinimo << false;
        QTest::newRow("I/O error, room left") << "4874" << muito << false;
        QTest::newRow("cannot open, disk full") << "14" << qint64(0) << true;
        QTest::newRow("I/O error, free space unknown") << "10" << qint64(-1) << false;
        QTest::newRow("unique constraint, disk full") << "2067" << qint64(0) << false;
        QTest::newRow("locked, disk full") << "5" << qint64(0) << false;
        QTest::newRow("no code, disk full") << "" << qint64(0) << false;
    }
    void qualFalhaEhDoDisco()
    {
        QFETCH(QString, codigo);
        QFETCH(qint64, livre);
        QFETCH(bool, doDisco);
        EspacoEmDisco::definirMedida([livre](const QString&) { return livre; });
        const QSqlError erro(QStringLiteral("Unable to fetch row"), QStringLiteral("o texto do banco"),
            QSqlError::StatementError, codigo);
        QCOMPARE(EspacoEmDisco::faltou(erro, pastaDoBanco()), doDisco);
        const QString texto = EspacoEmDisco::textoDoErro(erro, pastaDoBanco());
        if (doDisco)
            QCOMPARE(texto,
                QStringLiteral(
                    "o disco da pasta %1 está cheio (o texto do banco Unable to fetch row).\n\nLibere "
                    "espaço nesse disco (apague ou leve para outro lugar arquivos de que não precisa "
                    "e esvazie a lixeira) e tente de novo.")
                    .arg(pastaDoBanco()));
        else
            QCOMPARE(texto, erro.text());
    }

    // A save whose commit cannot grow the write-ahead log (the disk filled
    // under it) is rolled back and told so.
    void confirmacaoSemEspaco()
    {
        QVERIFY(QSqlQuery().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        Transacao t;
        QVERIFY(t.ativa());
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO marca VALUES (randomblob(40000))")));
        QString erro;
        {
            // The log cannot grow past its first frame, on a disk seen with
            // no room.
            LimiteDeArquivo limite(6000);
            EspacoEmDisco::definirMedida([](const QString&) { return qint64(0); });
            QVERIFY(!t.confirmar(&erro));
        }
        QVERIFY2(erro.startsWith(QStringLiteral("o disco da pasta %1 está cheio (").arg(pastaDoBanco())),
            qPrintable(erro));
        QCOMPARE(marcas(), 0);
    }

    // The same for a statement on its own, at the file's size cap.
    void comandoSemEspaco()
    {
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
        QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
        QString erro;
        QVERIFY(!DbLocal::executar(
            q, QStringLiteral("INSERT INTO marca VALUES (?)"), { QByteArray(40000, 'x') }, &erro));
        QVERIFY2(erro.startsWith(inicioDoAviso()), qPrintable(erro));
        QVERIFY2(erro.endsWith(QStringLiteral("e tente de novo.")), qPrintable(erro));
        QCOMPARE(marcas(), 0);
    }
};

ORVELA_TESTE_MAIN(TesteEspacoEmDisco)
#include "tst_espacoemdisco.moc"
