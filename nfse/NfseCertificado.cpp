/*
 * Turns the bytes and password of a PKCS#12 file into a filled Certificado: holder, document
 * number, expiry, certificate and chain in PEM, DER in Base64, and the RSA key in PEM. abrirPfx
 * drives the rest: it parses, retries once with more OpenSSL providers, then copies what it needs
 * out of the OpenSSL objects, which Conteudo frees on return. Failure texts come from OpenSSL's
 * error queue, so that queue is emptied at the points where an older entry could be mistaken for
 * the current cause. The private key outlives the call only in chavePem, which apagarChave wipes.
 */
#include "nfse/NfseCertificado.h"

#include "nfse/NfseBase64.h"
#include "nfse/NfseDps.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdio>
#include <ctime>

namespace NfseCore {
namespace {

// Ends in a space because abrirPfx appends the OpenSSL reason to it, which may be empty.
const char* const textoSemChave
    = "O certificado foi aberto, mas não foi possível ler a chave (precisa ser RSA, como os A1 ICP-Brasil). ";

// Older A1 files use encryptions that only OpenSSL's "legacy" provider
// decodes; loading it into the default context switches off the implicit
// "default" provider, so both are loaded, once for the whole process.
bool provedoresCarregados = false;

// Reached only after a first parse has failed, so a file that opens with what is already loaded
// does not bring in the legacy provider.
void carregarProvedores()
{
    if (provedoresCarregados)
        return;
    provedoresCarregados = true;
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
}

// What one parse of the file gave; released in any case.
struct Conteudo {
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509) * extras = nullptr;

    Conteudo() = default;
    // A copy would free the same OpenSSL objects twice; abrirPfx swaps the pointers one by one
    // instead.
    Conteudo(const Conteudo&) = delete;
    Conteudo& operator=(const Conteudo&) = delete;
    // The three free functions accept null, so a parse that failed or filled only some of the
    // fields needs no special case.
    ~Conteudo()
    {
        EVP_PKEY_free(chave);
        X509_free(certificado);
        sk_X509_pop_free(extras, X509_free);
    }
};

// The memory BIO reads `bytes` in place, without a copy, and takes its length as int; abrirPfx
// rejects larger input first. True means that the file was parsed, not that it held a key and a
// certificate.
bool lerPkcs12(const std::string& bytes, const std::string& senha, Conteudo& c)
{
    BIO* bio = BIO_new_mem_buf(bytes.data(), int(bytes.size()));
    PKCS12* p12 = bio ? d2i_PKCS12_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    if (!p12)
        return false;
    const bool ok = PKCS12_parse(p12, senha.c_str(), &c.chave, &c.certificado, &c.extras) == 1;
    PKCS12_free(p12);
    return ok;
}

// The union member is read as a string only for these string types. Any other type gives an empty
// text, which has no digits and makes the caller move on to the next name.
std::string textoDoValor(const ASN1_TYPE* valor)
{
    switch (valor->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING: {
        const ASN1_STRING* s = valor->value.asn1_string;
        return std::string(
            reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), std::size_t(ASN1_STRING_length(s)));
    }
    default:
        return std::string();
    }
}

// The CNPJ of an e-CNPJ or the CPF of an e-CPF, from the first alternative
// name of the ICP-Brasil kinds that holds enough digits.
std::string documentoDosNomesAlternativos(X509* certificado)
{
    auto* nomes
        = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr));
    std::string documento;
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes) && documento.empty(); ++i) {
        const GENERAL_NAME* nome = sk_GENERAL_NAME_value(nomes, i);
        if (nome->type != GEN_OTHERNAME || !nome->d.otherName->value)
            continue;
        char oid[64];
        // The last argument, 1, asks for the dotted numeric form, which the comparisons below rely
        // on.
        if (OBJ_obj2txt(oid, sizeof oid, nome->d.otherName->type_id, 1) <= 0)
            continue;
        const std::string digitos = soDigitos(textoDoValor(nome->d.otherName->value));
        const std::string tipo = oid;
        // The company number is taken from the end of the digits. In the personal kind, 8 digits
        // of birth date come first and the 11 of the CPF follow, hence at least 19: in "01011980"
        // + "12345678901" + more, substr(8, 11) gives "12345678901".
        if (tipo == "2.16.76.1.3.3" && digitos.size() >= 14)
            documento = digitos.substr(digitos.size() - 14);
        else if (tipo == "2.16.76.1.3.1" && digitos.size() >= 19)
            documento = digitos.substr(8, 11);
    }
    GENERAL_NAMES_free(nomes);
    return documento;
}

std::string derEmBase64(X509* certificado)
{
    // With a null pointer i2d_X509 allocates the buffer itself, and it must be released with
    // OPENSSL_free; a failure gives n <= 0 and an empty result.
    unsigned char* der = nullptr;
    const int n = i2d_X509(certificado, &der);
    const std::string r = n > 0 ? base64(der, std::size_t(n)) : std::string();
    OPENSSL_free(der);
    return r;
}

// The RSA key in traditional PEM; the intermediate buffer is wiped.
std::string chaveRsaPem(EVP_PKEY* chave)
{
    if (!chave || EVP_PKEY_get_base_id(chave) != EVP_PKEY_RSA)
        return std::string();
    // Secure-memory BIO, as the key passes through it unencrypted: no cipher or password is given
    // to the PEM writer.
    BIO* bio = BIO_new(BIO_s_secmem());
    if (!bio)
        return std::string();
    std::string pem;
    BUF_MEM* buffer = nullptr;
    if (PEM_write_bio_PrivateKey_traditional(bio, chave, nullptr, nullptr, 0, nullptr, nullptr) == 1
        && BIO_get_mem_ptr(bio, &buffer) == 1 && buffer) {
        pem.assign(buffer->data, buffer->length);
        OPENSSL_cleanse(buffer->data, buffer->length);
    }
    BIO_free(bio);
    return pem;
}

} // namespace

