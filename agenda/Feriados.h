#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Holidays (national ones seeded with a key, and the professional's own) and
// the periods without attendance: together they say which dates have no
// attendance, for the agenda screens, the home panel, the reminders and the
// phone agenda.
namespace Feriados {

struct SemAtendimento {
    bool sim = false; // the date is a day without attendance or an active holiday
    QString motivo; // "Sem atendimento: " + reason, "Sem atendimento", or "Feriado: " + name
};

// Whether `dia` has no attendance and why. A registered period without
// attendance covering the date is looked up first (the one starting earliest
// when several do); otherwise an active holiday on that date, fixed or
// movable. Reads only; a failed read counts as a working day.
SemAtendimento semAtendimento(const QDate& dia);
// `semAtendimento` of each of the `dias` dates from `de` on, by the same
// rule, with two queries for the whole period.
QList<SemAtendimento> semAtendimentoNoPeriodo(const QDate& de, int dias);

// Inserts the national holidays missing from `feriados`, matched by their
// key; rows already there (switched off or renamed by the professional) are
// left alone. A failure is logged and leaves the table as it was.
void cadastrarNacionais();

// Easter Sunday of `ano` in the Gregorian calendar.
QDate pascoa(int ano);

// The date in `ano` of the holiday stored with `codigo`, `dia` and `mes`: a
// fixed one by its day and month, a movable one (day and month 0) by its
// distance from Easter. Invalid for a movable key the program does not know.
QDate dataNoAno(const QString& codigo, int dia, int mes, int ano);

} // namespace Feriados
