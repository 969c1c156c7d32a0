#pragma once

#include <string>

#include <openssl/types.h>

namespace NfseCore {

// The professional's A1 certificate as opened from its PKCS#12 file: what
// the signature, the TLS connection and the screens need, the password never
// kept. Shared read-only through std::shared_ptr; not copyable, so the key
// exists once and is wiped when the last owner lets the record go.
struct Certificado {
    std::string titular; // common name up to its first ":"
    std::string documento; // CPF (11 digits) or CNPJ (14 digits); empty when none was found
    std::string validade; // notAfter, "yyyy-mm-dd" in UTC
    bool vencido = false;
    std::string certificadoPem;
    std::string cadeiaPem; // the file's other certificates, in its order
    std::string chavePem; // the RSA key, unencrypted, traditional PEM
    std::string certificadoBase64; // DER in Base64, no line breaks

    Certificado() = default;
    Certificado(const Certificado&) = delete;
    Certificado& operator=(const Certificado&) = delete;
    ~Certificado();

    // Overwrites the key text and empties it; the record then no longer
    // counts as loaded for signing.
    void apagarChave();
};

// What abrirPfx says of bytes that do not open as a PKCS#12 file.
extern const char* const textoNaoAbriu;

// Opens the file's bytes with the password as typed (UTF-8). False with a
// Portuguese text when the file does not open (wrong password, not PKCS#12,
// damaged) or its key is not RSA; the record may then be partly filled, so
// each attempt takes a fresh one. An expired certificate, or one without a
// CPF/CNPJ, opens: refusing it is the caller's decision. OpenSSL's error
// queue is empty afterwards.
bool abrirPfx(
    const std::string& bytes, const std::string& senha, Certificado& certificado, std::string& erro);

// The certificate in PEM; empty when it cannot be written.
std::string pemDoCertificado(X509* certificado);

// The oldest error in OpenSSL's queue as text (empty when there is none);
// the queue is cleared.
std::string erroOpenSsl();

} // namespace NfseCore
