#include "support/AmbienteTeste.h"

#include "app/InstanciaUnica.h"
#include "db/DbLocal.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The environment of a copy started on the data folder below `raizDados`
// (the user's data location of that copy).
QProcessEnvironment ambiente(const QString& raizDados)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!raizDados.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), raizDados);
    return env;
}

struct Saida {
    int codigo;
    QString texto;
};

Saida rodarAjudante(const QString& raizDados = {}, const QStringList& argumentos = {})
{
    QProcess p;
    p.setProcessEnvironment(ambiente(raizDados));
    p.start(QStringLiteral(AJUDANTE_INSTANCIA), argumentos);
    if (!p.waitForFinished(20000))
        return { -1, QStringLiteral("não terminou") };
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed() };
}

QString raizOutra(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/outra-") + nome;
}

QString travaDe(const QString& raiz)
{
    return raiz + QStringLiteral("/OrvelaKiv/db/orvelakiv.lock");
}

// The socket a copy on the data folder below `raiz` listens on.
QString socketDe(const QString& raiz)
{
    const QByteArray pasta = (raiz + QStringLiteral("/OrvelaKiv/db")).toUtf8();
    return QStringLiteral("OrvelaKiv-")
        + QString::fromLatin1(QCryptographicHash::hash(pasta, QCryptographicHash::Sha1).toHex().left(16));
}

