/*
 * Reads a patient's debt and payment history directly, and wraps the two manual writes in a
 * `Transacao` around the `Pagamentos` ledger, which never commits by itself. Both writes open the
 * transaction, call the ledger and confirm last, so a return before `confirmar` stores nothing.
 */
#include "finance/PagamentosDoPaciente.h"

#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"
#include "finance/Pagamentos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace PagamentosDoPaciente {

qint64 debitoCentavos(int idPaciente)
{
    QSqlQuery q;
    // SUM gives NULL over no rows, which COALESCE turns into 0. The sum is rounded once, at the
    // end: 150 charged with 100 paid, plus 100 charged with 120 paid, is 50 - 20, or 3000 cents.
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(valor_cobrado - valor_pago), 0) AS debito "
                             "FROM agenda_realizada WHERE id_paciente = ? AND cobrar = 1 "
                             "AND fechamento_dia = 1"));
    q.addBindValue(idPaciente);
    if (!q.exec() || !q.next())
        return 0;
    return Pagamentos::centavos(q.value(0).toDouble());
}

bool historico(int idPaciente, QList<Pagamento>* out)
{
    out->clear();
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, data, valor_pago, estornado, origem, id_conta_recebimento "
                             "FROM mp_pagamentos WHERE id_paciente = ? ORDER BY data DESC, id DESC"));
    q.addBindValue(idPaciente);
    if (!q.exec())
        return false;
    while (q.next()) {
        Pagamento p;
        p.id = q.value(0).toInt();
        p.data = q.value(1).toString();
        p.valor = q.value(2).toDouble();
        p.estornado = q.value(3).toInt() == 1;
        p.origem = q.value(4).toString();
        // A NULL account reads as 0, the same value `registrar` takes for "not informed".
        p.idConta = q.value(5).toInt();
        out->append(p);
    }
    return true;
}

bool registrar(int idPaciente, const QString& dataIso, double valor, int idConta, QString* mensagem)
{
    Transacao t;
    if (!t.ativa()) {
        *mensagem = QStringLiteral("Não foi possível salvar o pagamento:\n") + t.erro();
        return false;
    }
    QSqlQuery q;
    // `estornado` is left to the column's default. The ledger takes a payment as credit only where
    // it is 0.
    q.prepare(
        QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, id_conta_recebimento) "
                       "VALUES (?, ?, ?, ?)"));
    q.addBindValue(idPaciente);
    q.addBindValue(dataIso);
    q.addBindValue(valor);
    q.addBindValue(idConta);
    if (!q.exec()) {
        *mensagem = QStringLiteral("Não foi possível salvar o pagamento:\n")
            + EspacoEmDisco::textoDoErro(q.lastError());
        return false;
    }
    QString erro;
    // Must follow the insert, so the new row is among the credits. With 100 and 80 open, a payment
    // of 150 fills the first, puts 50 on the second and leaves 30 owed.
    if (!Pagamentos::aplicarCreditos(idPaciente, &erro)) {
        *mensagem = QStringLiteral("Não foi possível distribuir o pagamento nos atendimentos:\n") + erro
            + QStringLiteral("\n\nO pagamento não foi gravado.");
        return false;
    }
    if (!t.confirmar(&erro)) {
        *mensagem = QStringLiteral("Não foi possível confirmar o pagamento:\n") + erro;
        return false;
    }
    return true;
}

bool estornar(int idPagamento, QString* mensagem)
{
    Transacao t;
    QString erro;
    // `ativa` is tested first, so the ledger never runs without a transaction; the same test then
    // picks whose error text to show.
    if (!t.ativa() || !Pagamentos::estornar(idPagamento, &erro)) {
        *mensagem = QStringLiteral("Não foi possível estornar o pagamento:\n") + (t.ativa() ? erro : t.erro())
            + QStringLiteral("\n\nNenhuma alteração foi gravada.");
        return false;
    }
    if (!t.confirmar(&erro)) {
        *mensagem = QStringLiteral("Não foi possível confirmar o estorno:\n") + erro;
        return false;
    }
    return true;
}

} // namespace PagamentosDoPaciente
