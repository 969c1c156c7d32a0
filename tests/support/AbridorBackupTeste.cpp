/*
 * Rebuilds keys and file contents step by step so that tests can check a backup from the outside.
 * Failures come back as an empty array, and the functions that take a key refuse one that is not
 * 32 bytes, so a failed derivation passed onward fails again instead of being used. For a whole
 * file, conteudoDoArquivo has abrirArquivo decrypt the pieces, joins them and hands the result to
 * inflar.
 */
#include "support/AbridorBackupTeste.h"

#include <sodium.h>
#include <zlib.h>

namespace AbridorBackupTeste {
namespace {

constexpr int kPedaco = 65536;
// A full piece plus the 17 bytes secretstream adds to each message.
constexpr int kSelado = 65553;

const unsigned char* u8(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// A missing or non-string value becomes an empty array, which the callers' size checks refuse.
QByteArray b64(const QJsonValue& v)
{
    return QByteArray::fromBase64(v.toString().toLatin1());
}

} // namespace

QByteArray chaveDaSenha(const QString& senha, const QJsonObject& parametros)
{
    const QByteArray sal = b64(parametros.value(QLatin1String("sal")));
    const QByteArray utf8 = senha.toUtf8();
    QByteArray chave(32, '\0');
    // sodium_init gives 1 when already initialised, so only a negative result is a failure. The
    // salt's size is checked before crypto_pwhash reads that many bytes. A missing limit reads as
    // 0, which crypto_pwhash rejects.
    if (sodium_init() < 0 || sal.size() != crypto_pwhash_SALTBYTES
        || crypto_pwhash(reinterpret_cast<unsigned char*>(chave.data()), 32, utf8.constData(),
               quint64(utf8.size()), u8(sal), quint64(parametros.value(QLatin1String("opslimit")).toDouble()),
               size_t(parametros.value(QLatin1String("memlimit")).toDouble()), crypto_pwhash_ALG_ARGON2ID13)
            != 0)
        return QByteArray();
    return chave;
}

QByteArray subchave(const QByteArray& chave, quint64 id, const char* contexto)
{
    QByteArray sub(32, '\0');
    if (chave.size() != 32
        || crypto_kdf_derive_from_key(reinterpret_cast<unsigned char*>(sub.data()), 32, id, contexto, u8(chave))
            != 0)
        return QByteArray();
    return sub;
}

QByteArray abrirEmbrulho(const QJsonObject& embrulho, const QByteArray& chave)
{
    const QByteArray nonce = b64(embrulho.value(QLatin1String("nonce")));
    const QByteArray cifra = b64(embrulho.value(QLatin1String("cifra")));
    // 48 is the 32-byte secret plus the 16-byte authentication tag.
    if (nonce.size() != crypto_secretbox_NONCEBYTES || cifra.size() != 48 || chave.size() != 32)
        return QByteArray();
    QByteArray claro(32, '\0');
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(claro.data()), u8(cifra), 48, u8(nonce), u8(chave))
        != 0)
        return QByteArray();
    return claro;
}

bool abrirArquivo(const QByteArray& arquivo, const QByteArray& chave, QList<Pedaco>* pedacos)
{
    // 32 bytes are the 8 of the magic and the 24 of the stream header.
    if (arquivo.size() < 32 || !arquivo.startsWith("QTRVBK01") || chave.size() != 32)
        return false;
    crypto_secretstream_xchacha20poly1305_state s;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&s, u8(arquivo) + 8, u8(chave)) != 0)
        return false;
    // The state advances with each piece, so they open only in their written order. After the
    // header, 65653 bytes split into 65553 and 100. A file with nothing after the header returns
    // true with no pieces.
    for (qsizetype pos = 32; pos < arquivo.size();) {
        const int n = int(qMin<qsizetype>(kSelado, arquivo.size() - pos));
        Pedaco p;
        p.claro.resize(kPedaco);
        unsigned long long tam = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&s, reinterpret_cast<unsigned char*>(p.claro.data()),
                &tam, &p.tag, u8(arquivo) + pos, quint64(n), nullptr, 0)
            != 0)
            return false;
        p.claro.resize(qsizetype(tam));
        p.tamanho = n;
        pedacos->append(p);
        pos += n;
    }
    return true;
}

QByteArray inflar(const QByteArray& fluxo)
{
    if (fluxo.size() < 4)
        return QByteArray();
    // Bytes 00 01 00 00 give 65536. Going through quint8 keeps bytes above 127 from turning
    // negative.
    const uLong esperado = (uLong(quint8(fluxo[0])) << 24) | (uLong(quint8(fluxo[1])) << 16)
        | (uLong(quint8(fluxo[2])) << 8) | uLong(quint8(fluxo[3]));
    QByteArray saida(qsizetype(esperado), Qt::Uninitialized);
    // Holds the buffer's capacity on entry and the inflated size afterwards; both must agree with
    // the prefix.
    uLongf tam = esperado;
    if (uncompress(reinterpret_cast<Bytef*>(saida.data()), &tam,
            reinterpret_cast<const Bytef*>(fluxo.constData()) + 4, uLong(fluxo.size() - 4))
            != Z_OK
        || tam != esperado)
        return QByteArray();
    return saida;
}

QByteArray conteudoDoArquivo(const QByteArray& arquivo, const QByteArray& chave)
{
    QList<Pedaco> pedacos;
    // A file cut exactly between two pieces still opens without error; only the missing final tag
    // reveals it.
    if (!abrirArquivo(arquivo, chave, &pedacos) || pedacos.isEmpty()
        || pedacos.last().tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL)
        return QByteArray();
    QByteArray fluxo;
    for (const Pedaco& p : std::as_const(pedacos))
        fluxo += p.claro;
    return inflar(fluxo);
}

} // namespace AbridorBackupTeste
