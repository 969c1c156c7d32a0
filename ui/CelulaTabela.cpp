/*
 * Answers for text, tip, colour and alignment from the cell's own members and leaves other roles
 * to QTableWidgetItem. The chained setters write those members without notifying the table, so
 * they suit a cell not yet placed in one; later changes go through setData.
 */
#include "ui/CelulaTabela.h"

CelulaTabela::CelulaTabela(const QString& texto, int tipo)
    : QTableWidgetItem(tipo)
    , m_texto(texto)
{
}

CelulaTabela* CelulaTabela::comDica(const QString& dica)
{
    extras().dica = dica;
    return this;
}

CelulaTabela* CelulaTabela::comCor(const QVariant& cor)
{
    extras().cor = cor;
    return this;
}

CelulaTabela* CelulaTabela::alinhada(int alinhamento)
{
    m_alinhamento = alinhamento;
    return this;
}

// Allocates on first use, so it is for writers; data() tests m_extras itself and leaves a plain
// cell without the block.
CelulaTabela::Extras& CelulaTabela::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

QVariant CelulaTabela::data(int papel) const
{
    switch (papel) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_texto;
    case Qt::ToolTipRole:
        return m_extras ? m_extras->dica : QString();
    case Qt::ForegroundRole:
        return m_extras ? m_extras->cor : QVariant();
    case Qt::TextAlignmentRole:
        // Zero stands for "not set": the invalid value lets the view use its default.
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
        // Numbers become text here, so sorting puts "10" before "9".
        m_texto = valor.toString();
        break;
    case Qt::ToolTipRole:
        extras().dica = valor.toString();
        break;
    case Qt::ForegroundRole:
        extras().cor = valor;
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
