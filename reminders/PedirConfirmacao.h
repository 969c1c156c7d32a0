#pragma once

#include <QVariant>

namespace AvisosAutomaticos {

// The registration's confirmation-request setting (`pedir_confirmacao` of
// meu_cadastro) as one of 0, 1 or 2: a null value and anything other than 0
// or 2 give 1.
int normalizarPedirConfirmacao(const QVariant& valor);

} // namespace AvisosAutomaticos
