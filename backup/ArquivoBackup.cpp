#include "backup/ArquivoBackup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <sodium.h>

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
    return arquivo.open(QIODevice::WriteOnly)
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

    // The file is read piece by piece, so that its size bounds nothing but
    // the compressed stream, which only pieces that opened can grow.
    QByteArray compactado;
    QByteArray aberto(kTamPedaco, Qt::Uninitialized);
    qint64 pos = kTamMagica + kTamCabecalho;
    bool fim = false;
    while (pos < tamanho && !fim) {
        const QByteArray pedaco = entrada.read(qMin(kTamPedacoSelado, tamanho - pos));
        if (pedaco.isEmpty())
            return falhar(erro, ilegivel);
        unsigned long long tamAberto = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&estado.s,
                reinterpret_cast<unsigned char*>(aberto.data()), &tamAberto, &tag, u8(pedaco),
                quint64(pedaco.size()), nullptr, 0)
            != 0)
            return falhar(erro, QStringLiteral("O backup está corrompido ou a chave não corresponde."));
        compactado.append(aberto.constData(), qsizetype(tamAberto));
        pos += pedaco.size();
        fim = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    if (!fim || pos != tamanho || !entrada.atEnd())
        return falhar(erro, QStringLiteral("O backup está incompleto."));
    entrada.close();

    // deflate expands at most about 1032 times: a stated size beyond that is
    // not believed, and nothing is allocated for it.
    const quint64 declarado = compactado.size() < 4 ? 0 : qFromBigEndian<quint32>(compactado.constData());
    const QByteArray banco
        = declarado > quint64(compactado.size()) * 1032u + 64u ? QByteArray() : qUncompress(compactado);
    compactado = QByteArray();
    if (banco.isEmpty())
        return falhar(erro, QStringLiteral("Não foi possível descompactar o backup."));
    QSaveFile saida(destino);
    if (!abrirParaGravar(saida) || !gravar(saida, banco.constData(), banco.size()) || !saida.commit())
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
