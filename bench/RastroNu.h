#pragma once

// The statements the program ran on its default connection, as SQLite
// expanded them with their bound values, and their replay through the C API
// on a connection of its own: the bare time of the same reads. Statements
// that write are left out of the replay, so the bound is the reads alone.
#include "SqliteNu.h"

#include "db/LeituraDireta.h"

#include <QByteArray>
#include <QList>

#include <sqlite3.h>

class RastroNu {
public:
    RastroNu()
        : m_db(DbLocal::conexaoSqlite())
    {
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &RastroNu::anotar, this);
    }
    ~RastroNu() { parar(); }
    RastroNu(const RastroNu&) = delete;
    RastroNu& operator=(const RastroNu&) = delete;

    void parar()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        m_db = nullptr;
    }

    // The reads, in the order they ran.
    QList<QByteArray> leituras() const { return m_leituras; }

    // Runs each statement on `banco`: prepared, stepped through with every
    // column fetched, finalized.
    static void repetir(SqliteNu& banco, const QList<QByteArray>& comandos)
    {
        for (const QByteArray& sql : comandos) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(banco.conexao(), sql.constData(), int(sql.size()), &st, nullptr)
                != SQLITE_OK) {
                std::fprintf(stderr, "repetir: %s | %s\n", sqlite3_errmsg(banco.conexao()), sql.constData());
                continue;
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                SqliteNu::lerColunas(st);
            sqlite3_finalize(st);
        }
    }

private:
    static int anotar(unsigned tipo, void* contexto, void* comando, void*)
    {
        if (tipo != SQLITE_TRACE_STMT)
            return 0;
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(comando));
        if (!sql)
            return 0;
        const QByteArray texto = QByteArray(sql).trimmed();
        sqlite3_free(sql);
        const QByteArray inicio = texto.left(6).toUpper();
        if (inicio.startsWith("SELECT") || inicio.startsWith("WITH")
            || (inicio.startsWith("PRAGMA") && !texto.contains('=')))
            static_cast<RastroNu*>(contexto)->m_leituras.append(texto);
        return 0;
    }

    sqlite3* m_db = nullptr;
    QList<QByteArray> m_leituras;
};
