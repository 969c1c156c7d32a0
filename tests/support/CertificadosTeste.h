#pragma once

#include <QByteArray>
#include <QString>

// A1 certificates made by the test itself: a test CA and certificates it
// signs, written as PEM files in a temporary folder of the process, and
// PKCS#12 files made from them by the `openssl` command in the modern form or
// with `-legacy`. The RSA keys are made once per process.
namespace CertificadosTeste {

struct Opcoes {
    QString nomeComum = QStringLiteral("Fulana de Tal:52998224725");
    // The subjectAltName value in OpenSSL's configuration syntax, e.g.
    // "otherName:2.16.76.1.3.3;UTF8:11222333000181"; empty for none.
    QString nomesAlternativos;
    bool chaveEc = false;
    bool vencido = false;
};

// Makes the certificate `nome` (files nome.pem and nome.chave.pem beside
// ca.pem); false with the reason in *erro.
bool gerar(const QString& nome, const Opcoes& opcoes, QString* erro);

// The PKCS#12 file of the certificate `nome` with the CA as its chain; empty
// when the `openssl` command fails.
QByteArray pkcs12(const QString& nome, const QByteArray& senha, bool legado = false);

// Paths of the CA's certificate and of the certificate `nome`, in PEM.
QString caminhoCa();
QString caminhoCertificado(const QString& nome);
// Path of the private key of the certificate `nome`, in PEM.
QString caminhoChave(const QString& nome);

} // namespace CertificadosTeste
