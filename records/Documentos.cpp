#include "records/Documentos.h"

#include <QDir>

namespace Documentos {

QString pastaTemporaria()
{
    return QDir::tempPath() + QStringLiteral("/orvelakiv-documentos");
}

void limparPastaTemporaria()
{
    QDir(pastaTemporaria()).removeRecursively();
}

} // namespace Documentos
