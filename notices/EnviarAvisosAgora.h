#pragma once

#include "reminders/ReenvioManual.h"

#include <QList>
#include <QStringList>

class QWidget;

// Pushing out on demand what failed before and what the reminder engine
// would send now, and the once-a-day question about notices that did not go.
namespace AvisosFalhas {

// The failures of the list that can be sent again to a single patient, in
// list order, each with its line "• <aviso> para <nome>, por <canal>" in
// `linhas` (may be null); those whose contact belongs to several patients
// are only counted in `variosPacientes` (may be null).
QList<AvisosAutomaticos::PedidoReenvio> pedidosReenviaveis(QStringList* linhas, int* variosPacientes);

// Asks, resends the listed failures, runs the scan when the automatic notices
// are on and ends with one summary box over `janela` (none once it closed).
// Returns when the question is answered; the sends go on asynchronously.
void enviarAvisosAgora(QWidget* janela);

// At most once a calendar day, from 08:00 to 20:59 on a computer that may
// change data and with no run in flight: tells how many notices did not go
// and offers to resend them, to see the list, or neither. The day is spent
// under "avisos/checagem_dia" before anything is counted.
void checarNoDia(QWidget* janela);

} // namespace AvisosFalhas
