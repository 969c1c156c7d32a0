#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the tests of the backup state share: a fresh database with its
// registration row and a server token, and a search of every file that holds
// the database (the file, its write-ahead log, a daily copy and a compacted
// copy) for the bytes of a key.
namespace EstadoBackupTeste {

// A new database in the data folder with the row id 1, and the vault set up
// for that folder with `token` as the database copy of the server token.
[[nodiscard]] bool prepararBanco(const QString& token = QStringLiteral("tok-teste"));

// Sets the vault up, as the program does, with the registration row's
// token_api as its database copy (after prepararBanco), holding `token`.
[[nodiscard]] bool guardarTokenNoBanco(const QString& token);

// Switches the cloud backup on here as an activation leaves it: the switch,
// `chave` sealed and key ring number `versao`.
[[nodiscard]] bool ativarAqui(const QByteArray& chave, const QVariant& versao = 1);

// The files of the database and its copies that contain `chave` raw, as
// Base64 or as hexadecimal; empty when none does.
QStringList arquivosComChave(const QByteArray& chave);

} // namespace EstadoBackupTeste
