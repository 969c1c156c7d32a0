#include "db/ArquivosPrivados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFile::Permissions kPastaPrivada = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kArquivoPrivado = QFile::ReadOwner | QFile::WriteOwner;

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

} // namespace

namespace ArquivosPrivados {

bool criarPasta(const QString& pasta, QString* erro)
{
    const QString limpa = QDir::cleanPath(QDir(pasta).absolutePath());
    const QFileInfo info(limpa);
    if (!info.exists()) {
        // The parents are ordinary folders; only the last one is private, and it
        // is created so from the start.
        QDir().mkpath(info.absolutePath());
        QDir().mkdir(limpa, kPastaPrivada);
    }
    if (!QFileInfo(limpa).isDir()) {
        definirErro(
            erro, QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(limpa)));
        return false;
    }
    if (!QFile::setPermissions(limpa, kPastaPrivada)) {
        definirErro(erro,
            QStringLiteral("Não foi possível restringir ao dono o acesso à pasta %1.")
                .arg(QDir::toNativeSeparators(limpa)));
        return false;
    }
    return true;
}

bool criarArquivo(const QString& arquivo, QString* erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kArquivoPrivado)) {
        definirErro(erro,
            QStringLiteral("Não foi possível criar o arquivo %1: %2")
                .arg(QDir::toNativeSeparators(arquivo), f.errorString()));
        return false;
    }
    return true;
}

bool tornarPrivado(const QString& arquivo, QString* erro)
{
    if (!QFile::setPermissions(arquivo, kArquivoPrivado)) {
        definirErro(erro,
            QStringLiteral("Não foi possível restringir ao dono o acesso ao arquivo %1.")
                .arg(QDir::toNativeSeparators(arquivo)));
        return false;
    }
    return true;
}

bool gravar(const QString& arquivo, const QByteArray& conteudo, QString* erro)
{
    QSaveFile f(arquivo);
    // Unbuffered, so that a disk that fills up midway shows in `write`: behind
    // Qt's buffer a short write goes unnoticed and `commit` would put a
    // truncated file in place. Private before the first byte; the rename
    // keeps the permissions.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !f.setPermissions(kArquivoPrivado)) {
        definirErro(erro, f.errorString());
        return false;
    }
    qint64 gravados = 0;
    while (gravados < conteudo.size()) {
        // After a short write the next one fails and tells why.
        const qint64 n = f.write(conteudo.constData() + gravados, conteudo.size() - gravados);
        if (n <= 0) {
            definirErro(erro, f.errorString());
            return false;
        }
        gravados += n;
    }
    if (!f.commit()) {
        definirErro(erro, f.errorString());
        return false;
    }
    return true;
}

} // namespace ArquivosPrivados
