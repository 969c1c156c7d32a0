#pragma once

#include <QString>

class QTableView;

// What a user sees of a table's columns: a cell whole or cut, a sideways
// scroll bar, the tool tip over a cell.
namespace ColunasTeste {

// True when the column of the cell (`linha`, `coluna`) is at least as wide as
// the cell's delegate asks to draw it whole, and the view draws its cells on
// one line (a text that does not fit elides instead of wrapping).
bool inteira(const QTableView* vista, int linha, int coluna);
// True when every shown column is inside the view's width: no sideways
// scroll bar, nothing behind it.
bool semRolagemLateral(const QTableView* vista);
// The tool tip a pause of the mouse over the cell shows; empty when none.
QString dica(QTableView* vista, int linha, int coluna);
// "linha, coluna: largura < pedida", for a failure message.
QString medidas(const QTableView* vista, int linha, int coluna);

} // namespace ColunasTeste
