#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>
#include <vector>

// Draws a column of a few labels repeated from row to row (a send's status,
// a kind) as the view's own delegate does, each label laid out once instead
// of at every paint of every cell. A label with a colour emoji ("✅ Lido") is
// costly to lay out: the font engine keeps no metrics of colour glyphs, so
// each layout decodes the glyph's image again, three times per cell painted.
// A cell with a check box, an icon, wrapping or a label too long for it is
// drawn by the view's own delegate.
class DelegadoRotulos : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

private:
    struct Rotulo {
        QString texto;
        QFont fonte;
        int largura; // of the line the label is laid out on
        int alinhamento;
        QTextLayout layout;
    };
    const Rotulo& rotulo(const QString& texto, const QFont& fonte, int largura, int alinhamento,
        Qt::LayoutDirection direcao) const;

    mutable std::vector<std::unique_ptr<Rotulo>> m_rotulos;
};
