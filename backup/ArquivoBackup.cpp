#include "backup/ArquivoBackup.h"

#include "app/Resumo.h"
#include "db/EspacoEmDisco.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>
#include <zlib.h>

namespace BackupNuvem {
namespace {

constexpr char kMagica[] = "QTRVBK01";
constexpr qint64 kTamMagica = 8;
constexpr qint64 kTamCabecalho = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qint64 kTamPedaco = 65536;
constexpr qint64 kTamPedacoSelado = kTamPedaco + crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr int kTamChave = crypto_secretstream_xchacha20poly1305_KEYBYTES;

static_assert(kTamCabecalho == 24 && kTamPedacoSelado == 65553 && kTamChave == 32);

bool falhar(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
    return false;
}

bool chaveValida(const QByteArray& chave)
{
    return sodium_init() >= 0 && chave.size() == kTamChave;
}

const unsigned char* u8(const QByteArray& b)
{
    return reinterpret_cast<const unsigned char*>(b.constData());
}

// The stream state holds key material: wiped on every way out.
struct Estado {
    crypto_secretstream_xchacha20poly1305_state s;
    ~Estado() { sodium_memzero(&s, sizeof s); }
};

// Opens `arquivo` for a whole, owner-only write: nothing reaches the final
// name until commit.
bool abrirParaGravar(QSaveFile& arquivo)
{
    // Unbuffered, so that a disk that fills up shows at the write that failed.
    return arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A short write is taken up where it stopped: a disk that filled up then
// fails the next one, which leaves the system's reason in the file's error.
bool gravar(QSaveFile& arquivo, const char* dados, qint64 tamanho)
{
    for (qint64 feito = 0; feito < tamanho;) {
        const qint64 n = arquivo.write(dados + feito, tamanho - feito);
        if (n <= 0)
            return false;
        feito += n;
    }
    return true;
}

// Input taken from the source at a time: large enough that reading costs
// nothing beside deflate, small enough that a stop is heard at once.
constexpr qint64 kTamBloco = 256 * 1024;

// Qt's compressed format made as a stream: the 4-byte big-endian size, then
// zlib's stream at level 9, given out in plaintext pieces of the file's
// piece size. deflate without flushes makes the same bytes however its
// input is cut, so the stream is the one qCompress makes of the whole.
class Compactador {
public:
    Compactador()
        : m_pedaco(kTamPedaco, Qt::Uninitialized)
    {
    }
    ~Compactador()
    {
        if (m_iniciado)
            deflateEnd(&m_z);
    }
    Compactador(const Compactador&) = delete;
    Compactador& operator=(const Compactador&) = delete;

    bool iniciar(quint32 tamanho)
    {
        m_iniciado = deflateInit(&m_z, 9) == Z_OK;
        for (int i = 0; i < 4; ++i)
            m_pedaco[i] = char(tamanho >> (24 - 8 * i));
        m_usados = 4;
        return m_iniciado;
    }
    bool semEntrada() const { return m_z.avail_in == 0; }
    void entrada(const char* dados, qint64 n)
    {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
        m_z.avail_in = uInt(n);
    }
    // Whether a whole piece waits and more of the stream is to come.
    bool pedacoCheio() const { return m_usados == kTamPedaco && !m_fim; }
    // The piece made so far; taking it starts the next.
    QByteArrayView pedaco()
    {
        const QByteArrayView v(m_pedaco.constData(), m_usados);
        m_usados = 0;
        return v;
    }
    // Runs deflate into the room left in the piece; with `final` the input
    // given is the last.
    bool compactar(bool final)
    {
        m_z.next_out = reinterpret_cast<Bytef*>(m_pedaco.data()) + m_usados;
        m_z.avail_out = uInt(kTamPedaco - m_usados);
        const int r = deflate(&m_z, final ? Z_FINISH : Z_NO_FLUSH);
        m_usados = kTamPedaco - qint64(m_z.avail_out);
        m_fim = r == Z_STREAM_END;
        return r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR;
    }
    bool terminou() const { return m_fim; }

private:
    z_stream m_z {};
    QByteArray m_pedaco;
    qint64 m_usados = 0;
    bool m_iniciado = false;
    bool m_fim = false;
};

// The file's bytes after the plaintext: the magic, the stream's header and
// each sealed piece, written as they are made and digested on the way.
class Selador {
public:
    explicit Selador(QSaveFile& saida)
        : m_saida(saida)
        , m_selado(kTamPedacoSelado, Qt::Uninitialized)
    {
    }

    bool iniciar(const QByteArray& chave)
    {
        unsigned char cabecalho[kTamCabecalho];
        return crypto_secretstream_xchacha20poly1305_init_push(&m_estado.s, cabecalho, u8(chave)) == 0
            && escrever(kMagica, kTamMagica)
            && escrever(reinterpret_cast<const char*>(cabecalho), kTamCabecalho);
    }
    bool selar(QByteArrayView claro, bool final)
    {
        unsigned long long tamSelado = 0;
        return crypto_secretstream_xchacha20poly1305_push(&m_estado.s,
                   reinterpret_cast<unsigned char*>(m_selado.data()), &tamSelado,
                   reinterpret_cast<const unsigned char*>(claro.data()), quint64(claro.size()), nullptr, 0,
                   final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                         : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE)
            == 0
            && escrever(m_selado.constData(), qint64(tamSelado));
    }
    // SHA-256 of every byte written, in lower-case hexadecimal.
    QString resumo() { return QString::fromLatin1(m_resumo.resultado().toHex()); }

private:
    bool escrever(const char* dados, qint64 n)
    {
        m_resumo.adicionar(QByteArrayView(dados, n));
        return gravar(m_saida, dados, n);
    }

    QSaveFile& m_saida;
    Estado m_estado;
    Resumo::Sha256 m_resumo;
    QByteArray m_selado;
};

} // namespace

bool cifrarArquivo(const QString& origem, const QString& destino, const QByteArray& chave, QString* erro,
    QString* sha256, const Andamento& andamento)
{
    if (!chaveValida(chave))
        return falhar(erro, QStringLiteral("Chave de backup inválida."));
    const QString ilegivel = QStringLiteral("Não foi possível ler o banco para o backup.");
    const QString naoCriado = QStringLiteral("Não foi possível criar o arquivo do backup.");
    QFile fonte(origem);
    if (!fonte.open(QIODevice::ReadOnly))
        return falhar(erro, ilegivel);
    // A database file is never empty; an empty one would give a backup that
    // no restore can open.
    const qint64 total = fonte.size();
    if (total <= 0)
        return falhar(erro, ilegivel);

    QSaveFile saida(destino);
    // A write that failed says why, and that the disk is full when it is.
    const auto naoGravado = [&saida, &destino, &naoCriado] {
        if (saida.error() == QFileDevice::NoError)
            return naoCriado;
        return QStringLiteral("Não foi possível criar o arquivo do backup: ")
            + EspacoEmDisco::textoDaFalha(QFileInfo(destino).absolutePath(), saida.errorString());
    };
    if (!abrirParaGravar(saida))
        return falhar(erro, naoCriado);
    Selador selador(saida);
    if (!selador.iniciar(chave))
        return falhar(erro, naoGravado());
    Compactador compactador;
    if (!compactador.iniciar(quint32(total)))
        return falhar(erro, naoCriado);

    // The source goes through deflate a block at a time, and each full piece
    // of its output is sealed and written before the next is made: memory
    // stays at a block and a piece whatever the database's size.
    QByteArray bloco(kTamBloco, Qt::Uninitialized);
    qint64 lidos = 0;
    bool fimDaFonte = false;
    while (!compactador.terminou()) {
        if (compactador.semEntrada() && !fimDaFonte) {
            if (andamento && !andamento(lidos, total))
                return falhar(erro, naoCriado);
            const qint64 n = fonte.read(bloco.data(), kTamBloco);
            if (n < 0)
                return falhar(erro, ilegivel);
            lidos += n;
            fimDaFonte = n == 0;
            // The size in front of the stream was taken before reading: a
            // source that changed meanwhile would give a stream that lies.
            if (lidos > total || (fimDaFonte && lidos != total))
                return falhar(erro, ilegivel);
            compactador.entrada(bloco.constData(), n);
        }
        if (compactador.pedacoCheio() && !selador.selar(compactador.pedaco(), false))
            return falhar(erro, naoGravado());
        if (!compactador.compactar(fimDaFonte))
            return falhar(erro, naoCriado);
    }
    if (!selador.selar(compactador.pedaco(), true) || !saida.commit())
        return falhar(erro, naoGravado());
    if (sha256)
        *sha256 = selador.resumo();
    return true;
}

namespace {

// The plaintext stream taken apart as it is opened: Qt's 4-byte size, then
// zlib's stream, inflated straight into the destination. A fault of the
// compressed data or of the destination is kept and told only once every
// piece has opened, so that a damaged or incomplete file is reported as such.
class Descompactador {
public:
    explicit Descompactador(QSaveFile& saida)
        : m_saida(saida)
        , m_aberto(kTamSaida, Qt::Uninitialized)
    {
        m_ok = inflateInit(&m_z) == Z_OK;
    }
    ~Descompactador() { inflateEnd(&m_z); }

