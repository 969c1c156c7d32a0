/*
 * Produces the signed XML of a DPS and of a cancellation request. dpsAssinada and
 * eventoCancelamento check their input, then pass the content to assinarElemento, which digests
 * it, puts the digest into signedInfo and signs the result through assinarRsaSha256. No
 * canonicalizer runs: the strings are written in canonical form already, so their tag style,
 * attribute order and namespaces are part of what is signed. A failure gives an empty text or
 * false, with the reason in erro.
 */
#include "nfse/NfseAssinatura.h"

#include "app/Resumo.h"

#include "nfse/NfseBase64.h"
#include "nfse/NfseValidacao.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <vector>

namespace NfseCore {
namespace {

// The standards' own identifiers.
const char* const nsNfse = "http://www.sped.fazenda.gov.br/nfse";
const char* const nsAssinatura = "http://www.w3.org/2000/09/xmldsig#";
const char* const algC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const algEnvelopada = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char* const algSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";
const char* const algRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";

// Stays outside the signature: the digest covers only the referenced element.
const char* const declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const textoSemCertificado = "O certificado não está carregado.";

// Written as a start and end tag because canonical XML expands empty elements; "<x/>" here would
// make the signed text differ from what a verifier computes.
std::string vazioComAlgoritmo(const char* nome, const char* algoritmo)
{
    return std::string("<") + nome + " Algorithm=\"" + algoritmo + "\"></" + nome + ">";
}

// Both parts are needed: the key signs and the certificate is embedded in the signature. Only
// their presence is checked; a malformed key shows up in assinarRsaSha256.
bool carregado(const Certificado& c)
{
    return !c.chavePem.empty() && !c.certificadoBase64.empty();
}

std::string base64De(const std::string& bytes)
{
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The element with its identifier and content, signed: the document's
// element text followed by the signature block. The texts digested and
// signed are the canonical forms of the element and of SignedInfo inside the
// document, where both inherit a default namespace from their parent.
bool assinarElemento(const char* nome, const std::string& id, const std::string& conteudo,
    const Certificado& c, std::string& assinado, std::string& erro)
{
    const std::string fim = std::string("</") + nome + ">";
    // Canonical order puts the namespace before the attributes, so xmlns precedes Id. The content
    // is digested here and written again below, and must be the same bytes both times.
    const std::string canonico
        = std::string("<") + nome + " xmlns=\"" + nsNfse + "\" Id=\"" + id + "\">" + conteudo + fim;
    const std::string info = signedInfo(id, base64De(sha256(canonico)));
    const std::string infoCanonica
        = std::string("<SignedInfo xmlns=\"") + nsAssinatura + "\">" + info + "</SignedInfo>";
    std::string assinatura;
    if (!assinarRsaSha256(c.chavePem.data(), c.chavePem.size(), infoCanonica, assinatura, erro))
        return false;
    // The namespace is left out of the element here because its parent declares it. The signature
    // follows the element as a sibling, so it is not part of the digested text. The output is set
    // only once signing has succeeded.
    assinado = std::string("<") + nome + " Id=\"" + id + "\">" + conteudo + fim + "<Signature xmlns=\""
        + nsAssinatura + "\"><SignedInfo>" + info + "</SignedInfo>"
        + elemento("SignatureValue", base64De(assinatura)) + "<KeyInfo><X509Data>"
        + elemento("X509Certificate", c.certificadoBase64) + "</X509Data></KeyInfo></Signature>";
    return true;
}

} // namespace

// Leaves out the SignedInfo tag because assinarElemento wraps the same text twice: with xmlns for
// signing, without it in the document. Whitespace added here would become part of the signed text.
std::string signedInfo(const std::string& id, const std::string& digestBase64)
{
    return vazioComAlgoritmo("CanonicalizationMethod", algC14n)
        + vazioComAlgoritmo("SignatureMethod", algRsaSha256) + "<Reference URI=\"#" + id + "\"><Transforms>"
        + vazioComAlgoritmo("Transform", algEnvelopada) + vazioComAlgoritmo("Transform", algC14n)
        + "</Transforms>" + vazioComAlgoritmo("DigestMethod", algSha256)
        + elemento("DigestValue", digestBase64) + "</Reference>";
}

std::string sha256(const std::string& dados)
{
    const QByteArray resumo = Resumo::sha256(QByteArrayView(dados.data(), qsizetype(dados.size())));
    // Built with an explicit size because a digest may contain zero bytes.
    return std::string(resumo.constData(), size_t(resumo.size()));
}

bool assinarRsaSha256(const char* chavePem, std::size_t tamanho, const std::string& dados,
    std::string& assinatura, std::string& erro)
{
    // Drops errors left by earlier OpenSSL calls on this thread, so that the reason reported
    // belongs to this one.
    ERR_clear_error();
    // The length parameter is an int, so a larger size is treated as an unreadable key instead of
    // being cut. The BIO reads the caller's memory in place.
    BIO* bio = tamanho <= std::size_t(INT_MAX) ? BIO_new_mem_buf(chavePem, int(tamanho)) : nullptr;
    EVP_PKEY* chave = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    // The parsed key no longer needs the BIO, and BIO_free accepts null, so one call serves
    // success and failure.
    BIO_free(bio);
    if (!chave) {
        erro = "Não foi possível ler a chave do certificado. " + erroOpenSsl();
        return false;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::vector<unsigned char> buffer;
    std::size_t n = 0;
    // The last call, given no buffer, only asks for the largest signature size, 256 bytes for a
    // 2048-bit key. The chain stops at the first failure, so a null context is never used.
    bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, chave) == 1
        && EVP_DigestSignUpdate(ctx, dados.data(), dados.size()) == 1
        && EVP_DigestSignFinal(ctx, nullptr, &n) == 1;
    if (ok) {
        buffer.resize(n);
        // Sets n to the length actually written, which is why the result is taken by n and not by
        // the buffer's size.
        ok = EVP_DigestSignFinal(ctx, buffer.data(), &n) == 1;
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chave);
    if (!ok) {
        erro = "Falha ao assinar. " + erroOpenSsl();
        return false;
    }
    assinatura.assign(reinterpret_cast<const char*>(buffer.data()), n);
    return true;
}

std::string dpsAssinada(const Dps& dps, const Certificado& c, std::string& erro)
{
    // Checked before the certificate, so problems in the record are reported even when none is
    // loaded.
    const std::string problemas = validarDps(dps);
    if (!problemas.empty()) {
        erro = problemas;
        return std::string();
    }
    if (!carregado(c)) {
        erro = textoSemCertificado;
        return std::string();
    }
    std::string assinado;
    if (!assinarElemento("infDPS", idDps(dps), infDps(dps), c, assinado, erro))
        return std::string();
    // This xmlns is the one infDPS inherits. It must equal the one digested in assinarElemento, or
    // the signature stops matching.
    return std::string(declaracao) + "<DPS xmlns=\"" + nsNfse + "\" versao=\"1.01\">" + assinado + "</DPS>";
}

std::string idEvento(const PedidoCancelamento& p)
{
    // With a key of 50 digits this gives 3 + 50 + 6 = 59 characters, or 62 in the older layout.
    return "PRE" + soDigitos(p.chNFSe) + "101101" + (p.versao100 ? "001" : "");
}

std::string eventoCancelamento(const PedidoCancelamento& p, const Certificado& c, std::string& erro)
{
    const std::string chave = soDigitos(p.chNFSe);
    // The trimmed text is both measured and sent. Its size is in bytes, so an accented letter
    // counts as two in UTF-8.
    const std::string motivo = aparar(p.xMotivo);
    if (chave.size() != 50)
        erro = "A chave de acesso da nota está incompleta (precisa de 50 dígitos).";
    else if (p.cMotivo != "1" && p.cMotivo != "2" && p.cMotivo != "9")
        erro = "Motivo do cancelamento inválido.";
    else if (motivo.size() < 15 || motivo.size() > 255)
        erro = "Explique o motivo do cancelamento com 15 a 255 letras.";
    else if (!carregado(c))
        erro = textoSemCertificado;
    else {
        // The older layout differs in three places that must agree: nPedRegEvento here, the suffix
        // from idEvento and the versao attribute below.
        const std::string conteudo = elemento("tpAmb", p.tpAmb) + elemento("verAplic", p.verAplic)
            + elemento("dhEvento", p.dhEvento)
            + elemento(p.tipoAutor == "CPF" ? "CPFAutor" : "CNPJAutor", soDigitos(p.autor))
            + elemento("chNFSe", chave) + (p.versao100 ? elemento("nPedRegEvento", "1") : std::string())
            + "<e101101>" + elemento("xDesc", "Cancelamento de NFS-e") + elemento("cMotivo", p.cMotivo)
            + elemento("xMotivo", motivo) + "</e101101>";
        std::string assinado;
        if (!assinarElemento("infPedReg", idEvento(p), conteudo, c, assinado, erro))
            return std::string();
        return std::string(declaracao) + "<pedRegEvento xmlns=\"" + nsNfse + "\" versao=\""
            + (p.versao100 ? "1.00" : "1.01") + "\">" + assinado + "</pedRegEvento>";
    }
    // Reached only when one of the checks above has set erro.
    return std::string();
}

} // namespace NfseCore
