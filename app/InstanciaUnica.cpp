#include "app/InstanciaUnica.h"

#include "db/ArquivosPrivados.h"
#include "db/DbLocal.h"
#include "db/EspacoEmDisco.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QWidget>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How long a start waits for the lock; a restart by the program itself waits
// longer, for the copy that started it to close.
constexpr int kEsperaNormalMs = 200;
constexpr int kEsperaReinicioMs = 15000;

// Held for the rest of the process once taken and never destroyed: the
// file stays on disk after the process ends (the kernel drops its system
// lock then), and the next start takes it over.
QLockFile*& trava()
{
    static QLockFile* lock = nullptr;
    return lock;
}

// The owner of a lock file holds a system lock on it for its whole life, and
// the kernel drops that lock when the owner ends. A lock file nobody holds
// that way is stale, even when its recorded process id now belongs to another
// running copy of the program (of another data folder).
bool semTravaDoSistema(const QString& arquivo)
{
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool livre = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd); // drops the probe's lock with the descriptor
    return livre;
}

QString pastaBanco()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

// The socket lives in the shared temporary folder, where another user could
// have taken its name: the request goes only to a socket of this user.
bool socketDoUsuario()
{
    const QFileInfo info(QDir::tempPath() + QLatin1Char('/') + InstanciaUnica::nomeServidor());
    return info.exists() && info.ownerId() == ::geteuid();
}

void pedirParaMostrar()
{
    if (!socketDoUsuario())
        return;
    QLocalSocket socket;
    socket.connectToServer(InstanciaUnica::nomeServidor(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(1000))
        return;
    socket.write("mostrar");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

} // namespace

namespace InstanciaUnica {

Resultado garantir(bool esperar, QString* erro)
{
    if (trava())
        return Resultado::Obtida;
    const QString pasta = pastaBanco();
    const QString arquivo = pasta + QStringLiteral("/orvelakiv.lock");
    auto lock = std::make_unique<QLockFile>(arquivo);
    // Never stale by age: only a lock whose owner process is gone is taken over.
    lock->setStaleLockTime(0);
    bool obtida = lock->tryLock(kEsperaNormalMs);
    if (!obtida && esperar && lock->error() == QLockFile::LockFailedError) {
        // A restart: the copy that started this one is still closing. The
        // line tells a slow start from a hung one.
        qInfo().noquote() << "[InstanciaUnica] a cópia anterior ainda está aberta; esperando que ela termine";
        obtida = lock->tryLock(kEsperaReinicioMs - kEsperaNormalMs);
    }
    if (!obtida && lock->error() == QLockFile::LockFailedError && semTravaDoSistema(arquivo)) {
        lock->removeStaleLockFile();
        obtida = lock->tryLock(0);
    }
    if (obtida) {
        ArquivosPrivados::tornarPrivado(arquivo);
        trava() = lock.release();
        return Resultado::Obtida;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // No lock file could be made (no permission, no folder): that is no
        // other copy, and the user has to hear where the problem is.
        // A full disk leaves no room even for its few bytes.
        if (erro)
            *erro = EspacoEmDisco::cheio(pasta)
                ? QStringLiteral("Não foi possível criar o arquivo de trava na pasta do banco de dados: %1")
                      .arg(EspacoEmDisco::aviso(pasta))
                : QStringLiteral(
                    "Não foi possível criar o arquivo de trava na pasta do banco de dados:\n%1\n\n"
                    "Verifique se a pasta existe e se este usuário pode gravar nela.")
                      .arg(QDir::toNativeSeparators(pasta));
        return Resultado::SemTrava;
    }
    pedirParaMostrar();
    return Resultado::OutraCopia;
}

QString nomeServidor()
{
    const QByteArray resumo = QCryptographicHash::hash(pastaBanco().toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("OrvelaKiv-") + QString::fromLatin1(resumo.toHex().left(16));
}

void escutar(QWidget* janela)
{
    auto* servidor = new QLocalServer(janela);
    // Only this user may connect.
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    // A copy that ended abnormally leaves its socket behind.
    QLocalServer::removeServer(nomeServidor());
    if (!servidor->listen(nomeServidor()))
        return;
    QPointer<QWidget> alvo(janela);
    QObject::connect(servidor, &QLocalServer::newConnection, servidor, [servidor, alvo] {
        while (QLocalSocket* conexao = servidor->nextPendingConnection()) {
            QObject::connect(conexao, &QLocalSocket::disconnected, conexao, &QObject::deleteLater);
            if (conexao->state() == QLocalSocket::UnconnectedState)
                conexao->deleteLater();
            if (!alvo)
                continue;
            if (alvo->isMinimized())
                alvo->showNormal();
            alvo->show();
            alvo->raise();
            alvo->activateWindow();
        }
    });
}

} // namespace InstanciaUnica
