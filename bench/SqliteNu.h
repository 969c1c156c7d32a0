#pragma once

// The bare reads a benchmark compares the program with: statements run
// through SQLite's C API on a connection of their own to the same file, every
// column of every row fetched once, nothing built from them.

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

class SqliteNu {
public:
    explicit SqliteNu(const QString& caminho)
    {
        if (sqlite3_open_v2(caminho.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite3_open_v2: %s\n", sqlite3_errmsg(m_db));
        // The program's own cache settings, so both read with the same memory.
        sqlite3_exec(
            m_db, "PRAGMA cache_size = -20000; PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    }
    ~SqliteNu()
    {
        finalizar();
        sqlite3_close(m_db);
    }
    SqliteNu(const SqliteNu&) = delete;
    SqliteNu& operator=(const SqliteNu&) = delete;

    sqlite3* conexao() const { return m_db; }

    // Prepares `sql` once and keeps it for `executar`.
    sqlite3_stmt* preparar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(m_db));
        m_comandos.push_back(st);
        return st;
    }

    // Binds `valores` (integers or texts), steps through every row and
    // hands each one to `linha` (which may read its columns); with no
    // `linha`, every column is fetched in its stored type.
    template <typename Linha>
    static void executar(sqlite3_stmt* st, const std::vector<QVariant>& valores, Linha linha)
    {
        sqlite3_reset(st);
        for (size_t i = 0; i < valores.size(); ++i) {
            const QVariant& v = valores[i];
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, int(i + 1), v.toLongLong());
            else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st, int(i + 1), t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            linha(st);
    }

    static void executar(sqlite3_stmt* st, const std::vector<QVariant>& valores = {})
    {
        executar(st, valores, [](sqlite3_stmt* s) { lerColunas(s); });
    }

    // Fetches every column of the current row in its stored type.
    static void lerColunas(sqlite3_stmt* st)
    {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT:
                sqlite3_column_text(st, c);
                sqlite3_column_bytes(st, c);
                break;
            case SQLITE_BLOB:
                sqlite3_column_blob(st, c);
                sqlite3_column_bytes(st, c);
                break;
            default:
                break;
            }
        }
    }

    void finalizar()
    {
        for (sqlite3_stmt* st : m_comandos)
            sqlite3_finalize(st);
        m_comandos.clear();
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_comandos;
};
