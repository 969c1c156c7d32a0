#include "agenda/Feriados.h"

namespace Feriados {

QDate pascoa(int ano)
{
    // The Gregorian computus (Meeus/Jones/Butcher): golden number, century
    // corrections for the leap-year rule and for the Moon's drift, then the
    // Sunday after the Paschal full moon.
    const int a = ano % 19;
    const int b = ano / 100;
    const int c = ano % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31;
    const int dia = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(ano, mes, dia);
}

} // namespace Feriados
