#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace AvisosAutomaticos {

// One notice the professional asks to send again, as the reminder history
// and the failure list know it.
struct PedidoReenvio {
    QString tipo; // "lembrete", "confirmacao", "cobranca", "inadimplencia" or "valor_mes"
    QString canal; // "email" or "whatsapp"
    int idPaciente = 0;
    QDate data; // the appointment's (reminders and confirmations)
    QString horario; // the appointment's time, agenda form ("07h00")
    QString competencia; // the month statement's month, "yyyy-MM"
};

using RetornoReenvio = std::function<void(int reenviados, int falhas, int descartados, const QString& erro)>;

// Sends the requests again through one silent run of the engine, after
// examining each against today's data: a duplicate, or one that no longer
// makes sense (the appointment past, off the agenda or on a day without
// attendance; nothing left to pay; the month past its due date; the channel
// no longer accepted; a kind or channel it does not know), is dropped and
// counted in `descartados`. Returns at once; `retorno` is called exactly
// once: at once when the call is refused (a send in progress or the program
// closing, a consult-only computer, the registration unreadable, no server
// token; then `erro` says why and the counts are 0) or nothing is left to
// send, otherwise when the run ends, with its counts of items sent and
// failed.
void reenviar(const QList<PedidoReenvio>& pedidos, RetornoReenvio retorno);

} // namespace AvisosAutomaticos
