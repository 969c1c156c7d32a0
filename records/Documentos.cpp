#include "records/Documentos.h"

#include "db/ArquivosPrivados.h"
#include "records/CryptoProntuario.h"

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
    return soPontos ? QStringLiteral("documento") : limpo;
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
