#include "records/Documentos.h"

#include "db/ArquivosPrivados.h"
#include "records/CryptoProntuario.h"
#include "ui/Fmt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QUrl>

#include <unistd.h>

namespace Documentos {

namespace {

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

bool proibido(QChar c)
{
    switch (c.unicode()) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

// What Linux file systems take as one file name, counted in bytes of the
// name's UTF-8 form (which is how a name reaches the file system).
constexpr qsizetype kBytesNome = 255;
const QString kReticencias = QString(QChar(0x2026));

// How many UTF-16 units of the start of `texto` fit in `bytes` bytes of
// UTF-8; the whole size when all of it fits. Only the units counted are read,
// and a surrogate pair is counted whole or not at all.
qsizetype unidadesQueCabem(QStringView texto, qsizetype bytes)
{
    qsizetype i = 0;
    qsizetype usados = 0;
    while (i < texto.size()) {
        const char16_t c = texto.at(i).unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < texto.size()
            && QChar::isLowSurrogate(texto.at(i + 1).unicode());
        // A lone surrogate goes out as U+FFFD, three bytes.
        const qsizetype tamanho = par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (usados + tamanho > bytes)
            break;
        usados += tamanho;
        i += par ? 2 : 1;
    }
    return i;
}

qsizetype bytesUtf8(QStringView texto)
{
    return texto.toUtf8().size();
}

// `antes` + `variavel` + `depois`, with `variavel` cut so the whole fits
// when it does not already.
QString caber(const QString& antes, const QString& variavel, const QString& depois)
{
    const QString inteiro = antes + variavel + depois;
    if (unidadesQueCabem(inteiro, kBytesNome) == inteiro.size())
        return inteiro;
    const qsizetype sobra = kBytesNome - bytesUtf8(antes) - bytesUtf8(depois) - bytesUtf8(kReticencias);
    return antes + Fmt::cortarTexto(variavel, int(unidadesQueCabem(variavel, qMax<qsizetype>(sobra, 0))))
        + depois;
}

// The folder sits where every user may write: a link or a folder of someone
// else standing at its name was put there by another user, and is never
// written into or emptied, so no file goes out through it and nothing behind
// it is deleted.
bool pastaConfiavel()
{
    const QFileInfo info(pastaTemporaria());
    if (!info.exists() && !info.isSymLink())
        return true;
    return !info.isSymLink() && info.isDir() && info.ownerId() == ::geteuid();
}

// Writes the file inside a fresh folder of its own; the path written, or
// empty on failure.
QString gravarTemporario(const QString& nome, const QByteArray& conteudo)
{
    const QString base = pastaTemporaria();
    if (!pastaConfiavel()) {
        qWarning().noquote() << "[Documentos] a pasta temporária não é deste usuário:" << base;
        return {};
    }
    QString motivo;
    if (!ArquivosPrivados::criarPasta(base, &motivo)) {
        qWarning().noquote() << "[Documentos]" << motivo;
        return {};
    }
    const QString pasta
        = base + QLatin1Char('/') + QString::number(QRandomGenerator::system()->generate64(), 16);
    // A new folder only: an existing one (however unlikely) is never reused.
    if (!QDir().mkdir(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qWarning().noquote() << "[Documentos] pasta temporária não criada:" << pasta;
        return {};
    }
    const QString caminho = pasta + QLatin1Char('/') + nomeSeguro(nome);
    if (!ArquivosPrivados::gravar(caminho, conteudo, &motivo)) {
        qWarning().noquote() << "[Documentos] arquivo temporário não gravado:" << motivo;
        return {};
    }
    return caminho;
}

// The folders of the deciphered copies opened since the record last locked.
QStringList& pastasDecifradas()
{
    static QStringList pastas;
    return pastas;
}

// Writes the copy and hands it to the desktop; the copy's folder, or empty
// (with `erro`, and nothing left behind) on failure.
QString abrirCopia(const QString& nome, const QByteArray& conteudo, QString* erro)
{
    const QString caminho = gravarTemporario(nome, conteudo);
    if (caminho.isEmpty()) {
        definirErro(erro, QStringLiteral("Não foi possível preparar o arquivo para abrir."));
        return {};
    }
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho))) {
        QDir(pasta).removeRecursively();
        definirErro(erro, QStringLiteral("Não há um programa instalado para abrir este tipo de arquivo."));
        return {};
    }
    return pasta;
}

} // namespace

