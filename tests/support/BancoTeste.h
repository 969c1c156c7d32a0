#pragma once

#include <QString>
#include <QVariant>

// Reading a database file as a test sees it, and files that only look like
// one. The program's default connection is never involved.
namespace BancoTeste {

// The first column of the first row of `consulta` on `caminho`, opened read
// only; an invalid value when the file or the query cannot be read.
QVariant ler(const QString& caminho, const QString& consulta);

// Writes `bytes` to `caminho`, replacing it: a file that is not a database.
bool escreverLixo(const QString& caminho, const QByteArray& bytes = QByteArrayLiteral("isto não é um banco"));

} // namespace BancoTeste
