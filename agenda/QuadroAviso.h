#pragma once

#include <QString>

class QFrame;
class QVBoxLayout;

// The look of the notice frames the home panel shows: chosen by object name,
// a translucent background with a 1-pixel border of the same colour and
// rounded corners, amber for something waiting on the professional.
namespace QuadroAviso {

// Names `quadro` `nome`, gives it the amber notice look and a bold heading
// `titulo`, and returns the layout below the heading that holds its lines.
QVBoxLayout* montarAmbar(QFrame* quadro, const QString& nome, const QString& titulo);

// Deletes every line of `linhas`.
void esvaziar(QVBoxLayout* linhas);

} // namespace QuadroAviso
