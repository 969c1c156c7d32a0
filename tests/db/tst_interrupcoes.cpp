// The database work killed at random moments (the upgrade, the daily copy,
// the restore swap), then started again: the practice always opens with its
// data, and no copy under a finished copy's name is ever incomplete.
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"
#include "support/BancoTeste.h"

#include "db/DbLocal.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>

namespace {

// Kills per kind of work: enough to land in every phase of a small file's
// work, few enough to keep the run short.
constexpr int kMortes = 12;

QString pastaCopias()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
}

// For "v12" this is modelo-v12.db under raiz(). Templates are built once and copied again after
// every limparDados(), so they must stay where that call does not delete them.
QString modelo(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/modelo-") + nome + QStringLiteral(".db");
}

// A small practice at `versao` with a registration named `cadastro`.
bool criarModelo(const QString& nome, int versao, const QString& cadastro)
{
    const QString caminho = modelo(nome);
    // A template already on disk is taken as it is, without comparing its version or registration
    // with the arguments.
    if (QFileInfo::exists(caminho))
        return true;
    // The name goes into the SQL text unescaped, so it must not contain a quote. The recursion
    // yields 1 to 4000, the count checked after each round, and the padding of 200 characters per
    // name spreads the rows over many pages.
    return BancoAntigo::criar(caminho, versao,
        { QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('%1')").arg(cadastro),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                           "INSERT INTO meus_pacientes (nome) SELECT printf('paciente %d %.200c', i, 'x') "
                           "FROM n") });
}

// The code stays -1 unless the process ends by itself, so a kill, a crash or a timeout never looks
// like success (0).
struct Fim {
    int codigo = -1;
    QString erros;
};

// Runs the helper in the given mode. A negative delay lets it finish; 0 or more kills it that many
// milliseconds after its first output, which keeps process start-up out of the delay.
Fim rodar(const QString& modo, int matarAposMs = -1)
{
    QProcess p;
    p.start(QStringLiteral(AJUDANTE_BANCO), { modo });
    Fim f;
    if (!p.waitForReadyRead(20000))
        return f;
    if (matarAposMs >= 0) {
        QThread::msleep(ulong(matarAposMs));
        // The wait matters as much as the kill: the next run opens the same files and must not
        // overlap with this process.
        p.kill();
        p.waitForFinished(20000);
        return f;
    }
    // An exit code means something only after a normal exit, so a crash keeps -1.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        f.codigo = p.exitCode();
    f.erros = QString::fromUtf8(p.readAllStandardError());
    return f;
}

void colocar(const QString& origem, const QString& destino)
{
    // QFile::copy refuses to overwrite, so an existing destination has to go first.
    QFile::remove(destino);
    QFile::copy(origem, destino);
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

class TesteInterrupcoes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(criarModelo(QStringLiteral("v12"), 12, QStringLiteral("atual")));
        // "v19" is only a label; the version comes from kVersaoEsquema. The two current-version
        // templates differ in their registration, which later tells the restored database from the
        // one it replaced.
        QVERIFY(criarModelo(QStringLiteral("v19"), DbLocal::kVersaoEsquema, QStringLiteral("atual")));
        QVERIFY(
            criarModelo(QStringLiteral("restaurado"), DbLocal::kVersaoEsquema, QStringLiteral("restaurado")));
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void mortesAoAcaso_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<bool>("restaurar");
        QTest::addColumn<int>("janelaMs"); // the kills fall in [0, janelaMs)
        QTest::newRow("atualização") << "abrir"
                                     << "v12" << false << 40;
        QTest::newRow("cópia diária") << "copiar"
                                      << "v19" << false << 100;
        QTest::newRow("restauração") << "restaurar"
                                     << "v19" << true << 40;
    }
    // A round lays out fresh files, kills one run at a random delay, lets a second run finish, and
    // then inspects what is on disk.
    void mortesAoAcaso()
    {
        QFETCH(QString, modo);
        QFETCH(QString, inicial);
        QFETCH(bool, restaurar);
        QFETCH(int, janelaMs);
        // The seed appears in the failure messages so that the same delays can be drawn again,
        // though where a kill lands still depends on the machine's timing.
        const quint32 semente = QRandomGenerator::global()->generate();
        QRandomGenerator sorte(semente);
        const QString banco = DbLocal::caminhoBanco();
        for (int i = 0; i < kMortes; ++i) {
            const QString rodada = QStringLiteral("semente %1, rodada %2").arg(semente).arg(i);
            AmbienteTeste::limparDados();
            colocar(modelo(inicial), DbLocal::caminhoBanco());
            if (restaurar)
                colocar(modelo(QStringLiteral("restaurado")), banco + QStringLiteral(".restaurar"));

            // The result is ignored because a killed run reports -1 wherever the kill landed, even
            // after the work was done. A window of 40 gives delays of 0 to 39 ms.
            rodar(modo, int(sorte.bounded(janelaMs)));
            // A restore is asked for again, while the other modes are followed by a plain open.
            // After a killed daily copy, that open alone must therefore clear the leftovers.
            const Fim f = rodar(restaurar ? QStringLiteral("restaurar") : QStringLiteral("abrir"));
            QVERIFY2(f.codigo == 0, qPrintable(rodada + QStringLiteral(": ") + f.erros));

            QCOMPARE(BancoTeste::ler(banco, QStringLiteral("PRAGMA user_version")).toInt(),
                DbLocal::kVersaoEsquema);
            QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT nome FROM meu_cadastro")).toString(),
                restaurar ? QStringLiteral("restaurado") : QStringLiteral("atual"));
            QCOMPARE(
                BancoTeste::ler(banco, QStringLiteral("SELECT COUNT(*) FROM meus_pacientes")).toInt(), 4000);

            // Every file of the safety folder is a whole database under a
            // finished name: what an interrupted copy left is gone.
            bool guardouOAnterior = false;
            // Subfolders are included because the database replaced by a restore may be kept in
            // one. If the folder does not exist the loop does not run, which is accepted except
            // after a restore.
            QDirIterator it(pastaCopias(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString arquivo = it.next();
                const QString nome = it.fileName();
                QVERIFY2(
                    nome.endsWith(QLatin1String(".db")), qPrintable(rodada + QStringLiteral(": ") + nome));
                QVERIFY2(BancoTeste::problema(arquivo).isEmpty(),
                    qPrintable(
                        rodada + QStringLiteral(": ") + nome + QStringLiteral(" ") + BancoTeste::problema(arquivo)));
                // "atual" marks the database in use before the swap, so finding it here shows that
                // the restore kept the data it replaced, whichever run did the swap.
                if (restaurar && nome == QLatin1String("orvelakiv.db")
                    && BancoTeste::ler(arquivo, QStringLiteral("SELECT nome FROM meu_cadastro")).toString()
                        == QLatin1String("atual"))
                    guardouOAnterior = true;
            }
            if (restaurar)
                QVERIFY2(guardouOAnterior, qPrintable(rodada));
        }
    }
};

ORVELA_TESTE_MAIN(TesteInterrupcoes)
#include "tst_interrupcoes.moc"
