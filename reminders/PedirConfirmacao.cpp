#include "reminders/PedirConfirmacao.h"

namespace AvisosAutomaticos {

int normalizarPedirConfirmacao(const QVariant& valor)
{
    if (valor.isNull())
        return 1;
    bool ok = false;
    const int n = valor.toInt(&ok);
    return ok && (n == 0 || n == 2) ? n : 1;
}

} // namespace AvisosAutomaticos
