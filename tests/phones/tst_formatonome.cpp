/*
 * Checks how the name format survives the trip through the agenda_celular_cfg table. One test
 * writes raw text by SQL and reads it with lerFormatoNome(); the other saves with
 * salvarFormatoNome() and compares both the reader and the stored row. init() opens a new database
 * before each test, so the first read finds no row.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "phones/FormatoNome.h"

#include <QApplication>

using namespace AgendaCelular;

class TesteFormatoNome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup() { AmbienteTeste::limparDados(); }

    void leitura_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<int>("formato");
        QTest::newRow("completo") << QStringLiteral("completo") << int(Completo);
        QTest::newRow("iniciais") << QStringLiteral("iniciais") << int(Iniciais);
        QTest::newRow("inicial") << QStringLiteral("inicial") << int(Inicial);
        // Matching is exact: a capital or a leading blank is enough to make the text read as
        // Inicial.
        QTest::newRow("capital letter") << QStringLiteral("Completo") << int(Inicial);
        QTest::newRow("leading blank") << QStringLiteral(" completo") << int(Inicial);
        QTest::newRow("empty") << QString() << int(Inicial);
    }
    void leitura()
    {
        QFETCH(QString, guardado);
        QFETCH(int, formato);
        QCOMPARE(lerFormatoNome(), int(Inicial)); // no row
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO agenda_celular_cfg (id, formato_nome) VALUES (1, ?)"), { guardado }));
        QCOMPARE(lerFormatoNome(), formato);
    }

    void gravacao()
    {
        QVERIFY(salvarFormatoNome(Completo));
        QCOMPARE(lerFormatoNome(), int(Completo));
        // 7 is saved without an error, but as the text "inicial".
        QVERIFY(salvarFormatoNome(7));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT formato_nome FROM agenda_celular_cfg")).toString(),
            QStringLiteral("inicial"));
        QVERIFY(salvarFormatoNome(Iniciais));
        QCOMPARE(lerFormatoNome(), int(Iniciais));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM agenda_celular_cfg")).toInt(), 1);

        // The trigger fires on UPDATE alone, so the refusal also shows that a save changes the
        // existing row in place.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON agenda_celular_cfg "
                                                "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));
        QVERIFY(!salvarFormatoNome(Completo));
        QCOMPARE(lerFormatoNome(), int(Iniciais));
    }
};

ORVELA_TESTE_MAIN(TesteFormatoNome)
#include "tst_formatonome.moc"
