// Names listed in the order a Brazilian reader expects, by the database
// itself, through the ORDER BY terms the list queries append, and by the same
// order computed outside it, which must match it id by id.
#include "support/AmbienteTeste.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Stands for a NULL name in the tables of cases.
const QString kNulo = QStringLiteral("<NULL>");

// The ids of `sql`'s first column, read as stored.
QList<int> ids(sqlite3* db, const char* sql)
{
    QList<int> r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return { -1 };
    while (sqlite3_step(st) == SQLITE_ROW)
        r << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return r;
}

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
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE pessoas (id INTEGER PRIMARY KEY, nome TEXT)")));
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
    }

    // Names that the two ways could tell apart, each group in a table of its
    // own, then all of them together. A null entry is a NULL name. The table
    // has no unique index, so equal names (and two NULLs) meet as well.
    void ordemLocalIgualABanco_data()
    {
        QTest::addColumn<QByteArrayList>("nomes");
        const auto u = [](const char* s) { return QByteArray(s); };
        const QList<QPair<const char*, QByteArrayList>> grupos {
            { "acentos na primeira letra e no resto",
                { u("Álvaro"), u("alberto"), u("Amanda"), u("Ângela"), u("Ana"), u("Éder"), u("Eva"),
                    u("Ígor"), u("Ivo"), u("Ótto"), u("Olga"), u("Úrsula"), u("Ulisses"), u("Çarlos"),
                    u("Carla"), u("Ütz"), u("Ñandu"), u("Nádia"), u("Joãozinho"), u("Joaquim"),
                    u("Açúcar") } },
            { "maiúsculas acentuadas depois da primeira",
                { u("ÁLVARO ÉDSON"), u("ÁLVARO EDSON"), u("Álvaro Édson"), u("álvaro édson"), u("ALVARO"),
                    u("alvaro"), u("AÇÃO"), u("ação") } },
            { "caixa", { u("ana"), u("Ana"), u("ANA"), u("aNa"), u("Zé"), u("zé"), u("zeca"), u("Z") } },
            { "apóstrofos e hífens",
                { u("D'Ávila"), u("D\u2019Ávila"), u("Dávila"), u("Da-Silva"), u("Da Silva"), u("O'Hara"),
                    u("Ohara"), u("João-Pedro"), u("João Pedro"), u("'Ana"), u("-Ana") } },
            { "espaços, tabulação e espaço inquebrável",
                { u(" Bruno"), u("  Bruno"), u("Bruno "), u("\tBruno"), u("\u00a0Bruno"), u("Bruno"),
                    u("Bruna"), u("B runo"), u(""), u("   "), QByteArray(), u("\t") } },
            { "chaves iguais",
                { u("Pão"), u("Pao"), u("pão"), u("Pão"), QByteArray(), QByteArray(), u(""), u("PÃO"),
                    u("Pâo"), u("Pao") } },
            { "dígitos",
                { u("Paciente 10"), u("Paciente 2"), u("Paciente 02"), u("123"), u("1 Ana"), u("9") } },
            { "fora do plano básico",
                { u("\U0001d49cna"), u("\uff21na"), u("\ue000x"), u("\U0001f600 Ana"), u("Ana"), u("\ufffd"),
                    u("z"), u("a\U0001f600"), u("a\uffff") } },
            { "bytes que não são texto comum",
                { QByteArray("Ana\0Zeca", 8), QByteArray("Ana\0Bia", 7), u("ana"), QByteArray("\0Ana", 4),
                    u("\xc3"), u("\xc3\xa1\xa1x"), u("\200abc"), u("\377abc"), u("a\xc3") } },
        };
        QByteArrayList todos;
        for (const auto& [nome, nomes] : grupos) {
            QTest::newRow(nome) << nomes;
            todos += nomes;
        }
        QTest::newRow("todos juntos") << todos;
    }

    void ordemLocalIgualABanco()
    {
        QFETCH(QByteArrayList, nomes);

        QSqlDatabase banco = QSqlDatabase::database(QStringLiteral("ordem"));
        QVERIFY(QSqlQuery(banco).exec(QStringLiteral("DELETE FROM pessoas")));
        sqlite3* db = DbLocal::conexaoSqlite(banco);
        QVERIFY(db);
        sqlite3_stmt* inserir = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "INSERT INTO pessoas (nome) VALUES (?)", -1, &inserir, nullptr),
            SQLITE_OK);
        for (const QByteArray& n : std::as_const(nomes)) {
            sqlite3_reset(inserir);
            if (n.isNull())
                sqlite3_bind_null(inserir, 1);
            else
                sqlite3_bind_text(inserir, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(inserir), SQLITE_DONE);
        }
        sqlite3_finalize(inserir);

        const QList<int> doBanco = ids(db,
            ("SELECT id FROM pessoas ORDER BY " + DbLocal::ordemSemAcento(QStringLiteral("nome")).toUtf8())
                .constData());

        QList<int> lidos;
        DbLocal::OrdenacaoSemAcento ordenacao;
        sqlite3_stmt* ler = nullptr;
        QCOMPARE(
            sqlite3_prepare_v2(db, "SELECT id, nome FROM pessoas ORDER BY id", -1, &ler, nullptr), SQLITE_OK);
        while (sqlite3_step(ler) == SQLITE_ROW) {
            lidos << sqlite3_column_int(ler, 0);
            const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(ler, 1));
            ordenacao.acrescentar(
                texto ? QByteArrayView(texto, sqlite3_column_bytes(ler, 1)) : QByteArrayView());
        }
        sqlite3_finalize(ler);
        QList<int> local;
        for (const int i : ordenacao.ordem())
            local << lidos.at(i);

        QCOMPARE(local.size(), int(nomes.size()));
        QCOMPARE(local, doBanco);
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
