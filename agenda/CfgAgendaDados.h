#pragma once

#include <QString>

// The working hours kept in `cfg_agenda`, one row per weekday with a morning
// and an afternoon period.
namespace CfgAgendaDados {

// One working period as stored: open or not, start and end as "HHhMM".
struct Periodo {
    bool ativo = false;
    QString inicio;
    QString fim;
};

struct Expediente {
    Periodo manha;
    Periodo tarde;
};

// The working hours of weekday `nrDiaSemana` (1 Sunday to 7 Saturday). A
// weekday without a row, or a failed read, gives both periods closed: it
// counts as not worked.
Expediente lerExpediente(int nrDiaSemana);

} // namespace CfgAgendaDados
