#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;

// The SHA-256 digests the program takes of its own texts (the phone copies,
// their versions, signed documents, the database fingerprint and the backup
// file), through OpenSSL, which uses the processor's SHA instructions where
// it has them.
namespace Resumo {

// A digest fed piece by piece, for data that is not in one buffer.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void adicionar(QByteArrayView dados);
    // The 32 raw bytes of the digest of everything added; empty when a step
    // failed.
    QByteArray resultado();

private:
    evp_md_ctx_st* m_contexto = nullptr;
    bool m_ok = false;
};

// The 32 raw bytes of the SHA-256 of `dados`; empty when the digest fails.
QByteArray sha256(QByteArrayView dados);
// The same into `resumo`, for the many short digests of one pass; false when
// the digest fails.
bool sha256(QByteArrayView dados, unsigned char (&resumo)[32]);

} // namespace Resumo
