#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The read-only lists of the agenda screens: one row selected at a time, the
// id of each row's record kept in its first cell, and the column widths
// remembered between runs.
namespace TabelaAgenda {

// A list with the column titles `titulos`; the last column takes the spare
// width. The columns `nomes` hold names or free text: they give way to the
// others when the width runs short (ColunasTabela::ajustar).
QTableWidget* criar(const QStringList& titulos, const QList<int>& nomes, QWidget* pai);
// Empties the list and gives it `linhas` rows.
void limpar(QTableWidget* tabela, int linhas);
// Puts `texto` in a cell; the first cell of a row also keeps `id`.
QTableWidgetItem* definir(QTableWidget* tabela, int linha, int coluna, const QString& texto, int id = -1);
// The selected row, -1 when none is.
int linhaSelecionada(const QTableWidget* tabela);
// The id kept in the selected row, -1 when no row is selected.
int idSelecionado(const QTableWidget* tabela);
// Selects the row whose id is `id`, when there is one.
void selecionar(QTableWidget* tabela, int id);

} // namespace TabelaAgenda
