// The database fingerprint against a second implementation written here on
// sqlite3's C API, and the changes that must and must not move it.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "backup/ImpressaoBanco.h"
#include "db/DbLocal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The shortest %g text that reads back to the same double.
std::string realAqui(double d)
{
    char buf[64];
    // Seventeen significant digits bring any finite double back exactly, so the loop leaves a
    // matching text in `buf` even when it never breaks early. 0.1 stops at p = 1, 100000.0 stops
    // there too but as "1e+05", and 0.30000000000000004 needs all 17.
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, d);
        if (std::strtod(buf, nullptr) == d)
            break;
    }
    return buf;
}

// Names go into the SQL text because an identifier cannot be bound as a parameter. Inner quotes
// are doubled, so com "aspas" becomes "com ""aspas""".
std::string citado(const std::string& nome)
{
    std::string s = "\"";
    for (char c : nome)
        s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

// The same byte stream, read with sqlite3 alone.
QString impressaoAqui(const QString& caminho)
{
    sqlite3* db = nullptr;
    // Read-only, so a wrong path fails here instead of creating an empty database. A failed open
    // can still hand back a handle, which has to be closed.
    if (sqlite3_open_v2(caminho.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QString();
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Runs `sql` and passes each row to `cada`. The result is false when the statement does not
    // prepare, in which case `cada` was never called, or when stepping ends in anything but
    // SQLITE_DONE. The table loop below relies on the first case to try another order without
    // having hashed a row.
    auto linhas = [db](const std::string& sql, const std::function<void(sqlite3_stmt*)>& cada) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW)
            cada(st);
        sqlite3_finalize(st);
        return r == SQLITE_DONE;
    };
    // The length comes from SQLite, not from a terminating zero, so text with an embedded zero
    // byte is kept whole. Not for NULL values, whose text pointer is null.
    auto texto = [](sqlite3_stmt* st, int i) {
        return std::string(
            reinterpret_cast<const char*>(sqlite3_column_text(st, i)), size_t(sqlite3_column_bytes(st, i)));
    };
    // The stream opens with the schema number as text: "v19" for kBase, "v0" for a database that
    // never set one.
    linhas("PRAGMA user_version",
        [&](sqlite3_stmt* st) { h.addData(QByteArray("v") + QByteArray::fromStdString(texto(st, 0))); });
    std::vector<std::string> tabelas;
    // The names are collected first and the tables read afterwards. ORDER BY makes the result
    // independent of the order of creation, and SQLite's internal tables stay out.
    linhas("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
        [&](sqlite3_stmt* st) { tabelas.push_back(texto(st, 0)); });
    // These names are left out only in their own table, `meu_cadastro` here and `cfg_app` below; a
    // column of the same name elsewhere still counts.
    const std::set<std::string> foraCadastro { "backup_ultimo_hash", "backup_ultimo_envio",
        "confirmacoes_desde", "recebimento_pagamentos_desde", "recebimento_ambiente_tela",
        "cadastro_servidor_pendente" };
    const std::set<std::string> foraApp { "janela_largura", "janela_altura", "janela_pos_x", "janela_pos_y" };
    bool ok = true;
    for (const std::string& t : tabelas) {
        // Skipped before its header is written, so neither its rows nor its columns reach the
        // hash.
        if (t == "avisos_situacao")
            continue;
        std::vector<std::string> cols;
        linhas("PRAGMA table_info(" + citado(t) + ")", [&](sqlite3_stmt* st) {
            const std::string c = texto(st, 1);
            if (!(t == "meu_cadastro" && foraCadastro.count(c)) && !(t == "cfg_app" && foraApp.count(c)))
                cols.push_back(c);
        });
        // With every column left out there is no header either. Going on would build a SELECT
        // without columns, which fails and would void the whole fingerprint.
        if (cols.empty())
            continue;
        std::string fluxo = "\x01" + t + "\x01";
        std::string sel;
        for (size_t i = 0; i < cols.size(); ++i) {
            // The two texts differ on purpose: the stream holds the name between plain quotes with
            // inner ones as they are, while the SELECT needs them doubled.
            fluxo += (i ? ",\"" : "\"") + cols[i] + "\"";
            sel += (i ? "," : "") + citado(cols[i]);
        }
        h.addData(QByteArray::fromStdString(fluxo));
        // A row is 0x02, then for each column a tag, the value and 0x03. The row (5, 'texto')
        // gives 0x02, "4:5", 0x03, "10:texto", 0x03.
        auto linha = [&](sqlite3_stmt* st) {
            h.addData("\x02");
            for (int i = 0; i < int(cols.size()); ++i) {
                // The case follows the storage class of each value, not the declared type of the
                // column, as SQLite lets one column hold several. This is what tells 5 ("4:5")
                // from '5' ("10:5").
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    h.addData("4:" + QByteArray::number(qint64(sqlite3_column_int64(st, i))));
                    break;
                case SQLITE_FLOAT:
                    h.addData("6:" + QByteArray::fromStdString(realAqui(sqlite3_column_double(st, i))));
                    break;
                case SQLITE_BLOB:
                    h.addData("12:"
                        + QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)),
                            sqlite3_column_bytes(st, i)));
                    break;
                // NULL writes the same bytes as an empty text, which reaches the default case and
                // also gives "10:".
                case SQLITE_NULL:
                    h.addData("10:");
                    break;
                default:
                    h.addData("10:" + QByteArray::fromStdString(texto(st, i)));
                }
                h.addData("\x03");
            }
        };
        const std::string base = "SELECT " + sel + " FROM " + citado(t) + " ORDER BY ";
        // A WITHOUT ROWID table has no rowid, so the first query fails to prepare and adds nothing
        // to the hash; the second then sorts by the first selected column. For the other tables
        // rowid order makes the position of a row part of the fingerprint.
        if (!linhas(base + "rowid", linha) && !linhas(base + "1", linha))
            ok = false;
    }
    sqlite3_close(db);
    // A table that could not be read in either order gives an empty result, never the hash of a
    // partial stream.
    return ok ? QString::fromLatin1(h.result().toHex()) : QString();
}

