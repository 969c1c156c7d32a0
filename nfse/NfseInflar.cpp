#include "nfse/NfseInflar.h"

#include <cstdint>

namespace NfseCore {

namespace {

// The most that one stream may decode to: the stored notes are a few
// kilobytes, and this bounds what a hostile stream can make us allocate.
constexpr std::size_t limiteSaida = 64u * 1024u * 1024u;
constexpr int bitsMaximos = 15;

} // namespace

struct EstadoInflar {
    const unsigned char* dados;
    std::size_t tamanho;
    std::size_t posicao = 0;
    std::uint32_t buffer = 0;
    int nosBits = 0;
    std::string& saida;
    std::size_t inicio; // where this stream's bytes begin in `saida`

    EstadoInflar(const unsigned char* d, std::size_t t, std::string& s)
        : dados(d)
        , tamanho(t)
        , saida(s)
        , inicio(s.size())
    {
    }

    // `n` bits (at most 16), least significant first; false when the input
    // has ended.
    bool ler(int n, unsigned& valor)
    {
        while (nosBits < n) {
            if (posicao >= tamanho)
                return false;
            buffer |= std::uint32_t(dados[posicao++]) << nosBits;
            nosBits += 8;
        }
        valor = buffer & ((1u << n) - 1u);
        buffer >>= n;
        nosBits -= n;
        return true;
    }

