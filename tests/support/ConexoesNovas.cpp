/*
 * Registers an SQLite automatic extension, which runs for each new connection, and passes that
 * connection to the one callback kept in a global.
 */
#include "ConexoesNovas.h"

#include <sqlite3.h>

namespace {

std::function<void(sqlite3*)> g_aoAbrir;

int aoAbrirConexao(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    g_aoAbrir(db);
    return SQLITE_OK;
}

void (*const kEntrada)() = reinterpret_cast<void (*)()>(&aoAbrirConexao);

} // namespace

ConexoesNovas::ConexoesNovas(std::function<void(sqlite3*)> aoAbrir)
{
    g_aoAbrir = std::move(aoAbrir);
    // Registered only after the callback is set, since another thread may open a connection at
    // once.
    sqlite3_auto_extension(kEntrada);
}

ConexoesNovas::~ConexoesNovas()
{
    sqlite3_cancel_auto_extension(kEntrada);
    g_aoAbrir = nullptr;
}
