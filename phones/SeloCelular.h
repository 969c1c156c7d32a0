#pragma once

#include <QByteArray>
#include <QString>

// The one place the phone agenda meets libsodium: the keys made for the
// phones and the sealing of a copy for one phone.
namespace AgendaCelular {

// Associated data of every copy: this text followed by the phone's id. The
// phone application opens copies with the same text; "1" is the version of
// this sealing.
inline constexpr char kPrefixoSelo[] = "orvela-retrato-1:";
static_assert(sizeof(kPrefixoSelo) - 1 == 17, "the phones expect a 17-character prefix");

// A nonce of 24 random bytes, then the XChaCha20-Poly1305 (IETF) ciphertext
// of `texto` with its 16-byte tag, under `chave` and the associated data of
// `celularId`. Empty (with `erro`) when libsodium cannot start or the key is
// not 32 bytes long.
QByteArray selarRetrato(const QByteArray& chave, const QString& celularId, const QByteArray& texto,
    QString* erro = nullptr);

// A new 32-byte phone key from the system's secure random source; empty
// when libsodium cannot start.
QByteArray novaChave();

} // namespace AgendaCelular
