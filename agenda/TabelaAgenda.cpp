/*
 * Builds and fills tables whose rows stand for records. The record id travels in column 0 under
 * Qt::UserRole, and both reading the selection and restoring it by id depend on that cell.
 */
#include "agenda/TabelaAgenda.h"

#include "ui/ColunasTabela.h"

#include <QHeaderView>
#include <QTableWidget>

namespace TabelaAgenda {

QTableWidget* criar(const QStringList& titulos, const QList<int>& nomes, QWidget* pai)
{
    auto* tabela = new QTableWidget(0, titulos.size(), pai);
    tabela->setHorizontalHeaderLabels(titulos);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->hide();
    QHeaderView* cabecalho = tabela->horizontalHeader();
    // The last column is left out because it stretches: with 4 titles, columns 0 to 2 fit their
    // contents.
    for (int c = 0; c + 1 < titulos.size(); ++c)
        cabecalho->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    cabecalho->setStretchLastSection(true);
    ColunasTabela::lembrarLarguras(tabela);
    ColunasTabela::ajustar(tabela, nomes);
    return tabela;
}

void limpar(QTableWidget* tabela, int linhas)
{
    // Changing the row count alone would leave old cells in the rows that remain; the headers
    // survive this call.
    tabela->clearContents();
    tabela->setRowCount(linhas);
}

QTableWidgetItem* definir(QTableWidget* tabela, int linha, int coluna, const QString& texto, int id)
{
    auto* item = new QTableWidgetItem(texto);
    if (coluna == 0)
        item->setData(Qt::UserRole, id);
    // The table takes ownership and deletes the item it replaces, so the returned pointer lasts
    // only until the cell is set again or cleared.
    tabela->setItem(linha, coluna, item);
    return item;
}

int linhaSelecionada(const QTableWidget* tabela)
{
    const QList<QTableWidgetItem*> itens = tabela->selectedItems();
    return itens.isEmpty() ? -1 : itens.first()->row();
}

int idSelecionado(const QTableWidget* tabela)
{
    // Without a selection the row is -1, for which item() gives null, so the result is -1 as well.
    const QTableWidgetItem* primeiro = tabela->item(linhaSelecionada(tabela), 0);
    return primeiro ? primeiro->data(Qt::UserRole).toInt() : -1;
}

void selecionar(QTableWidget* tabela, int id)
{
    for (int linha = 0; linha < tabela->rowCount(); ++linha) {
        // A row whose first cell was never set is skipped; when no id matches, the selection stays
        // as it was.
        const QTableWidgetItem* item = tabela->item(linha, 0);
        if (item && item->data(Qt::UserRole).toInt() == id) {
            tabela->selectRow(linha);
            return;
        }
    }
}

} // namespace TabelaAgenda
