// The resend of the reminder history's failures list: the marks, the
// confirmation, the requests handed to the reminder engine and its result.
#include "notices/HistoricoAvisosView.h"

#include "notices/AvisosFalhas.h"
#include "notices/EnviarAvisosAgora.h"
#include "reminders/ReenvioManual.h"
#include "reminders/RegistroEnvios.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Marks are kept in the table itself, as the check state of the patient cell, and a row counts
// only if that cell is user-checkable. A changed mark leads to a recount that sets the resend
// button and the select-all box, with signals blocked so that box and rows do not set each other
// off. A resend turns the marked rows into requests, asks for confirmation and hands them over
// with a callback, which reports the result and reloads the page.
constexpr int kColunaPaciente = 1;

} // namespace

// Recounts from the cells each time, so no separate tally can drift from what the table shows. In
// the full history the loop never runs: both counts stay 0, which disables the button and the box.
void HistoricoAvisosView::atualizarBotoes()
{
    int marcaveis = 0;
    int marcadas = 0;
    // Only the failures list has rows that take a mark.
    for (int r = 0; chkSoFalhas->isChecked() && r < tabela->rowCount(); ++r) {
        const QTableWidgetItem* item = tabela->item(r, kColunaPaciente);
        if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
            continue;
        ++marcaveis;
        if (item->checkState() == Qt::Checked)
            ++marcadas;
    }
    btnReenviar->setText(marcadas > 0 ? QStringLiteral("Reenviar os selecionados (%1)").arg(marcadas)
                                      : QStringLiteral("Reenviar os selecionados"));
    btnReenviar->setEnabled(marcadas > 0 && Sessao::podeAlterar() && !AvisosAutomaticos::emAndamento());
    chkSelecionarTodos->setEnabled(marcaveis > 0);
    // The box's toggled signal runs selecionarTodos. With 3 of 3 rows marked, clearing one unticks
    // the box here; unblocked, that would clear the other two marks as well.
    const bool antes = chkSelecionarTodos->blockSignals(true);
    // Without the test for marcaveis, a list with no markable row would show the box ticked, as 0
    // equals 0.
    chkSelecionarTodos->setChecked(marcaveis > 0 && marcadas == marcaveis);
    chkSelecionarTodos->blockSignals(antes);
}

void HistoricoAvisosView::selecionarTodos(bool marcar)
{
    // Each setCheckState would otherwise emit itemChanged and recount the whole table per row,
    // resetting the select-all box halfway through; one recount after the loop replaces them.
    const bool antes = tabela->blockSignals(true);
    for (int r = 0; r < tabela->rowCount(); ++r) {
        QTableWidgetItem* item = tabela->item(r, kColunaPaciente);
        if (item && (item->flags() & Qt::ItemIsUserCheckable))
            item->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
    }
    atualizarBotoes();
    tabela->blockSignals(antes);
}

void HistoricoAvisosView::reenviarSelecionados()
{
    if (!Sessao::confirmarAlteracao(this))
        return;
    QList<AvisosAutomaticos::PedidoReenvio> pedidos;
    QStringList linhas;
    for (int r = 0; r < tabela->rowCount(); ++r) {
        const QTableWidgetItem* item = tabela->item(r, kColunaPaciente);
        if (!item || !(item->flags() & Qt::ItemIsUserCheckable) || item->checkState() != Qt::Checked)
            continue;
        bool ok = false;
        // The table can be sorted by any column, so row r need not be falhas[r]; adicionarFalhas
        // stored the entry's index in the cell.
        const int i = item->data(Qt::UserRole).toInt(&ok);
        if (!ok || i < 0 || i >= falhas.size() || !falhas.at(i).podeReenviar)
            continue;
        const LinhaFalha& f = falhas.at(i);
        // The request copies its values, so a reload that replaces falhas while the question is
        // open does not change what is sent.
        AvisosAutomaticos::PedidoReenvio p;
        p.tipo = f.tipoReenvio;
        p.canal = f.canal;
        p.idPaciente = f.idPaciente;
        p.data = f.data;
        p.horario = f.horario;
        p.competencia = f.competencia;
        pedidos << p;
        // The question names the kind as logged, while the request carries tipoReenvio.
        linhas << QStringLiteral("• %1 para %2, por %3")
                      .arg(HistoricoAvisosDados::rotuloTipo(f.tipo), f.nomePaciente,
                          HistoricoAvisosDados::rotuloCanal(f.canal));
    }
    if (pedidos.isEmpty())
        return;

    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Reenviar avisos"),
        QStringLiteral("Reenviar agora %1 aviso(s)?").arg(pedidos.size()), QMessageBox::NoButton, this);
    pergunta.setTextFormat(Qt::PlainText);
    pergunta.setInformativeText(linhas.join(QLatin1Char('\n'))
        + QStringLiteral("\n\nA cobrança e o aviso de atraso vão com o valor "
                         "vencido de HOJE e um PIX novo; o "
                         "valor do mês, com o valor em aberto daquele mês. Se já "
                         "estiver pago, ou se a consulta "
                         "tiver saído da agenda, o aviso não sai."));
    // The lines carry patients' names as typed: shown as written, never as
    // markup.
    if (auto* informativo = pergunta.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informativo->setTextFormat(Qt::PlainText);
    QAbstractButton* reenviar = pergunta.addButton(QStringLiteral("Reenviar"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    if (Caixa::executar(pergunta) != reenviar)
        return;

    // The reload in the callback ends in atualizarBotoes, which sets the label and the enabled
    // state again.
    btnReenviar->setEnabled(false);
    btnReenviar->setText(QStringLiteral("Reenviando..."));
    QPointer<HistoricoAvisosView> pagina(this);
    AvisosAutomaticos::reenviar(
        pedidos, [pagina](int reenviados, int falhasDeNovo, int descartados, const QString& erro) {
            if (!pagina)
                return;
            QStringList relato;
            if (!erro.isEmpty())
                relato << erro;
            relato << AvisosFalhas::relatoDoReenvio(reenviados, falhasDeNovo, descartados, false);
            if (relato.isEmpty())
                relato << QStringLiteral("Nada foi reenviado.");
            Caixa::informacao(pagina, QStringLiteral("Reenviar avisos"), relato.join(QStringLiteral("\n\n")));
            // The page can be destroyed while the message is open, so the pointer is tested again
            // before the reload.
            if (!pagina)
                return;
            AvisosFalhas::atualizar(nullptr, true);
            pagina->carregar();
        });
}

// Reloads whatever the outcome of the send, unless the page was destroyed during the call.
void HistoricoAvisosView::enviarAvisosAgora()
{
    QPointer<HistoricoAvisosView> pagina(this);
    AvisosFalhas::enviarAvisosAgora(this);
    if (pagina)
        carregar();
}
