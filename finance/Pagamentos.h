#pragma once

#include <QHash>
#include <QString>

// The payment ledger: which appointments a patient's payments have paid, and
// what is left of them as credit. Works on the default database connection and
// never opens a transaction of its own.
namespace Pagamentos {

// Whole cents of an amount in reais, halves away from zero. Every amount the
// ledger reads goes through here before any arithmetic, so sums never carry
// binary fractions.
qint64 centavos(double reais);

// The patient's unapplied credit in reais: what is left of each payment that
// was not reversed (its amount minus its applications), counted when at least
// one cent. 0 when there is none or the ledger cannot be read. Read only.
double creditoDoPaciente(int idPaciente);

// The same credit for every patient at once, in cents, keyed by patient id
// (patients without credit are absent), read with one query so that a list of
// thousands of patients does not ask once per row. On false `erro` holds the
// database's text and `out` is left as it was.
bool creditosPorPaciente(QHash<int, qint64>* out, QString* erro = nullptr);

} // namespace Pagamentos
