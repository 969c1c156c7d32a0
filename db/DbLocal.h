#pragma once

#include <QString>

class QSqlDatabase;

// The data folder and the local database: where everything lives on disk, and
// the one default connection every subsystem queries.
namespace DbLocal {

// The data folder: the user's generic data location + "/OrvelaKiv" when
// APPIMAGE is set and non-empty, otherwise the folder of the executable.
QString pastaDados();
// The database path, data folder + "/db/orvelakiv.db" (the folder is created).
QString caminhoBanco();
// The folder of the safety copies, data folder + "/db-backup" (not created).
QString pastaBackup();
// What a restart starts: the image named by APPIMAGE when it exists, else the
// running executable.
QString caminhoExecutavel();

// Removes the database file `caminho` with its journal and write-ahead files
// (what a copy cut short leaves behind). Failures are ignored.
void removerComDiarios(const QString& caminho);

// Runs `sql` on a short-lived connection of its own to the file `caminho`
// (which may write). False with the database's error text in `erro`.
bool executarAParte(const QString& caminho, const QString& sql, QString* erro = nullptr);

// Opens the default connection, creates missing tables, migrates the file to
// the current version and makes the indexes that only speed reads (a file
// that cannot take them still opens). On false, `erro` says why.
bool abrir(QString* erro = nullptr);

// "PRAGMA user_version" of `db` (0 when it cannot be read) / sets it.
int versaoEsquema(QSqlDatabase& db);
bool definirVersaoEsquema(QSqlDatabase& db, int versao);
// The schema version of the default connection, 0 when there is none.
int versaoAtual();

// The schema version this program writes.
constexpr int kVersaoEsquema = 19;

} // namespace DbLocal
