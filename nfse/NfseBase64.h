#pragma once

#include <cstddef>
#include <string>

namespace NfseCore {

// Standard Base64 with "=" padding and no line breaks; an empty buffer gives
// an empty text.
std::string base64(const unsigned char* dados, std::size_t tamanho);

// Decodes standard Base64 as the stored documents are read back: every
// character outside the alphabet ("=" included) is skipped, never an error,
// as QByteArray::fromBase64 does; a run of four is decoded in one step, so a
// document of megabytes decodes in milliseconds.
std::string deBase64(const char* texto, std::size_t tamanho);

} // namespace NfseCore
