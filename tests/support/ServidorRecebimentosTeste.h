#pragma once

#include "ServidorApiTeste.h"

#include <QJsonValue>

// The receiving family of the maker's server ("/v1/recebimentos"): the
// sealing key it publishes and the account requests that carry sealed
// credentials, which it opens with the tests' own key pair (ChaveSeloTeste).
// Every other route is scripted per test with `quando`, as on any
// ServidorHttpTeste; every request is recorded.
class ServidorRecebimentosTeste : public ServidorApiTeste {
public:
    static const QString kBase; // "/v1/recebimentos"
    static const QString kChavePublica; // GET: {"chave_publica": Base64}
    static const QString kContas; // POST; PUT kContas + "/" + id
    static const QString kContaTitular; // "/v1/recebimentos/conta": PUT

    explicit ServidorRecebimentosTeste(QObject* pai = nullptr);

    // GET kChavePublica answers 200 {"chave_publica": valor}; `valor` may be
    // of any JSON type, to play a broken server.
    void publicarChave(const QJsonValue& valor);
    // The public key of the tests' pair, in Base64: the key the client accepts.
    void publicarChaveDeTeste();
    // Each account request (POST and PUT on kContas, PUT on kContaTitular) gets `r`.
    void quandoReceberConta(const Resposta& r);

    // The account requests received, in order (never the key request).
    QList<Pedido> pedidosDeConta() const;
    // The plaintext of the request's "credenciais_seladas", opened with the
    // tests' secret key; null when it is missing, not Base64 or does not open.
    static QByteArray abrirSelo(const Pedido& pedido);
};
