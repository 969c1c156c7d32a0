/*
 * Judges a table's columns by asking the view how wide each cell wants to be and comparing that
 * with the header. The wanted width is worked out in one helper, which the check and the failure
 * text share. A tool tip is read by sending the viewport the event that a resting mouse causes and
 * then looking at what Qt shows.
 */
#include "ColunasTeste.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace ColunasTeste {
namespace {

int pedida(const QTableView* vista, int linha, int coluna)
{
    const QModelIndex indice = vista->model()->index(linha, coluna, vista->rootIndex());
    // The grid line between cells takes one pixel of the column.
    return vista->sizeHintForIndex(indice).width() + (vista->showGrid() ? 1 : 0);
}

} // namespace

bool inteira(const QTableView* vista, int linha, int coluna)
{
    return !vista->wordWrap()
        && vista->horizontalHeader()->sectionSize(coluna) >= pedida(vista, linha, coluna);
}

bool semRolagemLateral(const QTableView* vista)
{
    return vista->horizontalHeader()->length() <= vista->viewport()->width()
        && !vista->horizontalScrollBar()->isVisible();
}

QString dica(QTableView* vista, int linha, int coluna)
{
    QToolTip::hideText();
    // A tool tip still showing would be read as this cell's.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(a dica anterior não se fechou)");
    // The rectangle is in viewport coordinates, so the event must go to the viewport and not to
    // the view.
    const QPoint ponto = vista->visualRect(vista->model()->index(linha, coluna, vista->rootIndex())).center();
    QHelpEvent ajuda(QEvent::ToolTip, ponto, vista->viewport()->mapToGlobal(ponto));
    QApplication::sendEvent(vista->viewport(), &ajuda);
    // sendEvent returns only after the event was handled, so a tip it put up is already visible
    // here.
    const QString texto = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return texto;
}

QString medidas(const QTableView* vista, int linha, int coluna)
{
    return QStringLiteral("%1, %2: %3 < %4")
        .arg(linha)
        .arg(coluna)
        .arg(vista->horizontalHeader()->sectionSize(coluna))
        .arg(pedida(vista, linha, coluna));
}

} // namespace ColunasTeste
