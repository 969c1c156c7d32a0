// The history half of the payment dialog: the table of payments with their
// tooltips, the detail of one payment and the state of "Estornar".
#include "finance/PagamentoDialog.h"

#include "finance/Pagamentos.h"
#include "finance/PagamentosDoPaciente.h"
#include "receiving/ContasRecebimento.h"
#include "shell/DialogoNaTela.h"
#include "ui/Caixa.h"
#include "ui/ColunasTabela.h"
#include "ui/Fmt.h"
#include "ui/PreenchimentoQuieto.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Indexes of the history table's columns, in the order of the header labels set in
// montarInterface.
enum { ColData = 0, ColValor, ColConta };
// Data kept on the date cell of each row only. The amount is stored there as a number, so the
// detail window need not parse the formatted text.
enum { PapelId = Qt::UserRole, PapelValor = Qt::UserRole + 1, PapelEstornado = Qt::UserRole + 2 };

const QString kTituloDetalhe = QStringLiteral("Detalhamento do pagamento");

QTableWidgetItem* celulaValor(const QString& texto)
{
    auto* item = new QTableWidgetItem(texto);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// What a payment has left after its applications. Each amount is turned into cents before the
// subtraction, so fractions of a real leave no rounding residue: 100,00 with 60,00 and 30,00
// applied gives 10000 - 6000 - 3000 = 1000. Both callers show the result only when it is above
// zero.
qint64 restanteCentavos(double valor, const QList<PagamentoDialog::Aplicacao>& aplicacoes)
{
    qint64 resto = Pagamentos::centavos(valor);
    for (const PagamentoDialog::Aplicacao& a : aplicacoes)
        resto -= Pagamentos::centavos(a.valor);
    return resto;
}

} // namespace

QList<PagamentoDialog::Aplicacao> PagamentoDialog::aplicacoesDoPagamento(int idPagamento)
{
    QList<Aplicacao> r;
    QSqlQuery q;
    // The rows are read once from first to last, so the driver need not keep earlier ones; this
    // has to be set before the query runs.
    q.setForwardOnly(true);
    // Dates stored as "yyyy-MM-dd" sort by time even as text. The inner join returns only
    // applications whose appointment is found in agenda_realizada.
    q.prepare(QStringLiteral("SELECT ar.data, ar.horario, ar.descricao_atendimento, pc.valor_aplicado "
                             "FROM mp_pagamento_consulta pc JOIN agenda_realizada ar "
                             "ON ar.id = pc.id_agenda_realizada WHERE pc.id_pagamento = ? "
                             "ORDER BY ar.data ASC, ar.horario ASC"));
    q.addBindValue(idPagamento);
    if (!q.exec())
        return r;
    // The values fill Aplicacao by position, so the SELECT list and the fields of the struct must
    // keep the same order.
    while (q.next())
        r.append(
            { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble() });
    return r;
}

QString PagamentoDialog::dicaDoPagamento(
    const QString& dataIso, const QList<Aplicacao>& aplicacoes, double valor)
{
    QString dica
        = QStringLiteral("<b>Pagamento de %1 em %2</b>").arg(dinheiro(valor), Fmt::dataParaBr(dataIso))
        + QStringLiteral("<table cellspacing='0' cellpadding='2'>");
    // The four texts go into one arg() call, which replaces all the markers in a single pass; with
    // chained calls, a "%1" inside a description would be taken for a marker.
    for (const Aplicacao& a : aplicacoes)
        dica += QStringLiteral(
            "<tr><td>%1</td><td>%2</td><td>%3</td><td align='right'>&nbsp;&nbsp;%4</td></tr>")
                    .arg(Fmt::dataParaBr(a.data), a.horario.toHtmlEscaped(), a.descricao.toHtmlEscaped(),
                        dinheiro(a.valor));
    const qint64 resto = restanteCentavos(valor, aplicacoes);
    // A payment of 100,00 with 90,00 applied ends with a credit row of 10,00. One with no
    // applications shows its whole amount as credit, so "Sem detalhamento" appears only when there
    // is neither an application nor a remainder.
    if (resto > 0)
        dica += QStringLiteral("<tr><td colspan='3'><i>Crédito restante</i></td><td "
                               "align='right'>&nbsp;&nbsp;<i>%1</i></td></tr>")
                    .arg(dinheiro(resto / 100.0));
    else if (aplicacoes.isEmpty())
        dica += QStringLiteral("<tr><td><i>Sem detalhamento</i></td></tr>");
    return dica + QStringLiteral("</table>");
}

