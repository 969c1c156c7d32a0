#pragma once

#include "nfse/NfseCertificado.h"
#include "nfse/NfseDps.h"

#include <cstddef>
#include <string>

namespace NfseCore {

// The data of a request to cancel an issued note.
struct PedidoCancelamento {
    std::string tpAmb = "2";
    std::string dhEvento;
    std::string verAplic;
    std::string tipoAutor = "CNPJ"; // "CPF" or "CNPJ"
    std::string autor; // its digits are written
    std::string chNFSe; // access key; its digits are used
    std::string cMotivo; // "1", "2" or "9"
    std::string xMotivo; // 15 to 255 bytes after trimming
    bool versao100 = false; // the older layout "1.00"
};

// The whole signed DPS as one line of UTF-8 (declaration, DPS with infDPS
// and the enveloped signature). Empty, with the error set, when the record
// does not validate (the error is then exactly the validation text), when
// the certificate is not loaded or when signing fails.
std::string dpsAssinada(const Dps& dps, const Certificado& certificado, std::string& erro);

// The whole signed cancellation request, built the same way. Empty, with the
// first problem as error, when the key, reason or certificate do not do.
std::string eventoCancelamento(
    const PedidoCancelamento& pedido, const Certificado& certificado, std::string& erro);

// "PRE", the digits of the key, the event type 101101 and, in the older
// layout, "001".
std::string idEvento(const PedidoCancelamento& pedido);

// The children of SignedInfo for one reference to `id` with that digest.
std::string signedInfo(const std::string& id, const std::string& digestBase64);

// The raw 32-byte SHA-256 of the bytes; empty when the digest fails.
std::string sha256(const std::string& dados);

// RSA-SHA256 (PKCS#1 v1.5) over the bytes with the unencrypted PEM key.
// False with a Portuguese text and OpenSSL's reason when the key does not
// read or signing fails; the error queue is then empty.
bool assinarRsaSha256(const char* chavePem, std::size_t tamanho, const std::string& dados,
    std::string& assinatura, std::string& erro);

} // namespace NfseCore
