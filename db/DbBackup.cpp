#include "db/DbBackup.h"

#include "app/Relogio.h"
#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace DbBackup {
namespace {

// The daily copies: "db-" + day + "-" + hour + "h" + minute + ".db".
const QString kPadraoDiario = QStringLiteral("db-[0-9][0-9]-[0-9][0-9]h[0-9][0-9].db");

// A copy fails with the database's own word for it ("database or disk is
// full" is what a damaged file gives too): a check of the file says whether
// the real cause is damage, and only a whole file's failure is the disk's.
QString causaDaFalha(QSqlDatabase& db, const QSqlError& erro)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA quick_check(1)")) && q.next()
        && q.value(0).toString() != QLatin1String("ok"))
        return QStringLiteral("o banco de dados está danificado (%1)").arg(q.value(0).toString());
    return EspacoEmDisco::textoDoErro(erro, DbLocal::pastaBackup());
}

// Outside the day pattern, so a copy left half-written by a crash is never
// taken for a daily copy.
QString caminhoTemporario()
{
    return DbLocal::pastaBackup() + QStringLiteral("/db-copia-em-andamento.tmp");
}

bool falhar(QString* erro, const QString& motivo)
{
    const QString texto = QStringLiteral("Falha ao gerar backup: %1").arg(motivo);
    qWarning().noquote() << "DbBackup::executar falhou:" << motivo;
    if (erro)
        *erro = texto;
    return false;
}

} // namespace

bool executar(QString* erro)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen()) {
        if (erro)
            *erro = QStringLiteral("Banco de dados não está aberto.");
        return false;
    }

    const QString pasta = DbLocal::pastaBackup();
    ArquivosPrivados::criarPasta(pasta); // a failure shows as the copy failing

    const QDateTime agora = Relogio::agora();
    const QString dia = agora.toString(QStringLiteral("dd"));
    const QString nome
        = QStringLiteral("db-%1-%2h%3.db")
              .arg(dia, agora.toString(QStringLiteral("HH")), agora.toString(QStringLiteral("mm")));
    const QString destino = pasta + QLatin1Char('/') + nome;
    const QString temporario = caminhoTemporario();

    DbLocal::removerComDiarios(temporario);
    QString motivo;
    // Created empty and owner-only first: the copy never exists readable by others.
    if (!ArquivosPrivados::criarArquivo(temporario, &motivo))
        return falhar(erro, EspacoEmDisco::textoDaFalha(pasta, motivo));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(temporario);
    if (!q.exec()) {
        const QSqlError falha = q.lastError();
        DbLocal::removerComDiarios(temporario);
        return falhar(erro, causaDaFalha(db, falha));
    }
    // rename(2) replaces a copy taken earlier in the same minute atomically.
    if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(destino).constData()) != 0) {
        const QString causa = QString::fromLocal8Bit(std::strerror(errno));
        DbLocal::removerComDiarios(temporario);
        return falhar(erro, causa);
    }

    // Only now that the new copy is in place do the older ones of this day
    // number go (an earlier one today, or the same day of an earlier month).
    const QStringList doDia
        = QDir(pasta).entryList({ QStringLiteral("db-%1-*.db").arg(dia) }, QDir::Files | QDir::CaseSensitive);
    for (const QString& antigo : doDia)
        if (antigo != nome)
            QFile::remove(pasta + QLatin1Char('/') + antigo);
    return true;
}

void removerCopiaInterrompida()
{
    DbLocal::removerComDiarios(caminhoTemporario());
}

QString copiaDiariaMaisRecente()
{
    const QFileInfoList copias
        = QDir(DbLocal::pastaBackup())
              .entryInfoList({ kPadraoDiario }, QDir::Files | QDir::CaseSensitive, QDir::Time);
    return copias.isEmpty() ? QString() : copias.first().absoluteFilePath();
}

} // namespace DbBackup
