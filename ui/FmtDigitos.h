#pragma once

#include <QString>

namespace Fmt {

// The ASCII digits of a text, in order. Shared by the CPF checks and the
// typing masks so that both read a field the same way.
QString digitos(const QString& texto);

// A text made only of the separators and blanks of an input mask ("..-" of a
// CPF left blank, "//" of a date, "-" of a postal code) reads as empty; any
// text with something else in it comes back unchanged. For values as stored,
// wherever they are shown, checked or printed.
QString semMascaraVazia(const QString& texto);

} // namespace Fmt
