#pragma once

#include <QRect>

class QWidget;

// Where a window saved on another screen, or with a size the screen cannot
// hold, is put: inside the area the desktop leaves free, never reset to the
// defaults.
namespace JanelaNaTela {

// `moldura` (the window with its frame) brought inside `disponivel`: first
// made no larger than the area, then moved just enough that none of it falls
// off. A frame that already fits comes back unchanged; an empty area changes
// nothing.
QRect ajustar(const QRect& moldura, const QRect& disponivel);

// Once `janela` is on screen with the frame the window system gave it, brings
// that frame inside the free area of its screen (as `ajustar` does) when it
// is not there. The saved size is the window's inside, and a frame known only
// once shown comes around it: a window saved as wide as the screen would
// otherwise come back wider than the screen by its borders. Checked once; a
// window the user moves later stays where it is put.
void manterNaTela(QWidget* janela);

} // namespace JanelaNaTela
