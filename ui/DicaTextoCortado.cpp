/*
 * Adds tool tips to item views through an event filter on the view's viewport. Installing marks
 * the view and creates the filter object, which then sees the viewport's events before the view
 * does. It answers a tool tip request only for a cell too narrow for its text and lets other
 * events pass.
 */
#include "ui/DicaTextoCortado.h"

#include "ui/TextoRico.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace {

class Dica : public QObject {
public:
    explicit Dica(QAbstractItemView* vista)
        : QObject(vista)
        , m_vista(vista)
    {
        vista->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The type test comes first because the cast to QHelpEvent below is valid only for such an
        // event.
        if (evento->type() != QEvent::ToolTip || objeto != m_vista->viewport())
            return false;
        const auto* ajuda = static_cast<QHelpEvent*>(evento);
        const QModelIndex indice = m_vista->indexAt(ajuda->pos());
        if (!indice.isValid() || !indice.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString texto = indice.data(Qt::DisplayRole).toString();
        const QRect celula = m_vista->visualRect(indice);
        QStyleOptionViewItem opcao;
        opcao.initFrom(m_vista);
        opcao.rect = celula;
        opcao.font = m_vista->font();
        opcao.fontMetrics = m_vista->fontMetrics();
        const QAbstractItemDelegate* delegado = m_vista->itemDelegateForIndex(indice);
        // The delegate's preferred width is compared with the visible cell: 140 wanted in a column
        // of 100 shows the tip, exactly 100 does not.
        if (texto.isEmpty() || !delegado || delegado->sizeHint(opcao, indice).width() <= celula.width())
            return false;
        // A cell's text is often typed or sent from outside: a tool tip
        // would read it as markup.
        QToolTip::showText(ajuda->globalPos(), TextoRico::dePlano(texto), m_vista->viewport(), celula);
        return true;
    }

private:
    QAbstractItemView* m_vista;
};

} // namespace

void DicaTextoCortado::instalar(QAbstractItemView* vista)
{
    static const char* const kInstalada = "dicaTextoCortado";
    if (!vista || vista->property(kInstalada).toBool())
        return;
    vista->setProperty(kInstalada, true);
    // The view owns the filter as its parent, so both go together.
    new Dica(vista);
}
