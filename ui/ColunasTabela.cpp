#include "ui/ColunasTabela.h"

#include "ui/DicaTextoCortado.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QSettings>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QVariantList>

namespace ColunasTabela {
namespace {

const char* const kAgendadas = "colunasAgendadas";
const char* const kProntas = "colunasProntas";
// The column whose text a first sizing waits for (see aguardarTexto).
const char* const kAguarda = "colunasAguardam";

bool temTexto(const QAbstractItemModel* modelo, int coluna)
{
    for (int linha = 0; linha < modelo->rowCount(); ++linha)
        if (!modelo->index(linha, coluna).data(Qt::DisplayRole).toString().isEmpty())
            return true;
    return false;
}

// The application's default store: widths are per computer and per user,
// and kept apart from the program's own settings. One object for the whole
// run, since dragging a border writes many times.
QSettings& loja()
{
    static QSettings s;
    return s;
}

QString chaveDe(const QAbstractItemModel* modelo)
{
    QStringList titulos;
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const QByteArray resumo
        = QCryptographicHash::hash(titulos.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("colunas/") + QString::fromLatin1(resumo.left(16));
}

} // namespace

void lembrarLarguras(QTableView* tabela, QList<int> colunas)
{
    if (!tabela || !tabela->model())
        return;
    QAbstractItemModel* modelo = tabela->model();
    QHeaderView* cabecalho = tabela->horizontalHeader();
    if (colunas.isEmpty()) {
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (cabecalho->sectionResizeMode(c) == QHeaderView::ResizeToContents)
                colunas << c;
        if (colunas.isEmpty())
            return;
    }
    for (const int c : std::as_const(colunas))
        cabecalho->setSectionResizeMode(c, QHeaderView::Interactive);
    // A column the user narrows cuts its texts: they stay readable.
    DicaTextoCortado::instalar(tabela);
    // A border the user drags is theirs, before the first sizing as after.
    aoArrastar(tabela, {});

    const auto agendar = [tabela, colunas] { agendarRestauracao(tabela, colunas); };
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::modelReset, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::layoutChanged, tabela, agendar);
    agendarRestauracao(tabela, colunas);
}

void agendarRestauracao(QTableView* tabela, const QList<int>& colunas)
{
    if (tabela->property(kAgendadas).toBool() || tabela->property(kProntas).toBool())
        return;
    tabela->setProperty(kAgendadas, true);
    // A screen filling its table sends one signal per row; the restore waits
    // until the filling code is back in the event loop.
    QTimer::singleShot(0, tabela, [tabela, colunas] {
        tabela->setProperty(kAgendadas, false);
        restaurar(tabela, colunas);
    });
}

void restaurar(QTableView* tabela, const QList<int>& colunas)
{
    if (!tabela || !tabela->model() || tabela->property(kProntas).toBool())
        return;
    const QAbstractItemModel* modelo = tabela->model();
    QHeaderView* cabecalho = tabela->horizontalHeader();
    const QString chave = chaveDe(modelo);
    const QVariantList guardadas = loja().value(chave).toList();

    if (guardadas.size() == modelo->columnCount()) {
        // The last section, when it stretches, takes what the others leave:
        // a width stored for it would keep the room they need.
        int esticada = -1;
        for (int v = cabecalho->count() - 1; cabecalho->stretchLastSection() && v >= 0 && esticada < 0; --v)
            if (!cabecalho->isSectionHidden(cabecalho->logicalIndex(v)))
                esticada = cabecalho->logicalIndex(v);
        peloPrograma(tabela, [&] {
            for (int c = 0; c < guardadas.size(); ++c) {
                const int largura = guardadas[c].toInt();
                if (cabecalho->sectionResizeMode(c) == QHeaderView::Interactive && largura > 0
                    && c != esticada)
                    cabecalho->resizeSection(c, largura);
            }
            definirBase(tabela, true);
        });
    } else {
        bool arrastou = false;
        // The rule, when the view has it, sizes these columns by the texts of
        // every row; the header's sizing would read a thousand rows through
        // the delegate only to be undone.
        const bool regra = comRegra(tabela);
        peloPrograma(tabela, [&] {
            for (int c = 0; c < modelo->columnCount(); ++c) {
                if (arrastada(tabela, c))
                    arrastou = true;
                else if (!regra && (colunas.isEmpty() || colunas.contains(c)))
                    tabela->resizeColumnToContents(c);
            }
            // Sized to what this fill shows: the texts of later fills size
            // the columns through the rule, not these widths.
            definirBase(tabela, false);
        });
        bool aguarda = false;
        const int coluna = tabela->property(kAguarda).toInt(&aguarda);
        if (modelo->rowCount() == 0 || (aguarda && !temTexto(modelo, coluna)))
            return;
        // What the user chose before this sizing is kept from now on.
        if (arrastou)
            salvar(tabela, chave);
    }

    tabela->setProperty(kProntas, true);
    aoArrastar(tabela, [tabela, chave] { salvar(tabela, chave); });
}

void aguardarTexto(QTableView* tabela, int coluna)
{
    if (tabela)
        tabela->setProperty(kAguarda, coluna);
}

void salvar(QTableView* tabela, const QString& chave)
{
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    QVariantList larguras;
    for (int c = 0; c < tabela->model()->columnCount(); ++c)
        larguras << cabecalho->sectionSize(c);
    loja().setValue(chave, larguras);
}

} // namespace ColunasTabela
