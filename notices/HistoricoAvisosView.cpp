#include "notices/HistoricoAvisosView.h"

#include "app/Relogio.h"
#include "notices/AvisosFalhas.h"
#include "patients/FiltroPaciente.h"
#include "server/ApiHttp.h"
#include "ui/CaixaNomes.h"
#include "ui/CelulaTabela.h"
#include "ui/ColunasTabela.h"
#include "ui/DelegadoRotulos.h"
#include "ui/TextoRico.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int kPrimeiraConsultaMs = 500;
constexpr int kIntervaloConsultaMs = 60000;
constexpr int kColunaPaciente = 1;
constexpr int kColunaStatus = 4;
// The rows a fill of the whole log counts first.
constexpr int kLinhasDeInicio = 1024;
constexpr int kChaveLinha = Qt::UserRole + 1;
// The item types tell the sorting items apart without a cast per comparison.
constexpr int kTipoData = QTableWidgetItem::UserType + 1;
constexpr int kTipoNumero = QTableWidgetItem::UserType + 2;

// A cell that sorts by the moment of its date-time, keyed once for the page
// (see HistoricoAvisosDados::ChavesDeMomento), so that sorting a long log
// converts no date again.
class ItemOrdenavel : public CelulaTabela {
public:
    ItemOrdenavel(const QString& texto, qint64 chave)
        : CelulaTabela(texto, kTipoData)
        , chave(chave)
    {
    }

    bool operator<(const QTableWidgetItem& outro) const override
    {
        if (outro.type() == kTipoData)
            return chave < static_cast<const ItemOrdenavel&>(outro).chave;
        return QTableWidgetItem::operator<(outro);
    }

private:
    const qint64 chave;
};

// A cell that sorts by the number its text reads as (0 when it is none).
class ItemNumero : public CelulaTabela {
public:
    explicit ItemNumero(const QString& texto)
        : CelulaTabela(texto, kTipoNumero)
        , numero(texto.toLongLong(nullptr, 10))
    {
    }

    bool operator<(const QTableWidgetItem& outro) const override
    {
        if (outro.type() == kTipoNumero)
            return numero < static_cast<const ItemNumero&>(outro).numero;
        return QTableWidgetItem::operator<(outro);
    }

private:
    const qint64 numero;
};

// A detail cell. The detail often comes from the server: its tool tip shows
// it as plain text (a tool tip would read it as markup), made when it is
// asked for rather than for every failure of a long log.
class ItemDetalhe : public CelulaTabela {
public:
    using CelulaTabela::CelulaTabela;

    QVariant data(int papel) const override
    {
        if (papel == Qt::ToolTipRole && !m_dicaPropria) {
            const QString texto = CelulaTabela::data(Qt::DisplayRole).toString();
            return texto.isEmpty() ? QString() : TextoRico::dePlano(texto);
        }
        return CelulaTabela::data(papel);
    }

    void setData(int papel, const QVariant& valor) override
    {
        m_dicaPropria = m_dicaPropria || papel == Qt::ToolTipRole;
        CelulaTabela::setData(papel, valor);
    }

private:
    bool m_dicaPropria = false;
};

// Follows the date keys of a fill: whether they never rise, so the rows
// already stand as a stable sort of the date column, newest first, leaves
// them.
struct OrdemDecrescente {
    bool valida = true;
    qint64 anterior = std::numeric_limits<qint64>::max();

    void seguir(qint64 chave)
    {
        valida = valida && chave <= anterior;
        anterior = chave;
    }
};

const QVariant& corOk()
{
    static const QVariant cor = QColor(QStringLiteral("#27500A"));
    return cor;
}

const QVariant& corFalha()
{
    static const QVariant cor = QColor(QStringLiteral("#C0392B"));
    return cor;
}

// The cells of one row but the date, the patient and the status.
void preencherResto(QTableWidget* tabela, int linha, const QString& tipo, const QString& canal,
    const QString& avisoId, const QString& detalhe)
{
    tabela->setItem(linha, 2, new CelulaTabela(HistoricoAvisosDados::rotuloTipo(tipo)));
    tabela->setItem(linha, 3, new CelulaTabela(HistoricoAvisosDados::rotuloCanal(canal)));
    tabela->setItem(linha, 5, (new ItemNumero(avisoId))->alinhada(Qt::AlignRight | Qt::AlignVCenter));
    tabela->setItem(linha, 6, new ItemDetalhe(detalhe));
}

