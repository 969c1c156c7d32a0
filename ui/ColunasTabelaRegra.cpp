// The rule that keeps what the columns of a table show readable, and the
// line between the program's resizes and the user's.
#include "ui/ColunasTabela.h"

#include "ui/ColunasTabelaMedida.h"
#include "ui/DicaTextoCortado.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVariantList>

#include <climits>

namespace ColunasTabela {
namespace {

// True while the program resizes the view's columns itself.
const char* const kDimensionando = "colunasDimensionando";
// The columns the user resized in this run.
const char* const kArrastadas = "colunasArrastadas";
// The widths an earlier run stored, by column (see definirBase).
const char* const kBase = "colunasBase";
// The view's rule, a child of the view.
const char* const kRegra = "colunasRegra";

int ultimaEsticada(const QHeaderView* cabecalho)
{
    if (!cabecalho->stretchLastSection())
        return -1;
    for (int v = cabecalho->count() - 1; v >= 0; --v)
        if (!cabecalho->isSectionHidden(cabecalho->logicalIndex(v)))
            return cabecalho->logicalIndex(v);
    return -1;
}

bool doUsuario(const QTableView* tabela, int secao)
{
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    return !tabela->property(kDimensionando).toBool()
        && cabecalho->sectionResizeMode(secao) == QHeaderView::Interactive
        && secao != ultimaEsticada(cabecalho);
}

// A name column and the widths it may take.
struct Nome {
    int coluna;
    int titulo; // the least it shows
    int inteira; // what shows its texts whole (or what was stored, when more)
};

// The width each name gets out of `sobra` pixels: every one whole when they
// fit; otherwise the widest are cut to one common width, none below its
// title.
QHash<int, int> repartir(const QList<Nome>& nomes, int sobra)
{
    const auto larguraCom = [&nomes](int teto) {
        int soma = 0;
        for (const Nome& n : nomes)
            soma += qMax(n.titulo, qMin(n.inteira, teto));
        return soma;
    };
    int teto = 0;
    for (const Nome& n : nomes)
        teto = qMax(teto, n.inteira);
    if (larguraCom(teto) > sobra) {
        int abaixo = 0;
        while (abaixo < teto) {
            const int meio = abaixo + (teto - abaixo + 1) / 2;
            if (larguraCom(meio) <= sobra)
                abaixo = meio;
            else
                teto = meio - 1;
        }
    }
    QHash<int, int> larguras;
    for (const Nome& n : nomes)
        larguras.insert(n.coluna, qMax(n.titulo, qMin(n.inteira, teto)));
    return larguras;
}

class Regra : public QObject {
public:
    explicit Regra(QTableView* vista)
        : QObject(vista)
        , m_vista(vista)
        , m_medida(vista)
    {
        // The rest of a long list is read when the window has nothing else to
        // do: after it has painted the rows on screen.
        m_fatias.setSingleShot(true);
        m_fatias.setInterval(0);
        connect(&m_fatias, &QTimer::timeout, this, &Regra::lerMais);
        const QAbstractItemModel* modelo = vista->model();
        const auto tudo = [this] { medirDepois(-1, -1); };
        connect(modelo, &QAbstractItemModel::rowsInserted, this, tudo);
        connect(modelo, &QAbstractItemModel::rowsRemoved, this, tudo);
        connect(modelo, &QAbstractItemModel::modelReset, this, tudo);
        connect(modelo, &QAbstractItemModel::columnsInserted, this, tudo);
        connect(modelo, &QAbstractItemModel::columnsRemoved, this, tudo);
        connect(modelo, &QAbstractItemModel::dataChanged, this,
            [this](
                const QModelIndex& de, const QModelIndex& ate) { medirDepois(de.column(), ate.column()); });
        // A title longer than the texts under it is the least its column shows.
        connect(modelo, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientacao) {
            if (orientacao == Qt::Horizontal)
                disporDepois();
        });
        // A column shown again was not measured while hidden.
        connect(vista->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int secao, int antiga, int largura) {
                if (antiga <= 0 && largura > 0)
                    medirDepois(secao, secao);
            });
        vista->viewport()->installEventFilter(this);
        aoArrastar(vista, {});
        medirDepois(-1, -1);
    }

