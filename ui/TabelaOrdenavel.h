#pragma once

#include <QList>
#include <QString>

class QTableWidget;

// A read-only list of whole rows, one selected at a time, sorted by a click
// on a column title, whose column widths and sort order come back in the
// next run (settings store "OrvelaKiv", key `chave`).
namespace TabelaOrdenavel {

// Sets the table up and restores the header state stored under `chave`. From
// then on the state is stored again when the user sorts or drags a border
// once the widths are the table's own: restored, or fitted to a first fill
// with rows (`ajustar`).
// The columns `nomes` hold names or free text (ColunasTabela::ajustar).
void preparar(QTableWidget* tabela, const QString& chave, const QList<int>& nomes);
// After a fill: from the first fill with rows on, the widths are stored when
// the user sorts or drags; applies the header's sort order again.
void ajustar(QTableWidget* tabela);

} // namespace TabelaOrdenavel
