/*
 * Posts one WhatsApp template message to the Graph API and reports the outcome as a success flag
 * with an error text. enviarModelo() checks its input, builds the address and the JSON body and
 * hands them to PedidoHttp; the reply is judged by lerErro() and passed on through responder().
 * Refused input is answered through the same callback, before enviarModelo() returns, so a caller
 * must be ready for an immediate answer.
 */
#include "reminders/WhatsAppCloud.h"

#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "server/Rede.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace WhatsAppCloud {
namespace {

// Path segment placed between the host and the Phone Number ID, giving "/v20.0/ID/messages".
const QString kVersao = QStringLiteral("v20.0");

// An empty std::function would throw when called, so a caller that wants no answer may pass one.
void responder(const Callback& callback, bool ok, const QString& erro)
{
    if (callback)
        callback(ok, erro);
}

QJsonObject corpoDoModelo(
    const QString& destino, const QString& modelo, const QString& idioma, const QStringList& parametros)
{
    QJsonObject modeloJson { { QStringLiteral("name"), modelo },
        { QStringLiteral("language"), QJsonObject { { QStringLiteral("code"), idioma } } } };
    // A template without variables is sent with no "components" at all. Otherwise each text fills
    // the body placeholder at its position, so { "A", "B" } puts A in the first and B in the
    // second; the list order matters.
    if (!parametros.isEmpty()) {
        QJsonArray lista;
        for (const QString& p : parametros)
            lista.append(QJsonObject { { QStringLiteral("type"), QStringLiteral("text") }, { QStringLiteral("text"), p } });
        modeloJson.insert(QStringLiteral("components"),
            QJsonArray { QJsonObject {
                { QStringLiteral("type"), QStringLiteral("body") }, { QStringLiteral("parameters"), lista } } });
    }
    return QJsonObject { { QStringLiteral("messaging_product"), QStringLiteral("whatsapp") },
        { QStringLiteral("to"), destino }, { QStringLiteral("type"), QStringLiteral("template") },
        { QStringLiteral("template"), modeloJson } };
}

} // namespace

// Writes `erro` only when it returns false, and without a null test, so the pointer must be valid.
// A body that is not a JSON object parses to an empty one and goes down the failure path.
bool lerErro(const QByteArray& corpo, const QString& erroRede, QString* erro)
{
    const QJsonObject resposta = QJsonDocument::fromJson(corpo).object();
    // Both conditions are needed: a network or HTTP error outweighs the body, and a reply without
    // "messages" is a failure even when the transport reported none. Only the presence of the
    // field is tested, not its content.
    if (erroRede.isEmpty() && resposta.contains(QLatin1String("messages")))
        return true;
    const QJsonObject e = resposta.value(QLatin1String("error")).toObject();
    QString texto = e.value(QLatin1String("message")).toString();
    const QString doUsuario = e.value(QLatin1String("error_user_msg")).toString();
    if (!doUsuario.isEmpty())
        texto += QStringLiteral(" — ") + doUsuario;
    const QString detalhes
        = e.value(QLatin1String("error_data")).toObject().value(QLatin1String("details")).toString();
    if (!detalhes.isEmpty())
        texto += QStringLiteral("\n\nDetalhe: ") + detalhes;
    // The API's own explanation comes first because it says more than the transport error. That
    // error is used when the body explains nothing, and the fixed sentence when both are empty, so
    // a failure always has a text to show.
    if (texto.isEmpty())
        texto = erroRede;
    if (texto.isEmpty())
        texto = QStringLiteral("A API do WhatsApp não confirmou o envio da mensagem.");
    *erro = texto;
    return false;
}

void enviarModelo(QNetworkAccessManager* nam, const Config& config, const QString& destino,
    const QString& modelo, const QString& idioma, const QStringList& parametros, Callback callback)
{
    if (!nam) {
        responder(callback, false, QStringLiteral("QNetworkAccessManager não fornecido."));
        return;
    }
    if (config.token.isEmpty() || config.phoneNumberId.isEmpty()) {
        responder(callback, false,
            QStringLiteral("Configuração do WhatsApp incompleta (token ou Phone Number ID)."));
        return;
    }
    if (destino.isEmpty()) {
        responder(callback, false, QStringLiteral("Número de destino vazio."));
        return;
    }
    // Receives the form of the ID that goes into the path. The raw configured value is not placed
    // in the URL, and one that caminhoCom() refuses ends the call before a request exists.
    QString id;
    if (!ApiHttp::caminhoCom(QString(), config.phoneNumberId, &id)) {
        responder(callback, false, QStringLiteral("Phone Number ID inválido."));
        return;
    }

    const QString base
        = Rede::endereco(QStringLiteral("whatsapp/url_cloud"), QStringLiteral("https://graph.facebook.com"));
    QNetworkRequest pedido(QUrl(base + QLatin1Char('/') + kVersao + QLatin1Char('/') + id
        + QStringLiteral("/messages")));
    pedido.setRawHeader("Authorization", "Bearer " + config.token.toUtf8());
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    Rede::aplicarCaExtra(pedido);

    PedidoHttp::Limites limites;
    limites.soMesmaOrigem = true; // the bearer token never follows a redirect elsewhere
    // The lambda holds its own copy of the callback, so answering does not depend on this call's
    // parameters still existing.
    PedidoHttp::enviar(nam, pedido, "POST",
        QJsonDocument(corpoDoModelo(destino, modelo, idioma, parametros)).toJson(QJsonDocument::Compact),
        limites, [callback](const PedidoHttp::Resposta& r) {
            QString erro;
            const bool ok = lerErro(r.corpo, r.erro, &erro);
            responder(callback, ok, erro);
        });
}

} // namespace WhatsAppCloud
