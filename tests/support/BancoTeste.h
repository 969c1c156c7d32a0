#pragma once

#include <QString>
#include <QVariant>

// The database as a test sees it: a file read apart from the program (`ler`,
// `escreverLixo`, which never touch the default connection) or the program's
// own default connection (`abrirNovo`, `executar`, `inserir`,
// `valor`).
namespace BancoTeste {

// The first column of the first row of `consulta` on `caminho`, opened read
// only; an invalid value when the file or the query cannot be read.
QVariant ler(const QString& caminho, const QString& consulta);

// Empty text when the file at `caminho` is a whole database (it opens read
// only and its quick check says "ok"), else what is wrong with it.
QString problema(const QString& caminho);

// Writes `bytes` to `caminho`, replacing it: a file that is not a database.
bool escreverLixo(const QString& caminho, const QByteArray& bytes = QByteArrayLiteral("isto não é um banco"));

// Empties the data folder and opens a new database there as the program's
// default connection; false, with the reason logged, when it cannot.
[[nodiscard]] bool abrirNovo();

// Runs `sql` on the default connection with `valores` bound in order; false,
// with the error and the statement logged, when it fails.
[[nodiscard]] bool executar(const QString& sql, const QVariantList& valores = {});

// Runs the INSERT `sql` like `executar` and gives the new row's id; -1 when
// it fails.
int inserir(const QString& sql, const QVariantList& valores = {});

// The first column of the first row of `sql` on the default connection; an
// invalid value when there is no row or the query fails.
QVariant valor(const QString& sql, const QVariantList& valores = {});

} // namespace BancoTeste