const char* const textoNaoAbriu
    = "Não foi possível abrir o certificado. Confira a senha e se o arquivo é o .pfx (A1).";

Certificado::~Certificado()
{
    apagarChave();
}

void Certificado::apagarChave()
{
    if (chavePem.empty())
        return;
    // Wiped before clear(), which would set the size to 0 and leave the bytes in memory.
    // OPENSSL_cleanse is used because a plain memset before a release may be optimised away.
    OPENSSL_cleanse(&chavePem[0], chavePem.size());
    chavePem.clear();
}

// Returns the oldest queued error, usually nearest the cause, and drops the rest, so a second call
// in a row gives an empty text.
std::string erroOpenSsl()
{
    const unsigned long codigo = ERR_get_error();
    std::string texto;
    if (codigo != 0) {
        char buffer[256];
        ERR_error_string_n(codigo, buffer, sizeof buffer);
        texto = buffer;
    }
    ERR_clear_error();
    return texto;
}

std::string pemDoCertificado(X509* certificado)
{
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    char* dados = nullptr;
    if (bio && PEM_write_bio_X509(bio, certificado) == 1) {
        // `dados` points into the BIO's own memory, so the text is copied before BIO_free.
        const long n = BIO_get_mem_data(bio, &dados);
        if (n > 0)
            pem.assign(dados, std::size_t(n));
    }
    BIO_free(bio);
    return pem;
}

bool abrirPfx(const std::string& bytes, const std::string& senha, Certificado& cert, std::string& erro)
{
    // Errors left on this thread by earlier OpenSSL calls would otherwise be reported as the
    // reason for this file.
    ERR_clear_error();
    // A memory reader counts in int; no A1 file comes near that.
    if (bytes.size() > std::size_t(INT_MAX)) {
        erro = textoNaoAbriu;
        return false;
    }
    Conteudo c;
    // A wrong password also takes this path, so the reason reported later is that of the second
    // attempt. The retry fills a fresh Conteudo, and after the swaps `segunda` releases whatever
    // the first one left.
    if (!lerPkcs12(bytes, senha, c)) {
        ERR_clear_error();
        carregarProvedores();
        Conteudo segunda;
        lerPkcs12(bytes, senha, segunda);
        std::swap(c.chave, segunda.chave);
        std::swap(c.certificado, segunda.certificado);
        std::swap(c.extras, segunda.extras);
    }
    // Checks the pointers rather than the parse result, since a PKCS#12 file can be read correctly
    // and hold no key. Up to here `cert` is unchanged; a failure further down leaves it partly
    // filled.
    if (!c.chave || !c.certificado) {
        const std::string motivo = erroOpenSsl();
        erro = textoNaoAbriu;
        if (!motivo.empty())
            erro += " [" + motivo + "]";
        return false;
    }

    char nome[512];
    const int n
        = X509_NAME_get_text_by_NID(X509_get_subject_name(c.certificado), NID_commonName, nome, sizeof nome);
    const std::string comum = n > 0 ? std::string(nome, std::size_t(n)) : std::string();
    // For "EMPRESA X:12345678000199" the holder is "EMPRESA X"; without a colon, find gives npos
    // and the whole name is kept.
    cert.titular = comum.substr(0, comum.find(':'));

    cert.documento = documentoDosNomesAlternativos(c.certificado);
    if (cert.documento.empty()) {
        // Fallback when the alternative names gave nothing: the digits after the last colon count
        // only if they have the length of a CNPJ (14) or a CPF (11).
        const std::size_t ultimo = comum.rfind(':');
        const std::string digitos
            = ultimo == std::string::npos ? std::string() : soDigitos(comum.substr(ultimo + 1));
        if (digitos.size() == 14 || digitos.size() == 11)
            cert.documento = digitos;
    }

    const ASN1_TIME* fim = X509_get0_notAfter(c.certificado);
    std::tm tm {};
    if (fim && ASN1_TIME_to_tm(fim, &tm) == 1) {
        char data[32];
        // tm counts years from 1900 and months from 0: 125, 0 and 31 become "2025-01-31". The date
        // is in UTC.
        std::snprintf(data, sizeof data, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        cert.validade = data;
    }
    // The comparison returns 0 for a time it cannot read, so only a negative result, an end
    // already reached, marks the certificate as expired.
    cert.vencido = fim && X509_cmp_current_time(fim) < 0;

    cert.certificadoPem = pemDoCertificado(c.certificado);
    cert.cadeiaPem.clear();
    // sk_X509_num gives -1 for a null stack, so a file without extra certificates leaves the chain
    // empty.
    for (int i = 0; i < sk_X509_num(c.extras); ++i)
        cert.cadeiaPem += pemDoCertificado(sk_X509_value(c.extras, i));
    cert.certificadoBase64 = derEmBase64(c.certificado);
    // Wipes the key of a Certificado that is being reused before the new one takes its place.
    cert.apagarChave();
    cert.chavePem = chaveRsaPem(c.chave);

    if (!cert.chavePem.empty() && !cert.certificadoBase64.empty()) {
        ERR_clear_error();
        return true;
    }
    erro = textoSemChave + erroOpenSsl();
    return false;
}

} // namespace NfseCore
