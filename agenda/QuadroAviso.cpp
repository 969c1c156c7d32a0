#include "agenda/QuadroAviso.h"

#include <QFrame>

namespace QuadroAviso {

void aplicarAmbar(QFrame* quadro, const QString& nome)
{
    quadro->setObjectName(nome);
    quadro->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: rgba(176, 137, 0, 40); "
                                         "border: 1px solid rgb(176, 137, 0); border-radius: 8px; }")
                              .arg(nome));
}

} // namespace QuadroAviso