int modo(const QString& caminho)
{
    struct stat st { };
    return ::stat(QFile::encodeName(caminho).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A copy that holds the data folder below `raiz` and listens, until killed.
bool segurar(QProcess& dono, const QString& raiz)
{
    dono.setProcessEnvironment(ambiente(raiz));
    dono.start(QStringLiteral(AJUDANTE_INSTANCIA), { QStringLiteral("segurar") });
    return dono.waitForReadyRead(20000)
        && QString::fromUtf8(dono.readLine()).trimmed() == QLatin1String("obtida");
}

void encerrar(QProcess& p)
{
    p.kill();
    p.waitForFinished(20000);
}

} // namespace

// Only one copy works on a data folder at a time; copies on different folders
// do not see each other.
class TesteInstanciaUnica : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nomeDoServidor()
    {
        const QString pasta = AmbienteTeste::pastaDados() + QStringLiteral("/db");
        const QString hex = QString::fromLatin1(
            QCryptographicHash::hash(pasta.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
        QCOMPARE(InstanciaUnica::nomeServidor(), QStringLiteral("OrvelaKiv-") + hex);
    }

    void segundaCopiaNaMesmaPastaMostraAPrimeira()
    {
        QCOMPARE(InstanciaUnica::garantir(false), InstanciaUnica::Resultado::Obtida);
        QVERIFY(QFileInfo::exists(AmbienteTeste::pastaDados() + QStringLiteral("/db/orvelakiv.lock")));
        QWidget janela;
        janela.showMinimized();
        InstanciaUnica::escutar(&janela);
        QVERIFY(janela.isMinimized());

        const Saida s = rodarAjudante();
        QCOMPARE(s.codigo, 1);
        QCOMPARE(s.texto, QStringLiteral("outra"));
        QTRY_VERIFY(!janela.isMinimized());
        QVERIFY(janela.isVisible());
    }

    void copiasEmPastasDiferentes()
    {
        const Saida s = rodarAjudante(raizOutra(QStringLiteral("a")));
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.texto, QStringLiteral("obtida"));
    }

    // A lock held by a live process is another copy; the same lock left by a
    // process that died is taken over at once.
    void travaDeProcessoMorto()
    {
        const QString raiz = raizOutra(QStringLiteral("b"));
        QProcess dono;
        dono.setProcessEnvironment(ambiente(raiz));
        dono.start(QStringLiteral(AJUDANTE_INSTANCIA), { QStringLiteral("segurar") });
        QVERIFY(dono.waitForReadyRead(20000));
        QCOMPARE(QString::fromUtf8(dono.readLine()).trimmed(), QStringLiteral("obtida"));

        QCOMPARE(rodarAjudante(raiz).codigo, 1);

        dono.kill();
        QVERIFY(dono.waitForFinished(20000));
        QVERIFY(QFileInfo::exists(raiz + QStringLiteral("/OrvelaKiv/db/orvelakiv.lock")));
        const Saida s = rodarAjudante(raiz);
        QCOMPARE(s.codigo, 0);
    }

    // The lock file stays on disk when its copy ends normally; the next start
    // takes it over.
    void travaFicaAoSair()
    {
        const QString raiz = raizOutra(QStringLiteral("d"));
        QCOMPARE(rodarAjudante(raiz).codigo, 0);
        QVERIFY(QFileInfo::exists(travaDe(raiz)));
        QCOMPARE(rodarAjudante(raiz).codigo, 0);
    }

    // A lock whose recorded process id is now another running copy of the
    // program (on another data folder), but which nobody holds, is stale.
    void travaComProcessoDeOutraCopia()
    {
        QProcess outra;
        QVERIFY(segurar(outra, raizOutra(QStringLiteral("e"))));
        const QString raiz = raizOutra(QStringLiteral("f"));
        QVERIFY(QDir().mkpath(QFileInfo(travaDe(raiz)).absolutePath()));
        QVERIFY(QFile::copy(travaDe(raizOutra(QStringLiteral("e"))), travaDe(raiz)));
        const Saida s = rodarAjudante(raiz);
        encerrar(outra);
        QCOMPARE(s.texto, QStringLiteral("obtida"));
    }

    // Whatever the umask, the lock, the socket and the settings are the
    // user's only.
    void arquivosSoDoUsuario()
    {
        const QString raiz = raizOutra(QStringLiteral("g"));
        const mode_t anterior = ::umask(0);
        QProcess dono;
        const bool segura = segurar(dono, raiz);
        const Saida gravou = rodarAjudante(raizOutra(QStringLiteral("h")), { QStringLiteral("gravar") });
        ::umask(anterior);
        QVERIFY(segura);
        QCOMPARE(gravou.codigo, 0);
        const int modoTrava = modo(travaDe(raiz));
        QTRY_VERIFY(QFileInfo::exists(QDir::tempPath() + QLatin1Char('/') + socketDe(raiz)));
        const int modoSocket = modo(QDir::tempPath() + QLatin1Char('/') + socketDe(raiz));
        encerrar(dono);
        QCOMPARE(modoTrava, 0600);
        QCOMPARE(modoSocket & 077, 0);
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/OrvelaKiv");
        QCOMPARE(modo(config), 0700);
        QCOMPARE(modo(config + QStringLiteral("/OrvelaKiv.conf")), 0600);
    }

    // A socket of that name owned by another user gets nothing: it could be
    // anyone's listener. The start still ends, since the lock decides.
    void socketDeOutroUsuario()
    {
        if (::geteuid() != 0)
            QSKIP("precisa de root para dar o socket a outro usuário");
        const QString raiz = raizOutra(QStringLiteral("i"));
        QProcess dono;
        QVERIFY(segurar(dono, raiz));
        QLocalServer::removeServer(socketDe(raiz));
        QLocalServer alheio;
        QVERIFY(alheio.listen(socketDe(raiz)));
        QVERIFY(::chown(QFile::encodeName(alheio.fullServerName()).constData(), 65534, 65534) == 0);
        QSignalSpy conexoes(&alheio, &QLocalServer::newConnection);
        const Saida s = rodarAjudante(raiz);
        encerrar(dono);
        QCOMPARE(s.codigo, 1);
        QVERIFY(!conexoes.wait(300));
        QCOMPARE(conexoes.count(), 0);
    }

    // A folder where no lock file can be made is not "already open": the
    // caller hears why, with the folder named.
    void semComoCriarATrava()
    {
        const QString raiz = raizOutra(QStringLiteral("c"));
        QVERIFY(QDir().mkpath(raiz + QStringLiteral("/OrvelaKiv")));
        QFile bloqueio(raiz + QStringLiteral("/OrvelaKiv/db"));
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        const Saida s = rodarAjudante(raiz);
        QCOMPARE(s.codigo, 2);
        QVERIFY2(s.texto.contains(raiz + QStringLiteral("/OrvelaKiv/db")), qPrintable(s.texto));
    }
};

ORVELA_TESTE_MAIN(TesteInstanciaUnica)
#include "tst_instanciaUnica.moc"
