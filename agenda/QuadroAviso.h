#pragma once

#include <QString>

class QFrame;

// The look of the notice frames the home panel shows: chosen by object name,
// a translucent background with a 1-pixel border of the same colour and
// rounded corners, amber for something waiting on the professional.
namespace QuadroAviso {

// Names `quadro` `nome` and gives it the amber notice look.
void aplicarAmbar(QFrame* quadro, const QString& nome);

} // namespace QuadroAviso
