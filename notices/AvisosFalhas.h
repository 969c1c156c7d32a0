#pragma once

#include <QDate>
#include <QString>

// The notices that did not reach the patient, as the server's failure list
// gives them.
namespace AvisosFalhas {

// One failed notice: what it was and what it refers to.
struct Falha {
    QString tipo; // "lembrete", "confirmacao", "cobranca", "inadimplencia" or "valor_mes"
    int idPaciente = 0; // 0 or less: no patient
    QDate data; // the appointment's date
    QString horario; // the appointment's time, agenda form ("07h00")
    QString competencia; // the month statement's month, "yyyy-MM"
};

} // namespace AvisosFalhas
