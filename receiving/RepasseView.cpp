/*
 * Shows the server's statement of automatically settled Pix for one account and period. The
 * constructor lists the local accounts at once, then refreshes them from the server and runs the
 * first query from the event loop. consultar clears the screen, sends the request and accepts the
 * reply only if the account and environment on screen still match those sent. An accepted reply is
 * kept in ultimaResposta and fills the labels and tables. The export takes its rows from the
 * tables and its period from that reply, so limpar empties both together.
 */
#include "receiving/RepasseView.h"

#include "app/Relogio.h"
#include "finance/PlanilhaCsv.h"
#include "receiving/ContasRecebimento.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "receiving/RepasseDados.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Qt::UserRole already holds the account id passed to addItem, so the side needs a role of its
// own.
constexpr int kPapelConta = Qt::UserRole + 1; // the chosen item's "empresa"/"propria"
const QString kIso = QStringLiteral("yyyy-MM-dd");

// The environment the stored choices name: that of the receiving preference
// when it names an account, otherwise that of the receiving-accounts screen.
bool ambienteGuardadoDeTeste()
{
    const RecebimentosLocal::Preferencia p = RecebimentosLocal::preferencia();
    const QString ambiente = p.conta.isEmpty() ? RecebimentosLocal::ambienteDaTela() : p.ambiente;
    return ambiente == QLatin1String("sandbox");
}

// Builds an empty read-only table in which the zero-based colunaLarga takes the spare width and
// the other columns fit their contents. It has no parent yet; adding it to the view's layout gives
// it one.
QTableWidget* novaTabela(const QStringList& titulos, int colunaLarga)
{
    auto* t = new QTableWidget(0, titulos.size());
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    QHeaderView* cabecalho = t->horizontalHeader();
    for (int c = 0; c < titulos.size(); ++c)
        cabecalho->setSectionResizeMode(
            c, c == colunaLarga ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(t);
    ColunasTabela::ajustar(t, { colunaLarga });
    return t;
}

// Replaces the table's contents. Columns listed in aDireita (zero-based) are right-aligned, and
// cells beyond the table's column count are dropped.
void preencher(QTableWidget* tabela, const QList<QStringList>& linhas, const QList<int>& aDireita)
{
    tabela->setRowCount(linhas.size());
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas.at(l).size() && c < tabela->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(linhas.at(l).at(c));
            if (aDireita.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one that was in the cell.
            tabela->setItem(l, c, item);
        }
}

// Reads the rows back as displayed, so the CSV carries the same texts as the screen. A cell
// without an item becomes an empty text, which keeps the later columns in place.
QList<QStringList> linhasDe(const QTableWidget* tabela)
{
    QList<QStringList> linhas;
    for (int l = 0; l < tabela->rowCount(); ++l) {
        QStringList linha;
        for (int c = 0; c < tabela->columnCount(); ++c) {
            const QTableWidgetItem* item = tabela->item(l, c);
            linha << (item ? item->text() : QString());
        }
        linhas << linha;
    }
    return linhas;
}

// Plain text is the default so that texts from outside, such as a server message or a file path,
// show literally; callers ask for rich text where the markup is wanted.
QLabel* rotulo(const QString& texto, Qt::TextFormat formato = Qt::PlainText)
{
    auto* r = new QLabel(texto);
    r->setTextFormat(formato);
    return r;
}

} // namespace

