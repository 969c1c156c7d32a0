#include "ui/TextoRico.h"

namespace TextoRico {

QString dePlano(const QString& texto)
{
    // "<qt>" makes Qt read the whole text as rich text even when nothing in
    // it looks like a tag.
    return QStringLiteral("<qt>") + texto.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

} // namespace TextoRico
