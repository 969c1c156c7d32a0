/*
 * Lists the services in a sortable table and adds, alters and deletes them through
 * AtendimentoDialog and direct SQL. The selection drives everything else: onRowSelected copies the
 * hidden id of the row into idSelecionado and enables the buttons that need it, and the handlers
 * work from that id. Adding and altering hand gravar to the dialog as its save step, so checks and
 * writing happen while the dialog is open. After a successful change carregar rebuilds the table
 * from the database and clears the selection, so no handler patches single rows.
 */
#include "patients/MeusAtendimentos.h"

#include "db/EspacoEmDisco.h"
#include "patients/AtendimentoDialog.h"
#include "patients/VinculosCadastro.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/TituloPagina.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Table columns in the order of the header labels. montarInterface loops from kTempo to
// kPeriodico, so a column placed between them is sized to its contents as well.
enum Coluna { kId, kDescricao, kTempo, kValor, kForma, kPeriodico };

constexpr int kLarguraBotao = 150;

// The price cell sorts by amount (90,00 before 150,00 and 1.200,00), which
// the text of a formatted amount would not.
class ItemValor : public QTableWidgetItem {
public:
    ItemValor(const QString& texto, double valor)
        : QTableWidgetItem(texto)
        , valor(valor)
    {
    }

    bool operator<(const QTableWidgetItem& outro) const override
    {
        // An item of another class carries no amount, so that comparison falls back to the base
        // class.
        if (const auto* v = dynamic_cast<const ItemValor*>(&outro))
            return valor < v->valor;
        return QTableWidgetItem::operator<(outro);
    }

private:
    double valor;
};

