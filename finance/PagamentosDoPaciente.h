#pragma once

#include <QList>
#include <QString>

// What the payment dialog reads and writes for one patient: the balance, the
// history of payments and the two writes by hand (recording and reversing),
// each in one transaction on the default connection that holds the payment,
// its applications and the paid amounts together or not at all.
namespace PagamentosDoPaciente {

// One payment as the history lists it.
struct Pagamento {
    int id = 0;
    QString data; // "yyyy-MM-dd" as stored
    double valor = 0;
    bool estornado = false; // only when the column holds 1
    QString origem; // "", "pix" or "pix_teste"
    int idConta = 0;
};

// What the patient owes over the charged appointments of closed days, in
// cents (an appointment paid beyond its charge lowers it); 0 when it cannot
// be read.
qint64 debitoCentavos(int idPaciente);

// The patient's payments, newest first (by date, then by the larger id);
// false when the query failed, and then `out` is left empty.
bool historico(int idPaciente, QList<Pagamento>* out);

// Records a payment received on `dataIso` into account `idConta` (0 = not
// informed) and spends the patient's credits. On false nothing is stored and
// `mensagem` holds the whole text of the "Erro ao registrar" box. The
// transaction is over (committed or rolled back) when this returns.
bool registrar(int idPaciente, const QString& dataIso, double valor, int idConta, QString* mensagem);

// Reverses a payment; on false nothing is stored and `mensagem` holds the
// whole text of the "Erro ao estornar" box.
bool estornar(int idPagamento, QString* mensagem);

} // namespace PagamentosDoPaciente
