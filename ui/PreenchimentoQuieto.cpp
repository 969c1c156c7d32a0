#include "ui/PreenchimentoQuieto.h"

#include <QTableWidget>

PreenchimentoQuieto::PreenchimentoQuieto(QTableWidget* tabela)
    : m_tabela(tabela)
    , m_quieto(tabela->model())
{
}

PreenchimentoQuieto::~PreenchimentoQuieto()
{
    m_quieto.unblock();
    QAbstractItemModel* modelo = m_tabela->model();
    const int linhas = modelo->rowCount();
    const int colunas = modelo->columnCount();
    if (linhas > 0 && colunas > 0)
        emit modelo->dataChanged(modelo->index(0, 0), modelo->index(linhas - 1, colunas - 1));
}