    void alimentar(const unsigned char* dados, qint64 n)
    {
        while (n > 0 && m_declaradoFalta > 0) {
            m_declarado = (m_declarado << 8) | *dados++;
            --n;
            --m_declaradoFalta;
        }
        if (n == 0 || !m_ok)
            return;
        if (m_fim) { // bytes after the end of the zlib stream
            m_ok = false;
            return;
        }
        m_z.next_in = const_cast<unsigned char*>(dados);
        m_z.avail_in = uInt(n);
        // Until the input is used up and inflate has nothing more to give:
        // a full output block may leave more of it waiting.
        do {
            m_z.next_out = reinterpret_cast<unsigned char*>(m_aberto.data());
            m_z.avail_out = uInt(m_aberto.size());
            const int r = inflate(&m_z, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                m_ok = false;
                return;
            }
            const qint64 saiu = m_aberto.size() - qint64(m_z.avail_out);
            if (m_gravando && saiu > 0)
                m_gravando = gravar(m_saida, m_aberto.constData(), saiu);
            if (r == Z_STREAM_END) {
                m_fim = true;
                m_ok = m_z.avail_in == 0;
                return;
            }
            if (r == Z_BUF_ERROR)
                return; // it needs the next piece
        } while (m_z.avail_in > 0 || m_z.avail_out == 0);
    }

