#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace Botao {

// A push button of `pai` with the tooltip `dica` (plain text of this
// program's own) that Enter does not press: in a window with several
// actions, Enter keeps to the window's own default.
QPushButton* semPadrao(const QString& texto, const QString& dica, QWidget* pai);

} // namespace Botao
