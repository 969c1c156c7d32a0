#include "db/ArquivosPrivados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions kPastaPrivada = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kArquivoPrivado = QFile::ReadOwner | QFile::WriteOwner;

void definirErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// Opens `f` as a new owner-only file (0600), never over an existing one.
bool abrirNovo(QFile& f, QIODevice::OpenMode modo, QString* erro)
{
    if (f.open(modo | QIODevice::NewOnly, kArquivoPrivado))
        return true;
    definirErro(erro,
        QStringLiteral("Não foi possível criar o arquivo %1: %2")
            .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    return false;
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
    return abrirNovo(f, QIODevice::WriteOnly, erro);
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

bool sincronizarPasta(const QString& pasta, QString* erro)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int motivo = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        definirErro(erro,
            QStringLiteral("Não foi possível gravar no disco a pasta %1: %2")
                .arg(QDir::toNativeSeparators(pasta), QString::fromLocal8Bit(std::strerror(motivo))));
    return ok;
}

Entrada entrada(const QString& caminho)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entrada::Nenhuma : Entrada::Outra;
    return S_ISREG(st.st_mode) ? Entrada::Comum : Entrada::Outra;
}

Leitura ler(const QString& arquivo, qint64 limite, QByteArray* conteudo, QString* erro)
{
    const auto falhou = [&](int motivo) {
        definirErro(erro, QString::fromLocal8Bit(std::strerror(motivo)));
        return Leitura::Falhou;
    };
    // O_NOFOLLOW fails on a link (ELOOP); O_NONBLOCK lets a pipe open at once,
    // so that fstat can tell it apart.
    const int fd = ::open(
        QFile::encodeName(arquivo).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? Leitura::NaoComum : falhou(errno);
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar { fd };
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return falhou(errno);
    if (!S_ISREG(st.st_mode))
        return Leitura::NaoComum;
    if (st.st_size > limite)
        return falhou(EFBIG);
    QByteArray lido;
    lido.reserve(qsizetype(st.st_size));
    char pedaco[16384];
    for (;;) {
        const ssize_t n = ::read(fd, pedaco, sizeof pedaco);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return falhou(errno);
        if (n == 0)
            break;
        // A file that grew since the check is held to the same bound.
        if (lido.size() + n > limite)
            return falhou(EFBIG);
        lido.append(pedaco, qsizetype(n));
    }
    *conteudo = std::move(lido);
    return Leitura::Lido;
}

GravacaoEmPartes::GravacaoEmPartes(const QString& arquivo)
    : m_arquivo(arquivo)
    , m_parcial(arquivo + QStringLiteral(".parcial"))
{
}

GravacaoEmPartes::~GravacaoEmPartes()
{
    descartar();
}

void GravacaoEmPartes::descartar()
{
    if (!m_concluida && m_parcial.isOpen()) {
        m_parcial.close();
        m_parcial.remove();
    }
}

bool GravacaoEmPartes::abrir(QString* erro)
{
    QFile::remove(m_parcial.fileName());
    // Created here, owner-only from the start, and never truncated: ext4
    // answers a truncated file's close by flushing every byte written to it
    // first, which for a large file holds the caller for a second or more.
    // Unbuffered, so that a disk that fills up shows at the write that failed.
    return abrirNovo(m_parcial, QIODevice::WriteOnly | QIODevice::Unbuffered, erro);
}

bool GravacaoEmPartes::escrever(const QByteArray& pedaco, QString* erro)
{
    qint64 gravados = 0;
    while (m_parcial.isOpen() && gravados < pedaco.size()) {
        const qint64 n = m_parcial.write(pedaco.constData() + gravados, pedaco.size() - gravados);
        if (n <= 0) {
            definirErro(erro, m_parcial.errorString());
            return false;
        }
        gravados += n;
    }
    return m_parcial.isOpen();
}

bool GravacaoEmPartes::concluir(QString* erro)
{
    if (!m_parcial.isOpen())
        return false;
    m_parcial.close();
    if (m_parcial.error() != QFileDevice::NoError
        || std::rename(
               QFile::encodeName(m_parcial.fileName()).constData(), QFile::encodeName(m_arquivo).constData())
            != 0) {
        definirErro(erro,
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(m_arquivo)));
        m_parcial.remove();
        return false;
    }
    m_concluida = true;
    return true;
}

} // namespace ArquivosPrivados
