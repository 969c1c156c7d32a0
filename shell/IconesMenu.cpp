/*
 * Paints the menu's icons in code, each on a square transparent pixmap of the side asked for. The
 * two calendar icons share a painter setup that scales a 100 x 100 canvas to that side, while
 * iconeEmoji draws its text directly in the pixmap's own coordinates.
 */
#include "shell/IconesMenu.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace IconesMenu {
namespace {

QPixmap transparente(int tamanho)
{
    // A new pixmap's contents are undefined, so it is filled before anything is painted over it.
    QPixmap pixmap(tamanho, tamanho);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Every coordinate of the drawings is on a 100 x 100 canvas.
void prepararPintor(QPainter& p, int tamanho)
{
    p.setRenderHint(QPainter::Antialiasing);
    // At 32 pixels the factor is 0.32, and a sheet 60 wide takes 19.2. The decimal 100.0 matters:
    // integer division would give 0 below 100.
    p.scale(tamanho / 100.0, tamanho / 100.0);
}

QPen caneta(const QColor& cor)
{
    return QPen(cor, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QIcon iconeAgendaDia(int tamanho)
{
    QPixmap pixmap = transparente(tamanho);
    {
        // Lives in an inner block so that painting has ended before the pixmap is handed to the
        // icon.
        QPainter p(&pixmap);
        prepararPintor(p, tamanho);

        // Drawn back to front, as later shapes cover earlier ones: two grey sheets, then the white
        // one further up and left.
        p.setPen(caneta(QColor(190, 190, 190)));
        p.setBrush(QColor(238, 238, 238));
        p.drawRoundedRect(QRectF(24, 20, 60, 60), 6, 6);
        p.drawRoundedRect(QRectF(19, 15, 60, 60), 6, 6);

        p.setPen(caneta(QColor(150, 150, 150)));
        p.setBrush(Qt::white);
        QPainterPath folha;
        folha.addRoundedRect(QRectF(12, 10, 60, 60), 6, 6);
        p.drawPath(folha);

        // Only the header's top corners are rounded.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 62, 62));
        QPainterPath topo;
        topo.addRoundedRect(QRectF(12, 10, 60, 16), 6, 6);
        // This square-cornered piece starts at y 16, where the 6-unit rounding that began at 10
        // ends. The union thus squares the lower corners and keeps the upper ones round.
        QPainterPath baixo;
        baixo.addRect(QRectF(12, 16, 60, 10));
        p.drawPath(topo.united(baixo).simplified());

        p.setPen(QColor(45, 45, 45));
        QFont fonte = p.font();
        // The painter's scale applies to text as well, so the number grows with the icon.
        fonte.setPointSizeF(30);
        fonte.setWeight(QFont::DemiBold);
        p.setFont(fonte);
        p.drawText(QRectF(12, 24, 60, 46), Qt::AlignCenter, QStringLiteral("18"));
    }
    return QIcon(pixmap);
}

QIcon iconeAgendaSemanal(int tamanho)
{
    QPixmap pixmap = transparente(tamanho);
    {
        QPainter p(&pixmap);
        prepararPintor(p, tamanho);
        p.setPen(Qt::NoPen);

        p.setBrush(QColor(130, 130, 130));
        for (int c : { 20, 35, 50, 65, 80 })
            p.drawEllipse(QRectF(c - 3, 5, 6, 6));

        p.setBrush(QColor(66, 133, 244));
        QPainterPath corpo;
        corpo.addRoundedRect(QRectF(10, 14, 80, 74), 8, 8);
        p.drawPath(corpo);

        // Seven squares, 8 wide and 10 apart, run from x 16 to 84, leaving 6 units on either side
        // of the blue body. The fourth is amber.
        for (int i = 0; i < 7; ++i) {
            p.setBrush(i == 3 ? QColor(255, 179, 0) : QColor(Qt::white));
            p.drawRoundedRect(QRectF(16 + 10 * i, 50, 8, 8), 2, 2);
        }
    }
    return QIcon(pixmap);
}

QIcon iconeEmoji(const QString& emoji, int tamanho)
{
    QPixmap pixmap = transparente(tamanho);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont fonte = p.font();
        // No scale is set here, so a larger `tamanho` widens the margin around the emoji and not
        // the emoji itself.
        fonte.setPointSizeF(12.4);
        p.setFont(fonte);
        p.drawText(pixmap.rect(), Qt::AlignCenter, emoji);
    }
    return QIcon(pixmap);
}

} // namespace IconesMenu
