/*
 * Encodes an id so that "a/b" becomes "a%2Fb"; dots pass through the encoding unchanged, so "."
 * and ".." are refused by name.
 */
#include "server/ApiHttp.h"

#include <QUrl>

namespace ApiHttp {

bool caminhoCom(const QString& prefixo, const QString& id, QString* caminho)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    *caminho = prefixo + QString::fromLatin1(QUrl::toPercentEncoding(id));
    return true;
}

} // namespace ApiHttp
