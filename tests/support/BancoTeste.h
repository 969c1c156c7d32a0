#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Small SQLite files for tests, written on a side connection of their own so
// the program's default connection is never involved.
namespace BancoTeste {

// Creates `caminho` (replacing any file there), runs `comandos` in order and
// sets "PRAGMA user_version" to `versao`. False when any step fails.
bool criar(const QString& caminho, int versao, const QStringList& comandos = {});

// The first column of the first row of `consulta` on `caminho`, opened read
// only; an invalid value when the file or the query cannot be read.
QVariant ler(const QString& caminho, const QString& consulta);

// Writes `bytes` to `caminho`, replacing it: a file that is not a database.
bool escreverLixo(const QString& caminho, const QByteArray& bytes = QByteArrayLiteral("isto não é um banco"));

} // namespace BancoTeste
