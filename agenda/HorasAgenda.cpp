#include "agenda/HorasAgenda.h"

namespace HorasAgenda {

int minutos(const QString& texto)
{
    if (texto.size() != 5 || texto.at(2) != QLatin1Char('h'))
        return -1;
    for (int i : {0, 1, 3, 4}) {
        if (!texto.at(i).isDigit() || texto.at(i).unicode() > '9')
            return -1;
    }
    const int h = texto.left(2).toInt();
    const int m = texto.mid(3, 2).toInt();
    if (h > 23 || m > 59)
        return -1;
    return h * 60 + m;
}

QString texto(int minutos)
{
    return QStringLiteral("%1h%2")
        .arg(minutos / 60, 2, 10, QLatin1Char('0'))
        .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

} // namespace HorasAgenda
