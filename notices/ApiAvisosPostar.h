#pragma once

#include "server/ApiHttp.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// Inside the notice client: one envelope posted to the relay, re-posted while
// the server is still processing its send key. Not for other parts.
namespace ApiAvisos {

// Posts `envelope` to `caminho` and calls `retorno` once with the status (0
// without an HTTP reply), the reply object and the network error text. A 409
// "chave_em_processamento" is posted again, byte for byte, after the wait,
// at most six times (`tentativa` counts from 0); after the last one the reply
// gets "tentar_de_novo": "minutos". A 422 "chave_envio_conflito" gets
// "tentar_de_novo": "nao". A manager destroyed before a post leaves or during
// a wait ends the post as status 0, an empty object and "cancelado".
void postarAviso(QNetworkAccessManager* nam, const QString& token, const QString& caminho,
    const QJsonObject& envelope, ApiHttp::Retorno retorno, int tentativa = 0);

// Whether a finished post should make the failure list fetch itself again
// soon: a real send (neither "teste" nor "simular") whose reply names a
// notice, when it failed or when the list already holds failures.
bool pedeAtualizarFalhas(
    const QJsonObject& envelope, int status, const QJsonObject& corpo, int falhasNaLista);

// The failure list tells the posts how many failures it holds and how to
// arm its delayed refresh. Until it does, no post asks for one.
void ligarListaFalhas(std::function<int()> quantidade, std::function<void()> agendarAtualizacao);

// The wait before a re-post (5000 ms). Tests shorten it.
int esperaReenvioMs();
void definirEsperaReenvioMs(int ms);

} // namespace ApiAvisos
