#pragma once

#include "support/ServidorHttpTeste.h"

#include "nfse/NfseCertificado.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The national invoice service as the tests see it: a ServidorHttpTeste over
// TLS on loopback, its certificate issued by the tests' own authority, that
// accepts a connection only with a client certificate of that authority and
// records it with every request. The program trusts the authority only
// through "rede/ca_extra", and "nfse/url_teste" and "nfse/url_producao" point
// at the stand-in.
namespace SefinTeste {

// Starts `servidor` over mutual TLS, points the settings at it and opens
// the professional's certificate into *certificado; false with the reason
// in *erro.
bool iniciar(ServidorHttpTeste& servidor, std::shared_ptr<NfseCore::Certificado>* certificado, QString* erro);

// Before each test: a new database with the invoice tables and a
// configuration whose declarations validate, the stand-in without routes or
// recorded requests, the program's own waits.
bool recomecar(ServidorHttpTeste& servidor);

// The professional's A1 certificate, opened as the program opens it; null
// when it cannot be made. `nomeComum` decides the CPF or CNPJ it carries.
std::shared_ptr<NfseCore::Certificado> certificado(
    const QString& nomeComum = QStringLiteral("Fulana de Tal:52998224725"));

// The professional's A1 file (PKCS#12 under `senhaCertificado`), as the
// invoice configuration names it; empty when it cannot be made.
QString arquivoCertificado(const QString& nomeComum = QStringLiteral("Fulana de Tal:52998224725"));
QString senhaCertificado();

// Path of the PEM certificate of the professional (for xmlsec1).
QString caminhoCertificadoProfissional();

// A document sent as {"<membro>": Base64 of gzip}, decoded back; empty when
// the body does not hold one.
QByteArray documentoEnviado(const ServidorHttpTeste::Pedido& pedido, const QString& membro);

// The text gzip + Base64, as the service returns documents.
QString gzipBase64(const QByteArray& dados);

// xmlsec1 verifies the document's enveloped signature, the ID attribute
// `id` of element `elemento` being the reference, with the professional's
// certificate; false with xmlsec1's output in *saida.
bool assinaturaConfere(const QByteArray& documento, const QString& elemento, QString* saida);

// A valid 50-digit access key ending in `final`.
QString chaveAcesso(int final);

} // namespace SefinTeste
