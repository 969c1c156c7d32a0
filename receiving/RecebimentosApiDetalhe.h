#pragma once

#include "receiving/RecebimentosApi.h"

class QNetworkAccessManager;

// Inside the receiving client: the one adapter to the envelope, the sealing
// of bank credentials and the wipes they rely on.
namespace RecebimentosApi::detalhe {

// Sends through ApiHttp::requisitar and hands the reply to `callback` as a
// Resultado (nothing when the callback is empty).
void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, const Callback& callback);

// Calls `callback`, when there is one, with `r` at once.
void responder(const Callback& callback, const Resultado& r);

// Seals pfx, senha and tokenSandbox for the server's key, after checking the
// key against the digest pinned at build time, and sends `corpo` with
// "credenciais_seladas" added as `metodo` to `caminho`. The credentials are
// wiped before this returns; nothing leaves unsealed or for another key.
void selarEEnviar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject& corpo, QByteArray pfx, QString senha, QString tokenSandbox, Callback callback);

// SHA-256 of the expected server key's 32 raw bytes, 64 hexadecimal digits,
// fixed when the program is built (empty: no key is ever accepted). Defined
// by the build, not by this library: the program and the tests each link
// their own.
const char* digestFixadoDaChave();

} // namespace RecebimentosApi::detalhe
