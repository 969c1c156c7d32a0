/*
 * Builds the finance page and keeps its two cards, its table and the PIX button in step with the
 * chosen patient and month. A change of month or mode goes through `atualizarMes`, a change of
 * patient enters at `selecaoMudou`, and both end in `carregarTodos` or `carregarPaciente`, which
 * refill the table and the debt card. In month mode the received card is then queried for that
 * month; otherwise it waits for "Consultar". `mes` and the checked state of `btnTodosEmAberto`
 * decide the period. Amounts are added up in whole cents and divided by 100 only to be shown or
 * sorted.
 */
#include "finance/DebitosView.h"

#include "app/Relogio.h"
#include "finance/DebitosDados.h"
#include "finance/ReciboSaudeDialog.h"
#include "finance/RelatorioRecebimentosDialog.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "patients/FiltroPaciente.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/GerarPixDialog.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/CaixaNomes.h"
#include "ui/CelulaTabela.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/PreenchimentoQuieto.h"
#include "ui/RotuloNome.h"
#include "ui/TextosDeValor.h"

#include <QCollator>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Kept apart from Qt::UserRole (the patient's id) and Qt::UserRole + 1 (the cents), so that column
// 0 can answer all three roles without one hiding another.
const int kChave = Qt::UserRole + 10; // a cell's sort key
const int kCentavos = Qt::UserRole + 1; // column 0 of the all-patients table
const char* const kVermelho = "#C0392B";
const char* const kVerde = "#27AE60";

// A cell that sorts by its key when it has one (numbers as numbers, texts
// as written), else by its text the way a Brazilian reader orders names. Its
// text, key, patient and total are kept in itself, and the tool tip of a
// count of sessions is written when it is asked for: the all-patients table
// of a large practice has tens of thousands of rows, and every value stored
// in a cell apart would be one more allocation to make at each load and to
// free at the next.
class ItemOrdenavel : public CelulaTabela {
public:
    explicit ItemOrdenavel(const QString& texto, const QVariant& chave = QVariant())
        : CelulaTabela(texto)
        , m_chave(chave)
    {
    }

    // Column 0 of the all-patients table: the patient and what the patient owes.
    ItemOrdenavel* doPaciente(int id, qint64 centavos)
    {
        // The flag makes `data` answer the two patient roles from the fields; a cell without it
        // leaves them to the base class. Returning `this` lets the call be chained inside setItem.
        m_doPaciente = true;
        m_paciente = id;
        m_centavos = centavos;
        return this;
    }

    // Column 1 of the all-patients table: its key is the number of sessions,
    // which its tool tip tells.
    ItemOrdenavel* contandoSessoes()
    {
        m_sessoes = true;
        return this;
    }

    QVariant data(int papel) const override
    {
        // The roles kept in the fields are answered before the base class is asked. An invalid
        // QVariant for the key is meaningful: it tells `operator<` to compare the shown texts.
        if (papel == kChave)
            return m_chave;
        if (m_doPaciente && papel == Qt::UserRole)
            return m_paciente;
        if (m_doPaciente && papel == kCentavos)
            return m_centavos;
        if (m_sessoes && papel == Qt::ToolTipRole) {
            // The count can be 0 for a patient who still owes: `devedores` adds no day text for an
            // appointment whose stored date is no valid date, while its amount stays in the total.
            const int n = m_chave.toInt();
            return n == 0
                ? QStringLiteral("Nenhuma sessão em aberto.")
                : QStringLiteral("%1 sessão(ões) em aberto, que somam o Total Devido. \"F\" = falta cobrada.")
                      .arg(n);
        }
        return CelulaTabela::data(papel);
    }

    bool operator<(const QTableWidgetItem& outro) const override
    {
        // The other cell's key is read through the virtual `data`, so no cast is needed. A key
        // missing on either side sends both cells to the comparison by name.
        const QVariant b = outro.data(kChave);
        if (!m_chave.isValid() || !b.isValid())
            return Fmt::colador().compare(
                       data(Qt::DisplayRole).toString(), outro.data(Qt::DisplayRole).toString())
                < 0;
        // The type of this cell's key picks the comparison, so the keys of one column must all be
        // of one kind. As numbers 9 comes before 10; as texts "10" would come before "9".
        const int tipo = m_chave.metaType().id();
        if (tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::Double)
            return m_chave.toDouble() < b.toDouble();
        return m_chave.toString().compare(b.toString()) < 0;
    }

private:
    QVariant m_chave;
    int m_paciente = 0;
    qint64 m_centavos = 0;
    bool m_doPaciente = false;
    bool m_sessoes = false;
};

