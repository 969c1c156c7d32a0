#include "app/InstanciaUnica.h"

#include "db/DbLocal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// Held for the rest of the process once taken; never released explicitly, so
// the next start takes the file over through the owner check.
std::unique_ptr<QLockFile>& trava()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString pastaBanco()
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath();
}

void pedirParaMostrar()
{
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
    auto lock = std::make_unique<QLockFile>(pasta + QStringLiteral("/orvelakiv.lock"));
    // Never stale by age: only a lock whose owner process is gone is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(esperar ? 15000 : 200)) {
        trava() = std::move(lock);
        return Resultado::Obtida;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // No lock file could be made (no permission, no folder): that is no
        // other copy, and the user has to hear where the problem is.
        if (erro)
            *erro = QStringLiteral(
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
