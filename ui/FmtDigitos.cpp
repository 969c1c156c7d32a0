#include "ui/FmtDigitos.h"

#include <QRegularExpression>

namespace Fmt {

QString digitos(const QString& texto)
{
    // Without Unicode properties \D also matches non-ASCII digits, so only
    // 0-9 survive.
    static const QRegularExpression naoDigito(QStringLiteral("\\D"));
    QString r = texto;
    r.remove(naoDigito);
    return r;
}

QString semMascaraVazia(const QString& texto)
{
    static const QString separadores = QStringLiteral(".-/()_:,");
    for (const QChar c : texto) {
        if (!c.isSpace() && !separadores.contains(c))
            return texto;
    }
    return QString();
}

} // namespace Fmt
