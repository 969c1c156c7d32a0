#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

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

// Writes the request's log row with its outcome; false when it could not.
using Registro = std::function<bool(const Resultado& resultado)>;

// Carries the request out on the local agenda when the appointment is still
// exactly as the phone saw it, still ahead, on a day not closed and not yet
// recorded; otherwise refuses with the first reason met. The agenda change
// and `registrar` (when given) commit in one transaction, so a crash leaves
// both or neither and a request is never applied twice: when the log row is
// not written the change is undone and the request refused ("outro"). A
// refusal writes nothing to the agenda, and is then logged on its own. The
// server reminders of a changed appointment are queued to close (and reopen
// at the new time) only after that commit. Never fails otherwise: every
// problem is a refusal.
Resultado aplicar(const QJsonObject& pedido, const Registro& registrar = {});

} // namespace CelularPedidos
