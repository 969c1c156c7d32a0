#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "db/LeituraDireta.h"
#include "db/Transacao.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Reading through SQLite's own interface gives what QtSql gives for the same
// rows: texts (short ones repeat through a per-column memory), numbers and
// NULLs, on the default connection and inside its transaction.
class TesteLeituraDireta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT, n INTEGER)")));
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    // Runs of equal and different texts around the memory's 16-byte limit,
    // multi-byte UTF-8, empty text and NULL, each read back as QtSql reads it.
    void textosComoQtSql()
    {
        const QVariantList textos { QStringLiteral("07h00"), QStringLiteral("07h00"), QStringLiteral("07h30"),
            QStringLiteral("07h00"), QStringLiteral("Sessão"), QStringLiteral("Sessão"),
            QStringLiteral("exatos16bytes..."), QStringLiteral("exatos16bytes..!"),
            QStringLiteral("dezessete bytes.."), QStringLiteral("dezessete bytes.."), QStringLiteral("🙂"),
            QString(""), QVariant(), QStringLiteral("07h00") };
        for (const QVariant& t : textos)
            QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO t (txt, n) VALUES (?, 5)"), { t }));

        QSqlQuery q(QStringLiteral("SELECT txt FROM t ORDER BY id"));
        DbLocal::LeituraDireta d("SELECT txt FROM t ORDER BY id");
        int linhas = 0;
        while (d.proxima()) {
            QVERIFY(q.next());
            const QString esperado = q.value(0).toString();
            const QString lido = d.texto(0);
            QCOMPARE(lido, esperado);
            QCOMPARE(lido.isNull(), q.value(0).isNull());
            ++linhas;
        }
        QVERIFY(d.ok());
        QVERIFY(!q.next());
        QCOMPARE(linhas, textos.size());
    }

    void numerosEParametros()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO t (txt, n) VALUES ('a', 3000000000), ('b', NULL)")));
        DbLocal::LeituraDireta d("SELECT n, n * 1.5, txt FROM t WHERE txt >= ? AND id >= ? ORDER BY id");
        d.ligar(QStringLiteral("a")).ligar(1);
        QVERIFY(d.proxima());
        QCOMPARE(d.inteiroLongo(0), Q_INT64_C(3000000000));
        QCOMPARE(d.real(1), 4500000000.0);
        QVERIFY(d.proxima());
        QCOMPARE(d.inteiro(0), 0); // NULL
        QCOMPARE(d.real(1), 0.0);
        QVERIFY(!d.proxima());
        QVERIFY(d.ok());
    }

    // A statement that does not prepare reads no row and says why; so does
    // one bound with a parameter it does not have.
    void falhas()
    {
        DbLocal::LeituraDireta semTabela("SELECT x FROM nao_existe");
        QVERIFY(!semTabela.proxima());
        QVERIFY(!semTabela.ok());
        QVERIFY2(semTabela.erro().contains(QStringLiteral("nao_existe")), qPrintable(semTabela.erro()));

        DbLocal::LeituraDireta demais("SELECT txt FROM t WHERE id = ?");
        demais.ligar(1).ligar(2);
        QVERIFY(!demais.proxima());
        QVERIFY(!demais.ok());
    }

    // A text is prepared once and kept: read again with other values it gives
    // their rows, a read of the same text while the first is open reads on
    // its own, and a kept statement neither stops the connection from closing
    // nor outlives it (the next connection prepares it again).
    void textoGuardado()
    {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO t (txt, n) VALUES ('a', 1), ('b', 2), ('c', 2)")));
        const QByteArray sql = "SELECT txt FROM t WHERE n = ? ORDER BY id";
        const auto lidos = [&sql](int n) {
            QStringList textos;
            DbLocal::LeituraDireta d(sql);
            d.ligar(n);
            while (d.proxima())
                textos << d.texto(0);
            return d.ok() ? textos : QStringList { QStringLiteral("falhou") };
        };
        QCOMPARE(lidos(2), (QStringList { "b", "c" }));
        QCOMPARE(lidos(1), QStringList { "a" });
        {
            DbLocal::LeituraDireta aberta(sql);
            aberta.ligar(2);
            QVERIFY(aberta.proxima());
            QCOMPARE(lidos(1), QStringList { "a" });
            QCOMPARE(aberta.texto(0), QStringLiteral("b"));
            QVERIFY(aberta.proxima());
            QCOMPARE(aberta.texto(0), QStringLiteral("c"));
        }

        QSqlDatabase banco = QSqlDatabase::database();
        banco.close();
        QCOMPARE(banco.lastError().type(), QSqlError::NoError);
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT, n INTEGER)")));
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO t (txt, n) VALUES ('novo', 2)")));
        QCOMPARE(lidos(2), QStringList { "novo" });
    }

    // Inside a transaction, a read sees the rows written before it.
    void dentroDaTransacao()
    {
        Transacao transacao;
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO t (txt) VALUES ('novo')")));
        DbLocal::LeituraDireta d("SELECT txt FROM t");
        QVERIFY(d.proxima());
        QCOMPARE(d.texto(0), QStringLiteral("novo"));
        QVERIFY(!d.proxima());
        QVERIFY(transacao.confirmar());
    }
};

ORVELA_TESTE_MAIN(TesteLeituraDireta)
#include "tst_leituradireta.moc"