    void definirNomes(const QList<int>& nomes)
    {
        m_nomes = nomes;
        medirDepois(-1, -1);
    }

    // Starts reading what changed, with the first slice of the rows, and
    // lays the columns out; the rest of a long list is read later.
    void lerEDispor()
    {
        m_agendada = false;
        m_vista->ensurePolished();
        if (m_todas || !m_sujas.isEmpty()) {
            const QAbstractItemModel* modelo = m_vista->model();
            const QHeaderView* cabecalho = m_vista->horizontalHeader();
            if (m_todas)
                for (int c = 0; c < modelo->columnCount(m_vista->rootIndex()); ++c)
                    m_sujas.insert(c);
            // A hidden column shows nothing, and a stretching one of names no
            // more than its title.
            QList<int> medir;
            for (const int c : std::as_const(m_sujas))
                if (!cabecalho->isSectionHidden(c)
                    && !(m_nomes.contains(c) && cabecalho->sectionResizeMode(c) == QHeaderView::Stretch))
                    medir << c;
            m_medida.recomecar(medir);
            const bool linhas = m_todas;
            m_todas = false;
            m_sujas.clear();
            if (m_medida.continuar())
                lerDepois(linhas);
        }
        dispor();
    }

    // Lays the columns out by what has been measured and the view's width.
    void dispor()
    {
        m_vista->ensurePolished();
        QHeaderView* cabecalho = m_vista->horizontalHeader();
        // Hidden, the view has no width of its own yet: the names get theirs
        // when it shows.
        const bool limitada = m_vista->isVisible();
        const QVariantList base = m_vista->property(kBase).toList();
        const int esticada = ultimaEsticada(cabecalho);
        QHash<int, int> larguras;
        QList<Nome> nomes;
        int usado = 0;
        for (int c = 0; c < cabecalho->count(); ++c) {
            if (cabecalho->isSectionHidden(c))
                continue;
            const int titulo = cabecalho->sectionSizeHint(c);
            const int inteira = qMax(titulo, m_medida.largura(c));
            const bool nome = m_nomes.contains(c);
            const QHeaderView::ResizeMode modo = cabecalho->sectionResizeMode(c);
            if (modo == QHeaderView::Stretch || c == esticada) {
                usado += nome ? titulo : inteira;
                // The header never stretches its last section below the
                // width it was last given: that width is its least.
                if (c == esticada)
                    larguras.insert(c, nome ? titulo : inteira);
            } else if (modo != QHeaderView::Interactive || arrastada(m_vista, c)) {
                usado += cabecalho->sectionSize(c);
            } else if (nome) {
                nomes << Nome { c, titulo, qMax(inteira, base.value(c).toInt()) };
            } else {
                larguras.insert(c, qMax(inteira, base.value(c).toInt()));
                usado += larguras.value(c);
            }
        }
        const int sobra = limitada ? m_vista->viewport()->width() - usado : INT_MAX;
        larguras.insert(repartir(nomes, sobra));

        const bool antes = m_vista->property(kDimensionando).toBool();
        m_vista->setProperty(kDimensionando, true);
        for (auto i = larguras.constBegin(); i != larguras.constEnd(); ++i)
            if (cabecalho->sectionSize(i.key()) != i.value())
                cabecalho->resizeSection(i.key(), i.value());
        m_vista->setProperty(kDimensionando, antes);
        m_largura = m_vista->viewport()->width();
    }

    // Asks for one pass once the filling code is back in the event loop: a
    // fill sends one signal per row or cell.
    void disporDepois()
    {
        if (m_agendada)
            return;
        m_agendada = true;
        QTimer::singleShot(0, this, [this] {
            if (m_agendada)
                lerEDispor();
        });
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != m_vista->viewport())
            return false;
        // A fill not read yet is read now: the view is about to paint it.
        if (evento->type() == QEvent::Show
            || (evento->type() == QEvent::Resize && m_vista->viewport()->width() != m_largura))
            m_agendada ? lerEDispor() : dispor();
        else if (evento->type() == QEvent::Paint && m_aposPintura) {
            m_aposPintura = false;
            m_fatias.start();
        }
        return false;
    }