void PagamentoDialog::carregar()
{
    QList<PagamentosDoPaciente::Pagamento> pagamentos;
    const bool lido = PagamentosDoPaciente::historico(m_idPaciente, &pagamentos);

    // Every account by id, inactive ones too, read once rather than once per row.
    QHash<int, QString> contas;
    if (lido && !pagamentos.isEmpty()) {
        const QList<ContasRecebimento::Conta> todas = ContasRecebimento::listar(false);
        for (const ContasRecebimento::Conta& c : todas)
            contas.insert(c.id, c.nome);
    }
    // The palette's disabled text colour marks the reversed rows, so they follow the theme in use.
    const QBrush apagado(m_historico->palette().color(QPalette::Disabled, QPalette::Text));

    // Painting is held back while the rows are rebuilt and must be turned on again at the end, or
    // the table would stay frozen.
    m_historico->setUpdatesEnabled(false);
    m_historico->clearContents();
    // The rows must exist before the loop, because setItem ignores an index outside the table.
    m_historico->setRowCount(pagamentos.size());
    {
        const PreenchimentoQuieto quieto(m_historico);
        for (int linha = 0; linha < pagamentos.size(); ++linha) {
            const PagamentosDoPaciente::Pagamento& p = pagamentos.at(linha);
            const QString data = Fmt::dataParaBr(p.data);
            // A reversed payment gets a fixed tooltip and no query; each of the others runs one
            // query for its applications.
            const QString dica = p.estornado
                ? QStringLiteral("<b>Pagamento de %1 em %2</b><br><i>Estornado</i>")
                      .arg(dinheiro(p.valor), data)
                : dicaDoPagamento(p.data, aplicacoesDoPagamento(p.id), p.valor);

            // The marks add up, so a reversed Pix payment shows both "(PIX)" and "(estornado)".
            // Any other origin adds none.
            QString textoData = data;
            if (p.origem == QLatin1String("pix"))
                textoData += QStringLiteral("  (PIX)");
            else if (p.origem == QLatin1String("pix_teste"))
                textoData += QStringLiteral("  (PIX — TESTE)");
            if (p.estornado)
                textoData += QStringLiteral("  (estornado)");
            auto* itemData = new QTableWidgetItem(textoData);
            itemData->setData(PapelId, p.id);
            itemData->setData(PapelValor, p.valor);
            itemData->setData(PapelEstornado, p.estornado);

            // value() gives an empty text for an id it does not know, so a payment without an
            // account and one whose account is not listed both show the dash.
            const QString conta = p.idConta > 0 ? contas.value(p.idConta) : QString();
            // The array follows the column enum, since the loop below uses the column number as
            // its index.
            QTableWidgetItem* itens[] = { itemData, celulaValor(dinheiro(p.valor)),
                new QTableWidgetItem(conta.isEmpty() ? QStringLiteral("—") : conta) };
            for (int col = ColData; col <= ColConta; ++col) {
                QTableWidgetItem* item = itens[col];
                item->setToolTip(dica);
                if (p.estornado) {
                    QFont f = item->font();
                    f.setStrikeOut(true);
                    item->setFont(f);
                    item->setForeground(apagado);
                }
                // The table takes ownership of the item here.
                m_historico->setItem(linha, col, item);
            }
        }
    }
    m_historico->setUpdatesEnabled(true);
    // Called directly because the row at the current position may now hold another payment, or the
    // same one reversed, without any change of selection to signal it.
    atualizarBotaoEstornar();
}

bool PagamentoDialog::lerLinha(
    int linha, int* id, bool* estornado, QString* textoData, QString* textoValor) const
{
    // currentRow() is -1 when the table has no current cell.
    if (linha < 0)
        return false;
    const QTableWidgetItem* data = m_historico->item(linha, ColData);
    const QTableWidgetItem* valor = m_historico->item(linha, ColValor);
    if (!data || !valor)
        return false;
    *id = data->data(PapelId).toInt();
    *estornado = data->data(PapelEstornado).toBool();
    *textoData = data->text();
    *textoValor = valor->text();
    // A cell without an id reads as 0 and gives false. The outputs are already written by then, so
    // callers may use them only after true.
    return *id > 0;
}