QTableWidgetItem* itemADireita(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

MeusAtendimentos::MeusAtendimentos(QWidget* parent)
    : QWidget(parent)
{
    montarInterface();
    carregar();
}

void MeusAtendimentos::montarInterface()
{
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(TituloPagina::criar(QStringLiteral("Meus Atendimentos"), this));

    tabelaAtendimentos = new QTableWidget(0, 6, this);
    tabelaAtendimentos->setHorizontalHeaderLabels(
        { QStringLiteral("Id"), QStringLiteral("Descrição"), QStringLiteral("Tempo"), QStringLiteral("Valor"),
            QStringLiteral("Forma"), QStringLiteral("Periódico") });
    // The id travels with its row when the table is sorted, so a row number can be turned back
    // into a service at any time.
    tabelaAtendimentos->setColumnHidden(kId, true);
    QHeaderView* cabecalho = tabelaAtendimentos->horizontalHeader();
    cabecalho->setSectionResizeMode(kDescricao, QHeaderView::Stretch);
    for (int c = kTempo; c <= kPeriodico; ++c)
        cabecalho->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ColunasTabela::lembrarLarguras(tabelaAtendimentos);
    ColunasTabela::ajustar(tabelaAtendimentos, { kDescricao });
    tabelaAtendimentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelaAtendimentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelaAtendimentos->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(tabelaAtendimentos, &QTableWidget::itemSelectionChanged, this, &MeusAtendimentos::onRowSelected);
    cabecalho->setSectionsClickable(true);
    cabecalho->setSortIndicatorShown(true);
    // Set before sorting is switched on, because setSortingEnabled(true) sorts at once by the
    // column and direction the indicator shows.
    cabecalho->setSortIndicator(kDescricao, Qt::AscendingOrder);
    tabelaAtendimentos->setSortingEnabled(true);
    layout->addWidget(tabelaAtendimentos);

    botaoAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    botaoAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    botaoExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    botaoVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : { botaoAdicionar, botaoAlterar, botaoExcluir, botaoVoltar }) {
        b->setFixedWidth(kLarguraBotao);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    // Nothing is selected yet; onRowSelected enables both buttons once a row is.
    botaoAlterar->setEnabled(false);
    botaoExcluir->setEnabled(false);

    connect(botaoAdicionar, &QPushButton::clicked, this, &MeusAtendimentos::adicionarAtendimento);
    connect(botaoAlterar, &QPushButton::clicked, this, &MeusAtendimentos::alterarAtendimento);
    connect(botaoExcluir, &QPushButton::clicked, this, &MeusAtendimentos::excluirAtendimento);
    connect(botaoVoltar, &QPushButton::clicked, this, &MeusAtendimentos::fecharJanela);
}

void MeusAtendimentos::carregar()
{
    // The records are collected first so that the row count is known before the table is sized. If
    // the query fails the list stays empty and the table ends with no rows.
    QList<QSqlRecord> linhas;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT * FROM meus_atendimentos ORDER BY descricao")))
        while (q.next())
            linhas << q.record();

    // Items go in unsorted, then the table sorts once by the column the user
    // chose (the description when none was).
    QHeaderView* cabecalho = tabelaAtendimentos->horizontalHeader();
    // Section 0 is the hidden id and a negative section means no sort column, so both fall back to
    // the description; a sort by price (3) stays at 3.
    const int coluna
        = cabecalho->sortIndicatorSection() > 0 ? cabecalho->sortIndicatorSection() : int(kDescricao);
    const Qt::SortOrder ordem = cabecalho->sortIndicatorOrder();
    // With sorting on, setting a cell of the sort column could move row i at once, and the
    // remaining cells of that service would land in another row.
    tabelaAtendimentos->setSortingEnabled(false);
    tabelaAtendimentos->setRowCount(0);
    tabelaAtendimentos->setRowCount(linhas.size());
    for (int i = 0; i < linhas.size(); ++i) {
        const QSqlRecord& r = linhas.at(i);
        const QVariant valor = r.value(QStringLiteral("valor"));
        tabelaAtendimentos->setItem(i, kId, new QTableWidgetItem(r.value(QStringLiteral("id")).toString()));
        tabelaAtendimentos->setItem(
            i, kDescricao, new QTableWidgetItem(r.value(QStringLiteral("descricao")).toString()));
        tabelaAtendimentos->setItem(
            i, kTempo, itemADireita(new QTableWidgetItem(r.value(QStringLiteral("tempo")).toString())));
        // The cell shows the formatted price but keeps the number beside it, which ItemValor
        // compares when this column is sorted.
        tabelaAtendimentos->setItem(
            i, kValor, itemADireita(new ItemValor(Fmt::numeroParaValor(valor.toString()), valor.toDouble())));
        tabelaAtendimentos->setItem(
            i, kForma, new QTableWidgetItem(r.value(QStringLiteral("forma")).toString()));
        tabelaAtendimentos->setItem(
            i, kPeriodico, new QTableWidgetItem(r.value(QStringLiteral("periodico")).toString()));
    }
    // Put back before sorting is enabled, since that call does the one sort of the load.
    cabecalho->setSortIndicator(coluna, ordem);
    tabelaAtendimentos->setSortingEnabled(true);

    tabelaAtendimentos->clearSelection();
    tabelaAtendimentos->setCurrentItem(nullptr);
    // Reset here as well as in onRowSelected, because clearing a selection that is already empty
    // emits no signal.
    botaoAlterar->setEnabled(false);
    botaoExcluir->setEnabled(false);
    idSelecionado = -1;
}

int MeusAtendimentos::linhaSelecionada() const
{
    // selectedRows counts a row only when all its columns are selected, which the SelectRows
    // behaviour set in montarInterface provides.
    const QModelIndexList linhas = tabelaAtendimentos->selectionModel()->selectedRows();
    return linhas.isEmpty() ? -1 : linhas.first().row();
}

// Runs on a new selection and on a cleared one. Without a row, or without an id cell,
// idSelecionado becomes -1 and both buttons are disabled, so the id and the buttons change
// together.
void MeusAtendimentos::onRowSelected()
{
    const int linha = linhaSelecionada();
    const QTableWidgetItem* id = linha >= 0 ? tabelaAtendimentos->item(linha, kId) : nullptr;
    idSelecionado = id ? id->text().toInt() : -1;
    botaoAlterar->setEnabled(id != nullptr);
    botaoExcluir->setEnabled(id != nullptr);
}

bool MeusAtendimentos::existeTipoIgual(const QString& descricao, const QString& tempo, const QString& valor,
    const QString& forma, const QString& periodico, int idIgnorar)
{
    // The price is bound as text and compares as a number with the numeric
    // column, so "150.00" matches a stored 150.
    QSqlQuery q;
    // A new service passes -1 as idIgnorar, which excludes no row with a positive id; an altered
    // one passes its own id. In SQL a NULL equals nothing, so a row with NULL in one of the five
    // columns does not count as a duplicate.
    q.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM meus_atendimentos WHERE descricao = ? AND tempo = ? AND valor = ? "
        "AND forma = ? AND periodico = ? AND id <> ?"));
    for (const QVariant& v : { QVariant(descricao), QVariant(tempo), QVariant(valor), QVariant(forma),
             QVariant(periodico), QVariant(idIgnorar) })
        q.addBindValue(v);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool MeusAtendimentos::verificarVinculos(int idAtendimento, QString* detalhes)
{
    // The number closing each entry matches the placeholders of its query: the exceptions table is
    // searched for the service as original and as substitute, so the same id is needed twice
    // there.
    return VinculosCadastro::verificar(
        {
            { "SELECT COUNT(*) FROM agenda_semanal WHERE id_atendimento = ?", "%1 agendamento(s) semanal(is)",
                1 },
            { "SELECT COUNT(*) FROM agenda_realizada WHERE id_atendimento = ?",
                "%1 atendimento(s) já realizado(s)/cobrado(s)", 1 },
            { "SELECT COUNT(*) FROM agenda_excecoes WHERE id_atendimento_original = ? OR "
              "id_atendimento_substituto = ?",
                "%1 exceção(ões)/encaixe(s) de agenda", 2 },
        },
        idAtendimento, detalhes);
}