// A patient cell; a table item is user-checkable unless told otherwise, and
// only resendable rows may count as markable.
CelulaTabela* itemPaciente(const QString& nome)
{
    auto* item = new CelulaTabela(nome);
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    return item;
}

CelulaTabela* itemStatus(const QString& texto, const QVariant& cor, const QString& dica)
{
    return (new CelulaTabela(texto))->comCor(cor)->comDica(dica);
}

} // namespace

HistoricoAvisosView::HistoricoAvisosView(QWidget* parent)
    : QWidget(parent)
    , rede(new QNetworkAccessManager(this))
{
    montarInterface();
    carregarPacientes();
    QTimer::singleShot(kPrimeiraConsultaMs, this, &HistoricoAvisosView::atualizarSituacoes);
    auto* periodico = new QTimer(this);
    periodico->setInterval(kIntervaloConsultaMs);
    connect(periodico, &QTimer::timeout, this, &HistoricoAvisosView::atualizarSituacoes);
    periodico->start();
}

void HistoricoAvisosView::montarInterface()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(15, 15, 15, 15);
    v->setSpacing(15);

    auto* titulo = new QLabel(QStringLiteral("Histórico de Avisos Automáticos"), this);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: "
                                         "palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    v->addWidget(titulo);

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Paciente:"), this));
    cmbPaciente = new CaixaNomes(this);
    cmbPaciente->setMinimumWidth(300);
    connect(cmbPaciente, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &HistoricoAvisosView::selecaoMudou);
    filtro->addWidget(cmbPaciente);
    filtro->addSpacing(16);
    chkSoFalhas = new QCheckBox(QStringLiteral("Só os não entregues ou que falharam"), this);
    chkSoFalhas->setToolTip(QStringLiteral("Mostra, dos últimos 30 dias, os avisos que falharam e os "
                                           "de WhatsApp que não chegaram\nao celular do "
                                           "paciente em 24 horas (e-mail não tem confirmação de "
                                           "entrega: só entra se\nfalhou). Os que já foram "
                                           "resolvidos por um envio depois não aparecem.\nCom ela "
                                           "marcada, dá para escolher quais reenviar."));
    connect(chkSoFalhas, &QCheckBox::toggled, this, &HistoricoAvisosView::carregar);
    filtro->addWidget(chkSoFalhas);
    filtro->addStretch();
    v->addLayout(filtro);

    colunas = QStringList { QStringLiteral("Data/Hora"), QStringLiteral("Paciente"), QStringLiteral("Tipo"),
        QStringLiteral("Canal"), QStringLiteral("Status"), QStringLiteral("Nº do aviso"),
        QStringLiteral("Detalhe") };
    tabela = new QTableWidget(0, colunas.size(), this);
    tabela->setHorizontalHeaderLabels(colunas);
    QHeaderView* cabecalho = tabela->horizontalHeader();
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(true);
    cabecalho->setSortIndicator(0, Qt::DescendingOrder);
    cabecalho->setSectionResizeMode(6, QHeaderView::Stretch);
    ColunasTabela::ajustar(tabela, { kColunaPaciente, 6 });
    tabela->setItemDelegateForColumn(kColunaStatus, new DelegadoRotulos(tabela));
    tabela->horizontalHeaderItem(5)->setToolTip(
        QStringLiteral("Número do aviso no servidor do Orvela da Dolvek.\nInforme-o ao suporte "
                       "se precisar investigar um envio."));
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->verticalHeader()->setVisible(false);
    // A click on a title sorts by that column, as with the view's own
    // sorting; that sorting is left off because switching it on sorts every
    // fill again, while a fill in the order shown needs no sort (a long log
    // has hundreds of thousands of cells to move).
    connect(cabecalho, &QHeaderView::sortIndicatorChanged, tabela, &QTableWidget::sortItems);
    v->addWidget(tabela, 1);

    auto* rodape = new QHBoxLayout;
    chkSelecionarTodos = new QCheckBox(QStringLiteral("Selecionar todos"), this);
    chkSelecionarTodos->setToolTip(
        QStringLiteral("Marca (ou desmarca) todos os avisos da lista que dá para reenviar."));
    connect(chkSelecionarTodos, &QCheckBox::toggled, this, &HistoricoAvisosView::selecionarTodos);
    rodape->addWidget(chkSelecionarTodos);
    rodape->addStretch();
    btnReenviar = new QPushButton(QStringLiteral("Reenviar os selecionados"), this);
    btnReenviar->setToolTip(
        QStringLiteral("Reenvia agora os avisos marcados, pelo mesmo canal. A cobrança e o "
                       "atraso vão com o\nvalor "
                       "vencido de HOJE e um PIX novo; o que já foi pago não sai."));
    connect(btnReenviar, &QPushButton::clicked, this, &HistoricoAvisosView::reenviarSelecionados);
    rodape->addWidget(btnReenviar);
    rodape->addSpacing(12);
    auto* agora = new QPushButton(QStringLiteral("Enviar avisos agora"), this);
    agora->setToolTip(QStringLiteral("Reenvia os avisos que não saíram e manda os que estão na "
                                     "vez, sem esperar a próxima rodada\nautomática. "
                                     "Antes de mandar, mostra a lista para você conferir."));
    connect(agora, &QPushButton::clicked, this, &HistoricoAvisosView::enviarAvisosAgora);
    rodape->addWidget(agora);
    rodape->addSpacing(12);
    btnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    btnVoltar->setFixedWidth(140);
    connect(btnVoltar, &QPushButton::clicked, this, &HistoricoAvisosView::solicitarFechar);
    rodape->addWidget(btnVoltar);
    rodape->addStretch();
    v->addLayout(rodape);

    connect(tabela, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kColunaPaciente)
            atualizarBotoes();
    });
    chkSelecionarTodos->hide();
    btnReenviar->hide();
}

