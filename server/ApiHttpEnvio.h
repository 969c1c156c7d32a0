#pragma once

#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"

#include <QNetworkAccessManager>
#include <QPointer>

// Inside the envelope: one call as it travels from requisitar to its reply,
// possibly through a badge recovery and its single resend.
namespace ApiHttp::detalhe {

struct Chamada {
    QPointer<QNetworkAccessManager> nam;
    QByteArray metodo;
    QString caminho;
    QJsonObject corpo;
    bool temCorpo = false;
    bool reenvio = false; // the one resend after a recovery (badge calls never recover)
    Retorno retorno;
};

bool caminhoDoCracha(const QString& caminho);

// Sends the call on its manager (which must exist) and handles the reply.
void enviar(const Chamada& chamada);

} // namespace ApiHttp::detalhe
