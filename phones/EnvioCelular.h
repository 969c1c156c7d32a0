#pragma once

#include "phones/Celulares.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QNetworkReply;
class QObject;

// Gets the agenda document to every paired phone, sealed with each phone's
// own key, so the server that relays the copies cannot read them. Passes run
// on a timer, shortly after start, when a change asks for one and once more
// at close. Nothing of it is shown to the user: a failed upload is logged and
// the next pass repeats it.
namespace AgendaCelular {

// Starts the periodic pass (unforced, every minute) and one forced pass
// shortly after, both owned by `dono` (the main window).
void iniciar(QObject* dono);
// Asks for a pass: nothing without a server token, on a consult-only
// computer or with no phone paired; otherwise after the badge says yes.
// An unforced pass is skipped while the document is the one last sent and
// less than 30 minutes have gone by.
void enviarRetratos(bool forcar);
// The pass itself, once the badge answered yes (it checks again).
void executarEnvio(bool forcar);
// One sealed upload; null when nothing was sent (a key that is not 32 bytes,
// an id that cannot be a path segment, an address that may not be used).
QNetworkReply* enviarRetrato(const Celular& celular, const QByteArray& texto);
// The last copy at close: no badge question and no skip rule; returns when
// every upload answered or after the close deadline (5 s).
void enviarAoFechar();

// The Portuguese text of a failed reply of the phone endpoints.
QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede);

// The next unforced pass sends even when the document did not change (a
// phone was paired).
void esquecerUltimoEnvio();

// For tests: the delays of iniciar (first forced pass, period) and the
// close deadline; 0 keeps a value as it is.
void definirPrazos(int primeiroMs, int periodoMs, int fecharMs);

} // namespace AgendaCelular
