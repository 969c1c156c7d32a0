#pragma once

#include <QString>

namespace Fmt {

// The ASCII digits of a text, in order. Shared by the CPF checks and the
// typing masks so that both read a field the same way.
QString digitos(const QString& texto);

} // namespace Fmt
