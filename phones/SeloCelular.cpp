/*
 * Seals a phone's copy and makes phone keys, both after one shared start of libsodium. Sealing
 * fills a single buffer, so nonce, ciphertext and tag come out already joined.
 */
#include "phones/SeloCelular.h"

#include <sodium.h>

namespace AgendaCelular {
namespace {

bool iniciar()
{
    // sodium_init gives 1 when it already ran, hence the >= 0. The static keeps the first answer:
    // a failed start is not tried again.
    static const bool pronto = sodium_init() >= 0;
    return pronto;
}

} // namespace

QByteArray selarRetrato(const QByteArray& chave, const QString& celularId, const QByteArray& texto, QString* erro)
{
    if (!iniciar()) {
        if (erro)
            *erro = QStringLiteral("a criptografia (libsodium) não iniciou");
        return {};
    }
    if (chave.size() != int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES)) {
        if (erro)
            *erro = QStringLiteral("a chave do celular não tem 32 bytes");
        return {};
    }
    const QByteArray adicionais = QByteArray(kPrefixoSelo) + celularId.toUtf8();
    constexpr qsizetype kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // A text of 100 bytes needs 24 + 100 + 16 = 140. The nonce and the cipher overwrite the
    // uninitialized bytes.
    QByteArray corpo(kNonce + texto.size() + qsizetype(crypto_aead_xchacha20poly1305_ietf_ABYTES), Qt::Uninitialized);
    auto* saida = reinterpret_cast<unsigned char*>(corpo.data());
    // Must come before the encryption, which reads the nonce from this same buffer.
    randombytes_buf(saida, kNonce);
    unsigned long long tamanho = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(saida + kNonce, &tamanho,
        reinterpret_cast<const unsigned char*>(texto.constData()), static_cast<unsigned long long>(texto.size()),
        reinterpret_cast<const unsigned char*>(adicionais.constData()),
        static_cast<unsigned long long>(adicionais.size()), nullptr, saida,
        reinterpret_cast<const unsigned char*>(chave.constData()));
    corpo.resize(kNonce + qsizetype(tamanho));
    return corpo;
}

QByteArray novaChave()
{
    if (!iniciar())
        return {};
    QByteArray chave(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(chave.data(), size_t(chave.size()));
    return chave;
}

} // namespace AgendaCelular
