#include "ui/TabelaOrdenavel.h"

#include "app/Preferencias.h"

#include <QHeaderView>
#include <QSettings>
#include <QTableWidget>

namespace TabelaOrdenavel {
namespace {

const char* const kLarguraGuardada = "larguraGuardada";

void salvarCabecalho(QTableWidget* tabela, const QString& chave)
{
    if (tabela->property(kLarguraGuardada).toBool())
        Preferencias::loja().setValue(chave, tabela->horizontalHeader()->saveState());
}

} // namespace

void preparar(QTableWidget* tabela, const QString& chave)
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

    bool restaurado = false;
    const QByteArray guardado = Preferencias::loja().value(chave).toByteArray();
    if (!guardado.isEmpty())
        restaurado = cabecalho->restoreState(guardado);
    cabecalho->setSectionResizeMode(QHeaderView::Interactive);
    cabecalho->setStretchLastSection(true);
    cabecalho->setSortIndicatorShown(true);
    tabela->setProperty(kLarguraGuardada, restaurado);

    QObject::connect(
        cabecalho, &QHeaderView::sectionResized, tabela, [tabela, chave] { salvarCabecalho(tabela, chave); });
    QObject::connect(cabecalho, &QHeaderView::sortIndicatorChanged, tabela,
        [tabela, chave](int secao, Qt::SortOrder ordem) {
            if (secao >= 0 && secao < tabela->columnCount())
                tabela->sortItems(secao, ordem);
            salvarCabecalho(tabela, chave);
        });
}

void ajustar(QTableWidget* tabela)
{
    if (!tabela->property(kLarguraGuardada).toBool() && tabela->rowCount() > 0) {
        tabela->resizeColumnsToContents();
        tabela->setProperty(kLarguraGuardada, true);
    }
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    const int secao = cabecalho->sortIndicatorSection();
    if (secao >= 0 && secao < tabela->columnCount())
        tabela->sortItems(secao, cabecalho->sortIndicatorOrder());
}

} // namespace TabelaOrdenavel
