#pragma once

#include <QString>
#include <QVector>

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

// The working hours of the seven weekdays with one read, `[0]` Sunday to
// `[6]` Saturday, each as lerExpediente gives it.
QVector<Expediente> lerSemana();

// Writes the working hours of the seven weekdays, `semana[0]` Sunday to
// `semana[6]` Saturday, in one transaction. Refused with the reason in `erro`,
// and nothing written, when an open period has an unreadable start or end or
// does not end after it starts, or the morning ends after the afternoon
// starts. The other settings of each weekday's row are left as they are.
bool salvarSemana(const QVector<Expediente>& semana, QString* erro);

} // namespace CfgAgendaDados
