#include "agenda/HorasAgenda.h"

#include "ui/Fmt.h"

namespace HorasAgenda {

namespace {

int digito(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

} // namespace

int minutos(const QString& texto)
{
    // The stored form itself, read without building texts: two ASCII digits,
    // 'h', two ASCII digits is its own written form exactly when the minutes
    // are under 60.
    if (texto.size() == 5 && texto.at(2) == u'h') {
        const int d[] = { digito(texto.at(0)), digito(texto.at(1)), digito(texto.at(3)), digito(texto.at(4)) };
        if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0 && d[3] >= 0) {
            const int m = d[2] * 10 + d[3];
            return m < 60 ? (d[0] * 10 + d[1]) * 60 + m : -1;
        }
    }
    // Any other text counts only when it is exactly the written form of what
    // it reads as.
    const int m = Fmt::horasParaMinutos(texto);
    return Fmt::minutosParaHoras(m) == texto ? m : -1;
}

} // namespace HorasAgenda
