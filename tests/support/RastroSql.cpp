/*
 * Has SQLite call anotar as a statement starts, adding its text to m_comandos. SQLite keeps a bare
 * pointer to that list, so the destructor must remove the callback.
 */
#include "RastroSql.h"

#include "db/LeituraDireta.h"

#include <sqlite3.h>

namespace {

int anotar(unsigned tipo, void* contexto, void*, void* texto)
{
    // The text keeps its placeholders unexpanded: com can find table names but not bound values.
    if (tipo == SQLITE_TRACE_STMT)
        static_cast<QStringList*>(contexto)->append(QString::fromUtf8(static_cast<const char*>(texto)));
    return 0;
}

} // namespace

RastroSql::RastroSql()
{
    if (sqlite3* db = DbLocal::conexaoSqlite())
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, anotar, &m_comandos);
}

RastroSql::~RastroSql()
{
    if (sqlite3* db = DbLocal::conexaoSqlite())
        sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

QStringList RastroSql::com(const QString& trecho) const
{
    return m_comandos.filter(trecho, Qt::CaseInsensitive);
}
