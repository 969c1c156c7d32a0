#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The durable queue of requests that close or reopen, on the maker's server,
// the reminders of appointments that were cancelled, moved or restored. The
// callers hand over their appointments and return at once; the queue
// (`referencias_fila`) keeps each request until the server has taken or
// refused it, and is sent in groups, one request after another, on the GUI
// thread. Nothing is sent without a server token or on a consult-only
// computer: the rows wait for a later drain.
namespace Referencias {

// One appointment whose server reminders are to be closed or reopened.
struct Consulta {
    int idPaciente = 0; // only above 0 is queued
    QDate data; // only a valid date is queued
    QString horario; // the agenda's time ("07h00"); only one that reads as a time is queued
};

// Queues `consultas` to be closed for `motivo` ("desmarcado", "remarcado"),
// then starts a drain. A row the database refuses is logged, never dropped
// without a trace.
void encerrar(const QList<Consulta>& consultas, const QString& motivo);
// Queues `consultas` to be reopened, then starts a drain.
void reabrir(const QList<Consulta>& consultas);

// Sends the oldest 300 queued rows in groups of up to 100 with the same
// action and reason, each after the previous answer: a 200 deletes the
// group, a 400 is logged and deletes it too, any other answer ends the drain
// and keeps its rows and the later ones. Does nothing while a drain is in
// flight (rows queued meanwhile wait for the next one).
void reenviar();

// True from the moment a drain has groups to send until its chain ends.
bool enviando();

} // namespace Referencias
