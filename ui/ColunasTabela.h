#pragma once

#include <QList>
#include <QString>

#include <functional>

class QTableView;

// The column widths of the program's tables: what they remember from one run
// to the next, and the one rule that keeps what a column shows readable.
//
// Memory: the widths of a table view live in the application's default
// settings store, under a key made from the table's column titles (tables
// with the same titles share their widths). A screen calls lembrarLarguras
// once, after setting its model and the header's resize modes; the rest
// happens through the model's signals. Tables that keep their header's state
// under a key of their own do the same through peloPrograma, definirBase and
// aoArrastar.
//
// Rule (ajustar): a column of amounts, dates, times, counts, phones,
// documents or the program's own short labels is never narrower than its
// widest text; a column of names or free text grows to its texts only up to
// what leaves every other column in view, never narrower than its title, and
// elides past that with the whole text in the cell's tool tip. Nothing the
// rule sizes is stored: only the widths the user drags are.
namespace ColunasTabela {

// Remembers `colunas`, or, when none are named, every column whose section
// is in ResizeToContents mode; those become Interactive so the user can drag
// them. Does nothing for a view without model or without such columns. A
// width the user drags is kept: a first sizing that comes later leaves it.
// A cell the column cuts shows its whole text in its tool tip
// (DicaTextoCortado).
void lembrarLarguras(QTableView* tabela, QList<int> colunas = {});
// Asks for a restore on the next turn of the event loop; at most one is
// pending per view, and none once the view's widths are in place.
void agendarRestauracao(QTableView* tabela, const QList<int>& colunas);
// Applies the stored widths now (or, when nothing fits, sizes the columns to
// their contents: by the rule's own measure, when the view has it), once per
// view, and from then on stores the widths whenever the user drags a border.
// With nothing stored and no rows yet it waits for rows, so the first sizing
// sees real contents. A last section that stretches is not given a stored
// width: it takes what the other columns leave.
void restaurar(QTableView* tabela, const QList<int>& colunas);
// Makes the first sizing of `tabela` (nothing stored yet) wait, as for an
// empty list, until a fill shows some text in `coluna`: rows that are all
// blank there (a day of free times only, in the day's agenda) size the
// columns for now but do not end the wait. Called before the first fill.
void aguardarTexto(QTableView* tabela, int coluna);
// Stores the width of every section of the view under `chave`.
void salvar(QTableView* tabela, const QString& chave);

// Applies the rule to `tabela`: the columns listed in `nomes` hold names or
// free text, every other shown column figures or short labels of the
// program. The view stops wrapping its cells (a text too long elides, whole
// in its tool tip), and its ResizeToContents sections become Interactive:
// the header's own sizing reads the first thousand rows only. The columns
// are measured once after each fill (the model's rows inserted, removed or
// reset, or cells changed: only the changed columns), by the longest texts
// in characters; a long list has its rows on screen and its last rows read
// first and the rest over the next idle turns of the event loop, once the
// view has painted them when rows came or went. They are
// laid out again whenever the view's width changes, and after every sizing
// made through peloPrograma. A Stretch section (or a stretching last one)
// keeps stretching: the rule leaves it its title's width, or its widest text
// when it is not in `nomes`. A Fixed section is left to the header. A column
// the user drags in this run stays as they left it. Calling it again (the
// table shows another set of columns) replaces the list and forgets the
// drags. Called after lembrarLarguras, which remembers the columns it finds
// in ResizeToContents mode. Does nothing for a view without model.
void ajustar(QTableView* tabela, const QList<int>& nomes = {});
// True once `ajustar` has been called for `tabela`.
bool comRegra(const QTableView* tabela);
// Tells the rule where the widths now on the header come from: stored by an
// earlier run (`guardadas`), so each column is kept at least that wide
// (names only while every column fits), or the program's defaults, so the
// texts alone size the columns.
void definirBase(QTableView* tabela, bool guardadas);
// Runs `dimensionar`, which resizes sections of `tabela` the program's way
// (a restored state, a first fit): those resizes are not the user's, so
// aoArrastar does not see them. The rule, when the view has it, lays the
// columns out again on top of them once the event loop runs: what the
// caller stores right after is what `dimensionar` did.
void peloPrograma(QTableView* tabela, const std::function<void()>& dimensionar);
// Calls `quandoArrastar` after each resize of a section of `tabela` that the
// user made (a dragged or double-clicked border; a test's resizeSection):
// not one made by the rule or through peloPrograma, nor a stretching
// section following the window.
void aoArrastar(QTableView* tabela, const std::function<void()>& quandoArrastar);
// True when the user has resized `coluna` of `tabela` in this run.
bool arrastada(const QTableView* tabela, int coluna);

} // namespace ColunasTabela
