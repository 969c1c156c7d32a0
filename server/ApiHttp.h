#pragma once

#include "server/PedidoHttp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;

// The server token of this computer (kept by CofreToken). Empty while this
// computer has no server account; every server feature then stays idle.
QString tokenApi();

// The one envelope of every call to the maker's API server: base address,
// bearer token, installation header, compact JSON, the badge wait and the
// handling of calls refused for lack of the badge.
namespace ApiHttp {

// Reply of a call: the HTTP status (0 when no whole HTTP reply arrived:
// unreachable, broken, timed out, cancelled, or cut at kMaxCorpoResposta),
// the body when it is a JSON object (else an empty object; see corpoDe for
// an answer that came cut) and the error text (the network layer's, or why
// the reply was cut).
using Retorno = std::function<void(int status, const QJsonObject& corpo, const QString& erroRede)>;

// The server's base address ("servidor/url_api"), with no trailing slash; the
// full address of a call is this followed by its path.
QString urlBase();

// Fills `pedido` with what every request to the server carries: the address
// urlBase() + `caminho`, "Authorization: Bearer" with the token (when there is
// one), "X-Instalacao" and the extra trusted authorities. For callers that
// send raw bytes or read the reply themselves: they send it with
// PedidoHttp::enviar(nam, pedido, metodo, dados, ApiHttp::limites(), ...).
// False, with `erro`, when the base address may not be used (plain http to a
// host that is not this computer): nothing must be sent then.
bool montarPedido(const QString& caminho, QNetworkRequest* pedido, QString* erro = nullptr);

// The limits of every request to the server: the total deadline
// (tempoLimiteMs), the body cap (kMaxCorpoResposta) and no redirect to
// another origin, since the request carries the token.
PedidoHttp::Limites limites();

// Sends `metodo` (GET, POST, PUT, DELETE...) to `caminho` (beginning with
// "/v1/") with `corpo` as JSON (null for no body) and calls `retorno` once
// on the GUI thread. Without manager or token, `retorno` gets 401
// {"erro":"token_ausente"} before this returns and nothing is sent. Calls
// outside "/v1/sessao" first wait for the badge (Sessao::garantir); a
// refusal 409 "sessao_nao_ativa" is recovered once or handed to Sessao.
void requisitar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, Retorno retorno);

// What a screen shows for a reply saying that this computer has no access to
// the server yet: status 401 with "erro" "token_ausente" (requisitar's own
// answer without a token, or a server saying the same) gives the sentence
// below, which says what is missing and what to do; every other reply gives
// an empty text, left to the screen's own table of error texts.
QString textoSemAcesso(int status, const QJsonObject& corpo);
// That sentence, for a screen that knows already that there is no token:
// "Este computador ainda não tem acesso ao servidor do Orvela da Dolvek:
// falta a conta dele no servidor. Salve o Meu Cadastro com a internet ligada
// e tente de novo."
QString textoSemAcesso();

// What every screen shows first when a call could not reach the server:
// status 0 gives "Sem conexão com o servidor do Orvela da Dolvek (" + the
// error text + ")." (an answer that came cut gives its error text alone,
// which says so); a 401 "token_ausente" gives textoSemAcesso; every other
// reply an empty text, left to the screen's own table of error texts (its
// other 401s included).
QString textoSemServidor(int status, const QJsonObject& corpo, const QString& erroRede);

// The body a caller of the server reads from `resposta`: the JSON object
// (empty when the body is not one), or, for an answer the server began but
// that did not come whole (PedidoHttp::Resposta::incompleta, status 0), the
// envelope's own {"erro": "resposta_incompleta"}. requisitar hands this on;
// a request built by hand reads its reply with it too.
QJsonObject corpoDe(const PedidoHttp::Resposta& resposta);

// Whether a reply is an answer that came cut: the server was reached and may
// have done what was asked (a post may be stored), so it is not to be taken
// as no connection, nor simply sent again.
bool respostaIncompleta(int status, const QJsonObject& corpo);

// `prefixo` followed by `id` percent-encoded as one path segment, in
// `caminho`. An id taken from a reply or typed by the user could otherwise
// change the request's path; an empty id, "." or ".." is refused (false) and
// nothing must be sent.
bool caminhoCom(const QString& prefixo, const QString& id, QString* caminho);

// How long a request may take in all, from its sending, before it ends as
// status 0 (30 s). Tests shorten it.
int tempoLimiteMs();
void definirTempoLimiteMs(int ms);

// Largest reply body read as JSON; a larger one ends the call as status 0,
// with a text saying so.
constexpr qint64 kMaxCorpoResposta = 16 * 1024 * 1024;

} // namespace ApiHttp
