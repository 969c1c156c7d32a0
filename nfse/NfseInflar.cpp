#include "nfse/NfseInflar.h"

#include <algorithm>
#include <cstring>

namespace NfseCore {

namespace {

// The most that one stream may decode to: the stored notes are a few
// kilobytes, and this bounds what a hostile stream can make us allocate.
constexpr std::size_t limiteSaida = 64u * 1024u * 1024u;
constexpr int bitsMaximos = 15;
// Codes of up to this many bits (nearly every code of a real stream) are
// decoded by one look-up; longer ones are walked bit by bit.
constexpr int bitsRapidos = 10;
constexpr unsigned tamanhoRapido = 1u << bitsRapidos;

// The bit reader and the output of one stream being decoded. The output
// string is grown ahead (its reserved room first) and cut to the bytes
// written at the end, so that a byte written costs one store.
struct EstadoInflar {
    const unsigned char* dados;
    std::size_t tamanho;
    std::size_t posicao = 0;
    std::uint64_t buffer = 0;
    int nosBits = 0;
    std::string& saida;
    std::size_t inicio; // where this stream's bytes begin in `saida`
    std::size_t usados; // bytes of `saida` written

    EstadoInflar(const unsigned char* d, std::size_t t, std::string& s)
        : dados(d)
        , tamanho(t)
        , saida(s)
        , inicio(s.size())
        , usados(s.size())
    {
        saida.resize(std::min(std::max(saida.capacity(), usados + 64), inicio + limiteSaida));
    }
    ~EstadoInflar() { saida.resize(usados); }
    EstadoInflar(const EstadoInflar&) = delete;
    EstadoInflar& operator=(const EstadoInflar&) = delete;

    // Room for `n` more bytes, at the end of what was written; the caller
    // has checked that they fit in the limit, and the output never grows
    // past it.
    char* espaco(std::size_t n)
    {
        if (usados + n > saida.size())
            saida.resize(std::min(std::max(usados + n, saida.size() * 2), inicio + limiteSaida));
        return &saida[usados];
    }

    // One byte more; false when the limit is reached. The output's room
    // never passes the limit, so only a full room asks.
    bool escrever(char c)
    {
        if (usados == saida.size()) {
            if (!cabe(1))
                return false;
            espaco(1);
        }
        saida[usados++] = c;
        return true;
    }

    // Whole bytes into the buffer while they fit and the input lasts. With
    // eight bytes ahead they go in at once: the bits above those counted are
    // the next bytes' own, which the next fill puts in again unchanged.
    void encher()
    {
        if (tamanho - posicao >= 8) {
            std::uint64_t proximos = 0;
            for (int i = 7; i >= 0; --i)
                proximos = proximos << 8 | dados[posicao + std::size_t(i)];
            buffer |= proximos << nosBits;
            posicao += std::size_t(63 - nosBits) >> 3;
            nosBits |= 56;
            return;
        }
        while (nosBits <= 56 && posicao < tamanho) {
            buffer |= std::uint64_t(dados[posicao++]) << nosBits;
            nosBits += 8;
        }
    }

    // `n` bits (at most 16), least significant first; false when the input
    // has ended.
    bool ler(int n, unsigned& valor)
    {
        if (nosBits < n) {
            encher();
            if (nosBits < n)
                return false;
        }
        valor = unsigned(buffer & ((std::uint64_t(1) << n) - 1u));
        buffer >>= n;
        nosBits -= n;
        return true;
    }

    // Drops the rest of the current byte and gives back the whole bytes read
    // ahead, so that the input continues at a byte boundary.
    void alinhar()
    {
        posicao -= std::size_t(nosBits / 8);
        buffer = 0;
        nosBits = 0;
    }

    std::size_t produzidos() const { return usados - inicio; }
    bool cabe(std::size_t mais) const { return produzidos() + mais <= limiteSaida; }
};

// A canonical code kept as the number of codes of each length and the
// symbols in code order, plus the look-up of its short codes: indexed by the
// next `bitsRapidos` bits of the stream, the symbol with its length in the
// bits above 9, or 0 for a pattern that starts a longer (or unused) code.
struct CodigoHuffman {
    unsigned quantos[bitsMaximos + 1] = {};
    unsigned simbolos[288] = {};
    std::uint16_t rapido[tamanhoRapido] = {};
};

unsigned inverter(unsigned codigo, int bits)
{
    unsigned r = 0;
    for (int i = 0; i < bits; ++i, codigo >>= 1)
        r = (r << 1) | (codigo & 1u);
    return r;
}

void montarRapido(CodigoHuffman& c)
{
    unsigned codigo = 0;
    unsigned indice = 0;
    for (int len = 1; len <= bitsMaximos; ++len, codigo <<= 1)
        for (unsigned i = 0; i < c.quantos[len]; ++i, ++indice, ++codigo) {
            if (len > bitsRapidos)
                continue;
            const auto entrada = static_cast<std::uint16_t>(c.simbolos[indice] | unsigned(len) << 9);
            for (unsigned k = inverter(codigo, len); k < tamanhoRapido; k += 1u << len)
                c.rapido[k] = entrada;
        }
}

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
    montarRapido(c);
    return true;
}

bool decodificarLento(EstadoInflar& e, const CodigoHuffman& c, unsigned& simbolo)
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

bool decodificar(EstadoInflar& e, const CodigoHuffman& c, unsigned& simbolo)
{
    if (e.nosBits < bitsMaximos)
        e.encher();
    const unsigned entrada = c.rapido[e.buffer & (tamanhoRapido - 1u)];
    const int len = int(entrada >> 9);
    // Near the end of the input the buffer may hold fewer bits than the
    // pattern looked up: only the walk can tell a short input from a code.
    if (entrada == 0 || len > e.nosBits)
        return decodificarLento(e, c, simbolo);
    simbolo = entrada & 511u;
    e.buffer >>= len;
    e.nosBits -= len;
    return true;
}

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
            if (!e.escrever(static_cast<char>(simbolo)))
                return false;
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
        if (distancia > e.produzidos() || !e.cabe(comprimento))
            return false;
        // Forwards, byte by byte: a distance shorter than the length repeats
        // what this same copy has just written.
        char* destino = e.espaco(comprimento);
        const char* origem = destino - distancia;
        for (unsigned i = 0; i < comprimento; ++i)
            destino[i] = origem[i];
        e.usados += comprimento;
    }
}

