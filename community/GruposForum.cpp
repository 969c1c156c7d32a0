/*
 * Formats server dates for display and hands out the single notifier, which is built on first use.
 */
#include "community/GruposForum.h"

#include <QDateTime>

namespace GruposForum {

QString textoData(const QJsonValue& valor)
{
    // A null or non-string value reads as empty text, which does not parse, and so shows as a
    // dash.
    const QDateTime momento = QDateTime::fromString(valor.toString(), Qt::ISODateWithMs);
    if (!momento.isValid())
        return QStringLiteral("-");
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

Notificador* Notificador::instancia()
{
    static Notificador notificador;
    return &notificador;
}

} // namespace GruposForum
