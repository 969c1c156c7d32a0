#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The payment ledger: which appointments a patient's payments have paid, and
// what is left of them as credit. Every payment that is not reversed is a
// credit; credits are spent oldest first on the patient's oldest open
// appointments (charged, day closed, not fully paid), one application row per
// spending, and an appointment's `valor_pago` is the sum of its applications.
// Works on the default database connection and never begins, commits or rolls
// back: its callers wrap their own writes and the ledger call in one
// transaction and roll it back when the ledger returns false. `erro` may be
// null and is written only on false.
namespace Pagamentos {

// One payment's remaining credit, at least one cent.
struct Credito {
    int idPagamento = 0;
    qint64 saldoCentavos = 0;
};

// Whole cents of an amount in reais, halves away from zero. Every amount the
// ledger reads goes through here before any arithmetic, so sums never carry
// binary fractions. A value that is not a finite number (a stored "inf" or
// "nan" text reads as one) counts as 0, and one beyond any real amount is
// held at ±10^15 cents, so an odd stored row cannot overflow the sums.
qint64 centavos(double reais);

// Appends the patient's remaining credits to `out`, oldest first (by date,
// then by the smaller id); leaves out payments with less than one cent left.
// True when the query ran, also when there is no credit.
bool creditos(int idPaciente, QList<Credito>* out, QString* erro = nullptr);

// The patient's unapplied credit in reais: the sum of `creditos`. 0 when
// there is none or the ledger cannot be read. Read only.
double creditoDoPaciente(int idPaciente);

// The same credit for every patient at once, in cents, keyed by patient id
// (patients without credit are absent), read with one pass over the payments
// and one over their applications, so that a list of thousands of patients
// neither asks once per row nor looks up each payment's applications. On
// false `erro` holds the database's text and `out` is left as it was.
bool creditosPorPaciente(QHash<int, qint64>* out, QString* erro = nullptr);

// Spends the patient's credits on the patient's open appointments, oldest day
// first and within a day the earlier time text first. True when done, also
// when there was nothing to do (then nothing is written). On false some
// applications may already be written: the caller rolls back.
bool aplicarCreditos(int idPaciente, QString* erro = nullptr);

// Reverses one payment: gives back to each appointment what the payment paid
// (never below 0,00), deletes its applications, marks it `estornado` and lets
// the patient's other credits flow into what was freed. The payment row stays.
// False with "Pagamento não encontrado." or "Este pagamento já foi
// estornado." (nothing written), or the database's text.
bool estornar(int idPagamento, QString* erro = nullptr);

} // namespace Pagamentos
