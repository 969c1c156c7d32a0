#include "ui/Fmt.h"

namespace Fmt {

QString cortarTexto(QStringView texto, int limite)
{
    if (texto.size() <= limite)
        return texto.toString();
    const int n = texto.at(limite - 1).isHighSurrogate() ? limite - 1 : limite;
    return texto.left(n).toString() + QChar(0x2026);
}

} // namespace Fmt
