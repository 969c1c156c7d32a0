#include "AmbienteTeste.h"

#include "app/Memoria.h"
#include "ui/Caixa.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QTemporaryDir& temporaria()
{
    // Lives until the process ends; removed with everything below it.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvela-teste-XXXXXX"));
    return dir;
}

void definir(const char* nome, const QString& valor)
{
    qputenv(nome, QFile::encodeName(valor));
}

} // namespace

// The program's pictures (the watermark of the main window...) live in its
// static library; as in the program, they are registered by hand, from the
// global namespace.
static void registrarRecursos()
{
    Q_INIT_RESOURCE(orvela);
}

namespace AmbienteTeste {

void preparar()
{
    // The process keeps its memory as the program does from its start.
    Memoria::configurar();
    const QString r = raiz();
    const QString home = r + QStringLiteral("/home");
    const QString runtime = r + QStringLiteral("/runtime");
    const QString tmp = r + QStringLiteral("/tmp");
    // The documents and desktop folders too, as on a usual desktop account.
    for (const QString& p : { home, home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config"),
             home + QStringLiteral("/.cache"), home + QStringLiteral("/Documents"),
             home + QStringLiteral("/Desktop"), runtime, tmp })
        QDir().mkpath(p);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    definir("HOME", home);
    definir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    definir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    definir("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    definir("XDG_RUNTIME_DIR", runtime);
    definir("TMPDIR", tmp);
    // A self-contained image keeps its data under the user's data location:
    // with HOME temporary, so is the data folder. The image file itself does
    // not exist, so a restart would start the running executable.
    definir("APPIMAGE", r + QStringLiteral("/Orvela.AppImage"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void usarTela(int largura, int altura)
{
    if (largura <= 0 || altura <= 0)
        return;
    const QString caminho = raiz() + QStringLiteral("/tela.json");
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("tela.json não gravado");
    const QJsonObject tela { { QStringLiteral("name"), QStringLiteral("tela") }, { QStringLiteral("x"), 0 },
        { QStringLiteral("y"), 0 }, { QStringLiteral("width"), largura },
        { QStringLiteral("height"), altura }, { QStringLiteral("logicalDpi"), 96 },
        { QStringLiteral("logicalBaseDpi"), 96 }, { QStringLiteral("dpr"), 1 } };
    arquivo.write(QJsonDocument(QJsonObject { { QStringLiteral("screens"), QJsonArray { tela } } }).toJson());
    arquivo.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(caminho));
}

void aposCriarAplicacao()
{
    registrarRecursos();
    Caixa::ativarModoTeste();
}

QString raiz()
{
    return temporaria().path();
}

QString pastaDados()
{
    return raiz() + QStringLiteral("/home/.local/share/OrvelaKiv");
}

void limparDados()
{
    {
        const QString nome = QString::fromLatin1(QSqlDatabase::defaultConnection);
        if (QSqlDatabase::contains(nome)) {
            QSqlDatabase::database(nome, false).close();
        }
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QDir(pastaDados()).removeRecursively();
}

} // namespace AmbienteTeste
