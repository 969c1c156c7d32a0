#pragma once

#include <QJsonObject>
#include <QString>

// A change that a paired phone asked for (cancel, charged cancel,
// reschedule), once opened: the document names an appointment as the phone
// saw it in its agenda copy and the change wanted.
namespace CelularPedidos {

// Refusal codes, shared by the request log, the answer to the server and the
// window of changes made by phones.
inline constexpr char kInvalido[] = "invalido";
inline constexpr char kSessaoMudou[] = "sessao_mudou";
inline constexpr char kDataPassou[] = "data_passou";
inline constexpr char kHorarioOcupado[] = "horario_ocupado";
inline constexpr char kPacienteInexistente[] = "paciente_inexistente";
inline constexpr char kOutro[] = "outro";

// The outcome of one request.
struct Resultado {
    bool aplicado = false; // the change was written to the agenda
    QString motivo; // refusal code; empty when applied
    QString descricao; // the line the request log keeps
};

// Carries the request out on the local agenda when the appointment is still
// exactly as the phone saw it, still ahead, on a day not closed and not yet
// recorded; otherwise refuses with the first reason met. A reschedule's two
// writes go in one transaction. The server reminders of a changed appointment
// are queued to close (and reopen at the new time) only after the agenda
// write succeeded. Never fails otherwise: every problem is a refusal.
Resultado aplicar(const QJsonObject& pedido);

} // namespace CelularPedidos