QString dinheiro(double reais)
{
    // Two decimals with a point are fixed before the text is handed on for formatting: 225.5
    // becomes "225.50".
    return Fmt::numeroParaValor(QString::number(reais, 'f', 2));
}

// A cell of an amount, right-aligned, sorting by its value.
ItemOrdenavel* itemDinheiro(qint64 centavos, TextosDeValor& textos)
{
    // The key is a double in reais, so 22550 cents sort as 225.5. The caller passes the same
    // `textos` for every row of one load.
    auto* item = new ItemOrdenavel(textos.texto(centavos), centavos / 100.0);
    item->alinhada(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

const QStringList& nomesMeses()
{
    // Built once, on the first call. January is at index 0, so callers pass the month number minus
    // 1.
    static const QStringList nomes { QStringLiteral("janeiro"), QStringLiteral("fevereiro"),
        QStringLiteral("março"), QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"),
        QStringLiteral("julho"), QStringLiteral("agosto"), QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"), QStringLiteral("dezembro") };
    return nomes;
}

QFrame* novoCartao(const QString& titulo, QWidget* pai, QVBoxLayout** corpo)
{
    auto* cartao = new QFrame(pai);
    // The name is what the style rule's selector matches, so the border and the rounded corners
    // stay on the card and do not reach the labels inside it.
    cartao->setObjectName(QStringLiteral("cartaoFinanceiro"));
    cartao->setStyleSheet(QStringLiteral(
        "QFrame#cartaoFinanceiro { background: palette(base); border: 1px solid palette(mid); border-radius: "
        "10px; }"));
    auto* v = new QVBoxLayout(cartao);
    v->setContentsMargins(16, 10, 16, 12);
    v->setSpacing(6);
    auto* legenda = new QLabel(titulo, cartao);
    legenda->setStyleSheet(QStringLiteral("color: gray; font-weight: 600; background: transparent;"));
    // The caption is already in the layout when it is handed back through `corpo`, so whatever the
    // caller adds appears below it.
    v->addWidget(legenda);
    *corpo = v;
    return cartao;
}

QLabel* rotuloRico(const char* nome, QWidget* pai)
{
    auto* r = new QLabel(pai);
    r->setObjectName(QLatin1String(nome));
    // Text set on these labels is read as HTML, so any name that goes into it must be escaped
    // first, as `consultarRecebidoNoPeriodo` does with the account names.
    r->setTextFormat(Qt::RichText);
    r->setStyleSheet(QStringLiteral("background: transparent;"));
    return r;
}

// The grey line under a card's amount that says whose it is and of when: a
// patient's name of any length is elided to the card's width, whole in the
// tool tip, so choosing that patient never widens the page past the window.
RotuloNome* legenda(const char* nome, QWidget* pai)
{
    auto* r = new RotuloNome(QString(), QString(), QString(), pai);
    r->setObjectName(QLatin1String(nome));
    r->setStyleSheet(QStringLiteral("color: gray; background: transparent;"));
    return r;
}

QLineEdit* campoData(const char* nome, QWidget* pai)
{
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(QLatin1String(nome));
    // Every position not yet typed shows as "_", which is what `consultarRecebidoNoPeriodo` looks
    // for to tell an incomplete date.
    Fmt::definirMascara(campo, QStringLiteral("00/00/0000;_"));
    campo->setFixedWidth(100);
    QObject::connect(campo, &QLineEdit::textChanged, campo, [campo] { Fmt::marcarDataInvalida(campo); });
    Fmt::conectarAvisoDataInvalida(campo);
    return campo;
}

} // namespace

DebitosView::DebitosView(QWidget* parent)
    : QWidget(parent)
{
    // The widgets must exist first: `carregarPacientes` fills the patient box and then runs the
    // first full load, which writes to both cards and the table.
    montarInterface();
    carregarPacientes();
}

void DebitosView::montarInterface()
{
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(15, 15, 15, 15);
    principal->setSpacing(15);

    auto* titulo = new QLabel(QStringLiteral("Financeiro"), this);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    principal->addWidget(titulo);

    auto* filtro = new QHBoxLayout;
    auto* rotuloPaciente = new QLabel(QStringLiteral("Paciente:"), this);
    filtro->addWidget(rotuloPaciente);
    comboPaciente = new CaixaNomes(this);
    comboPaciente->setObjectName(QStringLiteral("comboPaciente"));
    // Wide where the window has room; at the window's default size the row
    // still shows "Todos em aberto" whole, with room around its text.
    comboPaciente->setMinimumWidth(228);
    comboPaciente->setMaximumWidth(400);
    comboPaciente->setSizePolicy(QSizePolicy::Expanding, comboPaciente->sizePolicy().verticalPolicy());
    rotuloPaciente->setBuddy(comboPaciente);
    filtro->addWidget(comboPaciente);
    filtro->addSpacing(20);
    filtro->addWidget(new QLabel(QStringLiteral("Mês:"), this));
    btnMesAnterior = new QPushButton(QStringLiteral("◀"), this);
    btnMesAnterior->setFixedWidth(34);
    btnMesAnterior->setToolTip(QStringLiteral("Mês anterior"));
    filtro->addWidget(btnMesAnterior);
    lblMes = new QLabel(this);
    lblMes->setObjectName(QStringLiteral("lblMes"));
    lblMes->setTextFormat(Qt::PlainText);
    lblMes->setAlignment(Qt::AlignCenter);
    lblMes->setMinimumWidth(150);
    lblMes->setStyleSheet(QStringLiteral("font-weight: 600;"));
    filtro->addWidget(lblMes);
    btnProximoMes = new QPushButton(QStringLiteral("▶"), this);
    btnProximoMes->setFixedWidth(34);
    btnProximoMes->setToolTip(QStringLiteral("Próximo mês"));
    filtro->addWidget(btnProximoMes);
    filtro->addSpacing(10);
    btnTodosEmAberto = Botao::comFolga(QStringLiteral("Todos em aberto"), this);
    // Starts unchecked, so the page opens in month mode.
    btnTodosEmAberto->setCheckable(true);
    btnTodosEmAberto->setToolTip(
        QStringLiteral("Mostra tudo o que está em aberto, de qualquer mês (e o recebido num período livre).\n"
                       "As setas voltam a mostrar um mês só."));
    filtro->addWidget(btnTodosEmAberto);
    filtro->addStretch();
    principal->addLayout(filtro);

    mes = Relogio::hoje();
    // Kept on day 1, as `DebitosDados::periodo` expects. It also keeps steps of a month exact:
    // from 31 January, one month on would be clamped to the end of February, and the next step
    // would stay on that day.
    mes = QDate(mes.year(), mes.month(), 1);
    connect(btnMesAnterior, &QPushButton::clicked, this, [this] { mudarMes(-1); });
    connect(btnProximoMes, &QPushButton::clicked, this, [this] { mudarMes(+1); });
    // Connected to `toggled`, so a change of the checked state made by code would reload too;
    // `mudarMes` blocks the signal for that reason.
    connect(btnTodosEmAberto, &QPushButton::toggled, this, &DebitosView::atualizarMes);

    auto* cartoes = new QHBoxLayout;
    cartoes->setSpacing(15);
    // Used for both cards in turn: each call of `novoCartao` points it at the new card's layout,
    // so everything for the first card must be added before the second is made.
    QVBoxLayout* corpo = nullptr;
    QFrame* devido = novoCartao(QStringLiteral("TOTAL DEVIDO"), this, &corpo);
    // The amount and its lines below read as one block, as one label would.
    auto* valorDevido = new QVBoxLayout;
    valorDevido->setSpacing(0);
    lblDevido = rotuloRico("lblDevido", devido);
    valorDevido->addWidget(lblDevido);
    legendaDevido = legenda("legendaDevido", devido);
    valorDevido->addWidget(legendaDevido);
    lblDevidoGeral = new QLabel(devido);
    lblDevidoGeral->setObjectName(QStringLiteral("lblDevidoGeral"));
    lblDevidoGeral->setTextFormat(Qt::PlainText);
    lblDevidoGeral->setStyleSheet(QStringLiteral("color: gray; font-size: 9pt; background: transparent;"));
    valorDevido->addWidget(lblDevidoGeral);
    corpo->addLayout(valorDevido);
    // Takes the spare height when the other card is taller, so the amount stays right under the
    // caption.
    corpo->addStretch();
    // The stretch factors 2 here and 3 for the received card share out the row's width, the larger
    // part going to the card that also holds the date fields and the accounts.
    cartoes->addWidget(devido, 2);

    QFrame* recebido = novoCartao(QStringLiteral("RECEBIDO"), this, &corpo);
    caixaPeriodo = new QWidget(recebido);
    caixaPeriodo->setObjectName(QStringLiteral("caixaPeriodo"));
    // The box alone: a rule without a selector reaches the date fields and
    // "Consultar" as well, which then lose their own background.
    caixaPeriodo->setStyleSheet(QStringLiteral("QWidget#caixaPeriodo { background: transparent; }"));
    auto* linhaPeriodo = new QHBoxLayout(caixaPeriodo);
    linhaPeriodo->setContentsMargins(0, 0, 0, 0);
    editDe = campoData("editDe", caixaPeriodo);
    editAte = campoData("editAte", caixaPeriodo);
    auto* rotuloDe = new QLabel(QStringLiteral("De:"), caixaPeriodo);
    rotuloDe->setBuddy(editDe);
    auto* rotuloAte = new QLabel(QStringLiteral("até:"), caixaPeriodo);
    rotuloAte->setBuddy(editAte);
    btnConsultar = new QPushButton(QStringLiteral("Consultar"), caixaPeriodo);
    linhaPeriodo->addWidget(rotuloDe);
    linhaPeriodo->addWidget(editDe);
    linhaPeriodo->addWidget(rotuloAte);
    linhaPeriodo->addWidget(editAte);
    linhaPeriodo->addWidget(btnConsultar);
    linhaPeriodo->addStretch();
    corpo->addWidget(caixaPeriodo);
    auto* valorRecebido = new QVBoxLayout;
    valorRecebido->setSpacing(0);
    lblRecebido = rotuloRico("lblRecebido", recebido);
    valorRecebido->addWidget(lblRecebido);
    legendaRecebido = legenda("legendaRecebido", recebido);
    valorRecebido->addWidget(legendaRecebido);
    // One "account: amount" after another, as many as there are accounts:
    // they go on to a next line rather than widen the card.
    lblRecebidoContas = rotuloRico("lblRecebidoContas", recebido);
    lblRecebidoContas->setWordWrap(true);
    valorRecebido->addWidget(lblRecebidoContas);
    corpo->addLayout(valorRecebido);
    cartoes->addWidget(recebido, 3);
    principal->addLayout(cartoes);
    connect(btnConsultar, &QPushButton::clicked, this, &DebitosView::consultarRecebidoNoPeriodo);

    tabela = new QTableWidget(this);
    tabela->setObjectName(QStringLiteral("tabela"));
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->verticalHeader()->setVisible(false);
    QHeaderView* cabecalho = tabela->horizontalHeader();
    cabecalho->setStretchLastSection(true);
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(true);
    // Section -1 means that no column is sorted. It is set before the signal below is connected,
    // so building the page neither sorts nor saves anything.
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    cabecalho->setToolTip(
        QStringLiteral("Clique no título para ordenar; arraste a divisória para mudar a largura"));
    ColunasTabela::aoArrastar(tabela, [this] { salvarColunas(); });
    connect(cabecalho, &QHeaderView::sortIndicatorChanged, this, [this](int secao, Qt::SortOrder ordem) {
        // While this flag is set, a change of the indicator comes from the code and not from a
        // click on a title. Sorting and saving are both skipped, so the change is not written back
        // as if the user had made it.
        if (restaurandoColunas)
            return;
        // The section is -1 when the indicator is cleared. There is then nothing to sort by, but
        // the new state is still saved.
        if (secao >= 0 && secao < tabela->columnCount())
            tabela->sortItems(secao, ordem);
        salvarColunas();
    });
    principal->addWidget(tabela, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnGerarPix = new QPushButton(QStringLiteral("Gerar PIX"), this);
    Botao::ateLargura(btnGerarPix, 140);
    btnGerarPix->setToolTip(QStringLiteral("QR Code e PIX copia e cola com o total devido pelo paciente "
                                           "selecionado, para pagar direto na sua conta."));
    btnGerarPix->setEnabled(false);
    connect(btnGerarPix, &QPushButton::clicked, this, &DebitosView::gerarPix);
    // In the all-patients table the button follows the selected row's debt.
    connect(tabela, &QTableWidget::itemSelectionChanged, this, [this] {
        // With one patient chosen, `carregarPaciente` has set the button from that patient's whole
        // sum, and selecting one of the appointments must not change it.
        if (idFiltro() >= 1)
            return;
        const int linha = tabela->currentRow();
        const QTableWidgetItem* item = linha >= 0 ? tabela->item(linha, 0) : nullptr;
        // The cents decide, not the mere presence of the row: a total of 0.004 is above the list's
        // limit of 0.001 but rounds to 0 cents, and the button stays off.
        btnGerarPix->setEnabled(item && item->data(kCentavos).toLongLong() >= 1);
    });
    botoes->addWidget(btnGerarPix);
    botoes->addSpacing(20);
    auto* relatorio = new QPushButton(QStringLiteral("Relatório de recebimentos"), this);
    relatorio->setMinimumWidth(180);
    relatorio->setToolTip(
        QStringLiteral("O que entrou em cada conta de recebimento (Caixa, PIX simples, baixa "
                       "automática) por período; e o repasse por profissional."));
    connect(relatorio, &QPushButton::clicked, this, [this] {
        // The dialog lives on the stack and `exec` returns only once it is closed, so it is
        // destroyed right after. The two buttons below work the same way.
        RelatorioRecebimentosDialog dialogo(this);
        dialogo.exec();
    });
    botoes->addWidget(relatorio);
    botoes->addSpacing(20);
    auto* notas = new QPushButton(QStringLiteral("Notas fiscais"), this);
    notas->setMinimumWidth(130);
    notas->setToolTip(QStringLiteral("NFS-e do mês: uma nota por paciente, com as sessões cobradas,\n"
                                     "emitida direto na Sefin Nacional com o seu certificado A1."));
    connect(notas, &QPushButton::clicked, this, [this] {
        // No month: the list opens on its own default month.
        NotasFiscaisDialog dialogo(this, 0, 0);
        dialogo.exec();
    });
    botoes->addWidget(notas);
    botoes->addSpacing(20);
    auto* receita = new QPushButton(QStringLiteral("Receita Saúde"), this);
    receita->setMinimumWidth(130);
    receita->setToolTip(
        QStringLiteral("Para quem atende como pessoa física (sem CNPJ): o arquivo dos recibos\n"
                       "dos pagamentos, para importar no Carnê-Leão Web da Receita."));
    connect(receita, &QPushButton::clicked, this, [this] {
        ReciboSaudeDialog dialogo(this);
        dialogo.exec();
    });
    botoes->addWidget(receita);
    botoes->addSpacing(20);
    btnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    Botao::ateLargura(btnVoltar, 140);
    connect(btnVoltar, &QPushButton::clicked, this, &DebitosView::solicitarFechar);
    botoes->addWidget(btnVoltar);
    botoes->addStretch();
    principal->addLayout(botoes);

    // Connected after all the widgets exist, because `selecaoMudou` writes to the cards, the table
    // and the PIX button.
    connect(comboPaciente, &QComboBox::currentIndexChanged, this, &DebitosView::selecaoMudou);
}

void DebitosView::carregarPacientes()
{
    // Filling the box changes its current index, and each change would reload the page. The
    // signals stay blocked until the end of this method, and `atualizarMes` does the one load
    // needed.
    const QSignalBlocker bloqueio(comboPaciente);
    FiltroPaciente::preencher(comboPaciente);
    atualizarMes();
}

bool DebitosView::modoMes() const
{
    // A button that is still null counts as not being in month mode, so the answer is false rather
    // than a crash. An invalid `mes` also turns month mode off.
    return btnTodosEmAberto && !btnTodosEmAberto->isChecked() && mes.isValid();
}

int DebitosView::idFiltro() const
{
    // An entry without a number, or no entry at all, gives 0. Anything below 1 means every
    // patient, here as in DebitosDados.
    return comboPaciente->currentData().toInt();
}

void DebitosView::atualizarMes()
{
    const bool m = modoMes();
    // Must be written before `selecaoMudou` runs, because `mostrarValor` copies this label's text
    // into the grey line under the amounts.
    lblMes->setText(QStringLiteral("%1 de %2").arg(nomesMeses().value(mes.month() - 1)).arg(mes.year()));
    lblMes->setEnabled(m);
    caixaPeriodo->setVisible(!m);
    if (!m) {
        // Outside month mode no period is chosen yet, so the last month's figure is replaced by a
        // prompt. The two lines hidden here are shown again by the next query. The date fields are
        // not cleared, so they still hold the dates of the month last shown.
        lblRecebido->setText(
            QStringLiteral("<span style='color:gray;'>escolha o período e clique em Consultar</span>"));
        legendaRecebido->hide();
        lblRecebidoContas->hide();
    }
    // Reloads the table too, since its period depends on the mode and the month just applied.
    selecaoMudou();
}

void DebitosView::mudarMes(int delta)
{
    mes = mes.addMonths(delta);
    // An arrow always leads back to a single month. The button is released with its signals
    // blocked, or `toggled` would call `atualizarMes` once by itself and the call below would load
    // everything a second time. The earlier blocking state is put back rather than simply cleared.
    if (btnTodosEmAberto->isChecked()) {
        const bool antes = btnTodosEmAberto->blockSignals(true);
        btnTodosEmAberto->setChecked(false);
        btnTodosEmAberto->blockSignals(antes);
    }
    atualizarMes();
}

void DebitosView::selecaoMudou()
{
    const int id = idFiltro();
    if (id < 1)
        carregarTodos();
    else
        carregarPaciente(id);
    // In month mode the dates follow from `mes`, so the received card is queried again for the new
    // patient. In the other mode the dates are the user's, and the card changes on "Consultar".
    if (modoMes())
        preencherPeriodoDoMes();
}

void DebitosView::carregarPaciente(int idPaciente)
{
    // The text names this set of columns, different from the one `carregarTodos` passes. It is
    // called before the rows are filled, since the cells below are placed by column number.
    definirColunas(QStringLiteral("paciente"),
        { QStringLiteral("Data"), QStringLiteral("Horário"), QStringLiteral("Atendimento"),
            QStringLiteral("Valor") });
    QList<DebitosDados::Aberto> abertos;
    DebitosDados::doPaciente(idPaciente, DebitosDados::periodo(modoMes() ? mes : QDate()), &abertos);

    // Going through 0 rows makes the table delete the old cells before the new rows are made.
    tabela->setRowCount(0);
    tabela->setRowCount(abertos.size());
    TextosDeValor valores;
    qint64 soma = 0;
    {
        const PreenchimentoQuieto quieto(tabela);
        for (int l = 0; l < abertos.size(); ++l) {
            const DebitosDados::Aberto& a = abertos.at(l);
            // The shown date is day first, which would sort wrongly as text, so the key is the
            // stored date and time: "2024-03-05 14h00" comes before "2024-03-05 15h00", and both
            // before "2024-04-01 08h00".
            tabela->setItem(
                l, 0, new ItemOrdenavel(Fmt::dataParaBr(a.data), a.data + QLatin1Char(' ') + a.horario));
            tabela->setItem(l, 1, new ItemOrdenavel(a.horario));
            tabela->setItem(l, 2, new ItemOrdenavel(a.atendimento));
            tabela->setItem(l, 3, itemDinheiro(a.centavos, valores));
            // Added in whole cents, so no rounding builds up: 15000 + 7550 = 22550, shown as
            // 225.50.
            soma += a.centavos;
        }
    }
    // Runs after the inner block has closed, when the filling guard is gone and every cell is in
    // place.
    ajustarColunas();

    mostrarValor(lblDevido, legendaDevido, QLatin1String(soma > 0 ? kVermelho : kVerde), QString(),
        comboPaciente->currentText(), soma / 100.0);
    mostrarDevidoGeral(idPaciente);
    // Kept for `cobrancaPix`, which charges this sum while one patient is chosen. It covers the
    // period on screen: one month in month mode, everything open otherwise.
    centavosPix = soma;
    btnGerarPix->setEnabled(soma > 0);
}

void DebitosView::carregarTodos()
{
    // No single amount applies to the whole list. The button stays off until a row is selected,
    // and the amount then comes from that row's column 0.
    centavosPix = 0;
    btnGerarPix->setEnabled(false);
    definirColunas(QStringLiteral("todos3"),
        { QStringLiteral("Paciente"), QStringLiteral("Dias em aberto"), QStringLiteral("Total Devido") });
    QList<DebitosDados::Devedor> devedores;
    DebitosDados::devedores(DebitosDados::periodo(modoMes() ? mes : QDate()), &devedores);

    tabela->setRowCount(0);
    tabela->setRowCount(devedores.size());
    TextosDeValor valores;
    qint64 soma = 0;
    {
        const PreenchimentoQuieto quieto(tabela);
        for (int l = 0; l < devedores.size(); ++l) {
            const DebitosDados::Devedor& d = devedores.at(l);
            // The id and the cents travel in the cell itself, so they stay with the patient when
            // the rows are sorted; the row number says nothing about who is in it.
            tabela->setItem(l, 0, (new ItemOrdenavel(d.nome))->doPaciente(d.id, d.centavos));
            const QString dias = d.dias.isEmpty() ? QStringLiteral("-") : d.dias.join(QStringLiteral(", "));
            // The key is the number of day texts, not the joined text, so the column sorts by how
            // many sessions are open. "05/03, 12/03F" has the key 2, and the "-" of an empty list
            // has 0.
            tabela->setItem(l, 1, (new ItemOrdenavel(dias, int(d.dias.size())))->contandoSessoes());
            tabela->setItem(l, 2, itemDinheiro(d.centavos, valores));
            soma += d.centavos;
        }
    }
    ajustarColunas();

    mostrarValor(lblDevido, legendaDevido, QLatin1String(soma > 0 ? kVermelho : kVerde),
        QStringLiteral("todos os pacientes"), QString(), soma / 100.0);
    // An id below 1 makes `emAbertoCentavos` add up every patient.
    mostrarDevidoGeral(-1);
}

void DebitosView::mostrarDevidoGeral(int idPaciente)
{
    // Only useful beside a single month's figure. In the other mode the amount above already spans
    // every month, so the line is hidden and its query is not run.
    lblDevidoGeral->setVisible(modoMes());
    if (modoMes())
        lblDevidoGeral->setText(QStringLiteral("em aberto, de todos os meses: R$ %1")
                                    .arg(dinheiro(DebitosDados::emAbertoCentavos(idPaciente) / 100.0)));
}

void DebitosView::mostrarValor(QLabel* rotulo, RotuloNome* legenda, const QString& cor, const QString& quem,
    const QString& nome, double valor, const QString& periodo)
{
    // Both values are put in by one `arg` call, in a single pass. The colour and the formatted
    // amount come from the code, so they need no escaping here.
    rotulo->setText(QStringLiteral("<span style='font-size:20pt; font-weight:600; color:%1;'>R$ %2</span>")
                        .arg(cor, dinheiro(valor)));
    // An empty `periodo` in month mode is replaced by the month, giving for example " · março de
    // 2024" after the name. Outside month mode it stays empty unless the caller passes a text.
    legenda->mudar(
        quem, nome, periodo.isEmpty() && modoMes() ? QStringLiteral(" · ") + lblMes->text() : periodo);
    legenda->show();
}

void DebitosView::preencherPeriodoDoMes()
{
    // Going a month on and a day back finds the last day whatever the month's length: 01/02/2024
    // gives 29/02/2024. These dates are complete and in order, so the query below raises no
    // warning.
    editDe->setText(mes.toString(QStringLiteral("dd/MM/yyyy")));
    editAte->setText(mes.addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    consultarRecebidoNoPeriodo();
}

void DebitosView::consultarRecebidoNoPeriodo()
{
    // `displayText` keeps the mask's "_" for positions not typed, while `text` leaves them out, so
    // only the former shows that a date is incomplete.
    if (editDe->displayText().contains(QLatin1Char('_'))
        || editAte->displayText().contains(QLatin1Char('_'))) {
        Caixa::aviso(this, QStringLiteral("Datas inválidas"),
            QStringLiteral("Informe as duas datas do período completas."));
        return;
    }
    const QDate de = QDate::fromString(editDe->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate ate = QDate::fromString(editAte->text(), QStringLiteral("dd/MM/yyyy"));
    // A complete date can still be impossible, such as 31/02/2024, which `fromString` turns into
    // an invalid QDate.
    if (!de.isValid() || !ate.isValid()) {
        Caixa::aviso(
            this, QStringLiteral("Datas inválidas"), QStringLiteral("Informe datas válidas para o período."));
        return;
    }
    // Equal dates are accepted and mean a single day, since BETWEEN includes both ends.
    if (ate < de) {
        Caixa::aviso(this, QStringLiteral("Período inválido"),
            QStringLiteral("A data \"De\" não pode ser depois da data \"Até\"."));
        return;
    }
    // The query compares dates as "yyyy-MM-dd" texts, so the typed dates are converted before they
    // are bound.
    const DebitosDados::Periodo periodo { Fmt::dataParaIso(editDe->text()),
        Fmt::dataParaIso(editAte->text()) };
    const int id = idFiltro();
    const qint64 total = DebitosDados::recebidoCentavos(id, periodo);

    // With every patient the words go in as `quem`, and with one patient the name goes in as
    // `nome`. In month mode the period is left empty for `mostrarValor` to fill with the month.
    mostrarValor(lblRecebido, legendaRecebido, QLatin1String(kVerde),
        id < 1 ? QStringLiteral("todos os pacientes") : QString(),
        id < 1 ? QString() : comboPaciente->currentText(), total / 100.0,
        modoMes() ? QString()
                  : QStringLiteral(" · de ") + editDe->text() + QStringLiteral(" até ") + editAte->text());

    QList<DebitosDados::Parte> partes;
    DebitosDados::recebidoPorConta(id, periodo, &partes);
    QStringList textos;
    for (const DebitosDados::Parte& p : std::as_const(partes)) {
        const ContasRecebimento::Conta conta = ContasRecebimento::contaPorId(p.idConta);
        // Payments with no account recorded have id 0. They, and any id for which the lookup gives
        // no account, are listed under this text, so their amount still appears.
        const QString nome = conta.id >= 1 ? conta.nome : QStringLiteral("sem informação");
        // An account name may hold "<" or "&", which the rich text label would read as markup.
        // Name and amount go in by one `arg` call, so a "%2" inside a name is not taken for a
        // placeholder.
        textos << QStringLiteral("%1: <b>R$ %2</b>").arg(nome.toHtmlEscaped(), dinheiro(p.centavos / 100.0));
    }
    lblRecebidoContas->setText(textos.join(QStringLiteral(" &nbsp;·&nbsp; ")));
    lblRecebidoContas->setVisible(!textos.isEmpty());
}

bool DebitosView::cobrancaPix(int* idPaciente, QString* nome, qint64* centavos) const
{
    int id = idFiltro();
    if (id >= 1) {
        *nome = comboPaciente->currentText();
        *centavos = centavosPix;
    } else {
        // With every patient shown, the charge is that of the current row, and without one there
        // is nothing to charge.
        const int linha = tabela->currentRow();
        const QTableWidgetItem* item = linha >= 0 ? tabela->item(linha, 0) : nullptr;
        if (!item)
            return false;
        id = item->data(Qt::UserRole).toInt();
        *nome = item->text();
        *centavos = item->data(kCentavos).toLongLong();
    }
    *idPaciente = id;
    // The three outputs may already be written when this returns false, so the caller must go by
    // the result. A patient with 0 cents open is refused.
    return id >= 1 && *centavos >= 1;
}

void DebitosView::gerarPix()
{
    int id = 0;
    QString nome;
    qint64 centavos = 0;
    // Checked again here, whatever the state of the button, so the dialog opens only with a
    // patient and at least 1 cent.
    if (!cobrancaPix(&id, &nome, &centavos))
        return;
    GerarPixDialog d(id, nome, centavos, this);
    d.exec();
}