QString arquivo(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/impressao/") + nome;
}

// A database of its own at `caminho`, built by `sql` (statements separated
// by ";\n").
bool criar(const QString& caminho, const QString& sql)
{
    // The tests reuse file names from one data row to the next; a file left in place would make
    // the CREATE TABLE statements fail.
    QFile::remove(caminho);
    sqlite3* db = nullptr;
    const bool aberto = sqlite3_open(caminho.toUtf8().constData(), &db) == SQLITE_OK;
    char* erro = nullptr;
    // sqlite3_exec runs the statements one after the other and stops at the first error. Its
    // message is allocated by SQLite and must go back through sqlite3_free.
    const bool ok
        = aberto && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro) == SQLITE_OK;
    if (erro) {
        qWarning() << erro;
        sqlite3_free(erro);
    }
    sqlite3_close(db);
    return ok;
}

// The text ends in ";\n" so that a test can append a further statement. The columns of `valores`
// have no type, so values keep the storage class they were written with: 3.0 stays real.
// 9007199254740993 is 2^53 + 1, which a detour through double would change, and the blob holds a
// zero byte.
const char kBase[]
    = "PRAGMA user_version = 19;\n"
      "CREATE TABLE meu_cadastro (id INTEGER PRIMARY KEY, nome TEXT, backup_ultimo_hash VARCHAR, "
      "backup_ultimo_envio VARCHAR, confirmacoes_desde TEXT, recebimento_pagamentos_desde TEXT, "
      "recebimento_ambiente_tela TEXT, cadastro_servidor_pendente INTEGER);\n"
      "INSERT INTO meu_cadastro VALUES (1, 'Dra. Ana', 'h', 'e', 'c', 'r', 't', 0);\n"
      "CREATE TABLE cfg_app (id INTEGER PRIMARY KEY, tema TEXT, janela_largura INT, janela_altura INT, "
      "janela_pos_x INT, janela_pos_y INT);\n"
      "INSERT INTO cfg_app VALUES (1, 'claro', 800, 600, 10, 20);\n"
      "CREATE TABLE avisos_situacao (id INTEGER PRIMARY KEY, estado TEXT);\n"
      "INSERT INTO avisos_situacao VALUES (1, 'entregue');\n"
      "CREATE TABLE valores (a, b);\n"
      "INSERT INTO valores VALUES (5, 'texto'), (0.1, 1e300), (-2.5e-7, 100000.0), (NULL, ''), "
      "(x'00ff10', 9007199254740993), (3.0, 'ç😀');\n"
      "CREATE TABLE vazia (x);\n";

} // namespace

