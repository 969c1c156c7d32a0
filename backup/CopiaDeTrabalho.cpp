/*
 * Names the working copy, which sits in the database's own folder, and clears one left behind.
 * removerCopiaDeixada deletes whatever lies at that path, so it must not run while a copy is in
 * use.
 */
#include "backup/CopiaDeTrabalho.h"

#include "db/DbLocal.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BackupNuvem {

QString caminhoCopiaDeTrabalho()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-copia.db");
}

bool apagarTrabalho(const QString& caminho)
{
    QFile::remove(caminho);
    // Success means that nothing is found there afterwards, so a file that never existed also
    // counts.
    return !QFileInfo::exists(caminho);
}

void removerCopiaDeixada()
{
    const QString copia = caminhoCopiaDeTrabalho();
    const QFileInfo arquivo(copia);
    const QFileInfo diario(copia + QStringLiteral("-journal"));
    // exists() follows links and is false for a dangling one, hence the isSymLink test. A journal
    // left without its copy is also cleared.
    if (!arquivo.exists() && !arquivo.isSymLink() && !diario.exists())
        return;
    DbLocal::removerComDiarios(copia);
    if (!apagarTrabalho(copia)) {
        qWarning().noquote()
            << "[BackupNuvem] cópia de trabalho de um envio interrompido não pôde ser apagada:"
            << QDir::toNativeSeparators(copia);
        return;
    }
    qInfo().noquote() << "[BackupNuvem] cópia de trabalho de um envio interrompido apagada:"
                      << QDir::toNativeSeparators(copia);
}

} // namespace BackupNuvem
