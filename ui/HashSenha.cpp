#include "ui/HashSenha.h"

#include <sodium.h>

namespace HashSenha {
namespace {

constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 64u * 1024u * 1024u;

// The password as UTF-8 bytes, wiped when the check or the hash is done.
class BytesSenha {
public:
    explicit BytesSenha(const QString& senha)
        : m_bytes(senha.toUtf8())
    {
    }
    ~BytesSenha()
    {
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    BytesSenha(const BytesSenha&) = delete;
    BytesSenha& operator=(const BytesSenha&) = delete;

    const char* dados() const { return m_bytes.constData(); }
    unsigned long long tamanho() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

bool iniciarSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool gerar(const QString& senha, QByteArray* hash)
{
    const BytesSenha bytes(senha);
    char saida[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(saida, bytes.dados(), bytes.tamanho(), kOpsLimit, kMemLimit) != 0)
        return false;
    *hash = QByteArray(saida); // up to the first zero byte
    return true;
}

bool confere(const QByteArray& hash, const QString& senha)
{
    if (hash.isEmpty())
        return false;
    const BytesSenha bytes(senha);
    // The encoded form must reach libsodium zero-terminated; QByteArray is.
    return crypto_pwhash_str_verify(hash.constData(), bytes.dados(), bytes.tamanho()) == 0;
}

} // namespace HashSenha
