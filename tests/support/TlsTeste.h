#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

// Test authorities of the test's own, made by the `openssl` command: each
// `gerar` makes a new CA and a server certificate it signs for "localhost"
// and 127.0.0.1. A client trusts a CA only through `confiar`, which adds it
// to the process's default TLS configuration; peer verification stays on.
namespace TlsTeste {

struct Par {
    QSslCertificate ca;
    QSslCertificate certificado;
    QSslKey chave;

    // A server configuration presenting this certificate (no client certificate asked).
    QSslConfiguration servidor() const;
};

// A new CA named `nome` and its server certificate; false with the reason in *erro.
bool gerar(const QString& nome, Par* par, QString* erro);

// From now on every new TLS connection of the process trusts `ca`, besides
// the system's authorities.
void confiar(const QSslCertificate& ca);

} // namespace TlsTeste
