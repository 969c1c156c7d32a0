/*
 * Wraps a page in a scroll area that reports the page's minimum width as its own and renews that
 * hint when the page gets a layout request.
 */
#include "shell/RolagemPagina.h"

#include <QEvent>
#include <QScrollBar>

RolagemPagina::RolagemPagina(QWidget* pagina, QWidget* pai)
    : QScrollArea(pai)
{
    setWidget(pagina);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pagina->installEventFilter(this);
}

QSize RolagemPagina::minimumSizeHint() const
{
    const QSize base = QScrollArea::minimumSizeHint();
    if (!widget())
        return base;
    // Room for the bar is counted even while it is hidden: a page of 600 and a bar of 16 give 616,
    // so the bar can appear without squeezing the page.
    const int largura
        = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return QSize(qMax(base.width(), largura), base.height());
}

bool RolagemPagina::eventFilter(QObject* objeto, QEvent* evento)
{
    // A new page, or one whose contents changed, may need another width: the
    // window's layout asks again.
    if (objeto == widget() && evento->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(objeto, evento);
}
