#pragma once

#include <QByteArray>

// The CNPJ rules on byte strings holding UTF-8, for code that handles the
// number outside a text field. They agree with Fmt::cnpjValido on every
// ASCII text; any non-ASCII byte is simply dropped.
namespace Cnpj {

// Keeps 0-9 and A-Z, turns a-z into A-Z and drops every other byte.
QByteArray normalizar(const QByteArray& texto);
// Check digits of the numeric or alphanumeric form; false for an empty text
// or fourteen equal characters.
bool valido(const QByteArray& texto);
// "XX.XXX.XXX/XXXX-XX" for fourteen characters after normalising; any other
// length comes back normalised. The check digits are not checked.
QByteArray formatar(const QByteArray& texto);

} // namespace Cnpj
