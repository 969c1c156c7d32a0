#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;

// Sends one WhatsApp template message through the WhatsApp Cloud API with the
// professional's own access token. The token is held only in memory, in
// Config, and travels only over https (http is accepted for this computer
// alone) to the address of the "whatsapp/url_cloud" setting.
namespace WhatsAppCloud {

struct Config {
    QString token;
    QString phoneNumberId;
};

using Callback = std::function<void(bool ok, const QString& erro)>;

// Posts the template `modelo` in language `idioma` to `destino`, with
// `parametros` as the body's text parameters, in order. Returns at once;
// `callback` (may be empty) runs once: later with the outcome, or inside the
// call when the call is refused (no manager, incomplete config, no number),
// in which case nothing is sent.
void enviarModelo(QNetworkAccessManager* nam, const Config& config, const QString& destino,
    const QString& modelo, const QString& idioma, const QStringList& parametros, Callback callback);

// The outcome of a reply: true when it arrived without a network error and
// names the "messages" sent; otherwise false with the API's error text, or
// `erroRede` when the reply carries none.
bool lerErro(const QByteArray& corpo, const QString& erroRede, QString* erro);

} // namespace WhatsAppCloud
