/*
 * Decides whether a failed write came from a full disk and words the message accordingly. The
 * textoDoErro overloads narrow from the default connection to a database and then to its file's
 * folder, where faltou weighs the error code and, for ambiguous codes, the space that livre
 * reports. Every measurement goes through livre, so a function set with definirMedida changes all
 * these answers at once.
 */
#include "db/EspacoEmDisco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <sys/statvfs.h>

namespace EspacoEmDisco {
namespace {

// SQLite's primary result codes (the low byte of an extended one).
constexpr int kSqliteIoErr = 10;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;

std::function<qint64(const QString&)>& medida()
{
    static std::function<qint64(const QString&)> m;
    return m;
}

qint64 livreNoSistema(const QString& pasta)
{
    QString existente = QDir::cleanPath(QDir(pasta).absolutePath());
    // Climbs to the nearest existing folder, since statvfs fails on a missing path: with only /a
    // present, /a/b/db is measured at /a. The root is its own parent, so the second test is what
    // ends the loop there.
    while (!QFileInfo::exists(existente) && existente != QDir::rootPath())
        existente = QFileInfo(existente).absolutePath();
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(existente).constData(), &info) != 0)
        return -1;
    // Both factors are widened before multiplying, so the product is computed in 64 bits. f_bavail
    // leaves out blocks reserved for privileged users.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

} // namespace

qint64 livre(const QString& pasta)
{
    return medida() ? medida()(pasta) : livreNoSistema(pasta);
}

bool cheio(const QString& pasta)
{
    const qint64 bytes = livre(pasta);
    // An unknown size (-1) counts as not full, and so does exactly 1048576 bytes.
    return bytes >= 0 && bytes < kMinimo;
}

bool faltou(const QSqlError& erro, const QString& pasta)
{
    bool numero = false;
    // The mask reduces an extended code to its primary one: 778 & 0xff is 10, an I/O error. An
    // empty or non-numeric code leaves numero false.
    const int codigo = erro.nativeErrorCode().toInt(&numero) & 0xff;
    if (!numero)
        return false;
    if (codigo == kSqliteFull)
        return true;
    return (codigo == kSqliteIoErr || codigo == kSqliteCantOpen) && cheio(pasta);
}

QString aviso(const QString& pasta, const QString& detalhe)
{
    // Both values go into one arg call, so a "%2" inside a folder name stays as text instead of
    // being replaced by the detail.
    return QStringLiteral(
        "o disco da pasta %1 está cheio%2.\n\nLibere espaço nesse disco (apague ou leve para "
        "outro lugar arquivos de que não precisa e esvazie a lixeira) e tente de novo.")
        .arg(QDir::toNativeSeparators(pasta),
            detalhe.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detalhe.trimmed()));
}

QString textoDaFalha(const QString& pasta, const QString& detalhe)
{
    return cheio(pasta) ? aviso(pasta, detalhe) : detalhe;
}

QString textoDoErro(const QSqlError& erro, const QString& pasta)
{
    return faltou(erro, pasta) ? aviso(pasta, erro.text()) : erro.text();
}

QString textoDoErro(const QSqlError& erro, const QSqlDatabase& db)
{
    return textoDoErro(erro, QFileInfo(db.databaseName()).absolutePath());
}

QString textoDoErro(const QSqlError& erro)
{
    // The false keeps this lookup from opening the connection while an error is being reported.
    return textoDoErro(erro, QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

void definirMedida(std::function<qint64(const QString&)> m)
{
    medida() = std::move(m);
}

} // namespace EspacoEmDisco
