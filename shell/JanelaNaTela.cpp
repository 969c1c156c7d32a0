#include "shell/JanelaNaTela.h"

#include <algorithm>

QRect JanelaNaTela::ajustar(const QRect& moldura, const QRect& disponivel)
{
    if (disponivel.isEmpty())
        return moldura;
    QRect r(moldura.topLeft(),
        QSize(
            std::min(moldura.width(), disponivel.width()), std::min(moldura.height(), disponivel.height())));
    if (r.right() > disponivel.right())
        r.moveRight(disponivel.right());
    if (r.bottom() > disponivel.bottom())
        r.moveBottom(disponivel.bottom());
    if (r.left() < disponivel.left())
        r.moveLeft(disponivel.left());
    if (r.top() < disponivel.top())
        r.moveTop(disponivel.top());
    return r;
}
