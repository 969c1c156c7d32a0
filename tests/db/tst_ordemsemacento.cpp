// Names listed in the order a Brazilian reader expects, by the database
// itself, through the ORDER BY terms the list queries append, and by the same
// order computed in the program for names read without them, which must
// match the database's id by id.
#include "support/AmbienteTeste.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <utility>

namespace {

// Stands for a NULL name in the tables of expected orders.
const QString kNulo = QStringLiteral("<NULL>");

sqlite3* banco()
{
    return DbLocal::conexaoSqlite(QSqlDatabase::database(QStringLiteral("ordem")));
}

// Puts `nomes` (their UTF-8 bytes as stored, a null entry for NULL) in place
// of the table's rows, and returns their ids, in the same order; empty when
// a row could not be written.
QList<int> encher(const QByteArrayList& nomes)
{
    sqlite3* db = banco();
    if (!db || sqlite3_exec(db, "DELETE FROM pessoas", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    sqlite3_stmt* inserir = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO pessoas (nome) VALUES (?)", -1, &inserir, nullptr) != SQLITE_OK)
        return {};
    QList<int> ids;
    for (const QByteArray& n : nomes) {
        sqlite3_reset(inserir);
        if (n.isNull())
            sqlite3_bind_null(inserir, 1);
        else
            sqlite3_bind_text(inserir, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(inserir) != SQLITE_DONE) {
            ids.clear();
            break;
        }
        ids << int(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(inserir);
    return ids;
}

// The ids in the order the database gives them through its terms.
QList<int> idsDoBanco()
{
    const QByteArray sql
        = "SELECT id FROM pessoas ORDER BY " + DbLocal::ordemSemAcento(QStringLiteral("nome")).toUtf8();
    QList<int> r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(banco(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return { -1 };
    while (sqlite3_step(st) == SQLITE_ROW)
        r << sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return r;
}

// The ids in the order the program gives them: read as stored, in the order
// of the ids, and sorted by OrdenacaoSemAcento.
QList<int> idsDoPrograma()
{
    QList<int> lidos;
    DbLocal::OrdenacaoSemAcento ordenacao;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(banco(), "SELECT id, nome FROM pessoas ORDER BY id", -1, &st, nullptr)
        != SQLITE_OK)
        return { -1 };
    while (sqlite3_step(st) == SQLITE_ROW) {
        lidos << sqlite3_column_int(st, 0);
        const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        ordenacao.acrescentar(texto ? QByteArrayView(texto, sqlite3_column_bytes(st, 1)) : QByteArrayView());
    }
    sqlite3_finalize(st);
    return ordenacao.emOrdem(std::move(lidos));
}

// Many names drawn from the letters the folding treats apart (accented
// capitals and small letters, ASCII capitals, spaces, a letter outside the
// basic plane), each made unique by its number.
QByteArrayList nomesGerados()
{
    const QString letras = QStringLiteral("aAáÁàâãÃbBcCçÇeEéÉêiíÍoóÔõuúüÜzZ 😀");
    QByteArrayList nomes;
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
        nomes << (nome + QString::number(i)).toUtf8();
    }
    return nomes;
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
        QVERIFY(banco());
    }

    // The order a reader expects, given by the database and by the program
    // alike.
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

        QByteArrayList guardados;
        for (const QString& n : std::as_const(nomes))
            guardados << (n == kNulo ? QByteArray() : n.toUtf8());
        const QList<int> ids = encher(guardados);
        QCOMPARE(ids.size(), nomes.size());
        const auto nomesDe = [&](const QList<int>& ordem) {
            QStringList r;
            for (const int id : ordem)
                r << nomes.value(ids.indexOf(id), QStringLiteral("?"));
            return r;
        };
        QCOMPARE(nomesDe(idsDoBanco()), esperado);
        QCOMPARE(nomesDe(idsDoPrograma()), esperado);
    }

    // Names that the two ways could tell apart, each group in a table of its
    // own, then all of them together, and many drawn at random. A null entry
    // is a NULL name. The table has no unique index, so equal names (and two
    // NULLs) meet as well.
    void programaOrdenaComoOBanco_data()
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
        QTest::newRow("2.000 nomes gerados") << nomesGerados();
    }

    void programaOrdenaComoOBanco()
    {
        QFETCH(QByteArrayList, nomes);

        QCOMPARE(encher(nomes).size(), nomes.size());
        const QList<int> doPrograma = idsDoPrograma();
        QCOMPARE(doPrograma.size(), nomes.size());
        QCOMPARE(doPrograma, idsDoBanco());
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
