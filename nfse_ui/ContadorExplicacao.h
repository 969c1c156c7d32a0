#pragma once

#include <QString>

// The counter under the explanation that goes to the national service with
// a cancellation or a substitution, which asks for at least 15 letters.
namespace ContadorExplicacao {

constexpr int kMinimoLetras = 15;

// Rich text: green with a tick from 15 letters on, amber with what is
// missing below that.
inline QString texto(int letras)
{
    if (letras >= kMinimoLetras)
        return QStringLiteral("<span style=\"color:#1E8449\">Explicação: %1 letras ✓</span>").arg(letras);
    return QStringLiteral("<span style=\"color:#B9770E\">Explicação: %1 letras — faltam %2.</span>")
        .arg(letras)
        .arg(kMinimoLetras - letras);
}

} // namespace ContadorExplicacao
