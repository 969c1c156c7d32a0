/*
 * Stands in for terminal programs with small shell scripts in a temporary "bin" folder that
 * becomes the whole PATH while the object lives. Each script writes its working folder and
 * arguments to a record named after itself, which `esperarChamada` polls for and parses.
 */
#include "TerminaisTeste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace {

void escreverExecutavel(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        qFatal("[TerminaisTeste] não consegui escrever %s", qPrintable(caminho));
    // Closed before anyone runs it: Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

TerminaisTeste::TerminaisTeste()
    : m_pathAnterior(qgetenv("PATH"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    QDir(m_dir.path()).mkpath(QStringLiteral("registros"));
    // PATH is replaced, not extended, so programs installed on the machine are not found through
    // it; the scripts therefore call mv by its full path.
    qputenv("PATH", QFile::encodeName(m_dir.path() + QStringLiteral("/bin")));
}

TerminaisTeste::~TerminaisTeste()
{
    qputenv("PATH", m_pathAnterior);
}

QString TerminaisTeste::registro(const QString& nome) const
{
    return m_dir.path() + QStringLiteral("/registros/") + nome;
}

void TerminaisTeste::instalar(const QString& nome)
{
    // Written under another name and moved, so a reader never sees half a record.
    const QByteArray destino = QFile::encodeName(registro(nome));
    escreverExecutavel(m_dir.path() + QStringLiteral("/bin/") + nome,
        "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + destino
            + ".tmp' && /bin/mv '" + destino + ".tmp' '" + destino + "'\n");
}

void TerminaisTeste::instalarQuebrado(const QString& nome)
{
    // The program is found and executable, yet starting it fails because its interpreter does not
    // exist.
    escreverExecutavel(m_dir.path() + QStringLiteral("/bin/") + nome, "#!/nao/existe/interpretador\n");
}

bool TerminaisTeste::esperarChamada(
    const QString& nome, QString* pasta, QStringList* argumentos, int ms) const
{
    QFile f(registro(nome));
    QElapsedTimer relogio;
    relogio.start();
    // A record left by an earlier call satisfies this at once.
    while (!f.exists()) {
        if (relogio.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // "/x\na\n" splits into "/x", "a" and an empty tail. Only that tail is dropped, so an empty
    // last argument survives.
    if (linhas.value(linhas.size() - 1).isEmpty())
        linhas.removeLast();
    *pasta = linhas.value(0);
    *argumentos = linhas.mid(1);
    return !pasta->isEmpty();
}

QStringList TerminaisTeste::chamados() const
{
    QStringList nomes = QDir(m_dir.path() + QStringLiteral("/registros")).entryList(QDir::Files, QDir::Name);
    nomes.erase(std::remove_if(nomes.begin(), nomes.end(),
                    [](const QString& n) { return n.endsWith(QLatin1String(".tmp")); }),
        nomes.end());
    return nomes;
}
