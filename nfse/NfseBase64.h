#pragma once

#include <cstddef>
#include <string>

namespace NfseCore {

// Standard Base64 with "=" padding and no line breaks; an empty buffer gives
// an empty text.
std::string base64(const unsigned char* dados, std::size_t tamanho);

} // namespace NfseCore
