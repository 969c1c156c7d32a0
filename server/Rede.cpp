/*
 * Keeps the rules for outside addresses: where a service address comes from, which addresses a
 * request may be sent to, and which extra authorities its TLS accepts. The functions share no
 * state of their own. Those that use the settings store read it on each call, so a changed setting
 * applies from the next call.
 */
#include "server/Rede.h"

#include "app/Preferencias.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace Rede {

QString endereco(const QString& chave, const QString& padrao)
{
    QString v = Preferencias::loja().value(chave).toString().trimmed();
    if (v.isEmpty())
        v = padrao;
    while (v.endsWith(QLatin1Char('/')))
        v.chop(1);
    return v;
}

bool enderecoPermitido(const QUrl& url, QString* erro)
{
    const QString esquema = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty()) {
        if (esquema == QLatin1String("https"))
            return true;
        if (esquema == QLatin1String("http")) {
            const QString host = url.host();
            const QHostAddress endereco(host);
            if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                || (!endereco.isNull() && endereco.isLoopback()))
                return true;
        }
    }
    if (erro)
        *erro = QStringLiteral("Endereço não permitido: %1 (use https; http só para este computador).")
                    .arg(url.toDisplayString());
    return false;
}

void aplicarCaExtra(QNetworkRequest& pedido)
{
    const QString arquivo = Preferencias::loja().value(QStringLiteral("rede/ca_extra")).toString();
    if (arquivo.isEmpty())
        return;
    const QList<QSslCertificate> extras = QSslCertificate::fromPath(arquivo, QSsl::Pem);
    if (extras.isEmpty())
        return;
    QSslConfiguration cfg = pedido.sslConfiguration();
    // setCaCertificates replaces the whole list, so the extras are appended to the current one;
    // setting them alone would drop the system authorities.
    QList<QSslCertificate> cas = cfg.caCertificates();
    cas += extras;
    cfg.setCaCertificates(cas);
    pedido.setSslConfiguration(cfg);
}

} // namespace Rede
