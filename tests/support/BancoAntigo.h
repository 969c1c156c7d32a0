#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// Fixture databases of older schema versions, built from today's schema by
// undoing, newest first, what each numbered upgrade step changed. Upgrade
// tests open them with the real program code, so every path from an old file
// to the current version runs on a real file.
namespace BancoAntigo {

// Writes at `caminho` (which must not exist) a database as version `versao`
// (0 to 19) of the program left it, with "PRAGMA user_version" = `versao`, and
// then runs `extras` on it (rows of test data, a trigger...). False with
// `erro` on any failure.
bool criar(const QString& caminho, int versao, const QStringList& extras = {}, QString* erro = nullptr);

// Runs statements on the file at `caminho` through a side connection.
bool executar(const QString& caminho, const QStringList& sql, QString* erro = nullptr);

// Copies the database `origem` to `destino` while `sql` has just run on it
// in write-ahead mode: at `destino`, those changes sit only in its pending
// log ("-wal"), as after a crash. `destino` must not exist.
bool copiarComDiarioPendente(
    const QString& origem, const QString& destino, const QStringList& sql, QString* erro = nullptr);

// Writes at `caminho` a current database with a few thousand patients and
// one page in the middle overwritten: it opens, but its check fails.
bool criarDanificado(const QString& caminho, QString* erro = nullptr);

// The whole schema of `db` as sorted lines (tables with their columns in name
// order, named indexes with their columns), to compare two databases whose
// columns may sit in a different order.
QStringList descreverEsquema(QSqlDatabase& db);

// The same for the file at `caminho`, read through a side connection.
QStringList descreverEsquema(const QString& caminho);

} // namespace BancoAntigo
