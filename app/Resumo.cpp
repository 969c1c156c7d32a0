/*
 * Computes SHA-256 through OpenSSL's EVP interface, either in one call on a context reused by the
 * thread or piece by piece on a context the object owns. A failed step yields an empty array or
 * false, not a partial digest.
 */
#include "app/Resumo.h"

#include <openssl/evp.h>

namespace Resumo {

namespace {

// The algorithm is fetched once and each thread keeps one context: looking
// the algorithm up, or allocating a context, costs more than digesting a
// short text.
struct Contexto {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Contexto() { EVP_MD_CTX_free(ctx); }
};

const EVP_MD* algoritmo()
{
    // Kept until the process ends. A failed fetch is not retried: the null stays, and each digest
    // then reports failure.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return sha256;
}

} // namespace

Sha256::Sha256()
    : m_contexto(EVP_MD_CTX_new())
{
    m_ok = algoritmo() && m_contexto && EVP_DigestInit_ex2(m_contexto, algoritmo(), nullptr) == 1;
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_contexto);
}

void Sha256::adicionar(QByteArrayView dados)
{
    // The first failure sticks: later pieces are skipped and the result comes out empty.
    m_ok = m_ok && EVP_DigestUpdate(m_contexto, dados.data(), size_t(dados.size())) == 1;
}

QByteArray Sha256::resultado()
{
    unsigned char resumo[32];
    unsigned int tamanho = 0;
    // Finalising closes the context to further data, so one object serves one digest.
    m_ok = m_ok && EVP_DigestFinal_ex(m_contexto, resumo, &tamanho) == 1 && tamanho == sizeof resumo;
    return m_ok ? QByteArray(reinterpret_cast<const char*>(resumo), int(sizeof resumo)) : QByteArray();
}

bool sha256(QByteArrayView dados, unsigned char (&resumo)[32])
{
    // Only the pointer is const; the context behind it is initialised afresh on each call, which
    // drops whatever an earlier digest left.
    thread_local const Contexto contexto;
    unsigned int tamanho = 0;
    return algoritmo() && contexto.ctx && EVP_DigestInit_ex2(contexto.ctx, algoritmo(), nullptr) == 1
        && EVP_DigestUpdate(contexto.ctx, dados.data(), size_t(dados.size())) == 1
        && EVP_DigestFinal_ex(contexto.ctx, resumo, &tamanho) == 1 && tamanho == sizeof resumo;
}

QByteArray sha256(QByteArrayView dados)
{
    unsigned char resumo[32];
    if (!sha256(dados, resumo))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(resumo), int(sizeof resumo));
}

} // namespace Resumo