bool MeusAtendimentos::gravar(AtendimentoDialog* dialogo, int id)
{
    // Boxes go over the dialog, which stays open behind them.
    QWidget* pai = dialogo;
    const QString descricao = dialogo->descricao();
    const QString tempo = dialogo->tempo();
    const QString valor = dialogo->valor();
    const QString forma = dialogo->forma();
    const QString periodico = dialogo->periodico();

    // A duration of 00h00 counts as not filled in. The dialog returns an empty price for
    // unreadable text too, so a mistyped price ends in this same message.
    if (descricao.isEmpty() || tempo == QLatin1String("00h00") || valor.isEmpty()) {
        Caixa::critico(pai, QStringLiteral("Erro"), QStringLiteral("Todos os campos devem ser preenchidos!"));
        return false;
    }
    // Passing the id keeps a service that is saved without changes from being refused as a
    // duplicate of itself.
    if (existeTipoIgual(descricao, tempo, valor, forma, periodico, id)) {
        Caixa::aviso(pai, QStringLiteral("Tipo repetido"),
            QStringLiteral(
                "Já existe um tipo de atendimento igual a este: mesma descrição, duração, valor, forma e "
                "periodicidade.\n\nA descrição pode repetir, desde que alguma dessas informações seja "
                "diferente."));
        return false;
    }

    QSqlQuery q;
    // A new service starts with em_uso at 0. The update leaves that column out, so altering a
    // service keeps the value the agenda gave it.
    if (id < 0)
        q.prepare(QStringLiteral(
            "INSERT INTO meus_atendimentos (descricao, tempo, valor, forma, periodico, em_uso) "
            "VALUES (?, ?, ?, ?, ?, 0)"));
    else
        q.prepare(
            QStringLiteral("UPDATE meus_atendimentos SET descricao = ?, tempo = ?, valor = ?, forma = ?, "
                           "periodico = ? WHERE id = ?"));
    // Both statements take these five values in the same order, so one loop serves them. The
    // update has one more placeholder, the id, which must be bound last.
    for (const QString& v : { descricao, tempo, valor, forma, periodico })
        q.addBindValue(v);
    if (id >= 0)
        q.addBindValue(id);
    if (!q.exec()) {
        Caixa::critico(pai, QStringLiteral("Erro"),
            (id < 0 ? QStringLiteral("Falha ao salvar:\n") : QStringLiteral("Falha ao alterar:\n"))
                + EspacoEmDisco::textoDoErro(q.lastError()));
        return false;
    }
    return true;
}