bool blocoGuardado(EstadoInflar& e)
{
    e.alinhar();
    if (e.tamanho - e.posicao < 4)
        return false;
    const unsigned char* p = e.dados + e.posicao;
    const unsigned len = unsigned(p[0]) | unsigned(p[1]) << 8;
    const unsigned nlen = unsigned(p[2]) | unsigned(p[3]) << 8;
    e.posicao += 4;
    if (len != (~nlen & 0xFFFFu) || e.tamanho - e.posicao < len || !e.cabe(len))
        return false;
    std::memcpy(e.espaco(len), e.dados + e.posicao, len);
    e.usados += len;
    e.posicao += len;
    return true;
}

bool blocoFixo(EstadoInflar& e)
{
    // Built once: every fixed block of every stream uses the same two codes.
    static const struct Fixos {
        CodigoHuffman literais;
        CodigoHuffman distancias;
        Fixos()
        {
            unsigned char comprimentos[288];
            for (unsigned s = 0; s < 288; ++s)
                comprimentos[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            // All 32 distance patterns exist in this code, so that 30 and 31
            // are read and refused rather than taken for a broken pattern.
            unsigned char d[32];
            std::fill(d, d + 32, static_cast<unsigned char>(5));
            construir(literais, comprimentos, 288);
            construir(distancias, d, 32);
        }
    } fixos;
    return inflarBloco(e, fixos.literais, fixos.distancias);
}

// The literal/length and distance code lengths of a dynamic block; false when
// they are not well formed.
bool lerComprimentos(EstadoInflar& e, unsigned char* lista, unsigned total)
{
    static const unsigned char ordem[19]
        = { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15 };
    unsigned hclen;
    if (!e.ler(4, hclen))
        return false;
    hclen += 4;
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

    unsigned lidos = 0;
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
    return true;
}

bool blocoDinamico(EstadoInflar& e)
{
    unsigned hlit, hdist;
    if (!e.ler(5, hlit) || !e.ler(5, hdist))
        return false;
    hlit += 257;
    hdist += 1;
    unsigned char lista[286 + 30] = {};
    if (hlit > 286 || hdist > 30 || !lerComprimentos(e, lista, hlit + hdist))
        return false;
    CodigoHuffman literais;
    CodigoHuffman distancias;
    if (!construir(literais, lista, hlit) || !construir(distancias, lista + hlit, hdist))
        return false;
    return inflarBloco(e, literais, distancias);
}

} // namespace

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

// Eight tables, so that the loop takes eight bytes per step (the documents
// read back can reach the decoder's limit).
struct TabelasCrc {
    std::uint32_t t[8][256];
    TabelasCrc()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
    }
};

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

std::uint32_t crc32(const unsigned char* p, std::size_t n)
{
    static const TabelasCrc tabelas;
    const auto& t = tabelas.t;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = crc ^ le32(p);
        const std::uint32_t b = le32(p + 4);
        crc = t[7][a & 0xFFu] ^ t[6][(a >> 8) & 0xFFu] ^ t[5][(a >> 16) & 0xFFu] ^ t[4][a >> 24]
            ^ t[3][b & 0xFFu] ^ t[2][(b >> 8) & 0xFFu] ^ t[1][(b >> 16) & 0xFFu] ^ t[0][b >> 24];
    }
    for (; n > 0; --n, ++p)
        crc = t[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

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

    const unsigned char* trailer = bytes + g.size() - 8;
    std::string decodificado;
    // The trailer's length, taken only as a hint within the limit, spares
    // the copies of a growing output.
    decodificado.reserve(std::min<std::size_t>(le32(trailer + 4), limiteSaida));
    if (!inflar(bytes + pos, g.size() - pos - 8, decodificado))
        return falhar(erro, "Conteúdo compactado estragado.");

    const auto* claro = reinterpret_cast<const unsigned char*>(decodificado.data());
    if (crc32(claro, decodificado.size()) != le32(trailer)
        || std::uint32_t(decodificado.size()) != le32(trailer + 4))
        return falhar(erro, "Conteúdo compactado não confere (CRC).");
    saida.swap(decodificado);
    return true;
}

} // namespace NfseCore
