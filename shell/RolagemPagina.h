#pragma once

#include <QScrollArea>

// The frame of the main window's content area. A page taller than the window
// scrolls up and down in it, never sideways: the page always gets the
// frame's whole width, and the frame asks for the width its page needs, so
// the window is never made narrower than the page shown and none of the
// page's buttons or totals falls off its right edge. A page keeps to the
// window's width by letting its tables scroll inside themselves.
class RolagemPagina : public QScrollArea {
public:
    // Shows `pagina` (owned from now on) in a frame of `pai`.
    RolagemPagina(QWidget* pagina, QWidget* pai);

    // The page's minimum width, with room for the vertical scroll bar; the
    // height of a bare scroll area.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};
