#include "agenda/BlocoSemana.h"

#include "ui/Fmt.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTextLayout>
#include <QtMath>

namespace {

// The height the style gives each line it draws in `fonte`.
int alturaDaLinha(const QString& amostra, const QFont& fonte)
{
    QTextLayout layout(amostra, fonte);
    layout.beginLayout();
    const QTextLine linha = layout.createLine();
    layout.endLayout();
    return qMax(1, qCeil(linha.height()));
}

// `texto` wrapped to `largura` in at most `maximo` lines, the last one elided
// when the text goes on past it.
QStringList quebrar(
    const QString& texto, const QFontMetrics& medidas, const QFont& fonte, int largura, int maximo)
{
    // A name written by another program may be megabytes. No character is
    // narrower than a pixel, so what fills one line more than those drawn is
    // enough to know where the last one is elided.
    const QString parte = Fmt::cortarTexto(texto, (maximo + 1) * largura);
    QTextLayout layout(parte, fonte);
    QTextOption quebra;
    // A word wider than the day is broken, not cut at the block's edge.
    quebra.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(quebra);
    QStringList linhas;
    layout.beginLayout();
    for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
        linha.setLineWidth(largura);
        if (linhas.size() == maximo - 1) {
            linhas << medidas.elidedText(parte.mid(linha.textStart()).trimmed(), Qt::ElideRight, largura);
            break;
        }
        linhas << parte.mid(linha.textStart(), linha.textLength()).trimmed();
    }
    layout.endLayout();
    return linhas;
}

QStyle* estiloDe(const QStyleOptionViewItem& opcao)
{
    return opcao.widget ? opcao.widget->style() : QApplication::style();
}

} // namespace

BlocoSemana::BlocoSemana(QAbstractItemView* grade)
    : QStyledItemDelegate(grade)
    , m_grade(grade)
{
}

QStringList BlocoSemana::linhas(const QModelIndex& indice) const
{
    QStyleOptionViewItem opcao;
    opcao.initFrom(m_grade);
    opcao.widget = m_grade;
    opcao.rect = m_grade->visualRect(indice);
    opcao.font = m_grade->font();
    opcao.fontMetrics = m_grade->fontMetrics();
    initStyleOption(&opcao, indice);
    return linhasDaOpcao(opcao, indice.data(Qt::DisplayRole).toString());
}

void BlocoSemana::paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const
{
    QStyleOptionViewItem bloco = opcao;
    initStyleOption(&bloco, indice);
    const QStringList vistas = linhasDaOpcao(bloco, indice.data(Qt::DisplayRole).toString());
    if (vistas.isEmpty()) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    // Every line already fits the block: the style draws them as they are,
    // with the colours and selection of any cell.
    bloco.text = vistas.join(QChar::LineSeparator);
    bloco.features &= ~QStyleOptionViewItem::WrapText;
    estiloDe(bloco)->drawControl(QStyle::CE_ItemViewItem, &bloco, pintor, bloco.widget);
}

QStringList BlocoSemana::linhasDaOpcao(const QStyleOptionViewItem& opcao, const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char('\n'));
    if (partes.size() != 3)
        return {};
    const QString& horas = partes.at(0);
    const QString& nome = partes.at(1);
    const QString& servico = partes.at(2);

    // Where the style draws the text of a cell whose text may take all of it
    // (otherwise the style gives the text only the room it asks for), less
    // a margin at each side. That room does not depend on the text, which
    // the style would lay out whole to measure it.
    QStyleOptionViewItem celula = opcao;
    celula.features |= QStyleOptionViewItem::WrapText;
    celula.showDecorationSelected = true;
    celula.text = horas;
    const QStyle* estilo = estiloDe(opcao);
    const int margem = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opcao.widget) + 1;
    const QRect area = estilo->subElementRect(QStyle::SE_ItemViewItemText, &celula, opcao.widget)
                           .adjusted(margem, 0, -margem, 0);
    const int largura = qMax(1, area.width());
    const int cabem = qMax(1, area.height() / alturaDaLinha(horas, opcao.font));

    const QFontMetrics& medidas = opcao.fontMetrics;
    QStringList linhas { medidas.elidedText(horas, Qt::ElideRight, largura) };
    if (cabem == 1)
        return linhas;
    // One quarter hour has room for two lines: the name is what tells whose
    // booking it is, the service is in the tool tip.
    const bool comServico = cabem > 2;
    linhas += quebrar(nome, medidas, opcao.font, largura, comServico ? cabem - 2 : 1);
    if (comServico)
        linhas += quebrar(servico, medidas, opcao.font, largura, cabem - linhas.size());
    return linhas;
}
