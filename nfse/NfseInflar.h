#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace NfseCore {

// Opens a gzip file (its first member): on success the output is replaced by
// the decoded bytes and the result is true. On failure the output is left as
// it was and, when `erro` is given, it gets one of "Não é um arquivo GZip.",
// "GZip incompleto.", "Conteúdo compactado estragado." or "Conteúdo
// compactado não confere (CRC).". A stream that would decode to more than
// 64 MiB is refused as damaged.
bool descompactarGzip(const std::string& gzip, std::string& saida, std::string* erro = nullptr);

// Decodes raw DEFLATE data up to and including its final block and appends
// the bytes to `saida`; whatever follows the final block is ignored. False on
// any departure from the format, on input that ends too soon and when the
// decoded bytes would pass 64 MiB; `saida` may then hold a partial result.
bool inflar(const unsigned char* dados, std::size_t tamanho, std::string& saida);

// The CRC-32 of RFC 1952 (the one gzip keeps in its trailer).
std::uint32_t crc32(const unsigned char* dados, std::size_t tamanho);

} // namespace NfseCore
