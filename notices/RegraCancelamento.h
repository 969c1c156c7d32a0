#pragma once

#include <QString>

// The practice's cancellation rule: how many hours ahead a patient must cancel,
// quoted by confirmation requests. Kept in the single row of cfg_confirmacao;
// 1 to 168 hours is a rule, anything else means none.
namespace ApiAvisos {

// The rule's hours, or 0 for no rule (also when the row or the query fails).
int lerCancelamentoHoras();
// Stores `horas` when it lies from 1 to 168, otherwise 0 (rule off). False
// (logged, the row as it was) when the database refused.
bool gravarCancelamentoHoras(int horas);
// The paragraph a confirmation request carries for `horas` (not range-checked).
QString textoRegraCancelamento(int horas);

} // namespace ApiAvisos
