#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The one way every request of this program leaves the computer: the
// envelope of the maker's server, the version check, the postal-code lookup
// and any hand-built request of a later feature. It holds the rules no
// request may skip: where a redirect may lead, how long the request may take
// in all, and how much of a reply is read.
namespace PedidoHttp {

struct Limites {
    // Whole time the request may take, from its sending to its last byte; a
    // server that drips its answer is cut off here as well.
    int prazoMs = 30000;
    // Largest body kept (Resposta::corpo); a larger one ends the request
    // once it is announced or has come that far, never later.
    qint64 maxCorpo = 64 * 1024;
    // Requests that carry a credential (the server token, the installation
    // identifier) follow a redirect only within the origin they were sent to.
    bool soMesmaOrigem = false;
    // With this set, prazoMs counts only silence: it starts again whenever
    // bytes move either way, so a large upload on a slow line still ends,
    // while one on which nothing moves is cut off.
    bool prazoSemProgresso = false;
    // With janelaVazaoMs set, the request also ends when fewer than
    // minimoNaJanela bytes of the body arrive in any janelaVazaoMs (counted in
    // steps of a twenty-fourth of it): a server that sends a byte now and
    // then keeps the silence deadline from ever passing.
    int janelaVazaoMs = 0;
    qint64 minimoNaJanela = 0;
};

// Where the body of a 2xx reply goes when it is too large to hold: each
// piece, in order, as it is read, and never into Resposta::corpo. A false
// answer (with its reason in `erro`) ends the request with that reason. The
// body of any other reply is kept in corpo as usual, under Limites::maxCorpo.
struct Receptor {
    std::function<bool(const QByteArray& pedaco, QString* erro)> receber;
    // Largest body handed over; a larger one ends the request.
    qint64 maximo = 0;
};

struct Resposta {
    // The HTTP status of the reply; 0 when no whole reply was accepted
    // (unreachable, redirect refused, deadline passed, cancelled, a body
    // ended by its cap, the throughput rule or the Receptor, a 2xx whose
    // connection broke before its body was whole), so that a 2xx always
    // means a body that came whole. Any other status is kept when its body
    // broke: the server's refusal is still what it answered.
    int status = 0;
    // The body as received; empty with status 0 and when it went to a
    // Receptor.
    QByteArray corpo;
    // Empty when the reply arrived whole and without a network error; else
    // what happened: the network layer's text, or this module's Portuguese
    // one for what it ended or found cut.
    QString erro;
    // The reply's headers as received (names as the server wrote them);
    // none with status 0.
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    // Set when a limit or the Receptor ended the request, rather than the
    // network; `erro` then says why in words meant for the user.
    bool interrompida = false;
    // Set when the server did answer but its answer was not taken whole: a
    // success whose body broke off or stopped coming (the deadline or the
    // throughput window ended it after its status), or a body past its cap.
    // Unlike a server never reached, what was asked may well have been
    // done; `erro` says in Portuguese that the answer came incomplete (or,
    // ended by the throughput window, that the line was too slow), or too
    // large.
    bool incompleta = false;
    // The value of header `nome`, whatever its letter case; empty when absent.
    QByteArray cabecalho(const QByteArray& nome) const;
};

using Retorno = std::function<void(const Resposta&)>;

// Whether a request sent to `origem` may go on to `destino`: every address
// must pass Rede::enderecoPermitido, and with `soMesmaOrigem` the scheme,
// host and port must stay those of `origem`. False with `erro` otherwise.
bool redirecionamentoPermitido(const QUrl& origem, const QUrl& destino, bool soMesmaOrigem, QString* erro);

// How much of a reply may wait inside the network layer, unread: the body
// is taken from it as it comes and counted against its limit here, so that
// however large the reply and however busy the GUI thread, the memory it
// takes stays near that limit.
constexpr qint64 kBufferLeitura = 2 * 1024 * 1024;

// Sends `metodo` ("GET", "POST", any other verb) with `dados` on `nam` and
// calls `retorno` once on the GUI thread. The request is checked with
// Rede::enderecoPermitido first (a refused address calls `retorno` with
// status 0 before this returns and sends nothing). The request belongs to
// `nam`: destroying the manager drops it and `retorno` never runs. Returns
// the reply in flight (null when nothing was sent), for a caller that must
// know when it goes with its manager; it deletes itself once answered.
// With `receptor` set, a 2xx body goes to it instead of into Resposta::corpo.
QNetworkReply* enviar(QNetworkAccessManager* nam, const QNetworkRequest& pedido, const QByteArray& metodo,
    const QByteArray& dados, const Limites& limites, Retorno retorno, Receptor receptor = Receptor());

// The same with a body read from `corpo` as it goes out, for one too large
// to hold (a file of any size): `corpo` is open for reading, seekable, and
// has no parent. It is taken over: it lives as long as the reply, or is
// deleted before this returns when nothing is sent. Not for "GET" or "HEAD".
QNetworkReply* enviar(QNetworkAccessManager* nam, const QNetworkRequest& pedido, const QByteArray& metodo,
    QIODevice* corpo, const Limites& limites, Retorno retorno, Receptor receptor = Receptor());

} // namespace PedidoHttp
