// The finance page's memory of its two column sets (widths and sort order in
// the settings store) and the first fit of the all-patients columns, which
// waits until the table is shown and wide enough.
#include "finance/DebitosView.h"

#include "app/Preferencias.h"
#include "ui/ColunasTabela.h"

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

// The columns of names of a set: the patient of the all-patients rows, the
// service of one patient's rows; the others hold dates, times, counts and
// amounts.
QList<int> colunasDeNomes(const QString& conjunto)
{
    return { conjunto == QLatin1String("todos3") ? 0 : 2 };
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
    ColunasTabela::peloPrograma(tabela, [&] {
        cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
        tabela->setRowCount(0);
        tabela->setColumnCount(titulos.size());
        tabela->setHorizontalHeaderLabels(titulos);
        cabecalho->setSectionResizeMode(QHeaderView::Interactive);
        ColunasTabela::ajustar(tabela, colunasDeNomes(conjunto));

        const QByteArray estado = Preferencias::loja().value(chaveColunas(conjunto)).toByteArray();
        largurasConhecidas = !estado.isEmpty() && cabecalho->restoreState(estado);

        cabecalho->setSectionResizeMode(QHeaderView::Interactive);
        cabecalho->setStretchLastSection(true);
        cabecalho->setSortIndicatorShown(true);
        // Widths a window of another size stored are the least each column
        // takes while all fit; the columns of the set seen before are not.
        ColunasTabela::definirBase(tabela, largurasConhecidas);
    });
    restaurandoColunas = false;
}

void DebitosView::ajustarColunas()
{
    restaurandoColunas = true;
    // The widths are stored when first fitted; after that only the user's
    // drags and sorts store them, never what the rule of the columns narrowed
    // for one showing.
    bool ajustou = false;
    if (!largurasConhecidas) {
        if (conjuntoColunas == QLatin1String("todos3")) {
            ajustePendente = true;
            largurasConhecidas = true;
        } else if (tabela->rowCount() > 0) {
            ColunasTabela::peloPrograma(tabela, [this] {
                tabela->resizeColumnsToContents();
                ColunasTabela::definirBase(tabela, true);
            });
            largurasConhecidas = true;
            ajustou = true;
        }
    }
    QHeaderView* cabecalho = tabela->horizontalHeader();
    const int secao = cabecalho->sortIndicatorSection();
    if (secao >= 0 && secao < tabela->columnCount())
        tabela->sortItems(secao, cabecalho->sortIndicatorOrder());
    restaurandoColunas = false;
    if (ajustePendente)
        ajustarColunasIniciais();
    else if (ajustou)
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
    ColunasTabela::peloPrograma(tabela, [this, w] {
        tabela->setColumnWidth(0, w / 2);
        tabela->setColumnWidth(1, w * 30 / 100);
        ColunasTabela::definirBase(tabela, true);
    });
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