void MeusAtendimentos::adicionarAtendimento()
{
    // Asked before the dialog opens, so nobody fills in a form that may not be saved.
    if (!Sessao::confirmarAlteracao(this))
        return;
    AtendimentoDialog dialogo(QString(), QStringLiteral("01h00"), QString(), QStringLiteral("Presencial"),
        QStringLiteral("Semanal"), this);
    // The lambda refers to a dialog on this function's stack. That holds because exec() blocks
    // here and the save step runs inside it.
    dialogo.definirGravacao([this, &dialogo] { return gravar(&dialogo, -1); });
    if (dialogo.exec() == QDialog::Accepted)
        carregar();
}

void MeusAtendimentos::alterarAtendimento()
{
    if (!Sessao::confirmarAlteracao(this) || idSelecionado < 0)
        return;
    // The dialog is filled from the stored row and not from the table's cells, so a service
    // deleted in the meantime is reported here instead of being edited.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM meus_atendimentos WHERE id = ? LIMIT 1"));
    q.addBindValue(idSelecionado);
    if (!q.exec() || !q.next()) {
        Caixa::critico(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível carregar os dados."));
        return;
    }
    const QString periodico = q.value(QStringLiteral("periodico")).toString();
    // The price goes in as shown text and comes back from the dialog as query text: a stored
    // 1234.5 is edited as 1.234,50 and saved as 1234.50. An empty periodicity is offered as
    // Semanal, and is stored that way if the user saves.
    AtendimentoDialog dialogo(q.value(QStringLiteral("descricao")).toString(),
        q.value(QStringLiteral("tempo")).toString(),
        Fmt::numeroParaValor(q.value(QStringLiteral("valor")).toString()),
        q.value(QStringLiteral("forma")).toString(),
        periodico.isEmpty() ? QStringLiteral("Semanal") : periodico, this);
    // A copy, so the save writes to the row that was read, whatever happens to idSelecionado while
    // the dialog is open.
    const int id = idSelecionado;
    dialogo.definirGravacao([this, &dialogo, id] { return gravar(&dialogo, id); });
    if (dialogo.exec() == QDialog::Accepted)
        carregar();
}

void MeusAtendimentos::excluirAtendimento()
{
    if (!Sessao::confirmarAlteracao(this) || idSelecionado < 0)
        return;
    QString detalhes;
    // Checked before the question, so the user is not asked to confirm a deletion that would be
    // refused. The counts in detalhes tell which records hold the service.
    if (verificarVinculos(idSelecionado, &detalhes)) {
        Caixa::aviso(this, QStringLiteral("Não é possível excluir"),
            QStringLiteral("Este tipo de atendimento está vinculado a registros existentes e não pode ser "
                           "excluído:\n\n")
                + detalhes
                + QStringLiteral(
                    "\n\nRemova antes os agendamentos vinculados, ou apenas altere os dados deste "
                    "atendimento em vez de excluí-lo."));
        return;
    }
    // The row is used just for the description in the question; the deletion goes by
    // idSelecionado. A missing cell leaves the description blank.
    const int linha = linhaSelecionada();
    const QTableWidgetItem* descricao = linha >= 0 ? tabelaAtendimentos->item(linha, kDescricao) : nullptr;
    if (!Caixa::perguntar(this, QStringLiteral("Excluir Atendimento?"),
            QStringLiteral("Deseja realmente excluir:\n%1?").arg(descricao ? descricao->text() : QString())))
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM meus_atendimentos WHERE id = ?"));
    q.addBindValue(idSelecionado);
    if (!q.exec()) {
        Caixa::critico(this, QStringLiteral("Erro"), QStringLiteral("Atendimento não foi excluído!"));
        return;
    }
    carregar();
}

void MeusAtendimentos::fecharJanela()
{
    // The page does not close itself; whoever holds it acts on the signal.
    emit solicitarFechar();
}
