#include "ui/TextoRico.h"

#include <QUrl>

namespace TextoRico {

QString dePlano(const QString& texto)
{
    // "<qt>" makes Qt read the whole text as rich text even when nothing in
    // it looks like a tag.
    return QStringLiteral("<qt>") + texto.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</qt>");
}

QString link(const QString& endereco)
{
    const QUrl url(endereco.trimmed());
    const QString visto = endereco.toHtmlEscaped();
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return visto;
    return QStringLiteral("<a href=\"") + url.toString(QUrl::FullyEncoded).toHtmlEscaped()
        + QStringLiteral("\">") + visto + QStringLiteral("</a>");
}

} // namespace TextoRico
