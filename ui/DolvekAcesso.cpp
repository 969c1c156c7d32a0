/*
 * Keeps one process-wide configuration record, built on first use, so reading it before it is
 * configured yields empty texts and callbacks.
 */
#include "ui/DolvekAcesso.h"

namespace DolvekAcesso {
namespace {

Configuracao& registro()
{
    static Configuracao c;
    return c;
}

} // namespace

void configurar(const Configuracao& c)
{
    registro() = c;
}

const Configuracao& configuracao()
{
    return registro();
}

QString nomeDoAberto()
{
    const Configuracao& c = registro();
    return c.nomeDoAberto.isEmpty() ? c.nomePrograma : c.nomeDoAberto;
}

} // namespace DolvekAcesso
