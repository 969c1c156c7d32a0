/*
 * Runs external programs to completion and hands back their exit code and output. Every call
 * blocks the calling thread, and a tool that does not open or runs out of time gives -1 with a
 * warning that names it. The QR code reader is built on the same runner, passing the image through
 * a PNG file.
 */
#include "support/FerramentasTeste.h"

#include <QDebug>
#include <QFile>
#include <QProcess>

namespace FerramentasTeste {
namespace {

void avisar(const QString& texto, QByteArray* erros)
{
    qWarning().noquote() << texto;
    if (erros)
        *erros = texto.toUtf8();
}

} // namespace

int rodar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada,
    QByteArray* saida, QByteArray* erros, int prazoMs)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForStarted(prazoMs)) {
        avisar(QStringLiteral(
                   "A ferramenta \"%1\" não abriu (%2); ./scripts/instalar-dependencias.sh a instala.")
                   .arg(programa, p.errorString()),
            erros);
        return -1;
    }
    p.write(entrada);
    // Sends end of file, without which a tool that reads its input to the end would wait until the
    // time limit.
    p.closeWriteChannel();
    // The limit counts anew from here, so a slow start does not shorten the time the tool has to
    // work.
    if (!p.waitForFinished(prazoMs)) {
        p.kill();
        // Waits for the killed process to be gone before `p` is destroyed.
        p.waitForFinished(-1);
        avisar(QStringLiteral("A ferramenta \"%1\" não terminou em %2 s.").arg(programa).arg(prazoMs / 1000),
            erros);
        return -1;
    }
    if (saida)
        *saida = p.readAllStandardOutput();
    if (erros)
        *erros = p.readAllStandardError();
    // The exit code means nothing after a crash, so that gives -1 too, with no warning but with
    // the output already copied.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool gravar(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Stdout only: zbarimg writes harmless D-Bus noise on stderr.
QString lerQrCode(const QImage& imagem, const QString& pasta)
{
    const QString arquivo = pasta + QStringLiteral("/qr.png");
    if (!imagem.save(arquivo, "PNG"))
        return QString();
    QByteArray saida;
    if (rodar(
            QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"), arquivo }, {}, &saida)
        != 0)
        return QString();
    // Drops just the one line break that zbarimg adds after the code, so a line break belonging to
    // the content stays.
    if (saida.endsWith('\n'))
        saida.chop(1);
    return QString::fromUtf8(saida);
}

} // namespace FerramentasTeste
