#pragma once

#include "ui/Caixa.h"

#include <QStringList>

// The boxes shown since the last call of Caixa::mostradas, each as
// "title | text", oldest first; the record is emptied.
inline QStringList caixasVistas()
{
    QStringList vistas;
    for (const Caixa::Registro& c : Caixa::mostradas())
        vistas << c.titulo + QStringLiteral(" | ") + c.texto;
    return vistas;
}