// Most checks compare the program's fingerprint with impressaoAqui. fluxoExato instead spells out
// the bytes, which also catches both implementations drifting the same way.
class TesteImpressaoBanco : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty name gives the folder itself. It must exist before criar() runs, as SQLite does not
    // create directories.
    void initTestCase() { QDir().mkpath(arquivo(QString())); }

    // The program's own schema with data of every type, plus the awkward
    // tables, read both ways.
    void segundaImplementacao()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET nome = ?, backup_ultimo_hash = ? WHERE id = 1"),
            { QStringLiteral("Consultório \"Ana\" ç"), QStringLiteral("abc") }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TABLE \"com \"\"aspas\"\"\" (\"col \"\"x\"\"\" , y REAL)")));
        // Two rows: an integer beside a real that needs 17 digits, then a blob of 300000 bytes
        // beside a very small real.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO \"com \"\"aspas\"\"\" VALUES (?, ?), (?, ?)"),
                { 1, 0.30000000000000004, QByteArray(300000, '\x5a'), 1e-300 }));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TABLE sem_rowid (k TEXT PRIMARY KEY, v) WITHOUT ROWID")));
        // Inserted as b, a, c but read back as a, b, c through the ORDER BY 1 fallback.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO sem_rowid VALUES ('b', 2), ('a', 1.5), ('c', NULL)")));
        const QString caminho = DbLocal::caminhoBanco();
        // Closed so that both readers find the file without a live connection;
        // conexaoPadraoIntocada covers the open one.
        QSqlDatabase::database().close();

        const QString obtido = BackupNuvem::impressaoDoBanco(caminho);
        // Checked before the comparison because impressaoAqui returns an empty text on failure,
        // and two empty results would pass as equal. A SHA-256 in hex has 64 characters.
        QCOMPARE(obtido.size(), 64);
        QCOMPARE(obtido, impressaoAqui(caminho));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("backup_impressao")));

        QVERIFY(criar(arquivo(QStringLiteral("base.db")), QLatin1String(kBase)));
        QCOMPARE(BackupNuvem::impressaoDoBanco(arquivo(QStringLiteral("base.db"))),
            impressaoAqui(arquivo(QStringLiteral("base.db"))));
        AmbienteTeste::limparDados();
    }

    void oQueMudaEOQueNao_data()
    {
        // `mudanca` is SQL run on top of kBase in one of two otherwise equal databases; `muda`
        // says whether their fingerprints must then differ.
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<bool>("muda");
        QTest::newRow("colunas de envio")
            << "UPDATE meu_cadastro SET backup_ultimo_hash = 'x', backup_ultimo_envio = 'y', "
               "confirmacoes_desde = 'z', recebimento_pagamentos_desde = 'w', "
               "recebimento_ambiente_tela = 'v', cadastro_servidor_pendente = 1"
            << false;
        QTest::newRow("posição da janela") << "UPDATE cfg_app SET janela_largura = 1, janela_altura = 2, "
                                              "janela_pos_x = 3, janela_pos_y = 4"
                                           << false;
        QTest::newRow("situação dos avisos") << "INSERT INTO avisos_situacao VALUES (2, 'lido')" << false;
        QTest::newRow("páginas reorganizadas") << "VACUUM" << false;
        QTest::newRow("tema") << "UPDATE cfg_app SET tema = 'escuro'" << true;
        QTest::newRow("nome") << "UPDATE meu_cadastro SET nome = 'Dra. Ana '" << true;
        // The header gains ,"c" and each row one more "10:" field, so the change shows even
        // without a value.
        QTest::newRow("coluna nova só com NULL") << "ALTER TABLE valores ADD COLUMN c" << true;
        QTest::newRow("tabela vazia nova") << "CREATE TABLE outra (x)" << true;
        QTest::newRow("versão do esquema") << "PRAGMA user_version = 20" << true;
        QTest::newRow("inteiro 5 vira texto '5'") << "UPDATE valores SET a = '5' WHERE a = 5" << true;
        // Both write "10:", so this change is invisible by design of the stream.
        QTest::newRow("NULL vira texto vazio") << "UPDATE valores SET a = '' WHERE a IS NULL" << false;
        // The new value has 16 significant digits. Reals written with 15 would give 0.1 for both
        // and miss the change.
        QTest::newRow("real mínimo") << "UPDATE valores SET a = 0.1000000000000001 WHERE a = 0.1" << true;
        // The row comes back with a new rowid above the others and moves from first to last: same
        // rows, other order.
        QTest::newRow("ordem das linhas")
            << "DELETE FROM valores WHERE a = 5; INSERT INTO valores VALUES (5, 'texto')" << true;
    }
    void oQueMudaEOQueNao()
    {
        QFETCH(QString, mudanca);
        QFETCH(bool, muda);
        const QString a = arquivo(QStringLiteral("a.db"));
        const QString b = arquivo(QStringLiteral("b.db"));
        QVERIFY(criar(a, QLatin1String(kBase)));
        QVERIFY(criar(b, QLatin1String(kBase) + mudanca));
        const QString ia = BackupNuvem::impressaoDoBanco(a);
        const QString ib = BackupNuvem::impressaoDoBanco(b);
        // Without this, the rows that expect no change would also pass if both fingerprints came
        // back empty.
        QCOMPARE(ia.size(), 64);
        QCOMPARE(ib, impressaoAqui(b));
        QCOMPARE(ia != ib, muda);
    }

    // Tables are visited in SQLite's byte order of their names; a table of
    // left-out columns only gives nothing, one without rows its header only.
    void fluxoExato()
    {
        const QString s = arquivo(QStringLiteral("so-fora.db"));
        // Only left-out columns in `cfg_app`, so the expected stream goes straight from "v0" to
        // the header of `vazia`.
        QVERIFY(criar(s,
            QStringLiteral("CREATE TABLE cfg_app (janela_largura, janela_pos_x); "
                           "INSERT INTO cfg_app VALUES (1, 2); CREATE TABLE vazia (x)")));
        QCOMPARE(BackupNuvem::impressaoDoBanco(s),
            QString::fromLatin1(
                QCryptographicHash::hash("v0\x01vazia\x01\"x\"", QCryptographicHash::Sha256).toHex()));

        const QString a = arquivo(QStringLiteral("ordem-a.db"));
        const QString b = arquivo(QStringLiteral("ordem-b.db"));
        QVERIFY(criar(a,
            QStringLiteral(
                "CREATE TABLE b (x); CREATE TABLE a (x); CREATE TABLE Z (x); INSERT INTO a VALUES (1)")));
        QVERIFY(criar(b,
            QStringLiteral(
                "CREATE TABLE Z (x); CREATE TABLE a (x); CREATE TABLE b (x); INSERT INTO a VALUES (1)")));
        // The same three tables created in opposite orders. Uppercase Z (0x5a) sorts before a
        // (0x61), hence the order Z, a, b in the loop below.
        QCOMPARE(BackupNuvem::impressaoDoBanco(a), BackupNuvem::impressaoDoBanco(b));
        QByteArray fluxo = "v0";
        for (const char* t : { "Z", "a", "b" }) {
            fluxo += QByteArray("\x01") + t + "\x01\"x\"";
            // Only table `a` has a row. The literal is split after \x02 because a hex escape takes
            // every hex digit that follows, and "\x024" would be read as one escape.
            if (qstrcmp(t, "a") == 0)
                fluxo += "\x02"
                         "4:1\x03";
        }
        QCOMPARE(BackupNuvem::impressaoDoBanco(a),
            QString::fromLatin1(QCryptographicHash::hash(fluxo, QCryptographicHash::Sha256).toHex()));
    }

    void semImpressao_data()
    {
        QTest::addColumn<QByteArray>("conteudo"); // empty: no file at all
        QTest::newRow("sem arquivo") << QByteArray();
        QTest::newRow("texto qualquer")
            << QByteArray("isto não é um banco de dados, embora seja longo o bastante").repeated(200);
        // The explicit length keeps the zero byte that ends SQLite's 16-byte signature. The file
        // thus passes for a database by its first bytes and must be refused for what follows them.
        QTest::newRow("cabeçalho de SQLite e lixo")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\xee');
    }
    void semImpressao()
    {
        QFETCH(QByteArray, conteudo);
        const QString c = arquivo(QStringLiteral("nao-banco.db"));
        // The data rows share this name, and the one without content needs the file to be really
        // absent.
        QFile::remove(c);
        if (!conteudo.isEmpty())
            QVERIFY(BancoTeste::escreverLixo(c, conteudo));
        QVERIFY(BackupNuvem::impressaoDoBanco(c).isEmpty());
        // The side connection must be unregistered on the failure path too, not only after a
        // successful reading.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("backup_impressao")));
        QCOMPARE(QFile::exists(c), !conteudo.isEmpty()); // read-only: nothing is created
    }

    // The side connection never disturbs the program's own.
    void conexaoPadraoIntocada()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)")));
        // The transaction stays open across the fingerprint, with a name changed but not
        // committed.
        QVERIFY(BancoTeste::executar(QStringLiteral("BEGIN")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET nome = 'em andamento' WHERE id = 1")));
        const QString antes = BackupNuvem::impressaoDoBanco(DbLocal::caminhoBanco());
        QVERIFY(!antes.isEmpty());
        // Still seeing the uncommitted name shows that the program's connection was neither closed
        // nor rolled back.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1")).toString(),
            QStringLiteral("em andamento"));
        // COMMIT fails when no transaction is open, so its success confirms that the one begun
        // above survived.
        QVERIFY(BancoTeste::executar(QStringLiteral("COMMIT")));
        // The fingerprint moves only now, so `antes` was taken from the committed data and did not
        // include the pending name.
        QVERIFY(BackupNuvem::impressaoDoBanco(DbLocal::caminhoBanco()) != antes);
        AmbienteTeste::limparDados();
    }
};

ORVELA_TESTE_MAIN(TesteImpressaoBanco)
#include "tst_impressaobanco.moc"
