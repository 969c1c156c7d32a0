#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where every dialog of the program opens: at the size it was designed for
// when the free area of its screen has room, otherwise at that size cut to
// the area, and always inside it, so no button ends up off a small laptop's
// screen. A dialog sized by its contents gets the same bound each time it is
// shown; what keeps its contents from growing past it (names elided, lists
// that do not size to their longest line) is the contents' own matter.
namespace DialogoNaTela {

// The size a dialog designed for `tamanho` opens at on a screen whose free
// area is `disponivel`, the window system adding `moldura` around it:
// `tamanho` when it fits with its frame, else each side cut to what the area
// leaves. An empty area changes nothing.
QSize caber(const QSize& tamanho, const QRect& disponivel, const QMargins& moldura);

// Gives `dialogo` its designed size `tamanho`, cut to the free area of the
// screen it opens on (caber), and keeps it inside that area each time it is
// shown, as manterNaTela does. Called once, where the dialog is built, in
// place of resize(). A null dialog is left alone.
void dimensionar(QWidget* dialogo, const QSize& tamanho);

// Each time `dialogo` is shown, its frame is made no larger than the free
// area of its screen and is put inside it. Contents that cannot shrink (a
// minimum size larger than the area) keep their minimum. Installing it more
// than once changes nothing; a null dialog is left alone.
void manterNaTela(QWidget* dialogo);

} // namespace DialogoNaTela
