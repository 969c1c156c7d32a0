#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <array>
#include <vector>

class QTableView;
class QTableWidget;

namespace ColunasTabela {

// What the widest cell of each column of a table asks for, read once per
// fill, in slices: a list of hundreds of thousands of cells is read over a
// few turns of the event loop, so it never holds the window. Digits are of
// one width in the program's fonts, so of the cells drawn alike the longest
// texts in characters are the widest: only the few longest of each kind are
// given to the delegate, the kinds told apart by their flags (a bold totals
// row that cannot be selected, a row with a mark to tick), and of texts as
// long the later (where the totals are). Reading each cell's font or check
// mark as well would double the cost of a long list.
class MedidaColunas {
public:
    explicit MedidaColunas(const QTableView* vista);

    // The cells of `colunas` changed: their reading starts over, with that of
    // any column still being read.
    void recomecar(const QList<int>& colunas);
    // Reads the next slice of the rows; the first slice of a long list reads
    // only the rows on screen and the last ones (the totals). True while
    // rows remain to read.
    bool continuar();
    // The width the widest cell of `coluna` asks for, as measured after the
    // first slice of the reading and again after its last (0 for a column
    // never read). While a reading is under way it is never less than what
    // the reading before found, so a reload does not narrow a column for a
    // moment.
    int largura(int coluna) const { return m_larguras.value(coluna); }

private:
    static constexpr int kPorTipo = 3;
    struct Candidata {
        int tamanho = -1;
        int linha = -1;
    };
    struct Tipo {
        Qt::ItemFlags flags;
        std::array<Candidata, kPorTipo> maiores {};
    };
    struct Coluna {
        int coluna;
        int anterior; // what the reading before found
        std::vector<Tipo> tipos;
    };

    void ler(int linha);
    int larguraDasCandidatas(const Coluna& c) const;

    const QTableView* m_vista;
    // A table widget's cells are read straight, without a model index each.
    const QTableWidget* m_celulas;
    QList<Coluna> m_lendo;
    QHash<int, int> m_larguras;
    int m_proxima = -1; // the next row to read; -1 when no reading is under way
    bool m_primeira = false;
    bool m_ocultas = false; // some rows are hidden
};

} // namespace ColunasTabela
