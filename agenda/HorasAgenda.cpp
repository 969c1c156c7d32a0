#include "agenda/HorasAgenda.h"

#include "ui/Fmt.h"

namespace HorasAgenda {

int minutos(const QString& texto)
{
    // Only a text that is exactly the written form of what it reads as counts.
    const int m = Fmt::horasParaMinutos(texto);
    return Fmt::minutosParaHoras(m) == texto ? m : -1;
}

} // namespace HorasAgenda
