#pragma once

#include "reminders/ItemAviso.h"

#include <QDate>
#include <QString>

#include <functional>

class QObject;

// The bookkeeping that makes every notice go once across runs, failures and
// restarts: the send keys of legs in flight, the log of every attempt with
// what it refers to, the resend queue, the marks that a notice went, and the
// process-wide flags of a send in progress. Everything runs on the GUI thread
// on the default connection; a database failure is logged and the caller
// goes on.
namespace AvisosAutomaticos {

// The send key of `item` on `canal` ("email" or "whatsapp"): the key of the
// same notice reserved less than a day ago and not yet gone, or a new random
// one, which is then stored (and returned even when storing it failed).
QString reservarChave(const Item& item, const QString& canal);

// The leg of `item` on `canal` that the server accepted: its key is released
// when the item ends (anotarEnvio).
void concluirChave(const QString& chave);

// One attempt of one leg, with the row that tells a resend what it refers to.
void registrarLog(const Item& item, const QString& tipo, const QString& canal, bool sucesso,
    const QString& detalhe, const QString& avisoId);

// Queues a resend after the server's hint: "minutos" in 10 minutes, "horas"
// in 2 hours, anything else never. A resend is never queued again, and an
// appointment's resend must leave at least two hours before it. A pending
// resend of the same notice and channel is replaced. True when a resend row
// was actually written.
bool agendarReenvio(const Item& item, const QString& canal, const QString& tentarDeNovo);
void removerReenvio(const Item& item, const QString& canal);
// Whether the notice has a pending resend on any channel.
bool temReenvio(const Item& item);
void removerReenvioPorId(int id);

// What a run's executor keeps that the end of each item touches.
struct Execucao {
    QObject* executor = nullptr; // the next step is started on it
    std::function<void()> proximo; // the executor's next step
    bool temToken = false; // the run has a server token
    bool valorMesIndisponivel = false; // this item's WhatsApp month statement was put off
    int enviados = 0; // items of which a leg went
    int falhas = 0; // items of which none went
};

// The end of an item in a run: releases its resend row and the keys of its
// legs that went, counts it, books it (an appointment's marks whatever the
// outcome; a charge or month statement unless it failed with a resend
// queued; a month statement put off with no e-mail possible stays unbooked
// and uncounted), then starts the executor's next step once this returns.
void anotarEnvio(Execucao& execucao, const Item& item, bool okEmail, bool okWhatsApp, bool comConfirmacao);

// Whether a leg of the first message of this appointment actually went (a
// successful log row of it), so that one whose reminder failed can still be
// asked for confirmation.
bool lembreteJaEnviado(int idPaciente, const QDate& data, const QString& horario);

// Which channels the patient can be reached on: a non-blank e-mail, a usable
// mobile. Both false when the patient cannot be read.
void contatosDoPaciente(int idPaciente, bool* temEmail, bool* temCelular);

// True while a run of the engine or an on-demand confirmation request is
// sending.
bool emAndamento();
// Set by a run when it starts its executor and cleared when it finishes.
void definirEnvioAutomatico(bool emCurso);
// Set by the on-demand confirmation request just before it posts.
void iniciarPedidoConfirmacao();

using RespostaPedido = std::function<void(bool ok, const QString& mensagem)>;

// The outcome of an on-demand confirmation request for `item` on `canal`
// (`porEmail`: the e-mail channel), posted with `chave`: clears the flag,
// logs the attempt, and on success releases the key, books the appointment's
// first message as sent now (with confirmation when the buttons went, never
// taking it away), drops the notice's resend, tells the screens, and answers
// `resposta` with the text to show.
void concluirPedidoConfirmacao(const Item& item, const QString& canal, bool porEmail, const QString& chave,
    const RespostaPedido& resposta, bool ok, const QString& mensagem, bool comConfirmacao,
    const QString& avisoId);

} // namespace AvisosAutomaticos
