#pragma once

class QAbstractItemView;

// Cells cut short by their column's width show their whole text in the
// tool tip.
namespace DicaTextoCortado {

// From now on, the tool tip of a cell of `vista` whose text does not fit its
// column (elided to what fits) is the cell's whole text; a cell with a tool
// tip of its own keeps that one, and a cell shown whole has none. Does
// nothing for a null view, nor a second time for the same view.
void instalar(QAbstractItemView* vista);

} // namespace DicaTextoCortado