private:
    // Reads the rest of a long list: after the view has painted its new
    // rows when rows came or went (the view paints them anyway, and the
    // window shows them before this reading), else on the next turns of the
    // event loop.
    void lerDepois(bool linhas)
    {
        m_aposPintura = linhas && m_vista->isVisible();
        if (m_aposPintura) {
            m_fatias.stop();
            m_vista->viewport()->update();
        } else {
            m_fatias.start();
        }
    }

    // The next slice; the columns are laid out again once the last row has
    // been read and measured.
    void lerMais()
    {
        if (m_medida.continuar())
            m_fatias.start();
        else
            dispor();
    }

    // Marks columns `de` to `ate` (every column for a `de` of -1) for
    // measuring in the next pass.
    void medirDepois(int de, int ate)
    {
        if (de < 0)
            m_todas = true;
        for (int c = qMax(de, 0); de >= 0 && !m_todas && c <= ate; ++c)
            m_sujas.insert(c);
        disporDepois();
    }

    QTableView* m_vista;
    QList<int> m_nomes;
    MedidaColunas m_medida;
    QTimer m_fatias;
    QSet<int> m_sujas;
    bool m_todas = false;
    bool m_agendada = false;
    bool m_aposPintura = false; // the reading goes on at the view's next paint
    int m_largura = -1;
};

Regra* regraDe(const QTableView* tabela)
{
    return static_cast<Regra*>(tabela->property(kRegra).value<QObject*>());
}

} // namespace

void ajustar(QTableView* tabela, const QList<int>& nomes)
{
    if (!tabela || !tabela->model())
        return;
    // The header's own sizing to contents reads the first thousand rows only,
    // and knows no name from a figure.
    QHeaderView* cabecalho = tabela->horizontalHeader();
    for (int c = 0; c < cabecalho->count(); ++c)
        if (cabecalho->sectionResizeMode(c) == QHeaderView::ResizeToContents)
            cabecalho->setSectionResizeMode(c, QHeaderView::Interactive);
    tabela->setWordWrap(false);
    DicaTextoCortado::instalar(tabela);
    tabela->setProperty(kArrastadas, QVariantList());
    Regra* regra = regraDe(tabela);
    if (!regra) {
        regra = new Regra(tabela);
        tabela->setProperty(kRegra, QVariant::fromValue<QObject*>(regra));
    }
    regra->definirNomes(nomes);
}

bool comRegra(const QTableView* tabela)
{
    return regraDe(tabela) != nullptr;
}

void definirBase(QTableView* tabela, bool guardadas)
{
    QVariantList larguras;
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    for (int c = 0; guardadas && c < cabecalho->count(); ++c)
        larguras << cabecalho->sectionSize(c);
    tabela->setProperty(kBase, larguras);
}

void peloPrograma(QTableView* tabela, const std::function<void()>& dimensionar)
{
    const bool antes = tabela->property(kDimensionando).toBool();
    tabela->setProperty(kDimensionando, true);
    dimensionar();
    tabela->setProperty(kDimensionando, antes);
    if (Regra* regra = regraDe(tabela))
        regra->disporDepois();
}

void aoArrastar(QTableView* tabela, const std::function<void()>& quandoArrastar)
{
    if (!tabela)
        return;
    QObject::connect(tabela->horizontalHeader(), &QHeaderView::sectionResized, tabela,
        [tabela, quandoArrastar](int secao, int antiga, int largura) {
            // A width of 0 on either side is a column hidden or shown again,
            // not a border the user moved.
            if (antiga <= 0 || largura <= 0 || !doUsuario(tabela, secao))
                return;
            QVariantList arrastadas = tabela->property(kArrastadas).toList();
            if (!arrastadas.contains(secao)) {
                arrastadas << secao;
                tabela->setProperty(kArrastadas, arrastadas);
            }
            if (quandoArrastar)
                quandoArrastar();
        });
}

bool arrastada(const QTableView* tabela, int coluna)
{
    return tabela->property(kArrastadas).toList().contains(coluna);
}

} // namespace ColunasTabela
