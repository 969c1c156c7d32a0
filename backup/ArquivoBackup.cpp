#include "backup/ArquivoBackup.h"

#include <QCryptographicHash>
#include <QFile>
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

bool gravar(QSaveFile& arquivo, const char* dados, qint64 tamanho)
{
    return arquivo.write(dados, tamanho) == tamanho;
}

} // namespace

bool cifrarArquivo(const QString& origem, const QString& destino, const QByteArray& chave, QString* erro)
{
    if (!chaveValida(chave))
        return falhar(erro, QStringLiteral("Chave de backup inválida."));
    QByteArray compactado;
    {
        QFile fonte(origem);
        if (!fonte.open(QIODevice::ReadOnly))
            return falhar(erro, QStringLiteral("Não foi possível ler o banco para o backup."));
        const QByteArray dados = fonte.readAll();
        // A database file is never empty; an empty one would give a backup
        // that no restore can open.
        if (fonte.error() != QFileDevice::NoError || dados.isEmpty())
            return falhar(erro, QStringLiteral("Não foi possível ler o banco para o backup."));
        compactado = qCompress(dados, 9);
    }
    const QString naoCriado = QStringLiteral("Não foi possível criar o arquivo do backup.");
    if (compactado.isEmpty())
        return falhar(erro, naoCriado);

    QSaveFile saida(destino);
    if (!abrirParaGravar(saida))
        return falhar(erro, naoCriado);
    Estado estado;
    unsigned char cabecalho[kTamCabecalho];
    if (crypto_secretstream_xchacha20poly1305_init_push(&estado.s, cabecalho, u8(chave)) != 0
        || !gravar(saida, kMagica, kTamMagica)
        || !gravar(saida, reinterpret_cast<const char*>(cabecalho), kTamCabecalho))
        return falhar(erro, naoCriado);

    QByteArray selado(kTamPedacoSelado, Qt::Uninitialized);
    const qint64 total = compactado.size();
    qint64 pos = 0;
    do {
        const qint64 n = qMin(kTamPedaco, total - pos);
        const unsigned char* pedaco = u8(compactado) + pos;
        pos += n;
        const unsigned char tag = pos >= total ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                               : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        unsigned long long tamSelado = 0;
        if (crypto_secretstream_xchacha20poly1305_push(&estado.s,
                reinterpret_cast<unsigned char*>(selado.data()), &tamSelado, pedaco, quint64(n), nullptr, 0,
                tag)
                != 0
            || !gravar(saida, selado.constData(), qint64(tamSelado)))
            return falhar(erro, naoCriado);
    } while (pos < total);
    if (!saida.commit())
        return falhar(erro, naoCriado);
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
