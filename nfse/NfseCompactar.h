#pragma once

#include <QByteArray>

namespace Nfse {

// The bytes as a gzip file (deflate at level 9, no name, time 0, system
// "unknown"), ready for Base64 and the national API; empty when the
// compressor gives nothing usable.
QByteArray compactarGzip(const QByteArray& dados);

} // namespace Nfse
