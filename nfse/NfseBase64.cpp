/*
 * Converts bytes to Base64 and back. Encoding is one OpenSSL call; decoding uses a lookup table,
 * taking four characters at once where it can and otherwise gathering six bits at a time. Neither
 * direction reports an error.
 */
#include "nfse/NfseBase64.h"

#include <openssl/evp.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace NfseCore {

std::string base64(const unsigned char* dados, std::size_t tamanho)
{
    // EVP_EncodeBlock counts in int; the documents, digests and certificates
    // encoded here are far below that, and anything beyond gives no text
    // rather than a cut one.
    if (tamanho == 0 || tamanho > std::size_t(INT_MAX / 4 * 3))
        return std::string();
    // Four characters per started group of three bytes, plus the terminating zero EVP_EncodeBlock
    // writes: 5 bytes need 4 * 2 + 1 = 9. The returned count leaves that zero out.
    std::vector<unsigned char> saida(4 * ((tamanho + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(saida.data(), dados, int(tamanho));
    return std::string(reinterpret_cast<const char*>(saida.data()), std::size_t(n));
}

namespace {

// The value of each byte in the alphabet, -1 outside it.
struct Alfabeto {
    signed char valor[256];
    Alfabeto()
    {
        static const char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (signed char& v : valor)
            v = -1;
        for (int i = 0; i < 64; ++i)
            valor[static_cast<unsigned char>(letras[i])] = static_cast<signed char>(i);
    }
};

} // namespace

std::string deBase64(const char* texto, std::size_t tamanho)
{
    static const Alfabeto alfabeto;
    const signed char* t = alfabeto.valor;
    const auto* p = reinterpret_cast<const unsigned char*>(texto);
    const unsigned char* const fim = p + tamanho;
    std::string saida(tamanho / 4 * 3 + 3, '\0');
    char* o = &saida[0];
    std::uint32_t acumulado = 0;
    int bits = 0;
    while (p < fim) {
        // Allowed only between groups; with bits pending, the output would be misaligned.
        if (bits == 0 && fim - p >= 4) {
            const int a = t[p[0]], b = t[p[1]], c = t[p[2]], d = t[p[3]];
            // A single -1 makes the combined value negative, so one test covers all four.
            if ((a | b | c | d) >= 0) {
                // "TWFu" has the values 19, 22, 5 and 46, which join into the bytes of "Man".
                const std::uint32_t v = std::uint32_t(a) << 18 | std::uint32_t(b) << 12
                    | std::uint32_t(c) << 6 | std::uint32_t(d);
                o[0] = static_cast<char>(v >> 16);
                o[1] = static_cast<char>(v >> 8);
                o[2] = static_cast<char>(v);
                o += 3;
                p += 4;
                continue;
            }
        }
        const int d = t[*p++];
        if (d < 0)
            continue;
        acumulado = (acumulado << 6) | std::uint32_t(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *o++ = static_cast<char>(acumulado >> bits);
            acumulado &= (1u << bits) - 1u;
        }
    }
    // Fewer than eight leftover bits are dropped: "TWE=" carries 18 bits and gives two bytes.
    saida.resize(std::size_t(o - saida.data()));
    return saida;
}

} // namespace NfseCore
