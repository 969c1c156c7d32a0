#pragma once

#include <QRect>

// Where a window saved on another screen, or with a size the screen cannot
// hold, is put: inside the area the desktop leaves free, never reset to the
// defaults.
namespace JanelaNaTela {

// `moldura` (the window with its frame) brought inside `disponivel`: first
// made no larger than the area, then moved just enough that none of it falls
// off. A frame that already fits comes back unchanged; an empty area changes
// nothing.
QRect ajustar(const QRect& moldura, const QRect& disponivel);

} // namespace JanelaNaTela
