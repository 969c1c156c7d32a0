/*
 * Turns key bytes into symbols and back through a bit accumulator: the encoder takes in 8 bits and
 * gives out 5, the decoder the reverse. The encoder takes any length, but the decoder accepts only
 * the 52 symbols of a 32-byte key.
 */
#include "backup/ChaveRecuperacao.h"

#include "app/Segredos.h"
#include "backup/ChavesBackup.h"

namespace BackupNuvem {
namespace {

constexpr char kAlfabeto[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kSimbolosDaChave = 52;
constexpr int kBytesDaChave = 32;

// The value of a typed character, or -1 when it is dropped.
int valorDoSimbolo(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        c = char16_t(c - u'a' + u'A');
    if (c == u'I' || c == u'L')
        c = u'1';
    else if (c == u'O')
        c = u'0';
    for (int i = 0; i < 32; ++i)
        if (c == char16_t(kAlfabeto[i]))
            return i;
    return -1;
}

} // namespace

QString codificarChaveRecuperacao(const QByteArray& chave)
{
    QString texto;
    quint32 acumulado = 0;
    int bits = 0;
    int simbolos = 0;
    auto emitir = [&](int valor) {
        if (simbolos > 0 && simbolos % 4 == 0)
            texto += QLatin1Char('-');
        texto += QLatin1Char(kAlfabeto[valor]);
        ++simbolos;
    };
    for (const char b : chave) {
        acumulado = (acumulado << 8) | quint8(b);
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            emitir(int((acumulado >> bits) & 0x1Fu));
        }
        // Drops the bits already emitted, so at most 4 wait for the next byte and the accumulator
        // stays within 12 bits.
        acumulado &= (1u << bits) - 1u;
    }
    // The last bits are padded with zeros on the right: the single byte 0xFF gives 31 (Z) and
    // leaves 111, which becomes 11100, or 28 (W).
    if (bits > 0)
        emitir(int((acumulado << (5 - bits)) & 0x1Fu));
    return texto;
}

QByteArray decodificarChaveRecuperacao(const QString& texto)
{
    QByteArray chave;
    chave.reserve(kBytesDaChave + 1);
    quint32 acumulado = 0;
    int bits = 0;
    int simbolos = 0;
    for (const QChar c : texto) {
        const int valor = valorDoSimbolo(c.unicode());
        if (valor < 0)
            continue;
        // A 53rd symbol stops the loop with the count at 53, so the check below refuses the text
        // instead of cutting it short.
        if (++simbolos > kSimbolosDaChave)
            break;
        acumulado = (acumulado << 5) | quint32(valor);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            chave += char((acumulado >> bits) & 0xFFu);
            acumulado &= (1u << bits) - 1u;
        }
    }
    acumulado = 0;
    // 52 symbols carry 260 bits: 32 bytes and the encoder's 4 padding bits, which are discarded.
    if (simbolos != kSimbolosDaChave) {
        Segredos::soltar(chave);
        return QByteArray();
    }
    return chave;
}

} // namespace BackupNuvem
