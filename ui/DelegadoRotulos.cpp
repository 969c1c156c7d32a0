#include "ui/DelegadoRotulos.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

namespace {

// A few labels at a few column widths; past that the column holds no labels
// of the kind this delegate is for, and the layouts are made anew.
constexpr size_t kRotulos = 64;

} // namespace

void DelegadoRotulos::paint(
    QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    QStyleOptionViewItem o = opcao;
    initStyleOption(&o, indice);
    const QWidget* vista = o.widget;
    QStyle* estilo = vista ? vista->style() : QApplication::style();
    const QString texto = o.text;
    constexpr auto kOutros = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
        | QStyleOptionViewItem::WrapText;
    if (texto.isEmpty() || (o.features & kOutros) || (o.state & QStyle::State_Editing)
        || texto.contains(QChar::LineSeparator)) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    // Where and how the style writes an item's text (QCommonStyle): inside
    // its focus margins, on a line as wide as that, aligned within it.
    const int margem = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1;
    const QRect area = o.rect.adjusted(margem, 0, -margem, 0);
    const Rotulo& r = rotulo(texto, o.font, area.width(), int(o.displayAlignment), o.direction);
    if (r.layout.lineAt(0).naturalTextWidth() > area.width()) {
        QStyledItemDelegate::paint(pintor, opcao, indice); // elided
        return;
    }
    // The cell without its text: background, selection, focus.
    o.text.clear();
    estilo->drawControl(QStyle::CE_ItemViewItem, &o, pintor, vista);

    QPalette::ColorGroup grupo = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (grupo == QPalette::Normal && !(o.state & QStyle::State_Active))
        grupo = QPalette::Inactive;
    pintor->save();
    pintor->setClipRect(o.rect);
    pintor->setPen(o.palette.color(
        grupo, (o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const QRect linha = QStyle::alignedRect(
        Qt::LayoutDirectionAuto, o.displayAlignment, r.layout.boundingRect().size().toSize(), area);
    r.layout.draw(pintor, QPointF(area.x(), linha.top()));
    pintor->restore();
}

const DelegadoRotulos::Rotulo& DelegadoRotulos::rotulo(
    const QString& texto, const QFont& fonte, int largura, int alinhamento, Qt::LayoutDirection direcao) const
{
    for (const std::unique_ptr<Rotulo>& r : m_rotulos)
        if (r->largura == largura && r->alinhamento == alinhamento && r->texto == texto
            && r->layout.textOption().textDirection() == direcao && r->fonte == fonte)
            return *r;
    if (m_rotulos.size() >= kRotulos)
        m_rotulos.clear();
    std::unique_ptr<Rotulo> r(new Rotulo { texto, fonte, largura, alinhamento, QTextLayout(texto, fonte) });
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::ManualWrap);
    opcao.setTextDirection(direcao);
    opcao.setAlignment(QStyle::visualAlignment(direcao, Qt::Alignment(alinhamento)));
    r->layout.setTextOption(opcao);
    // Kept whole after it is laid out, so drawing it shapes nothing again.
    r->layout.setCacheEnabled(true);
    r->layout.beginLayout();
    QTextLine linha = r->layout.createLine();
    linha.setLineWidth(largura);
    linha.setPosition(QPointF(0, 0));
    r->layout.endLayout();
    m_rotulos.push_back(std::move(r));
    return *m_rotulos.back();
}
