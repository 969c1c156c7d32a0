#include "agenda/CabecalhoSemana.h"

#include <QAbstractItemModel>

namespace {

constexpr int kAlinhamento = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

CabecalhoSemana::CabecalhoSemana(QWidget* pai)
    : QHeaderView(Qt::Horizontal, pai)
{
    setDefaultAlignment(Qt::Alignment(kAlinhamento));
    // Wrapped, not cut short with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    setSectionResizeMode(QHeaderView::Stretch);
    // A narrower share wraps a title into more lines: the height is asked
    // again, and the grid lays out the new one.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        headerDataChanged(orientation(), 0, count() - 1);
        emit geometriesChanged();
    });
}

void CabecalhoSemana::medirTitulos(const QList<bool>& comMotivo)
{
    // The base class measures a title unwrapped: its widest line plus the
    // style's padding.
    int menor = 0;
    for (int secao = 0; secao < count(); ++secao)
        if (!comMotivo.value(secao))
            menor = qMax(menor, QHeaderView::sectionSizeFromContents(secao).width());
    setMinimumSectionSize(menor > 0 ? menor : -1);
}

QSize CabecalhoSemana::sectionSizeFromContents(int secao) const
{
    QSize tamanho = QHeaderView::sectionSizeFromContents(secao);
    const QString texto = titulo(secao);
    const QFontMetrics fm = medidas(secao);
    const QSize inteiro = fm.size(0, texto);
    const int largura = sectionSize(secao) - (tamanho.width() - inteiro.width());
    if (largura <= 0 || largura >= inteiro.width())
        return tamanho;
    const int quebrado = fm.boundingRect(QRect(0, 0, largura, 1 << 20), kAlinhamento, texto).height();
    tamanho.setHeight(tamanho.height() + qMax(0, quebrado - inteiro.height()));
    return tamanho;
}

QString CabecalhoSemana::titulo(int secao) const
{
    return model() ? model()->headerData(secao, orientation(), Qt::DisplayRole).toString() : QString();
}

QFontMetrics CabecalhoSemana::medidas(int secao) const
{
    const QVariant fonte = model() ? model()->headerData(secao, orientation(), Qt::FontRole) : QVariant();
    return fonte.isValid() ? QFontMetrics(fonte.value<QFont>()) : fontMetrics();
}
