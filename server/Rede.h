#pragma once

#include <QString>
#include <QUrl>

class QNetworkRequest;

// Addresses of outside services and the rules every connection follows.
namespace Rede {

// The address kept in the settings store under `chave`, or `padrao` when the
// setting is empty. Trailing slashes are removed.
QString endereco(const QString& chave, const QString& padrao);

// True for https addresses, and for http only when the host is a loopback
// address (so no token or personal data travels in the clear). Fills `erro`
// with a Portuguese text otherwise.
bool enderecoPermitido(const QUrl& url, QString* erro = nullptr);

// Adds the extra trusted authorities of the "rede/ca_extra" setting (a PEM
// file) to the request's TLS configuration, next to the system ones.
void aplicarCaExtra(QNetworkRequest& pedido);

} // namespace Rede
