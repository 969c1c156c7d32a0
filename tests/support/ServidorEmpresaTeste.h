#pragma once

#include "ServidorApiTeste.h"

#include <QJsonArray>

// The maker's API server with its company endpoints: scripted replies for the
// company, its members and the invitations, and the reply objects as the
// server writes them. Every request is recorded with its exact body bytes.
class ServidorEmpresaTeste : public ServidorApiTeste {
public:
    static const QString kEmpresa; // "/v1/empresa": GET reads, POST registers, PUT changes
    static const QString kMembros; // "/v1/empresa/membros/" + ID Sistema: DELETE, PATCH
    static const QString kConvites; // "/v1/empresa/convites": GET lists, POST invites

    using ServidorApiTeste::ServidorApiTeste;

    // A company object with the keys the dialog reads; `endereco` as given.
    static QJsonObject empresa(const QString& nomeFantasia, const QString& razaoSocial, const QString& cnpj,
        const QJsonObject& endereco = QJsonObject());
    // The reply of GET and POST "/v1/empresa".
    static QJsonObject resposta(const QJsonObject& empresa, const QString& papel, bool podeEmitirNf = false,
        bool podeReceberPix = false, const QJsonArray& membros = QJsonArray());
    static QJsonObject semEmpresa();
    static QJsonObject membro(const QString& idSistema, const QString& nome, const QString& papel,
        const QString& status, bool podeEmitirNf = false, bool podeReceberPix = false,
        const QString& convidadoEm = QStringLiteral("2026-03-04T12:30:00.000Z"));
    static QJsonObject convite(const QString& id, const QString& nomeFantasia, const QString& cnpj,
        const QString& convidadoPor, bool podeEmitirNf = false, bool podeReceberPix = false,
        const QString& convidadoEm = QStringLiteral("2026-05-06T10:00:00Z"));

    void quandoEmpresa(const Resposta& r) { quando("GET", kEmpresa, r); }
    void quandoConvites(const QJsonArray& convites)
    {
        quando("GET", kConvites, Resposta::json(200, { { QStringLiteral("convites"), convites } }));
    }
    // Every `metodo` request under "/v1/empresa/membros/".
    void quandoMembro(const QByteArray& metodo, const Resposta& r)
    {
        quando(metodo, kMembros + QLatin1Char('*'), r);
    }

    // The requests received with `metodo` whose path begins with `prefixo`.
    QList<Pedido> pedidosDe(const QByteArray& metodo, const QString& prefixo) const;
};
