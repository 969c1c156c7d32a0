#pragma once

#include <QList>
#include <QString>

class QTableView;

// Remembers the column widths of a table view from one run to the next, in
// the application's default settings store, under a key made from the
// table's column titles (tables with the same titles share their widths).
// A screen calls lembrarLarguras once, after setting its model and the
// header's resize modes; the rest happens through the model's signals.
namespace ColunasTabela {

// Remembers `colunas`, or, when none are named, every column whose section
// is in ResizeToContents mode; those become Interactive so the user can drag
// them. Does nothing for a view without model or without such columns. A
// width the user drags is kept: a first sizing that comes later leaves it,
// and semCortar never changes it. A cell the column cuts shows its whole
// text in its tool tip (DicaTextoCortado).
void lembrarLarguras(QTableView* tabela, QList<int> colunas = {});
// Asks for a restore on the next turn of the event loop; at most one is
// pending per view, and none once the view's widths are in place.
void agendarRestauracao(QTableView* tabela, const QList<int>& colunas);
// Applies the stored widths now (or sizes the columns to their contents when
// nothing fits), once per view, and from then on saves every resize. With
// nothing stored and no rows yet it waits for rows, so the first sizing sees
// real contents. A last section that stretches is not given a stored width:
// it takes what the other columns leave.
void restaurar(QTableView* tabela, const QList<int>& colunas);
// Makes the first sizing of `tabela` (nothing stored yet) wait, as for an
// empty list, until a fill shows some text in `coluna`: rows that are all
// blank there (a day of free times only, in the day's agenda) size the
// columns for now, but neither store widths nor end the wait. Called before
// the first fill.
void aguardarTexto(QTableView* tabela, int coluna);
// Stores the width of every section of the view under `chave`.
void salvar(QTableView* tabela, const QString& chave);
// Keeps `colunas` of a view already given to lembrarLarguras never narrower
// than what they show: once the widths are in place, and again after every
// change of rows and every scroll, a column narrower than its title or the
// cells on screen grows to fit them (and the widths are stored as after a
// drag). Widths sized on a first visit to an empty list, or to shorter
// texts, thus follow the texts that come later; no column is ever narrowed,
// and one the user dragged in this run stays as they left it.
void semCortar(QTableView* tabela, const QList<int>& colunas);

} // namespace ColunasTabela
