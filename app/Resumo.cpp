#include "app/Resumo.h"

#include <openssl/evp.h>

namespace Resumo {

QByteArray sha256(QByteArrayView dados)
{
    // Fetched once: looking the algorithm up costs more than digesting a
    // short text.
    static EVP_MD* const algoritmo = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!algoritmo || EVP_Digest(dados.data(), size_t(dados.size()), resumo, &tamanho, algoritmo, nullptr) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(resumo), int(tamanho));
}

} // namespace Resumo
