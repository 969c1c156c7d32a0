#include "ui/CelulaTabela.h"

CelulaTabela::CelulaTabela(const QString& texto, int tipo)
    : QTableWidgetItem(tipo)
    , m_texto(texto)
{
}

CelulaTabela* CelulaTabela::comDica(const QString& dica)
{
    m_dica = dica;
    return this;
}

CelulaTabela* CelulaTabela::comCor(const QVariant& cor)
{
    m_cor = cor;
    return this;
}

CelulaTabela* CelulaTabela::alinhada(int alinhamento)
{
    m_alinhamento = alinhamento;
    return this;
}

QVariant CelulaTabela::data(int papel) const
{
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_texto;
    case Qt::ToolTipRole:
        return m_dica;
    case Qt::ForegroundRole:
        return m_cor;
    case Qt::TextAlignmentRole:
        return m_alinhamento ? QVariant(m_alinhamento) : QVariant();
    default:
        return QTableWidgetItem::data(papel);
    }
}

void CelulaTabela::setData(int papel, const QVariant& valor)
{
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        m_texto = valor.toString();
        break;
    case Qt::ToolTipRole:
        m_dica = valor.toString();
        break;
    case Qt::ForegroundRole:
        m_cor = valor;
        break;
    case Qt::TextAlignmentRole:
        m_alinhamento = valor.toInt();
        break;
    default:
        break;
    }
    // The base tells the table (a copy of a role kept here is never read
    // back; only later changes go this way).
    QTableWidgetItem::setData(papel, valor);
}
