#pragma once

#include <QLabel>

// The heading every page of the main window opens with: bold, centred, plain
// text in the theme's text colour, never taller than it needs.
namespace TituloPagina {

// A new heading reading `texto`, owned by `pai`; the caller puts it in its layout.
QLabel* criar(const QString& texto, QWidget* pai);

} // namespace TituloPagina
