#include "nfse/NfseBase64.h"

#include <openssl/evp.h>

#include <climits>
#include <vector>

namespace NfseCore {

std::string base64(const unsigned char* dados, std::size_t tamanho)
{
    // EVP_EncodeBlock counts in int; the documents, digests and certificates
    // encoded here are far below that, and anything beyond gives no text
    // rather than a cut one.
    if (tamanho == 0 || tamanho > std::size_t(INT_MAX / 4 * 3))
        return std::string();
    std::vector<unsigned char> saida(4 * ((tamanho + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(saida.data(), dados, int(tamanho));
    return std::string(reinterpret_cast<const char*>(saida.data()), std::size_t(n));
}

} // namespace NfseCore
