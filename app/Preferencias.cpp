#include "app/Preferencias.h"

#include "db/ArquivosPrivados.h"

#include <QFileInfo>
#include <QSettings>

namespace Preferencias {
namespace {

// The settings name the server's address and the extra trusted authorities:
// whoever may change them receives the token. Folder and file are the
// user's only, whatever the umask; the file made 0600 before the first write
// keeps that mode through every later save.
void tornarPrivada(const QSettings& s)
{
    const QFileInfo arquivo(s.fileName());
    ArquivosPrivados::criarPasta(arquivo.absolutePath());
    if (arquivo.exists())
        ArquivosPrivados::tornarPrivado(arquivo.absoluteFilePath());
    else
        ArquivosPrivados::criarArquivo(arquivo.absoluteFilePath());
}

} // namespace

QSettings& loja()
{
    static QSettings s(QStringLiteral("OrvelaKiv"), QStringLiteral("OrvelaKiv"));
    static const bool privada = (tornarPrivada(s), true);
    Q_UNUSED(privada);
    return s;
}

} // namespace Preferencias
