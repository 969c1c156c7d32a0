#pragma once

#include "nfse/NfseDps.h"

#include <string>

namespace NfseCore {

// Every problem of the record that the national service would refuse, one
// Portuguese message per line in a fixed order, with no line feed after the
// last; an empty text means the record is valid. Lengths are in bytes.
std::string validarDps(const Dps& dps);

// Appends the message to the list, after a line feed when the list is not
// empty.
void acrescentarErro(std::string& lista, const std::string& mensagem);

// One or more ASCII digits, optionally a full stop and one or two digits, and
// nothing else.
bool decimalValido(const std::string& texto);

} // namespace NfseCore
