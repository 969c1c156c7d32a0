#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;
class QSqlError;

// A write that fails because the disk is full, told as that. The database
// library calls it "database or disk is full", or only "disk I/O error" when
// its log, its shared-memory file or a lock could not be made, and either
// reads like a damaged practice; the professional has to hear that the disk
// is full, which folder it holds, and what to do.
namespace EspacoEmDisco {

// Below this many bytes left to this user, a write that failed there is
// taken to have failed for want of space: a page of the database, its
// shared-memory file or a lock file all fit many times over.
constexpr qint64 kMinimo = 1024 * 1024;

// Bytes this user may still write on the disk that holds `pasta` (the
// nearest existing folder above it when it does not exist yet); -1 when the
// system does not say.
qint64 livre(const QString& pasta);

// Whether the disk that holds `pasta` has less than kMinimo left.
bool cheio(const QString& pasta);

// Whether the database library's `erro`, of a write into `pasta`, came from
// want of space: its "full" code always (nothing past a full disk or the
// file's size cap is written), an I/O or opening failure when that disk is
// full.
bool faltou(const QSqlError& erro, const QString& pasta);

// "o disco da pasta <pasta> está cheio (<detalhe>)." and what to do. It
// begins in lower case, after the caller's own words ("Falha ao gerar
// backup: ..."); without `detalhe` there are no parentheses.
QString aviso(const QString& pasta, const QString& detalhe = QString());

// The text for a write into `pasta` that failed with `detalhe` (the
// system's or a file's own text): aviso with `detalhe` in parentheses when
// that disk is full, else `detalhe` as it is.
QString textoDaFalha(const QString& pasta, const QString& detalhe);

// The text for the database library's `erro` of a write into `pasta`: aviso
// with the library's text in parentheses when it came from want of space,
// else the library's text as it is.
QString textoDoErro(const QSqlError& erro, const QString& pasta);
// The same for a write through `db`, into its file's folder.
QString textoDoErro(const QSqlError& erro, const QSqlDatabase& db);
// The same for a write through the default connection (the practice's).
QString textoDoErro(const QSqlError& erro);

// For tests: measures with `medida` instead of asking the system (an empty
// function gives the system back).
void definirMedida(std::function<qint64(const QString& pasta)> medida);

} // namespace EspacoEmDisco
