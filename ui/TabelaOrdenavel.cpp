/*
 * Sets up a sortable table whose header state is stored under a key. preparar() runs once per
 * table and restores that state; ajustar() follows each fill, because the rows are sorted by
 * explicit calls and new ones would otherwise stay in fill order. A property on the table tells
 * whether its widths are worth storing yet.
 */
#include "ui/TabelaOrdenavel.h"

#include "app/Preferencias.h"
#include "ui/ColunasTabela.h"

#include <QHeaderView>
#include <QSettings>
#include <QTableWidget>

namespace TabelaOrdenavel {
namespace {

const char* const kLarguraGuardada = "larguraGuardada";

void salvarCabecalho(QTableWidget* tabela, const QString& chave)
{
    // Until the property is set the widths are provisional, and saving them would replace a good
    // stored state.
    if (tabela->property(kLarguraGuardada).toBool())
        Preferencias::loja().setValue(chave, tabela->horizontalHeader()->saveState());
}

} // namespace

void preparar(QTableWidget* tabela, const QString& chave, const QList<int>& nomes)
{
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->hide();

    QHeaderView* cabecalho = tabela->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    cabecalho->setStretchLastSection(true);
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(true);
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    cabecalho->setToolTip(
        QStringLiteral("Clique no título para ordenar; arraste a divisória para mudar a largura"));

    ColunasTabela::ajustar(tabela, nomes);
    bool restaurado = false;
    const QByteArray guardado = Preferencias::loja().value(chave).toByteArray();
    // The restored state carries its own resize mode, stretch and indicator settings, so they are
    // set again after it.
    ColunasTabela::peloPrograma(tabela, [&] {
        if (!guardado.isEmpty())
            restaurado = cabecalho->restoreState(guardado);
        cabecalho->setSectionResizeMode(QHeaderView::Interactive);
        cabecalho->setStretchLastSection(true);
        cabecalho->setSortIndicatorShown(true);
        ColunasTabela::definirBase(tabela, restaurado);
    });
    tabela->setProperty(kLarguraGuardada, restaurado);

    ColunasTabela::aoArrastar(tabela, [tabela, chave] { salvarCabecalho(tabela, chave); });
    // Connected after the restore, so bringing back the indicator neither sorts nor saves.
    QObject::connect(cabecalho, &QHeaderView::sortIndicatorChanged, tabela,
        [tabela, chave](int secao, Qt::SortOrder ordem) {
            // The section is -1 when no column is sorted; that state is saved too, without
            // sorting.
            if (secao >= 0 && secao < tabela->columnCount())
                tabela->sortItems(secao, ordem);
            salvarCabecalho(tabela, chave);
        });
}

void ajustar(QTableWidget* tabela)
{
    // The column rule sizes the columns from the rows themselves; from the
    // first fill with rows on, the widths are worth storing.
    if (tabela->rowCount() > 0)
        tabela->setProperty(kLarguraGuardada, true);
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    const int secao = cabecalho->sortIndicatorSection();
    if (secao >= 0 && secao < tabela->columnCount())
        tabela->sortItems(secao, cabecalho->sortIndicatorOrder());
}

} // namespace TabelaOrdenavel
