#pragma once

#include "nfse/NfseCertificado.h"

#include <QString>

#include <functional>
#include <memory>

// Cancelling an issued note at the national service, marking a note that
// the professional cancelled on the national portal, and asking the service
// whether it accepts the A1 certificate. Each conversation has its own
// network manager and reports once through its callback on the GUI thread.
namespace Nfse {

using RetornoSefin = std::function<void(bool ok, const QString& mensagem)>;

// Checks the note ("emitida" with an access key) and the certificate (open)
// before any request, then registers the cancellation event in the note's
// own environment. `codigoMotivo` is "1", "2" or "9".
void cancelarNota(int idNota, std::shared_ptr<NfseCore::Certificado> certificado, const QString& codigoMotivo,
    const QString& textoMotivo, RetornoSefin retorno);

// Builds, signs and posts one cancellation request (in the older layout
// with `versao100`); a schema complaint to the newer layout sends it once
// more in the older one.
void enviarCancelamento(int idNota, std::shared_ptr<NfseCore::Certificado> certificado,
    const QString& ambiente, const QString& chave, const QString& codigoMotivo, const QString& textoMotivo,
    bool versao100, RetornoSefin retorno);

// Records the note as cancelled at `canceladaEm` (now when empty), with the
// motive and the event document the service returned (may be empty); an
// e-mail state "fila" is cleared. False with the database's reason when the
// row did not change.
bool marcarCancelada(int idNota, const QString& motivo, const QString& eventoXmlGzB64,
    QString* erro = nullptr, const QString& canceladaEm = QString());

// Marks an emitted note as cancelled outside the program, with the
// professional's explanation appended to the motive; a note whose
// cancellation the service accepted but which could not be recorded then
// (kept since, see NfseCancelamentosAceitos.h) gets that cancellation's
// motive, event document and moment instead, and the kept entry goes. True
// only when the row changed; a note that is missing or not "emitida" is left
// alone.
bool marcarCanceladaFora(int idNota, const QString& explicacao);

// Records the cancellations kept because the database did not take them
// when the service accepted them: each note still "emitida" under the same
// access key becomes "cancelada" with the kept motive, event document and
// moment, in a transaction of its own, and its entry goes once that is
// committed. An entry whose note is already so cancelled only goes; one that
// finds no such note, or that the database refuses again, stays for the next
// start and is logged. Run at start-up, once the database is open.
void registrarCancelamentosAceitos();

// Asks the service of `ambiente` whether it lets the certificate through
// (an authenticated lookup of a declaration that cannot exist); the callback,
// when given, gets the verdict and its text.
void testarCertificadoNaSefin(
    const QString& ambiente, std::shared_ptr<NfseCore::Certificado> certificado, RetornoSefin retorno);

} // namespace Nfse
