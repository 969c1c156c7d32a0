#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace AvisosAutomaticos {

// The registration's confirmation-request setting (`pedir_confirmacao` of
// meu_cadastro) as one of 0, 1 or 2: a null value and anything other than 0
// or 2 give 1.
int normalizarPedirConfirmacao(const QVariant& valor);
// That setting as the registration holds it now; 1 without a registration or
// when it cannot be read.
int pedirConfirmacaoDoCadastro();

// Whether the appointment of `data` at `horario` (agenda form, "07h00") has
// started by the program's clock: a confirmation can no longer be asked for
// it. A date or time that cannot be read counts as past.
bool horarioJaPassou(const QDate& data, const QString& horario);

// Sends now, from the daily agenda, the first message of the appointment of
// `idPaciente` on `data` at `horario` (agenda form, "07h00") with its
// confirmation request, by e-mail when `canal` is "email" and by WhatsApp
// otherwise. Returns at once; `resposta` is called exactly once: at once with
// false and the reason when it may not go now (consult-only computer, a send
// in progress, the first message already gone, the time past, the
// registration or the patient unreadable, no server token, no usable
// address), otherwise with the server's outcome and the text to show. A
// success is booked as the appointment's first message, so the automatic run
// does not send it again.
void pedirConfirmacaoAgora(int idPaciente, const QDate& data, const QString& horario, const QString& canal,
    std::function<void(bool ok, const QString& mensagem)> resposta);

} // namespace AvisosAutomaticos
