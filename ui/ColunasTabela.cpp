#include "ui/ColunasTabela.h"

#include "ui/DicaTextoCortado.h"

#include <QAbstractItemModel>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace ColunasTabela {
namespace {

const char* const kAgendadas = "colunasAgendadas";
const char* const kProntas = "colunasProntas";
const char* const kAjusteAgendado = "colunasAjusteAgendado";
// The column whose text a first sizing waits for (see aguardarTexto).
const char* const kAguarda = "colunasAguardam";
// Widths the user gave columns in this run, by column: kept by the first
// sizing and never grown by semCortar.
const char* const kDoUsuario = "colunasDoUsuario";
// True while this file resizes the columns itself.
const char* const kDimensionando = "colunasDimensionando";

// Resizes the view's columns with the view marked as being sized by this
// file, so the resizes are not taken for the user's.
template <typename Funcao> void dimensionar(QTableView* tabela, Funcao funcao)
{
    tabela->setProperty(kDimensionando, true);
    funcao();
    tabela->setProperty(kDimensionando, false);
}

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
    QObject::connect(
        cabecalho, &QHeaderView::sectionResized, tabela, [tabela, colunas](int c, int, int largura) {
            if (tabela->property(kDimensionando).toBool() || largura <= 0 || !colunas.contains(c))
                return;
            QVariantMap doUsuario = tabela->property(kDoUsuario).toMap();
            doUsuario.insert(QString::number(c), largura);
            tabela->setProperty(kDoUsuario, doUsuario);
        });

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
        dimensionar(tabela, [&] {
            for (int c = 0; c < guardadas.size(); ++c) {
                const int largura = guardadas[c].toInt();
                if (cabecalho->sectionResizeMode(c) == QHeaderView::Interactive && largura > 0
                    && c != esticada)
                    cabecalho->resizeSection(c, largura);
            }
        });
    } else {
        const QVariantMap doUsuario = tabela->property(kDoUsuario).toMap();
        dimensionar(tabela, [&] {
            if (colunas.isEmpty())
                tabela->resizeColumnsToContents();
            else
                for (const int c : colunas)
                    tabela->resizeColumnToContents(c);
            for (auto i = doUsuario.constBegin(); i != doUsuario.constEnd(); ++i)
                cabecalho->resizeSection(i.key().toInt(), i.value().toInt());
        });
        bool aguarda = false;
        const int coluna = tabela->property(kAguarda).toInt(&aguarda);
        if (modelo->rowCount() == 0 || (aguarda && !temTexto(modelo, coluna)))
            return;
        // What the user chose before this sizing is kept from now on.
        if (!doUsuario.isEmpty())
            salvar(tabela, chave);
    }

    tabela->setProperty(kProntas, true);
    QObject::connect(
        cabecalho, &QHeaderView::sectionResized, tabela, [tabela, chave] { salvar(tabela, chave); });
}

void aguardarTexto(QTableView* tabela, int coluna)
{
    if (tabela)
        tabela->setProperty(kAguarda, coluna);
}

void semCortar(QTableView* tabela, const QList<int>& colunas)
{
    if (!tabela || !tabela->model())
        return;
    // Posted after the restore that lembrarLarguras asks for on the same
    // signals, so it measures the widths that restore put back.
    const auto agendar = [tabela, colunas] {
        if (tabela->property(kAjusteAgendado).toBool())
            return;
        tabela->setProperty(kAjusteAgendado, true);
        QTimer::singleShot(0, tabela, [tabela, colunas] {
            tabela->setProperty(kAjusteAgendado, false);
            if (!tabela->property(kProntas).toBool())
                return;
            QHeaderView* cabecalho = tabela->horizontalHeader();
            // On screen only the rows shown are measured (a long list costs
            // no more than a short one); a scroll brings a pass of its own.
            const int precisao = cabecalho->resizeContentsPrecision();
            if (tabela->isVisible())
                cabecalho->setResizeContentsPrecision(0);
            const QVariantMap doUsuario = tabela->property(kDoUsuario).toMap();
            dimensionar(tabela, [&] {
                for (const int c : colunas) {
                    // Public on the base class only.
                    const QAbstractItemView* vista = tabela;
                    const int preciso = qMax(vista->sizeHintForColumn(c), cabecalho->sectionSizeHint(c));
                    if (!tabela->isColumnHidden(c) && !doUsuario.contains(QString::number(c))
                        && cabecalho->sectionSize(c) < preciso)
                        cabecalho->resizeSection(c, preciso);
                }
            });
            cabecalho->setResizeContentsPrecision(precisao);
        });
    };
    QAbstractItemModel* modelo = tabela->model();
    QObject::connect(modelo, &QAbstractItemModel::rowsInserted, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::modelReset, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::dataChanged, tabela, agendar);
    QObject::connect(modelo, &QAbstractItemModel::layoutChanged, tabela, agendar);
    QObject::connect(tabela->verticalScrollBar(), &QScrollBar::valueChanged, tabela, agendar);
    agendar();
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