RepasseView::RepasseView(QWidget* parent)
    : QWidget(parent)
    , m_nam(new QNetworkAccessManager(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* intro = rotulo(QStringLiteral("Os PIX recebidos com baixa automática, por profissional (dados do "
                                        "servidor). Na conta da empresa, serve para o <b>repasse</b> a cada "
                                        "profissional. Não mostra nenhum dado de paciente."),
        Qt::RichText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    const QDate hoje = Relogio::hoje();
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(rotulo(QStringLiteral("Conta:")));
    m_conta = new QComboBox;
    m_conta->setObjectName(QStringLiteral("repasse_conta"));
    m_conta->setMinimumWidth(220);
    filtros->addWidget(m_conta);
    filtros->addSpacing(12);
    filtros->addWidget(rotulo(QStringLiteral("Ambiente:")));
    m_ambiente = new QComboBox;
    m_ambiente->setObjectName(QStringLiteral("repasse_ambiente"));
    // The item data is the value sent to the server. The order matters too: index 1 is selected
    // below for the test environment.
    m_ambiente->addItem(QStringLiteral("Produção"), QStringLiteral("producao"));
    m_ambiente->addItem(QStringLiteral("Teste"), QStringLiteral("sandbox"));
    // The user can't change the environment here; it follows the stored choice and is only
    // displayed.
    m_ambiente->setEnabled(false);
    filtros->addWidget(m_ambiente);
    filtros->addSpacing(12);
    filtros->addWidget(rotulo(QStringLiteral("De:")));
    // The default period runs from the first of the month to today: on 17 March, 1 to 17 March. On
    // the first day both dates are equal, which consultar accepts.
    m_de = Fmt::criarCampoData(QDate(hoje.year(), hoje.month(), 1));
    m_de->setObjectName(QStringLiteral("repasse_de"));
    filtros->addWidget(m_de);
    filtros->addWidget(rotulo(QStringLiteral("até:")));
    m_ate = Fmt::criarCampoData(hoje);
    m_ate->setObjectName(QStringLiteral("repasse_ate"));
    filtros->addWidget(m_ate);
    m_consultar = new QPushButton(QStringLiteral("Consultar"));
    m_consultar->setObjectName(QStringLiteral("repasse_consultar"));
    m_consultar->setAutoDefault(false);
    filtros->addWidget(m_consultar);
    filtros->addStretch();
    layout->addLayout(filtros);

    m_resumo = rotulo(QString(), Qt::RichText);
    m_resumo->setObjectName(QStringLiteral("repasse_resumo"));
    m_resumo->setWordWrap(true);
    layout->addWidget(m_resumo);

    layout->addWidget(rotulo(QStringLiteral("<b>Totais por profissional</b>"), Qt::RichText));
    m_totais = novaTabela(RepasseDados::titulosTotais(), 0);
    m_totais->setObjectName(QStringLiteral("repasse_totais"));
    m_totais->setMaximumHeight(170);
    layout->addWidget(m_totais);

    m_total = rotulo(QString(), Qt::RichText);
    m_total->setObjectName(QStringLiteral("repasse_total"));
    layout->addWidget(m_total);

    layout->addWidget(rotulo(QStringLiteral("<b>Pagamentos</b>"), Qt::RichText));
    m_pagamentos = novaTabela(RepasseDados::titulosPagamentos(), 1);
    m_pagamentos->setObjectName(QStringLiteral("repasse_pagamentos"));
    layout->addWidget(m_pagamentos, 1);

    m_situacao = rotulo(QString());
    m_situacao->setObjectName(QStringLiteral("repasse_situacao"));
    m_situacao->setWordWrap(true);
    layout->addWidget(m_situacao);

    auto* acoes = new QHBoxLayout;
    m_exportar = PlanilhaCsv::criarBotao(QStringLiteral("repasse_exportar"));
    acoes->addWidget(m_exportar);
    acoes->addStretch();
    layout->addLayout(acoes);

    setFocusProxy(m_conta);

    carregarContas();
    m_situacao->setText(QStringLiteral("Buscando as contas com baixa automática..."));
    if (ambienteGuardadoDeTeste())
        m_ambiente->setCurrentIndex(1);

    // Connected after the stored environment was applied, so selecting it above starts no query.
    connect(m_consultar, &QPushButton::clicked, this, [this] { consultar(); });
    connect(m_conta, &QComboBox::currentIndexChanged, this, [this] { consultar(); });
    connect(m_ambiente, &QComboBox::currentIndexChanged, this, [this] { consultar(); });
    connect(m_exportar, &QPushButton::clicked, this, [this] { exportarCsv(); });

    const QPointer<RepasseView> eu(this);
    // Once the view is in the event loop; the list is refilled and queried
    // whether or not the refresh went through (a failed one leaves the local
    // accounts as they were).
    QTimer::singleShot(0, this, [eu] {
        // The timer has this view as its context and is dropped with it, so eu is valid here. The
        // server's answer comes later and has to check it again.
        ContasRecebimento::atualizarDoServidor(eu->m_nam, [eu](bool, const QString&) {
            if (!eu)
                return;
            eu->carregarContas();
            eu->consultar();
        });
    });
}

// Refills the account list without starting a query; the caller runs consultar when it wants one.
// The previous choice is found again by account id, since its position and label may have changed.
void RepasseView::carregarContas()
{
    const QString anterior = m_conta->currentData().toString();
    // clear and addItem move the current index, which would run consultar on a half-filled list
    // once the signal is connected.
    const QSignalBlocker bloqueio(m_conta);
    m_conta->clear();

    int escolhida = -1;
    int padrao = -1;
    const QList<ContasRecebimento::Conta> contas = ContasRecebimento::listar(false);
    for (const ContasRecebimento::Conta& c : contas) {
        // Cash accounts and accounts without a server id have no statement to ask for.
        if (c.tipo == QLatin1String("caixa") || c.conta_id.isEmpty())
            continue;
        const int i = m_conta->count();
        m_conta->addItem(ContasRecebimento::nomeComSituacao(c), c.conta_id);
        m_conta->setItemData(i,
            c.tipo == QLatin1String("empresa") ? QStringLiteral("empresa") : QStringLiteral("propria"),
            kPapelConta);
        if (escolhida < 0 && !anterior.isEmpty() && c.conta_id == anterior)
            escolhida = i;
        // The fallback is the first default account that is also active; an inactive one can be
        // listed but isn't preselected this way.
        if (padrao < 0 && c.padrao && c.ativo)
            padrao = i;
    }
    const bool haContas = m_conta->count() > 0;
    // The placeholder carries no data, so its account id reads as empty and consultar shows the
    // explanation instead of asking the server.
    if (!haContas)
        m_conta->addItem(QStringLiteral("(nenhuma conta com baixa automática)"));
    // Previous choice first, then the default, then the first item. With A (default) at 0 and B at
    // 1, a previous B gives 1; if B is no longer listed, the result is 0.
    m_conta->setCurrentIndex(escolhida >= 0 ? escolhida : (padrao >= 0 ? padrao : 0));
    m_conta->setEnabled(haContas);
    m_consultar->setEnabled(haContas);
    m_ambiente->setEnabled(false);
}

// Drops the kept reply together with everything drawn from it. The status text and the buttons are
// left to the caller.
void RepasseView::limpar()
{
    ultimaResposta = QJsonObject();
    m_totais->setRowCount(0);
    m_pagamentos->setRowCount(0);
    m_resumo->clear();
    m_total->clear();
}

void RepasseView::consultar()
{
    // Copied into the callback below, so the reply is compared with what was asked and not with
    // what the widgets say by then.
    RepasseDados::Pedido pedido;
    pedido.contaId = m_conta->currentData().toString();
    if (pedido.contaId.isEmpty()) {
        limpar();
        m_exportar->setEnabled(false);
        m_situacao->setText(QStringLiteral(
            "O repasse por profissional vale para as contas com baixa automática (Contas de recebimento → "
            "Alterar → Baixa automática). Os recebimentos no Caixa e no PIX simples estão na aba Recebimentos."));
        return;
    }
    // A single day (both dates equal) is a valid period. On refusal nothing has been cleared or
    // sent.
    if (m_de->date() > m_ate->date()) {
        Caixa::aviso(this, QStringLiteral("Período"),
            QStringLiteral("A data \"De\" não pode ser depois da data \"até\"."));
        return;
    }
    pedido.conta = m_conta->currentData(kPapelConta).toString();
    pedido.ambiente = m_ambiente->currentData().toString();

    m_consultar->setEnabled(false);
    m_exportar->setEnabled(false);
    // Emptied before sending, so a failed or rejected reply leaves no earlier figures under the
    // new choice.
    limpar();
    m_situacao->setText(QStringLiteral("Consultando o servidor..."));

    const QPointer<RepasseView> eu(this);
    RecebimentosApi::consultarRepasse(
        m_nam, m_de->date().toString(kIso), m_ate->date().toString(kIso), pedido.conta, pedido.ambiente,
        [eu, pedido](const RecebimentosApi::Resultado& r) {
            // The view may be closed while the request is running; the pointer is null then.
            if (!eu)
                return;
            eu->m_consultar->setEnabled(true);
            // The selection changed while waiting: this reply is dropped without touching the
            // status or tables, which belong to the newer choice.
            if (eu->m_conta->currentData().toString() != pedido.contaId
                || eu->m_conta->currentData(kPapelConta).toString() != pedido.conta
                || eu->m_ambiente->currentData().toString() != pedido.ambiente)
                return;
            if (!r.ok) {
                eu->m_situacao->setText(QStringLiteral("❌ ") + r.mensagem);
                return;
            }
            // The check above compares the request with the screen; this one compares the reply
            // with the request.
            if (!RepasseDados::respostaDaConta(pedido, r.dados)) {
                eu->m_situacao->setText(RepasseDados::textoOutraConta(pedido, r.dados));
                return;
            }
            // Cleared before mostrarResultado, which may write its own status for an empty period.
            eu->m_situacao->clear();
            // Stored only after all the checks, so the export never works from a refused reply.
            eu->ultimaResposta = r.dados;
            eu->mostrarResultado(r.dados);
        },
        pedido.contaId);
}

// Fills the labels and tables from an accepted reply and decides whether it can be exported.
void RepasseView::mostrarResultado(const QJsonObject& resposta)
{
    m_resumo->setText(RepasseDados::resumo(m_conta->currentText(), resposta));
    const QList<QStringList> totais = RepasseDados::linhasTotais(resposta);
    const QList<QStringList> pagamentos = RepasseDados::linhasPagamentos(resposta);
    // Right-aligned are the Pix count, received and refunded columns; in the payments below, the
    // amount, refund and charge number.
    preencher(m_totais, totais, { 3, 4, 5 });
    m_total->setText(RepasseDados::linhaTotal(resposta));
    preencher(m_pagamentos, pagamentos, { 2, 3, 4 });
    if (totais.isEmpty() && pagamentos.isEmpty())
        m_situacao->setText(QStringLiteral("Nenhum PIX recebido neste período."));
    // Totals alone don't enable the export; at least one payment is needed.
    m_exportar->setEnabled(!pagamentos.isEmpty());
}

void RepasseView::exportarCsv()
{
    // Covers a click before any reply was accepted.
    if (ultimaResposta.isEmpty())
        return;
    // The period in the name comes from the reply, so editing the date fields after the query
    // doesn't mislabel the file.
    const QString nome = RepasseDados::nomeArquivo(m_conta->currentText(), ultimaResposta);
    const QString caminho
        = PlanilhaCsv::salvar(this, nome, RepasseDados::csv(linhasDe(m_totais), linhasDe(m_pagamentos)));
    // An empty path means no file was saved, so the status keeps its text.
    if (caminho.isEmpty())
        return;
    m_situacao->setText(QStringLiteral("✅ Planilha salva em: ") + caminho);
}
