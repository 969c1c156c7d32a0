// The finance page's memory of its two column sets (widths and sort order in
// the settings store) and the first fit of the all-patients columns, which
// waits until the table is shown and wide enough.
#include "finance/DebitosView.h"

#include "app/Preferencias.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSettings>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>

namespace {

QString chaveColunas(const QString& conjunto)
{
    return QStringLiteral("financeiro/colunas_") + conjunto;
}

} // namespace

void DebitosView::definirColunas(const QString& conjunto, const QStringList& titulos)
{
    restaurandoColunas = true;
    if (conjunto == conjuntoColunas) {
        restaurandoColunas = false;
        return;
    }
    conjuntoColunas = conjunto;
    ajustePendente = false;
    QHeaderView* cabecalho = tabela->horizontalHeader();
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    tabela->setRowCount(0);
    tabela->setColumnCount(titulos.size());
    tabela->setHorizontalHeaderLabels(titulos);
    cabecalho->setSectionResizeMode(QHeaderView::Interactive);

    const QByteArray estado = Preferencias::loja().value(chaveColunas(conjunto)).toByteArray();
    largurasConhecidas = !estado.isEmpty() && cabecalho->restoreState(estado);

    cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    cabecalho->setStretchLastSection(true);
    cabecalho->setSortIndicatorShown(true);
    restaurandoColunas = false;
}

void DebitosView::ajustarColunas()
{
    restaurandoColunas = true;
    if (!largurasConhecidas) {
        if (conjuntoColunas == QLatin1String("todos3")) {
            ajustePendente = true;
            largurasConhecidas = true;
        } else if (tabela->rowCount() > 0) {
            tabela->resizeColumnsToContents();
            largurasConhecidas = true;
        }
    }
    QHeaderView* cabecalho = tabela->horizontalHeader();
    const int secao = cabecalho->sortIndicatorSection();
    if (secao >= 0 && secao < tabela->columnCount())
        tabela->sortItems(secao, cabecalho->sortIndicatorOrder());
    restaurandoColunas = false;
    if (ajustePendente)
        ajustarColunasIniciais();
    else if (largurasConhecidas)
        salvarColunas();
}

void DebitosView::ajustarColunasIniciais()
{
    const QRect area = tabela->viewport()->rect();
    const int w = area.right() - area.left() + 1;
    if (!ajustePendente || !tabela->isVisible() || w < 200 || tabela->columnCount() < 3)
        return;
    ajustePendente = false;
    restaurandoColunas = true;
    tabela->setColumnWidth(0, w / 2);
    tabela->setColumnWidth(1, w * 30 / 100);
    restaurandoColunas = false;
    salvarColunas();
}

void DebitosView::salvarColunas()
{
    if (restaurandoColunas || ajustePendente || conjuntoColunas.isEmpty())
        return;
    Preferencias::loja().setValue(chaveColunas(conjuntoColunas), tabela->horizontalHeader()->saveState());
}

void DebitosView::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    // The cursor starts in the patient filter, unless it is already inside.
    if (!isAncestorOf(QApplication::focusWidget()))
        comboPaciente->setFocus();
    QTimer::singleShot(0, this, &DebitosView::ajustarColunasIniciais);
}