void HistoricoAvisosView::carregarPacientes()
{
    const bool antes = cmbPaciente->blockSignals(true);
    FiltroPaciente::preencher(cmbPaciente);
    cmbPaciente->blockSignals(antes);
    cmbPaciente->setFocus();
    carregar();
}

void HistoricoAvisosView::selecaoMudou()
{
    carregar();
}

QList<HistoricoAvisosView::LinhaFalha> HistoricoAvisosView::listarFalhas(int idPaciente)
{
    return HistoricoAvisosDados::listarFalhas(
        idPaciente, Relogio::agora(), AvisosFalhas::whatsAppDisponivel());
}

void HistoricoAvisosView::carregar()
{
    const int idPaciente = cmbPaciente->currentData().toInt();
    const bool soFalhas = chkSoFalhas->isChecked();
    falhas = listarFalhas(idPaciente);
    chkSoFalhas->setText(QStringLiteral("Só os não entregues ou que falharam (%1)").arg(falhas.size()));
    chkSelecionarTodos->setVisible(soFalhas);
    btnReenviar->setVisible(soFalhas);

    int coluna = 0;
    Qt::SortOrder ordem = Qt::DescendingOrder;
    if (tabela->rowCount() > 0) {
        coluna = tabela->horizontalHeader()->sortIndicatorSection();
        ordem = tabela->horizontalHeader()->sortIndicatorOrder();
    }
    QSet<QString> marcadas;
    for (int r = 0; r < tabela->rowCount(); ++r) {
        const QTableWidgetItem* item = tabela->item(r, kColunaPaciente);
        if (item && (item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            marcadas.insert(item->data(kChaveLinha).toString());
    }

    const bool sinais = tabela->blockSignals(true);
    tabela->setRowCount(0);
    // Both lists are read newest first: shown so, they need no sort.
    const bool recentesPrimeiro = soFalhas ? adicionarFalhas(marcadas) : adicionarHistorico(idPaciente);
    {
        const QSignalBlocker semOrdenar(tabela->horizontalHeader());
        tabela->horizontalHeader()->setSortIndicator(coluna, ordem);
    }
    if (!recentesPrimeiro || coluna != 0 || ordem != Qt::DescendingOrder)
        tabela->sortItems(coluna, ordem);
    // The cells were set with the model quiet: what shows is painted anew.
    tabela->viewport()->update();
    atualizarBotoes();
    tabela->blockSignals(sinais);
}

bool HistoricoAvisosView::adicionarHistorico(int idPaciente)
{
    OrdemDecrescente decrescente;
    int linha = 0;
    // The log goes straight into the cells as it is read, so its rows are
    // counted as they come: in steps that double, each heard by the views as
    // usual, and the spare rows of the last step removed at the end.
    const bool lido = HistoricoAvisosDados::lerHistorico(
        idPaciente, [&](const HistoricoAvisosDados::LinhaHistorico& l) {
            if (linha == tabela->rowCount())
                tabela->setRowCount(qMax(kLinhasDeInicio, 2 * linha));
            // The cells are set with the model quiet (a long log has hundreds
            // of thousands): the view reads them when it paints.
            const QSignalBlocker modelo(tabela->model());
            decrescente.seguir(l.momento);
            tabela->setItem(linha, 0, new ItemOrdenavel(l.quando, l.momento));
            tabela->setItem(linha, 1, itemPaciente(l.nomePaciente));
            const HistoricoAvisosDados::Desfecho d
                = HistoricoAvisosDados::desfecho(l.situacao, l.sucesso, l.mensagem, l.detalhe);
            tabela->setItem(linha, kColunaStatus, itemStatus(d.status, d.ok ? corOk() : corFalha(), d.dica));
            preencherResto(tabela, linha, l.tipo, l.canal, l.avisoId, d.detalhe);
            ++linha;
        });
    // A log that could not be read whole shows nothing.
    tabela->setRowCount(lido ? linha : 0);
    return decrescente.valida;
}

bool HistoricoAvisosView::adicionarFalhas(const QSet<QString>& marcadas)
{
    static const QString kFalhou = QStringLiteral("❌ Falhou");
    static const QString kNaoEntregue = QStringLiteral("⚠️ Não entregue");
    tabela->setRowCount(falhas.size());
    const QSignalBlocker modelo(tabela->model());
    HistoricoAvisosDados::ChavesDeMomento chaves;
    OrdemDecrescente decrescente;
    for (int i = 0; i < falhas.size(); ++i) {
        const LinhaFalha& f = falhas.at(i);
        const QString iso = f.dataHora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        const qint64 momento = chaves.chave(f.dataHora);
        decrescente.seguir(momento);
        tabela->setItem(
            i, 0, new ItemOrdenavel(f.dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")), momento));
        CelulaTabela* paciente = itemPaciente(f.nomePaciente);
        paciente->setData(Qt::UserRole, i);
        const QString chave = iso + QLatin1Char('|') + f.canal + QLatin1Char('|')
            + QString::number(f.idPaciente) + QLatin1Char('|') + f.tipo;
        paciente->setData(kChaveLinha, chave);
        paciente->setToolTip(f.motivo);
        if (f.podeReenviar) {
            paciente->setFlags(paciente->flags() | Qt::ItemIsUserCheckable);
            paciente->setCheckState(marcadas.contains(chave) ? Qt::Checked : Qt::Unchecked);
        }
        tabela->setItem(i, 1, paciente);
        tabela->setItem(
            i, kColunaStatus, itemStatus(f.falhou ? kFalhou : kNaoEntregue, corFalha(), f.motivo));
        preencherResto(tabela, i, f.tipo, f.canal, f.avisoId, f.detalhe);
    }
    return decrescente.valida;
}

void HistoricoAvisosView::atualizarSituacoes()
{
    if (consultando)
        return;
    const QStringList ids = HistoricoAvisosDados::avisosEmAberto(Relogio::agora());
    if (ids.isEmpty())
        return;
    consultando = true;
    QPointer<HistoricoAvisosView> pagina(this);
    ApiHttp::requisitar(rede, "GET", HistoricoAvisosDados::caminhoSituacao(ids), nullptr,
        [pagina, ids](int status, const QJsonObject& corpo, const QString&) {
            // A page left meanwhile drops the answer before touching anything.
            if (!pagina)
                return;
            pagina->consultando = false;
            if (status != 200)
                return;
            if (HistoricoAvisosDados::gravarSituacoes(corpo, ids))
                pagina->carregar();
        });
}