void PagamentoDialog::atualizarBotaoEstornar()
{
    const int linha = m_historico->currentRow();
    const QTableWidgetItem* data = linha >= 0 ? m_historico->item(linha, ColData) : nullptr;
    // A row can stay current after its selection is cleared, so both are required; a reversed
    // payment cannot be reversed again.
    m_estornar->setEnabled(
        data && !m_historico->selectedItems().isEmpty() && !data->data(PapelEstornado).toBool());
}

// The column is ignored: a double click on any cell opens the detail of its row.
void PagamentoDialog::abrirDetalhamento(int linha, int)
{
    int id = 0;
    bool estornado = false;
    QString textoData;
    QString textoValor;
    if (!lerLinha(linha, &id, &estornado, &textoData, &textoValor))
        return;
    if (estornado) {
        Caixa::informacao(this, kTituloDetalhe,
            QStringLiteral("Este pagamento foi estornado, por isso não tem detalhamento."));
        return;
    }
    const QList<Aplicacao> aplicacoes = aplicacoesDoPagamento(id);
    // lerLinha has just found this cell, so item() is not null here.
    const double valor = m_historico->item(linha, ColData)->data(PapelValor).toDouble();

    // Lives on the stack and owns its widgets through their parent, so everything goes when the
    // method returns after exec().
    QDialog detalhe(this);
    detalhe.setWindowTitle(kTituloDetalhe);
    DialogoNaTela::dimensionar(&detalhe, QSize(520, 320));
    auto* layout = new QVBoxLayout(&detalhe);

    auto* titulo
        = new QLabel(QStringLiteral("Pagamento de R$ %1 em %2").arg(textoValor, textoData), &detalhe);
    titulo->setTextFormat(Qt::PlainText);
    QFont negrito = titulo->font();
    negrito.setWeight(QFont::Bold);
    titulo->setFont(negrito);
    layout->addWidget(titulo);

    auto* tabela = new QTableWidget(aplicacoes.size(), 4, &detalhe);
    tabela->setObjectName(QStringLiteral("aplicacoes"));
    tabela->setHorizontalHeaderLabels({ QStringLiteral("Data"), QStringLiteral("Horário"),
        QStringLiteral("Atendimento"), QStringLiteral("Valor") });
    for (int col = 0; col < 4; ++col)
        tabela->horizontalHeader()->setSectionResizeMode(
            col, col == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    tabela->verticalHeader()->hide();
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionMode(QAbstractItemView::NoSelection);
    tabela->setAlternatingRowColors(true);
    for (int l = 0; l < aplicacoes.size(); ++l) {
        const Aplicacao& a = aplicacoes.at(l);
        tabela->setItem(l, 0, new QTableWidgetItem(Fmt::dataParaBr(a.data)));
        tabela->setItem(l, 1, new QTableWidgetItem(a.horario));
        tabela->setItem(l, 2, new QTableWidgetItem(a.descricao));
        tabela->setItem(l, 3, celulaValor(dinheiro(a.valor)));
    }
    ColunasTabela::lembrarLarguras(tabela);
    ColunasTabela::ajustar(tabela, { 2 });
    layout->addWidget(tabela, 1);

    // The same calculation as in the tooltip, so both show the same remaining credit.
    const qint64 resto = restanteCentavos(valor, aplicacoes);
    if (resto > 0) {
        auto* credito = new QLabel(
            QStringLiteral("Crédito restante deste pagamento: R$ %1").arg(dinheiro(resto / 100.0)), &detalhe);
        credito->setObjectName(QStringLiteral("creditoRestante"));
        layout->addWidget(credito);
    }

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, &detalhe);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // The Close button has the reject role, so pressing it emits rejected() and not accepted().
    connect(botoes, &QDialogButtonBox::rejected, &detalhe, &QDialog::reject);
    layout->addWidget(botoes);
    detalhe.exec();
}
