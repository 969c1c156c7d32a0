#pragma once

#include <QIcon>
#include <QString>

// The pictures of the left menu: two drawn by the program itself, and an
// emoji turned into an icon for the other entries. All are square, of
// `tamanho` pixels, on a transparent background.
namespace IconesMenu {

// A tear-off day sheet with a red header and the day "18".
QIcon iconeAgendaDia(int tamanho);
// A week calendar: rings, a blue body and seven day cells, the fourth amber.
QIcon iconeAgendaSemanal(int tamanho);
// `emoji` drawn centred, at 12.4 points.
QIcon iconeEmoji(const QString& emoji, int tamanho);

} // namespace IconesMenu
