#pragma once

#include <QString>

#include <atomic>

// A SHA-256 of the logical content of an SQLite database file: its schema
// version, its tables (by name), their columns and every value in a fixed
// order, leaving out the server-derived table avisos_situacao and a few
// volatile columns of meu_cadastro and cfg_app. Two files with the same data
// give the same fingerprint whatever their pages.
namespace BackupNuvem {

// 64 lower-case hexadecimal digits, or empty when the file cannot be opened
// read-only or a table cannot be read. Reads on a side connection of its own
// ("backup_impressao"), removed before it returns; the default connection is
// never touched, so it may run on any thread (one call at a time). When
// `parar` is given and becomes true, the reading stops within a row and the
// result is empty.
QString impressaoDoBanco(const QString& caminhoArquivo, const std::atomic<bool>* parar = nullptr);

} // namespace BackupNuvem
