#include "ui/ColunasTabelaMedida.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace ColunasTabela {
namespace {

// About what a turn of the event loop reads: a millisecond or so, so the
// rest of a long list, read after its first screen is painted, never holds
// back what the window has to do next.
constexpr int kCelulasPorVez = 5000;
// The rows at the end of a list read first: where its totals are.
constexpr int kUltimas = 3;
// A text longer than this is wider than any screen: laying it out to know
// by how much would hold the window for seconds (a name sent from outside
// may be megabytes long).
constexpr int kMaisQueATela = 2000;
constexpr int kLarguraDeSobra = 1 << 16;

} // namespace

MedidaColunas::MedidaColunas(const QTableView* vista)
    : m_vista(vista)
    , m_celulas(qobject_cast<const QTableWidget*>(vista))
{
}

void MedidaColunas::recomecar(const QList<int>& colunas)
{
    QList<int> todas;
    for (const Coluna& c : std::as_const(m_lendo))
        todas << c.coluna;
    for (const int c : colunas)
        if (!todas.contains(c))
            todas << c;
    m_lendo.clear();
    for (const int c : std::as_const(todas))
        m_lendo << Coluna { c, m_larguras.value(c), {} };
    m_proxima = 0;
    m_primeira = true;
}

bool MedidaColunas::continuar()
{
    if (m_proxima < 0)
        return false;
    const int linhas = m_vista->model()->rowCount(m_vista->rootIndex());
    m_ocultas = m_vista->verticalHeader()->hiddenSectionCount() > 0;
    const int porVez = qMax(1, kCelulasPorVez / qMax(1, int(m_lendo.size())));
    int ate = qMin(linhas, m_proxima + porVez);
    // A long list shows its first screen at once; the rest is read after.
    if (m_primeira && qint64(linhas) * m_lendo.size() > kCelulasPorVez) {
        ate = m_proxima;
        const int topo = qMax(0, m_vista->rowAt(0));
        int fundo = m_vista->rowAt(m_vista->viewport()->height() - 1);
        fundo = fundo < 0 ? linhas - 1 : fundo;
        for (int linha = topo; linha <= qMin(fundo, topo + porVez); ++linha)
            ler(linha);
        for (int linha = qMax(0, linhas - kUltimas); linha < linhas; ++linha)
            ler(linha);
    }
    const bool primeira = m_primeira;
    m_primeira = false;
    for (; m_proxima < ate; ++m_proxima)
        ler(m_proxima);
    const bool resta = m_proxima < linhas;
    // Laying a text out costs far more than reading its length: the
    // candidates are measured for the first screen and once the last row is
    // read, not at every slice.
    if (primeira || !resta)
        for (const Coluna& c : std::as_const(m_lendo))
            m_larguras.insert(
                c.coluna, resta ? qMax(c.anterior, larguraDasCandidatas(c)) : larguraDasCandidatas(c));
    if (!resta) {
        m_lendo.clear();
        m_proxima = -1;
    }
    return resta;
}

void MedidaColunas::ler(int linha)
{
    if (m_ocultas && m_vista->isRowHidden(linha))
        return;
    const QAbstractItemModel* modelo = m_vista->model();
    for (Coluna& c : m_lendo) {
        int tamanho = 0;
        Qt::ItemFlags flags;
        if (m_celulas) {
            const QTableWidgetItem* celula = m_celulas->item(linha, c.coluna);
            if (!celula)
                continue;
            tamanho = celula->text().size();
            flags = celula->flags();
        } else {
            const QModelIndex indice = modelo->index(linha, c.coluna, m_vista->rootIndex());
            tamanho = indice.data(Qt::DisplayRole).toString().size();
            flags = indice.flags();
        }
        auto tipo = c.tipos.begin();
        while (tipo != c.tipos.end() && tipo->flags != flags)
            ++tipo;
        if (tipo == c.tipos.end())
            tipo = c.tipos.insert(c.tipos.end(), Tipo { flags });
        std::array<Candidata, kPorTipo>& maiores = tipo->maiores;
        // The rows on screen and the last ones are read twice.
        if (tamanho < maiores[kPorTipo - 1].tamanho
            || std::any_of(
                maiores.cbegin(), maiores.cend(), [linha](const Candidata& m) { return m.linha == linha; }))
            continue;
        int k = kPorTipo - 1;
        for (; k > 0 && maiores[k - 1].tamanho <= tamanho; --k)
            maiores[k] = maiores[k - 1];
        maiores[k] = { tamanho, linha };
    }
}

int MedidaColunas::larguraDasCandidatas(const Coluna& c) const
{
    const QAbstractItemModel* modelo = m_vista->model();
    int largura = 0;
    for (const Tipo& tipo : c.tipos)
        for (const Candidata& candidata : tipo.maiores)
            if (candidata.tamanho > kMaisQueATela)
                largura = kLarguraDeSobra;
            else if (candidata.linha >= 0)
                largura = qMax(largura,
                    m_vista->sizeHintForIndex(modelo->index(candidata.linha, c.coluna, m_vista->rootIndex()))
                        .width());
    // The grid line between cells takes one pixel of the column.
    return largura > 0 && m_vista->showGrid() ? largura + 1 : largura;
}

} // namespace ColunasTabela
