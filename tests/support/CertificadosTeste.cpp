/*
 * Makes throwaway certificates for tests, signed by a test authority that is created on first use
 * and written next to them in a temporary folder. Callers generate a certificate under a name,
 * then use that name to get its file paths or a PKCS#12 bundle, so gerar has to run before pkcs12.
 * The authority and the RSA key are kept for the whole process because generating RSA keys is
 * slow.
 */
#include "support/CertificadosTeste.h"

#include "support/FerramentasTeste.h"

#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace CertificadosTeste {
namespace {

QTemporaryDir& pasta()
{
    static QTemporaryDir d;
    return d;
}

QString caminho(const QString& arquivo)
{
    return pasta().filePath(arquivo);
}

// Writes the certificate when one is given, otherwise the key, unencrypted. The result of fclose
// counts too, as buffered data may fail to reach the disk only then.
bool gravarPem(const QString& arquivo, X509* certificado, EVP_PKEY* chave)
{
    FILE* f = std::fopen(QFile::encodeName(arquivo).constData(), "w");
    if (!f)
        return false;
    const bool ok = certificado ? PEM_write_X509(f, certificado) == 1
                                : PEM_write_PrivateKey(f, chave, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(f) == 0 && ok;
}

bool extensao(X509* certificado, X509* emissor, int nid, const QString& valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.toUtf8().constData());
    // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
    const bool ok = ext && X509_add_ext(certificado, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

struct Ca {
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
};

// The times are seconds relative to now. The result has no issuer and no signature yet, and the
// caller owns it.
X509* novoCertificado(const QString& nomeComum, EVP_PKEY* chave, long inicio, long fim)
{
    static long serie = 1;
    X509* x = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serie++);
    X509_gmtime_adj(X509_getm_notBefore(x), inicio);
    X509_gmtime_adj(X509_getm_notAfter(x), fim);
    X509_NAME_add_entry_by_NID(X509_get_subject_name(x), NID_commonName, MBSTRING_UTF8,
        reinterpret_cast<const unsigned char*>(nomeComum.toUtf8().constData()), -1, -1, 0);
    X509_set_pubkey(x, chave);
    return x;
}

const Ca* ca()
{
    static Ca c;
    static bool pronto = false;
    if (!pronto) {
        // Set before the attempt, so a failure is not retried: later calls get null at once.
        pronto = true;
        c.chave = EVP_RSA_gen(2048);
        c.certificado = novoCertificado(QStringLiteral("AC Teste Orvela"), c.chave, -3600, 3L * 365 * 86400);
        // Issuer and subject are the same, which makes this a self-signed root. Signing comes
        // after the extensions because the signature covers them.
        X509_set_issuer_name(c.certificado, X509_get_subject_name(c.certificado));
        if (!extensao(c.certificado, c.certificado, NID_basic_constraints, QStringLiteral("critical,CA:TRUE"))
            || !extensao(
                c.certificado, c.certificado, NID_key_usage, QStringLiteral("critical,keyCertSign,cRLSign"))
            || X509_sign(c.certificado, c.chave, EVP_sha256()) <= 0
            || !gravarPem(caminhoCa(), c.certificado, nullptr)) {
            X509_free(c.certificado);
            c.certificado = nullptr;
        }
    }
    return c.certificado ? &c : nullptr;
}

EVP_PKEY* chaveRsa()
{
    // Certificates with RSA keys share this one, so gerar must not free it; it frees only the EC
    // key it made itself.
    static EVP_PKEY* chave = EVP_RSA_gen(2048);
    return chave;
}

} // namespace

QString caminhoCa()
{
    return caminho(QStringLiteral("ca.pem"));
}

QString caminhoCertificado(const QString& nome)
{
    return caminho(nome + QStringLiteral(".pem"));
}

QString caminhoChave(const QString& nome)
{
    return caminho(nome + QStringLiteral(".chave.pem"));
}

bool gerar(const QString& nome, const Opcoes& o, QString* erro)
{
    const Ca* emissor = ca();
    EVP_PKEY* chave = o.chaveEc ? EVP_EC_gen("P-256") : chaveRsa();
    if (!emissor || !chave) {
        *erro = QStringLiteral("sem a AC de teste ou sem chave");
        return false;
    }
    const long dia = 86400;
    // An expired certificate ran from 400 days ago until yesterday. A current one starts an hour
    // back, so it is already valid when used, even with a small clock difference.
    X509* x = o.vencido ? novoCertificado(o.nomeComum, chave, -400 * dia, -dia)
                        : novoCertificado(o.nomeComum, chave, -3600, 365 * dia);
    X509_set_issuer_name(x, X509_get_subject_name(emissor->certificado));
    bool ok = o.nomesAlternativos.isEmpty()
        || extensao(x, emissor->certificado, NID_subject_alt_name, o.nomesAlternativos);
    // The chain stops at the first failure, so no file is written for a certificate that could not
    // be signed.
    ok = ok && X509_sign(x, emissor->chave, EVP_sha256()) > 0
        && gravarPem(caminhoCertificado(nome), x, nullptr) && gravarPem(caminhoChave(nome), nullptr, chave);
    X509_free(x);
    if (o.chaveEc)
        EVP_PKEY_free(chave);
    if (!ok)
        *erro = QStringLiteral("não gravou o certificado ") + nome;
    return ok;
}

QByteArray pkcs12(const QString& nome, const QByteArray& senha, bool legado)
{
    // The password goes in through standard input, ended by a newline, and so does not appear
    // among the process arguments. The authority's certificate is packed in as well. An empty
    // result means that the tool failed.
    QStringList args { QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"),
        caminhoChave(nome), QStringLiteral("-in"), caminhoCertificado(nome), QStringLiteral("-certfile"),
        caminhoCa(), QStringLiteral("-passout"), QStringLiteral("stdin") };
    if (legado)
        args << QStringLiteral("-legacy");
    QByteArray saida;
    if (FerramentasTeste::rodar(QStringLiteral("openssl"), args, senha + '\n', &saida) != 0)
        return QByteArray();
    return saida;
}

} // namespace CertificadosTeste
