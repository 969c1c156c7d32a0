#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws the bookings of the weekly grid. A booking's text is its time, its
// patient's name and its service, one per line ("08h00 - 08h50\nAna\nSessão"),
// drawn in the block of quarter hours it spans. A long name must not hide the
// rest, so the time and the service each take one line, elided when wider
// than the day; the name takes the lines between them, wrapped, its last
// visible line elided; a long service wraps into the lines a short name
// leaves. A block with room for two lines (one quarter hour) shows the time
// and the name, with room for one the time alone. Only what is drawn is cut:
// the cell keeps its whole text. Cells without text are drawn as usual.
class BlocoSemana : public QStyledItemDelegate {
public:
    explicit BlocoSemana(QAbstractItemView* grade);

    // The lines drawn for the cell at `indice` at the grid's current size;
    // empty for a cell without text.
    QStringList linhas(const QModelIndex& indice) const;

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

private:
    // The lines for `opcao`, already set up for its cell.
    static QStringList linhasDaOpcao(const QStyleOptionViewItem& opcao, const QString& texto);

    QAbstractItemView* m_grade;
};
