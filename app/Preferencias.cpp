#include "app/Preferencias.h"

#include <QSettings>

namespace Preferencias {

QSettings& loja()
{
    static QSettings s(QStringLiteral("OrvelaKiv"), QStringLiteral("OrvelaKiv"));
    return s;
}

} // namespace Preferencias