QString pastaTemporaria()
{
    return QDir::tempPath() + QStringLiteral("/orvelakiv-documentos");
}

void limparPastaTemporaria()
{
    if (pastaConfiavel())
        QDir(pastaTemporaria()).removeRecursively();
}

QString nomeSeguro(const QString& nome)
{
    QString limpo = nome;
    for (QChar& c : limpo) {
        if (proibido(c))
            c = QLatin1Char('_');
    }
    limpo = limpo.trimmed();
    bool soPontos = true;
    for (QChar c : limpo)
        soPontos = soPontos && c == QLatin1Char('.');
    if (soPontos)
        return QStringLiteral("documento");
    if (unidadesQueCabem(limpo, kBytesNome) == limpo.size())
        return limpo;
    const qsizetype ponto = limpo.lastIndexOf(QLatin1Char('.'));
    QString extensao = ponto > 0 ? limpo.mid(ponto) : QString();
    // An "extension" that leaves no room for the name is part of the name.
    if (bytesUtf8(extensao) + bytesUtf8(kReticencias) >= kBytesNome)
        extensao.clear();
    return caber(QString(), limpo.left(limpo.size() - extensao.size()), extensao);
}

QString nomeSeguro(const QString& antes, const QString& variavel, const QString& depois)
{
    // The characters replaced are one byte each and so are their
    // replacements: cutting the raw parts fits the cleaned name too, and
    // whatever is still too long (fixed parts longer than a name can be) is
    // cut by the one-name rule.
    return nomeSeguro(caber(antes, variavel, depois));
}

bool abrirComProgramaPadrao(const QString& nome, const QByteArray& conteudo, QString* erro)
{
    return !abrirCopia(nome, conteudo, erro).isEmpty();
}

bool abrirDecifradoComProgramaPadrao(const QString& nome, const QByteArray& conteudo, QString* erro)
{
    static const bool ligado = [] {
        QObject::connect(&CryptoProntuario::instancia(), &CryptoProntuario::travado, qApp, [] {
            for (const QString& pasta : std::as_const(pastasDecifradas()))
                QDir(pasta).removeRecursively();
            pastasDecifradas().clear();
        });
        return true;
    }();
    Q_UNUSED(ligado)
    const QString pasta = abrirCopia(nome, conteudo, erro);
    if (!pasta.isEmpty())
        pastasDecifradas().append(pasta);
    return !pasta.isEmpty();
}

QByteArray reduzirImagem(const QByteArray& dados, const QString& extensao, QString* erro)
{
    QImage imagem = QImage::fromData(dados);
    if (imagem.isNull()) {
        definirErro(erro,
            QStringLiteral("A imagem não pôde ser lida (arquivo danificado ou formato diferente "
                           "da extensão)."));
        return {};
    }
    constexpr int kLado = 2000;
    if (imagem.width() > kLado || imagem.height() > kLado)
        imagem = imagem.scaled(kLado, kLado, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    const bool png = extensao == QLatin1String("png");
    QImage limpa(imagem.size(), png ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    limpa.fill(png ? Qt::transparent : Qt::white);
    {
        QPainter pintor(&limpa);
        pintor.drawImage(0, 0, imagem);
    }

    QByteArray saida;
    QBuffer buffer(&saida);
    buffer.open(QIODevice::WriteOnly);
    const bool gravou = png ? limpa.save(&buffer, "PNG") : limpa.save(&buffer, "JPG", 85);
    if (!gravou || saida.isEmpty()) {
        definirErro(erro, QStringLiteral("Não foi possível preparar a imagem."));
        return {};
    }
    return saida;
}

} // namespace Documentos
