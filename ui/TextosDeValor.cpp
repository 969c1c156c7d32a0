/*
 * Formats each distinct amount once and answers repeats from a hash kept per object.
 */
#include "ui/TextosDeValor.h"

#include "ui/Fmt.h"

QString TextosDeValor::texto(qint64 centavos)
{
    auto achado = m_textos.constFind(centavos);
    if (achado == m_textos.constEnd())
        achado = m_textos.insert(centavos, Fmt::centavosParaValor(centavos));
    return *achado;
}
