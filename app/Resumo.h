#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The SHA-256 digests the program takes of its own texts (the phone copies,
// their versions, signed documents), through OpenSSL, which uses the
// processor's SHA instructions where it has them.
namespace Resumo {

// The 32 raw bytes of the SHA-256 of `dados`; empty when the digest fails.
QByteArray sha256(QByteArrayView dados);
// The same into `resumo`, for the many short digests of one pass; false when
// the digest fails.
bool sha256(QByteArrayView dados, unsigned char (&resumo)[32]);

} // namespace Resumo