    // Whether the whole stream inflated to the size it states (mod 2^32, as
    // Qt writes it), and was not empty.
    bool completo() const
    {
        return m_ok && m_fim && m_z.total_out > 0 && quint32(m_z.total_out) == m_declarado;
    }
    bool gravou() const { return m_gravando; }

private:
    static constexpr qint64 kTamSaida = 256 * 1024;
    QSaveFile& m_saida;
    QByteArray m_aberto;
    z_stream m_z {};
    quint32 m_declarado = 0;
    int m_declaradoFalta = 4;
    bool m_ok = false;
    bool m_fim = false;
    bool m_gravando = true;
};

} // namespace

bool decifrarArquivo(const QString& origem, const QString& destino, const QByteArray& chave, QString* erro)
{
    if (!chaveValida(chave))
        return falhar(erro, QStringLiteral("Chave de backup inválida."));
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return falhar(erro, QStringLiteral("Não foi possível ler o arquivo do backup."));
    const QString ilegivel = QStringLiteral("Não foi possível ler o arquivo do backup.");
    const qint64 tamanho = entrada.size();
    const QByteArray inicio = entrada.read(kTamMagica + kTamCabecalho);
    if (entrada.error() != QFileDevice::NoError)
        return falhar(erro, ilegivel);
    if (tamanho < kTamMagica + kTamCabecalho || inicio.size() != kTamMagica + kTamCabecalho
        || !inicio.startsWith(QByteArrayView(kMagica, kTamMagica)))
        return falhar(erro, QStringLiteral("O arquivo não é um backup do Orvela."));
    Estado estado;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&estado.s, u8(inicio) + kTamMagica, u8(chave)) != 0)
        return falhar(erro, QStringLiteral("Cabeçalho do backup inválido."));

    // Piece by piece, from the file to the destination: whatever the size of
    // the database, only one piece and one inflated block are in memory.
    // Nothing reaches `destino` before the commit at the end.
    QSaveFile saida(destino);
    const bool abriuSaida = abrirParaGravar(saida);
    Descompactador descompactador(saida);
    QByteArray pedaco(kTamPedacoSelado, Qt::Uninitialized);
    QByteArray aberto(kTamPedaco, Qt::Uninitialized);
    qint64 pos = kTamMagica + kTamCabecalho;
    bool fim = false;
    while (pos < tamanho && !fim) {
        const qint64 n = entrada.read(pedaco.data(), qMin(kTamPedacoSelado, tamanho - pos));
        if (n <= 0)
            return falhar(erro, ilegivel);
        unsigned long long tamAberto = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&estado.s,
                reinterpret_cast<unsigned char*>(aberto.data()), &tamAberto, &tag, u8(pedaco), quint64(n),
                nullptr, 0)
            != 0)
            return falhar(erro, QStringLiteral("O backup está corrompido ou a chave não corresponde."));
        descompactador.alimentar(u8(aberto), qint64(tamAberto));
        pos += n;
        fim = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    if (!fim || pos != tamanho || !entrada.atEnd())
        return falhar(erro, QStringLiteral("O backup está incompleto."));
    entrada.close();
    if (!descompactador.completo())
        return falhar(erro, QStringLiteral("Não foi possível descompactar o backup."));
    if (!abriuSaida || !descompactador.gravou() || !saida.commit())
        return falhar(erro, QStringLiteral("Não foi possível gravar o banco restaurado."));
    return true;
}

QString sha256DoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return QString();
    return QString::fromLatin1(h.result().toHex());
}

} // namespace BackupNuvem
