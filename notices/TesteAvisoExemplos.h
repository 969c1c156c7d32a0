#pragma once

#include <QString>

// The sample destinations the notice test dialog shows in its placeholders,
// tool tip and refusals.
namespace TesteAvisoExemplos {

inline QString celularBrasil()
{
    return QStringLiteral("(11) 98765-4321");
}

inline QString celularExterior()
{
    return QStringLiteral("+351912345678");
}

inline QString email()
{
    return QStringLiteral("voce@exemplo.com.br");
}

} // namespace TesteAvisoExemplos
