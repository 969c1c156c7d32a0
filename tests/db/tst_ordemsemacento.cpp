// Names listed in the order a Brazilian reader expects, by the database
// itself, through the ORDER BY terms the list queries append.
#include "support/AmbienteTeste.h"

#include "db/OrdemSemAcento.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Stands for a NULL name in the tables of cases.
const QString kNulo = QStringLiteral("<NULL>");

} // namespace

class TesteOrdemSemAcento : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ordem"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE pessoas (nome TEXT)")));
    }

    void ordem_data()
    {
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("maiúscula acentuada entre as minúsculas")
            << QStringList { "amora", "Água", "abelha" } << QStringList { "abelha", "Água", "amora" };
        QTest::newRow("É entre os e") << QStringList { "Fábio", "Eva", "Élio", "Denis" }
                                      << QStringList { "Denis", "Élio", "Eva", "Fábio" };
        QTest::newRow("Ç entre os c") << QStringList { "Dora", "Cyro", "Çedilha", "Carla" }
                                      << QStringList { "Carla", "Çedilha", "Cyro", "Dora" };
        QTest::newRow("vazio e nulo primeiro")
            << QStringList { "Ana", "  ", kNulo } << QStringList { kNulo, "  ", "Ana" };
        QTest::newRow("espaços à frente ignorados")
            << QStringList { "Caio", "  Bruno", "Beatriz" } << QStringList { "Beatriz", "  Bruno", "Caio" };
        QTest::newRow("acento depois da primeira desempata pelo valor")
            << QStringList { "Pão", "Pao", "Paulo" } << QStringList { "Pao", "Pão", "Paulo" };
        QTest::newRow("maiúscula acentuada depois da primeira não é dobrada")
            << QStringList { "PÃO", "paz", "pao" } << QStringList { "pao", "paz", "PÃO" };
        QTest::newRow("acentos do resto") << QStringList { "Joãozinho", "Joaquim", "José", "Jonas" }
                                          << QStringList { "Joãozinho", "Joaquim", "Jonas", "José" };
        QTest::newRow("maiúsculas sem acento dobradas em toda parte")
            << QStringList { "bETO", "Beatriz", "BEA" } << QStringList { "BEA", "Beatriz", "bETO" };
        QTest::newRow("espaços no fim e no meio")
            << QStringList { "Ana Lia", "Ana  ", "Ana" } << QStringList { "Ana", "Ana  ", "Ana Lia" };
        QTest::newRow("primeira fora do plano básico")
            << QStringList { "😀 Zé", "Zé", "ábaco" } << QStringList { "ábaco", "Zé", "😀 Zé" };
        QTest::newRow("acentos que o resto não dobra")
            << QStringList { "Anà", "Ana", "Anz", "Anü" } << QStringList { "Ana", "Anz", "Anà", "Anü" };
    }

    void ordem()
    {
        QFETCH(QStringList, nomes);
        QFETCH(QStringList, esperado);

        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ordem"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pessoas")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO pessoas (nome) VALUES (?)")));
        for (const QString& n : nomes) {
            q.addBindValue(n == kNulo ? QVariant() : QVariant(n));
            QVERIFY(q.exec());
        }

        QVERIFY2(
            q.exec(QStringLiteral("SELECT nome FROM pessoas ORDER BY ") + DbLocal::ordemSemAcento("nome")),
            qPrintable(q.lastError().text()));
        QStringList obtido;
        while (q.next())
            obtido << (q.value(0).isNull() ? kNulo : q.value(0).toString());
        QCOMPARE(obtido, esperado);

        // The program's own sort of the same texts gives the same order.
        QList<QString> lista;
        for (const QString& n : nomes)
            lista << (n == kNulo ? QString() : n);
        DbLocal::ordenarSemAcento(lista, [](const QString& n) { return n; });
        QStringList ordenada;
        for (const QString& n : lista)
            ordenada << (n.isNull() ? kNulo : n);
        QCOMPARE(ordenada, esperado);
    }

    // Many names drawn from the letters the folding treats apart (accented
    // capitals and small letters, ASCII capitals, spaces, a letter outside
    // the basic plane): the program sorts them as the database does.
    void programaOrdenaComoOBanco()
    {
        const QString letras = QStringLiteral("aAáÁàâãÃbBcCçÇeEéÉêiíÍoóÔõuúüÜzZ 😀");
        QList<QString> nomes;
        quint32 semente = 7;
        for (int i = 0; i < 2000; ++i) {
            QString nome;
            const int tamanho = 1 + i % 6;
            for (int j = 0; j < tamanho; ++j) {
                semente = semente * 1103515245u + 12345u;
                const int k = int((semente >> 16) % quint32(letras.size()));
                // The emoji is two units: take it whole or not at all.
                if (letras[k].isSurrogate())
                    nome += QStringLiteral("😀");
                else
                    nome += letras[k];
            }
            nomes << nome + QString::number(i);
        }
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ordem")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pessoas")));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO pessoas (nome) VALUES (?)")));
        for (const QString& n : nomes) {
            q.addBindValue(n);
            QVERIFY(q.exec());
        }
        QVERIFY(
            q.exec(QStringLiteral("SELECT nome FROM pessoas ORDER BY ") + DbLocal::ordemSemAcento("nome")));
        QStringList doBanco;
        while (q.next())
            doBanco << q.value(0).toString();
        DbLocal::ordenarSemAcento(nomes, [](const QString& n) { return n; });
        QCOMPARE(QStringList(nomes), doBanco);
    }

    void qualificado()
    {
        // A qualified column, as in queries that join tables.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("ordem")));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM pessoas")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO pessoas (nome) VALUES ('Úrsula'), ('Vera'), ('Tânia')")));
        QVERIFY(q.exec(
            QStringLiteral("SELECT p.nome FROM pessoas p ORDER BY ") + DbLocal::ordemSemAcento("p.nome")));
        QStringList obtido;
        while (q.next())
            obtido << q.value(0).toString();
        QCOMPARE(obtido, (QStringList { "Tânia", "Úrsula", "Vera" }));
    }
};

ORVELA_TESTE_MAIN(TesteOrdemSemAcento)
#include "tst_ordemsemacento.moc"
