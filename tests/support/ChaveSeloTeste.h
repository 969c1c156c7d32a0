#pragma once

#include <QByteArray>

// The tests' own sealing key pair (X25519, libsodium's crypto_box), made when
// the tests are built. Its public key's SHA-256 is the pin the test programs
// link in place of the maker's, so the stand-in server can publish a key the
// client accepts and a test can open what the client sealed.
namespace ChaveSeloTeste {

QByteArray publica(); // 32 bytes
QByteArray secreta(); // 32 bytes

} // namespace ChaveSeloTeste
