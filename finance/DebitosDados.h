#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// What the finance page reads: the open debts of a period (one patient's
// appointments, or every patient with a total) and what was received in a
// period, split by receiving account. An open debt is a charged appointment of
// a closed day whose paid amount is below its charge. Every amount leaves here
// in whole cents (halves away from zero); a failed query reads as nothing and
// returns false, never a partial list.
namespace DebitosDados {

// Dates bound to "data BETWEEN ? AND ?", as "yyyy-MM-dd" texts.
struct Periodo {
    QString de;
    QString ate;
};

// The whole month that starts on `primeiroDia` (its first to its last day),
// or every date there is when `primeiroDia` is not valid.
Periodo periodo(const QDate& primeiroDia);

// One open appointment of a patient.
struct Aberto {
    QString data; // "yyyy-MM-dd" as stored
    QString horario; // as stored, e.g. "14h00"
    QString atendimento;
    qint64 centavos = 0; // what is still open
};

// The patient's open appointments of the period, by date and then time.
bool doPaciente(int idPaciente, const Periodo& p, QList<Aberto>* out);

// One patient of the all-patients list.
struct Devedor {
    int id = 0;
    QString nome; // the register's, else the one stored on the appointments
    qint64 centavos = 0; // the period's total, above 0.001
    QStringList dias; // "dd/MM" of each open appointment, "F" after a missed one
};

// Every patient whose total of the period is above 0.001, in name order
// (accents folded), with the day texts of the open appointments in date and
// time order. Two queries whatever the number of patients.
bool devedores(const Periodo& p, QList<Devedor>* out);

// What is open over every month, for one patient (id >= 1) or for everyone;
// 0 when it cannot be read.
qint64 emAbertoCentavos(int idPaciente);

// Received (payments not reversed) in the period, for one patient (id >= 1)
// or everyone; 0 when it cannot be read.
qint64 recebidoCentavos(int idPaciente, const Periodo& p);

// One receiving account's share of what was received.
struct Parte {
    int idConta = 0; // as stored; 0 = none recorded
    qint64 centavos = 0;
};

// What was received in the period per account, largest first; parts that
// round to less than a cent are left out. On false `out` is empty.
bool recebidoPorConta(int idPaciente, const Periodo& p, QList<Parte>* out);

} // namespace DebitosDados
