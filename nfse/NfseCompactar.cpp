#include "nfse/NfseCompactar.h"

#include <cstdint>

namespace Nfse {
namespace {

// CRC-32 of RFC 1952 with a table built on the first call; the documents
// sent can be large enough for the table to pay.
std::uint32_t crc32(const QByteArray& dados)
{
    static std::uint32_t tabela[256];
    static bool montada = false;
    if (!montada) {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            tabela[n] = c;
        }
        montada = true;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : dados)
        crc = tabela[(crc ^ static_cast<unsigned char>(b)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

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
    acrescentar32(saida, crc32(dados));
    acrescentar32(saida, std::uint32_t(quint64(dados.size()) & 0xFFFFFFFFu));
    return saida;
}

} // namespace Nfse
