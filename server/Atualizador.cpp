/*
 * Locates the separate updater, starts it in a terminal window and swaps in a newer one left by an
 * update. The file paths grow from pastaDoPrograma, so the search, the start and the swap agree on
 * the folder. The swap moves the installed file aside, copies the new one and deletes the waiting
 * folder last, so that a failed swap can be tried again.
 */
#include "server/Atualizador.h"

#include "server/Rede.h"
#include "ui/Caixa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace DolvekVersao {
namespace {

const QString kTitulo = QStringLiteral("Atualizar");

// The updater is a terminal program; each emulator takes the command to run
// after its own option (none for kitty). Tried in this order.
struct Terminal {
    const char* programa;
    const char* opcao;
};
const Terminal kTerminais[] = {
    { "x-terminal-emulator", "-e" },
    { "gnome-terminal", "--" },
    { "konsole", "-e" },
    { "xfce4-terminal", "-x" },
    { "mate-terminal", "-x" },
    { "lxterminal", "-e" },
    { "kitty", nullptr },
    { "alacritty", "-e" },
    { "xterm", "-e" },
};

// Compares sizes first, then blocks of 64 KB, so neither file is loaded whole. A file that is
// missing or can't be opened counts as different, which lets trocarInstalador go on when no
// updater is installed yet.
bool mesmoConteudo(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        const QByteArray pedaco = fa.read(64 * 1024);
        if (pedaco.isEmpty() || pedaco != fb.read(pedaco.size()))
            return false;
    }
    return fb.atEnd();
}

} // namespace

QString enderecoDownload()
{
    return Rede::endereco(
        QStringLiteral("servidor/url_download"), QStringLiteral("https://download.orvelakiv.com.br"));
}

QString pastaDoPrograma(const Configuracao& cfg)
{
    const QString pasta = cfg.pasta.isEmpty() ? QCoreApplication::applicationDirPath() : cfg.pasta;
    return QDir::cleanPath(QDir(pasta).absolutePath());
}

QString caminhoAtualizador(const Configuracao& cfg)
{
    const QString caminho = pastaDoPrograma(cfg) + QStringLiteral("/instalador/instalador");
    return QFileInfo::exists(caminho) ? caminho : QString();
}

bool abrirAtualizador(QWidget* pai, const Configuracao& cfg)
{
    const QString caminho = caminhoAtualizador(cfg);
    if (caminho.isEmpty()) {
        QString pagina = enderecoDownload();
        // The 8 characters of the scheme are dropped for display only; an http address is shown
        // whole.
        if (pagina.startsWith(QLatin1String("https://")))
            pagina.remove(0, 8);
        Caixa::aviso(pai, kTitulo,
            QStringLiteral("Não encontrei o atualizador em:\n") + pastaDoPrograma(cfg)
                + QStringLiteral("/instalador/\n\nBaixe a versão nova em ") + pagina
                + QStringLiteral("/baixar/") + cfg.programa + QLatin1Char('.'));
        return false;
    }

    const QString pasta = QFileInfo(caminho).absolutePath();
    for (const Terminal& t : kTerminais) {
        const QString programa = QString::fromLatin1(t.programa);
        if (QStandardPaths::findExecutable(programa).isEmpty())
            continue;
        QStringList argumentos;
        // With xterm the arguments become "-e" and the path; with kitty, the path alone.
        if (t.opcao)
            argumentos << QString::fromLatin1(t.opcao);
        argumentos << caminho;
        // True means only that the terminal process started; what happens to the updater inside it
        // is not known here.
        if (QProcess::startDetached(programa, argumentos, pasta))
            return true;
    }

    Caixa::aviso(pai, kTitulo,
        QStringLiteral("Não consegui abrir o atualizador sozinho.\n\nFeche o ") + cfg.nome
            + QStringLiteral(" e rode, num terminal:\n") + caminho);
    return false;
}

void trocarInstalador(const Configuracao& cfg)
{
    const QString pasta = pastaDoPrograma(cfg);
    const QString pastaNova = pasta + QStringLiteral("/instalador-novo");
    const QString novo = pastaNova + QStringLiteral("/instalador");
    const QFileInfo infoNovo(novo);
    if (!infoNovo.isFile() || infoNovo.size() == 0)
        return;

    const QString pastaAtual = pasta + QStringLiteral("/instalador");
    QDir().mkpath(pastaAtual);
    const QString atual = pastaAtual + QStringLiteral("/instalador");
    const QString anterior = pastaAtual + QStringLiteral("/instalador-anterior");

    if (!mesmoConteudo(novo, atual)) {
        // QFile::rename and QFile::copy refuse to overwrite an existing file, so the old backup
        // goes first and the installed updater is moved away before the copy.
        QFile::remove(anterior);
        if (QFileInfo::exists(atual) && !QFile::rename(atual, anterior)) {
            qWarning("[instalador] não consegui guardar o atual; tento na próxima abertura");
            return;
        }
        if (!QFile::copy(novo, atual)) {
            qWarning("[instalador] não consegui copiar o novo; volto o anterior");
            // If nothing was installed before, there is no backup to bring back and this rename
            // does nothing.
            QFile::rename(anterior, atual);
            return;
        }
        // Execution rights are added whatever rights the delivered file had; without them the
        // terminal could not run it.
        QFile::setPermissions(atual,
            QFile::permissions(novo) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        qInfo("[instalador] instalador trocado pelo que veio na atualização");
    }
    // Reached after a swap and also when both files were already equal, so the comparison is not
    // repeated at the next start.
    QDir(pastaNova).removeRecursively();
}

} // namespace DolvekVersao
