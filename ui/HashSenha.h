#pragma once

#include <QByteArray>
#include <QString>

// The one place the program login's password meets libsodium: an Argon2id
// hash in libsodium's encoded text form (it carries its own random salt and
// parameters), and its check. The password's bytes are wiped after use.
namespace HashSenha {

// libsodium's start, tried once per process; false when it failed (the
// caller logs it and carries on, as the hashing itself then reports).
bool iniciarSodium();

// Hashes the UTF-8 bytes of `senha` (opslimit 2, 64 MiB). False when the hash
// could not be made (not enough memory).
bool gerar(const QString& senha, QByteArray* hash);

// Whether `senha` matches the encoded `hash` (Latin-1 text).
bool confere(const QByteArray& hash, const QString& senha);

} // namespace HashSenha
