#pragma once

#include <string>

// The CPF and CNPJ check-digit rules on plain ASCII, without Qt, so that the
// text fields' checks and the invoice core (which works on standard byte
// strings) share one copy of the arithmetic.
namespace DigitosVerificadores {

// True when `digitos` is exactly eleven ASCII digits, not all the same, whose
// last two are the CPF check digits of the first nine.
bool cpfConfere(const std::string& digitos);
// True when `t` is exactly fourteen characters of 0-9 and A-Z, the last two
// digits, not all the same, with the CNPJ check digits (each character worth
// its code minus 48).
bool cnpjConfere(const std::string& t);
// Keeps 0-9 and A-Z, turns a-z into A-Z and drops every other byte.
std::string normalizarCnpj(const std::string& texto);

} // namespace DigitosVerificadores
