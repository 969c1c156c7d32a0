#include "backup/CopiaDeTrabalho.h"

#include "db/DbLocal.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace BackupNuvem {

QString caminhoCopiaDeTrabalho()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QStringLiteral("/.backup-copia.db");
}

void removerCopiaDeixada()
{
    const QString copia = caminhoCopiaDeTrabalho();
    const QFileInfo arquivo(copia);
    const QFileInfo diario(copia + QStringLiteral("-journal"));
    if (!arquivo.exists() && !arquivo.isSymLink() && !diario.exists())
        return;
    DbLocal::removerComDiarios(copia);
    qInfo().noquote() << "[BackupNuvem] cópia de trabalho de um envio interrompido apagada:"
                      << QDir::toNativeSeparators(copia);
}

} // namespace BackupNuvem
