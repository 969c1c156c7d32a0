#include "ui/ModeloEscolhas.h"

#include <utility>

ModeloEscolhas::ModeloEscolhas(QList<Escolha> escolhas, QObject* pai)
    : QAbstractListModel(pai)
    , m_escolhas(std::move(escolhas))
{
}

int ModeloEscolhas::rowCount(const QModelIndex& pai) const
{
    return pai.isValid() ? 0 : int(m_escolhas.size());
}

QVariant ModeloEscolhas::data(const QModelIndex& indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_escolhas.size())
        return QVariant();
    const Escolha& e = m_escolhas.at(indice.row());
    if (papel == Qt::DisplayRole || papel == Qt::EditRole)
        return e.nome;
    if (papel == Qt::UserRole)
        return e.id;
    return QVariant();
}
