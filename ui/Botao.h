#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace Botao {

// A push button of `pai` with the tooltip `dica` (plain text of this
// program's own) that Enter does not press: in a window with several
// actions, Enter keeps to the window's own default.
QPushButton* semPadrao(const QString& texto, const QString& dica, QWidget* pai);

// How far a button made by `comFolga` keeps its text from each of its edges.
constexpr int kFolgaTexto = 10;

// A push button of `pai` whose text stays at least `kFolgaTexto` pixels clear
// of its left and right edges, with the font, theme and text it has at each
// moment; the style alone leaves a long text against the frame. A layout
// never gives it less.
QPushButton* comFolga(const QString& texto, QWidget* pai = nullptr);

// Makes `botao` `largura` pixels wide where its row has the room, and no
// narrower than its text where the row is short of it (a row of such buttons
// then fits a small window instead of pushing its last ones off-screen). A
// text wider than `largura` keeps the button as wide as the text.
void ateLargura(QPushButton* botao, int largura);

} // namespace Botao
