#include "nfse/NfseCompactar.h"

#include "nfse/NfseInflar.h"

#include <cstdint>

namespace Nfse {
namespace {

void acrescentar32(QByteArray& saida, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        saida += static_cast<char>((v >> (8 * i)) & 0xFFu);
}

} // namespace

QByteArray compactarGzip(const QByteArray& dados)
{
    // qCompress gives a 4-byte size, then a zlib stream: a 2-byte header,
    // the raw deflate data and a 4-byte Adler-32. Gzip wants the raw data.
    const QByteArray z = qCompress(dados, 9);
    if (z.size() <= 9)
        return QByteArray();
    static const char cabecalho[] = { '\x1f', '\x8b', '\x08', 0, 0, 0, 0, 0, 0, '\xff' };
    QByteArray saida(cabecalho, sizeof cabecalho);
    saida += QByteArrayView(z).sliced(6, z.size() - 10);
    acrescentar32(saida,
        NfseCore::crc32(
            reinterpret_cast<const unsigned char*>(dados.constData()), std::size_t(dados.size())));
    acrescentar32(saida, std::uint32_t(quint64(dados.size()) & 0xFFFFFFFFu));
    return saida;
}

} // namespace Nfse
