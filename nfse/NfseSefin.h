#pragma once

#include "nfse/NfseCertificado.h"
#include "server/PedidoHttp.h"

#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

class QNetworkAccessManager;

// The conversation with the national NFS-e service: its address per
// environment, one authenticated request (the professional's A1 certificate
// over mutual TLS), and the common reading of its answers. Nothing here keeps
// state; each operation brings its own network manager.
namespace Nfse {

// The waits of the invoice conversations, in milliseconds. The program keeps
// the defaults; tests shorten them so a retry schedule runs in seconds.
struct Esperas {
    int transferenciaMs = 90000; // a request without data for this long ends as unanswered
    int tentativaMs = 10000; // the issuer's n-th retry comes n times this after an unusable answer
    int entrePacientesMs = 500; // pause of the issuer after a result is written
    int filaNovaTentativaMs = 300000; // an unanswered queue item is tried again after this
    int filaEntreItensMs = 500; // pause of the queue between items
};
Esperas& esperas();

// The wait before a patient's retry when `feitas` retries came before it (0
// to 3): 1 to 4 times tentativaMs (10, 20, 30, 40 s). The retry's timer and
// the seconds its message announces both come from here, so they agree
// however tentativaMs is set.
int esperaDaTentativaMs(int feitas);

// The application name and version written into every document.
QString versaoAplicativo();

// The service root of the environment: production for exactly "1", the test
// environment for anything else. The host comes from "nfse/url_producao" or
// "nfse/url_teste"; "/SefinNacional" is always appended.
QString urlBase(const QString& ambiente);

// One request to the national service, authenticated with the open
// certificate (its key text must not be empty), trusting the system
// authorities and those of "rede/ca_extra", HTTP/1.1 only, asking for JSON.
// A certificate that does not parse goes out empty: the service refuses it.
QNetworkRequest requisicaoSefin(const QString& url, const NfseCore::Certificado& certificado);

// Sends a request made by requisicaoSefin through the program's one request
// path (no redirect to another origin, whole-time deadline, size cap); a
// non-empty `corpo` goes as compact JSON. A 2xx answer that broke off is
// reported as unanswered (status 0), so a half-read success is never taken
// for a refusal. The reply belongs to `nam`.
void enviarSefin(QNetworkAccessManager* nam, QNetworkRequest pedido, const QByteArray& metodo,
    const QJsonObject& corpo, PedidoHttp::Retorno retorno);

// The body that carries a document: {membro: Base64 of its gzip}.
QJsonObject corpoDocumento(const QString& membro, const QByteArray& documento);

// The answer's top-level object; empty when the body is not a JSON object.
QJsonObject objetoResposta(const QByteArray& corpo);

// The text for an answer without a usable result: the certificate text for
// 401, 403, 495 and 496, the status for other codes, and for status 0
// "Sem resposta da Sefin Nacional: " with the network's own description.
QString erroSefin(const PedidoHttp::Resposta& resposta);

// The message list under `chave` ("erros" or "alertas", or the same without
// its last letter) as lines "codigo - descricao (complemento)" joined by
// line feeds; empty when there is none.
QString juntarMensagens(const QJsonObject& resposta, const QString& chave);

// The first 600 bytes of a body as UTF-8, white space simplified: the text
// used when an answer carries no message list.
QString resumoCorpo(const QByteArray& corpo);

// The refusal of a substitute note with the explanation of the first
// national code found in it; unchanged when none is found.
QString explicarRecusaSubstituicao(const QString& texto);

// Now minus 60 s, "yyyy-MM-ddTHH:mm:ss" with the local UTC offset ("-03:00").
QString dhEmiAgora();

// Now as "yyyy-MM-dd HH:mm:ss", local time: the form of the stored moments.
QString agora();

} // namespace Nfse
