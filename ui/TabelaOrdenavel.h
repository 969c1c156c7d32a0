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
// once the widths are the user's own: restored, or fitted once by `ajustar`.
// The columns `nomes` hold names or free text (ColunasTabela::ajustar).
void preparar(QTableWidget* tabela, const QString& chave, const QList<int>& nomes);
// After a fill: fits the columns the first time there are rows (unless a
// state was restored) and applies the header's sort order again.
void ajustar(QTableWidget* tabela);

} // namespace TabelaOrdenavel
