#pragma once

#include "reminders/ConfigAvisos.h"
#include "reminders/ExecutorAvisos.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace AvisosFalhas {
struct Falha;
}

// The scan that decides which notices are due now (the messages before the
// appointments of the next days, the overdue charges, last month's statement
// and the resends whose time has come) and hands them to one run, with the
// rules other screens share: the month's days still to be closed and whether
// a failed notice may still go.
namespace AvisosAutomaticos {

// The month whose statement waits and its days that have appointments but
// are not closed yet (in date order); `mes` invalid when no statement waits.
struct FechamentoPendente {
    QDate mes;
    QList<QDate> dias;
};

// A patient's open amount (reais) on overdue appointments and the oldest due
// date among those still open (invalid when none).
struct Divida {
    double total = 0;
    QDate vencimentoAntigo;
};

// Reads everything due at once and starts a run with it. `aoConcluir` (may
// be empty) is called exactly once: with (0, 0) at once when nothing is due
// or nothing may start (a send in flight, closing, consult-only, notices off,
// no server account), otherwise by the run with its counts.
void enviarPendentes(QWidget* janela, bool silencioso, AoConcluir aoConcluir);

// The days of last month that keep its statement waiting; nothing when the
// statement is off or already past its due date.
FechamentoPendente diasSemFechamento();

// Empty when the failed notice may still be sent again, else the reason why
// not (the appointment is past, nothing is owed, the month is overdue).
QString motivoParaNaoReenviar(const AvisosFalhas::Falha& falha);

// Whether the agenda of `dia` still keeps `idPaciente` at `horario` (agenda
// form): a booked weekly appointment of the patient with no exception, or the
// patient's fit-in, starting exactly then.
bool agendaMantem(const QDate& dia, const QString& horario, int idPaciente);

// The patient's overdue debt under these payment settings.
Divida dividaEmAtraso(int idPaciente, const ConfigPagamento& cp);

} // namespace AvisosAutomaticos
