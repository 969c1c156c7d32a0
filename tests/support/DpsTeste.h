#pragma once

#include "nfse/NfseDps.h"

#include <QMetaType>

#include <string>

// A change that a table row makes to a declaration before the test looks at
// it, and the byte strings the rows carry.
using AjusteDps = void (*)(NfseCore::Dps&);
Q_DECLARE_METATYPE(AjusteDps)
Q_DECLARE_METATYPE(std::string)

namespace DpsTeste {

// A declaration that passes every check: a CNPJ provider in situation 1 and a
// patient with a CPF; rows change it from here.
NfseCore::Dps valida();

} // namespace DpsTeste