    std::size_t produzidos() const { return saida.size() - inicio; }
};

// A canonical code kept as the number of codes of each length and the
// symbols in code order; decoding walks the lengths one bit at a time.
struct CodigoHuffman {
    unsigned quantos[bitsMaximos + 1] = {};
    unsigned simbolos[288] = {};
};

namespace {

// False when the lengths over-subscribe the code space; an incomplete code
// is accepted, and a pattern that it leaves unused fails when it is read.
bool construir(CodigoHuffman& c, const unsigned char* comprimentos, unsigned n)
{
    for (unsigned s = 0; s < n; ++s)
        ++c.quantos[comprimentos[s]];
    c.quantos[0] = 0;
    long sobra = 1;
    for (int len = 1; len <= bitsMaximos; ++len) {
        sobra = sobra * 2 - long(c.quantos[len]);
        if (sobra < 0)
            return false;
    }
    unsigned deslocamento[bitsMaximos + 2] = {};
    for (int len = 1; len <= bitsMaximos; ++len)
        deslocamento[len + 1] = deslocamento[len] + c.quantos[len];
    for (unsigned s = 0; s < n; ++s)
        if (comprimentos[s] != 0)
            c.simbolos[deslocamento[comprimentos[s]]++] = s;
    return true;
}

bool decodificar(EstadoInflar& e, const CodigoHuffman& c, unsigned& simbolo)
{
    long codigo = 0;
    long primeiro = 0;
    long indice = 0;
    for (int len = 1; len <= bitsMaximos; ++len) {
        unsigned bit;
        if (!e.ler(1, bit))
            return false;
        codigo |= long(bit);
        const long quantos = long(c.quantos[len]);
        if (codigo - primeiro < quantos) {
            simbolo = c.simbolos[indice + codigo - primeiro];
            return true;
        }
        indice += quantos;
        primeiro = (primeiro + quantos) << 1;
        codigo <<= 1;
    }
    return false;
}

bool blocoGuardado(EstadoInflar& e)
{
    e.buffer = 0; // the rest of the current byte is padding
    e.nosBits = 0;
    if (e.tamanho - e.posicao < 4)
        return false;
    const unsigned char* p = e.dados + e.posicao;
    const unsigned len = unsigned(p[0]) | unsigned(p[1]) << 8;
    const unsigned nlen = unsigned(p[2]) | unsigned(p[3]) << 8;
    e.posicao += 4;
    if (len != (~nlen & 0xFFFFu) || e.tamanho - e.posicao < len)
        return false;
    e.saida.append(reinterpret_cast<const char*>(e.dados + e.posicao), len);
    e.posicao += len;
    return true;
}

bool blocoFixo(EstadoInflar& e)
{
    unsigned char comprimentos[288];
    for (unsigned s = 0; s < 288; ++s)
        comprimentos[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    // All 32 distance patterns exist in this code, so that 30 and 31 are read
    // and refused rather than taken for a broken pattern.
    unsigned char distancias[32];
    for (unsigned char& d : distancias)
        d = 5;
    CodigoHuffman literais;
    CodigoHuffman dist;
    construir(literais, comprimentos, 288);
    construir(dist, distancias, 32);
    return inflarBloco(e, literais, dist);
}

bool blocoDinamico(EstadoInflar& e)
{
    static const unsigned char ordem[19]
        = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    unsigned hlit, hdist, hclen;
    if (!e.ler(5, hlit) || !e.ler(5, hdist) || !e.ler(4, hclen))
        return false;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    if (hlit > 286 || hdist > 30)
        return false;

    unsigned char comprimentosDosComprimentos[19] = {};
    for (unsigned i = 0; i < hclen; ++i) {
        unsigned v;
        if (!e.ler(3, v))
            return false;
        comprimentosDosComprimentos[ordem[i]] = static_cast<unsigned char>(v);
    }
    CodigoHuffman codigoComprimentos;
    if (!construir(codigoComprimentos, comprimentosDosComprimentos, 19))
        return false;

    const unsigned total = hlit + hdist;
    unsigned lidos = 0;
    unsigned char lista[286 + 30] = {};
    while (lidos < total) {
        unsigned simbolo;
        if (!decodificar(e, codigoComprimentos, simbolo))
            return false;
        if (simbolo < 16) {
            lista[lidos++] = static_cast<unsigned char>(simbolo);
            continue;
        }
        unsigned repetir;
        unsigned char valor = 0;
        if (simbolo == 16) {
            if (lidos == 0 || !e.ler(2, repetir))
                return false;
            valor = lista[lidos - 1];
            repetir += 3;
        } else if (simbolo == 17) {
            if (!e.ler(3, repetir))
                return false;
            repetir += 3;
        } else {
            if (!e.ler(7, repetir))
                return false;
            repetir += 11;
        }
        if (lidos + repetir > total)
            return false;
        while (repetir-- > 0)
            lista[lidos++] = valor;
    }

    CodigoHuffman literais;
    CodigoHuffman distancias;
    if (!construir(literais, lista, hlit) || !construir(distancias, lista + hlit, hdist))
        return false;
    return inflarBloco(e, literais, distancias);
}

} // namespace

bool inflarBloco(EstadoInflar& e, const CodigoHuffman& literais, const CodigoHuffman& distancias)
{
    static const unsigned baseComprimento[29] = { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35,
        43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
    static const unsigned extraComprimento[29]
        = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
    static const unsigned baseDistancia[30] = { 1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
        257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
    static const unsigned extraDistancia[30] = { 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8,
        9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };
    for (;;) {
        unsigned simbolo;
        if (!decodificar(e, literais, simbolo))
            return false;
        if (simbolo < 256) {
            e.saida += static_cast<char>(simbolo);
            continue;
        }
        if (simbolo == 256)
            return true;
        simbolo -= 257;
        if (simbolo >= 29)
            return false;
        unsigned extra;
        if (!e.ler(int(extraComprimento[simbolo]), extra))
            return false;
        const unsigned comprimento = baseComprimento[simbolo] + extra;

        unsigned codigoDistancia;
        if (!decodificar(e, distancias, codigoDistancia) || codigoDistancia >= 30)
            return false;
        if (!e.ler(int(extraDistancia[codigoDistancia]), extra))
            return false;
        const std::size_t distancia = baseDistancia[codigoDistancia] + extra;
        if (distancia > e.produzidos())
            return false;
        // Byte by byte: a distance shorter than the length repeats what this
        // same copy has just written.
        std::size_t origem = e.saida.size() - distancia;
        for (unsigned i = 0; i < comprimento; ++i)
            e.saida += e.saida[origem++];
        if (e.produzidos() > limiteSaida)
            return false;
    }
}

bool inflar(const unsigned char* dados, std::size_t tamanho, std::string& saida)
{
    EstadoInflar e(dados, tamanho, saida);
    unsigned ultimo = 0;
    while (!ultimo) {
        unsigned tipo;
        if (!e.ler(1, ultimo) || !e.ler(2, tipo))
            return false;
        const bool ok = tipo == 0 ? blocoGuardado(e)
            : tipo == 1           ? blocoFixo(e)
            : tipo == 2           ? blocoDinamico(e)
                                  : false;
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// CRC-32 of RFC 1952, bit by bit: the reader's documents are small.
std::uint32_t crc32(const std::string& dados)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : dados) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

// Position just past a zero-terminated field; the end of the input when the
// zero byte never comes.
std::size_t depoisDoZero(const std::string& g, std::size_t pos)
{
    const std::size_t zero = g.find('\0', pos);
    return zero == std::string::npos ? g.size() : zero + 1;
}

bool falhar(std::string* erro, const char* mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

} // namespace

bool descompactarGzip(const std::string& g, std::string& saida, std::string* erro)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(g.data());
    if (g.size() < 18 || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 8)
        return falhar(erro, "Não é um arquivo GZip.");

    const unsigned flags = bytes[3];
    std::size_t pos = 10;
    if (flags & 0x04)
        pos += 2 + (std::size_t(bytes[10]) | std::size_t(bytes[11]) << 8);
    if ((flags & 0x08) && pos < g.size())
        pos = depoisDoZero(g, pos);
    if ((flags & 0x10) && pos < g.size())
        pos = depoisDoZero(g, pos);
    if (flags & 0x02)
        pos += 2;
    if (pos > g.size() || g.size() - pos < 8)
        return falhar(erro, "GZip incompleto.");

    std::string decodificado;
    if (!inflar(bytes + pos, g.size() - pos - 8, decodificado))
        return falhar(erro, "Conteúdo compactado estragado.");

    const unsigned char* trailer = bytes + g.size() - 8;
    if (crc32(decodificado) != le32(trailer) || std::uint32_t(decodificado.size()) != le32(trailer + 4))
        return falhar(erro, "Conteúdo compactado não confere (CRC).");
    saida.swap(decodificado);
    return true;
}

} // namespace NfseCore
