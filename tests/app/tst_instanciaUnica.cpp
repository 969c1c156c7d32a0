#include "support/AmbienteTeste.h"

#include "app/InstanciaUnica.h"
#include "db/DbLocal.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QWidget>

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

Saida rodarAjudante(const QString& raizDados = {})
{
    QProcess p;
    p.setProcessEnvironment(ambiente(raizDados));
    p.start(QStringLiteral(AJUDANTE_INSTANCIA), {});
    if (!p.waitForFinished(20000))
        return { -1, QStringLiteral("não terminou") };
    return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed() };
}

QString raizOutra(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/outra-") + nome;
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
