// The restore of a stored version killed at chosen steps and random moments
// (the download, the decryption and the writes into the work file, the
// rename, the hand-off to the new start, the start-up swap), on a practice
// with data and on a first run: every next start opens the old database
// whole, or the restored one with the old kept in "db-backup" (deleted on a
// first run); a waiting ".restaurar" is always whole and prepared; and what a
// killed restore left never spoils the next one.
#include "support/AmbienteTeste.h"
#include "support/BancoAntigo.h"
#include "support/BancoTeste.h"
#include "support/ServidorBackupTeste.h"

#include "app/Preferencias.h"
#include "backup/ArquivoBackup.h"
#include "backup/ChaveLocal.h"
#include "db/DbLocal.h"
#include "server/CofreToken.h"

#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Rounds per kind of live database; each round kills once or twice. Enough to
// pass every step several times, few enough to keep the run to seconds.
constexpr int kRodadas = 16;
constexpr int kPacientes = 1500;
// How long a step may take before the test calls it hung: far beyond what it
// needs even on a loaded machine, as only a hung step ever waits it out.
constexpr int kPrazoMs = 60000;

enum class Passo { Download, Preparo, Entrega, Troca };

QString modelo(const QString& nome)
{
    return AmbienteTeste::raiz() + QStringLiteral("/modelo-") + nome + QStringLiteral(".db");
}

bool criarModelo(const QString& nome)
{
    return BancoAntigo::criar(modelo(nome), DbLocal::kVersaoEsquema,
        { QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, '%1')").arg(nome),
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO meus_pacientes (nome) SELECT printf('paciente %d %.200c', i, 'x') FROM n")
                .arg(kPacientes) });
}

QString nomeCadastro(const QString& caminho)
{
    return BancoTeste::ler(caminho, QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1")).toString();
}

} // namespace

class TesteInterrupcoesRestauracao : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QByteArray chave;
    QTemporaryDir dir;
    int m_mortes = 0;

    QString marca(const QString& nome) const { return dir.filePath(nome); }

    QProcess* restaurar(int versao)
    {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(AJUDANTE_RESTAURACAO),
            { QString::number(versao), QString::fromLatin1(chave.toHex()), servidor->token,
                QStringLiteral("1") });
        return p;
    }

    // Waits, serving the stand-in meanwhile, until `p` has written `texto` or ended.
    static bool esperarSaida(QProcess* p, QByteArray* visto, const QByteArray& texto)
    {
        return QTest::qWaitFor(
            [&] {
                *visto += p->readAllStandardOutput();
                return visto->contains(texto) || p->state() == QProcess::NotRunning;
            },
            kPrazoMs);
    }

    static bool esperarFim(QProcess* p)
    {
        return QTest::qWaitFor([p] { return p->state() == QProcess::NotRunning; }, kPrazoMs);
    }

    // Whether the hand-off started the next copy.
    bool entregou() const
    {
        return QTest::qWaitFor(
            [&] { return QFileInfo::exists(marca(QStringLiteral("entregue"))); }, kPrazoMs);
    }

    // A start of the program: the pending restore put in place, the database
    // opened. Killed `matarAposMs` after it began unless negative; else its
    // error output when it failed.
    QString iniciar(int matarAposMs = -1)
    {
        QProcess inicio;
        inicio.start(QStringLiteral(AJUDANTE_BANCO), { QStringLiteral("restaurar") });
        if (!inicio.waitForStarted(kPrazoMs))
            return QStringLiteral("não começou");
        if (matarAposMs >= 0) {
            QThread::msleep(ulong(matarAposMs));
            if (inicio.state() != QProcess::NotRunning) {
                inicio.kill();
                ++m_mortes;
            }
            inicio.waitForFinished(kPrazoMs);
            return QString();
        }
        if (!inicio.waitForFinished(kPrazoMs))
            return QStringLiteral("não terminou");
        return inicio.exitCode() == 0 ? QString() : QString::fromUtf8(inicio.readAllStandardError());
    }

    void limparMarcas() { QFile::remove(marca(QStringLiteral("entregue"))); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        Preferencias::loja().sync();
        chave = QByteArray(32, Qt::Uninitialized);
        QRandomGenerator::global()->generate(chave.begin(), chave.end());
        for (int v = 1; v <= 2; ++v) {
            const QString nome = QStringLiteral("restaurado %1").arg(v);
            QVERIFY(criarModelo(nome));
            QVERIFY(BackupNuvem::cifrarArquivo(modelo(nome), modelo(nome) + QStringLiteral(".bin"), chave));
            QFile f(modelo(nome) + QStringLiteral(".bin"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            servidor->versoes.append({ v, 1, f.readAll() });
        }
        QVERIFY(criarModelo(QStringLiteral("atual")));
        // A first run: the database the program has just created, empty.
        QProcess p;
        p.start(QStringLiteral(AJUDANTE_BANCO), { QStringLiteral("abrir") });
        QVERIFY(p.waitForFinished(kPrazoMs) && p.exitCode() == 0);
        QVERIFY(BancoAntigo::executar(DbLocal::caminhoBanco(),
            { QStringLiteral("VACUUM INTO '%1'").arg(modelo(QStringLiteral("vazio"))) }));
        AmbienteTeste::limparDados();

        // The hand-off starts this in place of the program: it says it was
        // started; the test runs the start itself, to kill it at will.
        const QString script = marca(QStringLiteral("orvela.AppImage"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                    .arg(marca(QStringLiteral("entregue")))
                    .toUtf8());
        s.close();
        QVERIFY(s.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("APPIMAGE", script.toUtf8());
    }

    void cleanupTestCase() { qInfo("mortes: %d", m_mortes); }

    void restauracaoInterrompida_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::newRow("consultório com dados") << "atual";
        QTest::newRow("primeira execução") << "vazio";
    }

    void restauracaoInterrompida()
    {
        QFETCH(QString, inicial);
        const bool comDados = inicial == QLatin1String("atual");
        const quint32 semente = QRandomGenerator::global()->generate();
        QRandomGenerator sorte(semente);
        const QString banco = DbLocal::caminhoBanco();
        const QString pendente = banco + QStringLiteral(".restaurar");
        const QString guardados = DbLocal::pastaDados() + QStringLiteral("/db-backup");
        for (int i = 0; i < kRodadas; ++i) {
            const Passo passo = Passo(i % 4);
            const QString rodada = QStringLiteral("semente %1, rodada %2").arg(semente).arg(i);
            AmbienteTeste::limparDados();
            QVERIFY(QDir().mkpath(QFileInfo(banco).absolutePath()));
            QVERIFY(QFile::copy(modelo(inicial), banco));
            // The seal is checked below with this data folder's local key.
            CofreToken::iniciar(QStringLiteral("Orvela Kiv"), DbLocal::pastaDados(), nullptr, nullptr);
            limparMarcas();

            // The restore, killed at its step.
            QProcess* p = restaurar(1);
            QByteArray visto;
            const QByteArray aguardar = passo == Passo::Download ? "baixando"
                : passo == Passo::Preparo                        ? "preparando"
                                                                 : "reiniciando";
            QVERIFY2(esperarSaida(p, &visto, aguardar), qPrintable(rodada));
            bool morta = false;
            if (passo != Passo::Troca) {
                QTest::qWait(int(sorte.bounded(passo == Passo::Entrega ? 5 : 25)));
                if (p->state() != QProcess::NotRunning) {
                    p->kill();
                    morta = true;
                    ++m_mortes;
                }
            }
            QVERIFY(esperarFim(p));
            visto += p->readAllStandardOutput();
            delete p;
            // A copy that said "reiniciando" and ended on its own handed over.
            // A killed one may have died on either side of the hand-off, in
            // whichever step the kill was meant for: how far a copy gets in
            // the few milliseconds before it depends on the machine's load.
            if (visto.contains("reiniciando") && !morta)
                QVERIFY2(entregou(), qPrintable(rodada));
            if (passo == Passo::Troca)
                iniciar(int(sorte.bounded(40)));

            // A waiting restore is never half made.
            if (QFileInfo::exists(pendente)) {
                QVERIFY2(BancoTeste::problema(pendente).isEmpty(),
                    qPrintable(rodada + QStringLiteral(": ") + BancoTeste::problema(pendente)));
                QCOMPARE(
                    BancoTeste::ler(pendente, QStringLiteral("SELECT backup_nuvem_ativo FROM meu_cadastro"))
                        .toInt(),
                    1);
            }

            // The next start.
            QString falha = iniciar();
            QVERIFY2(falha.isEmpty(), qPrintable(rodada + QStringLiteral(": ") + falha));
            QVERIFY2(BancoTeste::problema(banco).isEmpty(),
                qPrintable(rodada + QStringLiteral(": ") + BancoTeste::problema(banco)));
            QVERIFY(!QFileInfo::exists(pendente));
            const QString nome = nomeCadastro(banco);
            const bool restaurou = nome == QLatin1String("restaurado 1");
            QVERIFY2(restaurou || nome == nomeCadastro(modelo(inicial)),
                qPrintable(rodada + QStringLiteral(": ") + nome));
            QCOMPARE(BancoTeste::ler(banco, QStringLiteral("SELECT COUNT(*) FROM meus_pacientes")).toInt(),
                restaurou || comDados ? kPacientes : 0);
            if (restaurou) {
                QCOMPARE(
                    BancoTeste::ler(banco, QStringLiteral("SELECT token_api FROM meu_cadastro")).toString(),
                    servidor->token);
                QCOMPARE(BackupNuvem::abrirChaveDados(BancoTeste::ler(
                             banco, QStringLiteral("SELECT backup_chave_dados FROM meu_cadastro"))
                                                          .toString()),
                    chave);
            }
            // The old database is kept whole when it held data; a first
            // run's is not kept. Nothing was refused.
            QStringList antigos;
            QDirIterator it(guardados, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString arquivo = it.next();
                QVERIFY2(!arquivo.contains(QLatin1String("restauracao-recusada")), qPrintable(rodada));
                if (arquivo.contains(QLatin1String("/antes-da-restauracao-"))
                    && it.fileName() == QFileInfo(banco).fileName()) {
                    QVERIFY2(BancoTeste::problema(arquivo).isEmpty(), qPrintable(rodada));
                    antigos << nomeCadastro(arquivo);
                }
            }
            QCOMPARE(
                antigos, restaurou && comDados ? QStringList { QStringLiteral("atual") } : QStringList());

            // What the killed restore left beside the database spoils neither
            // the next restore, of another version, nor the start after it.
            limparMarcas();
            p = restaurar(2);
            QVERIFY(esperarFim(p));
            QVERIFY2(
                p->exitCode() == 0, qPrintable(rodada + QStringLiteral(": ") + p->readAllStandardError()));
            delete p;
            QVERIFY2(entregou(), qPrintable(rodada));
            falha = iniciar();
            QVERIFY2(falha.isEmpty(), qPrintable(rodada + QStringLiteral(": ") + falha));
            QVERIFY2(nomeCadastro(banco) == QLatin1String("restaurado 2"), qPrintable(rodada));
            QVERIFY2(BancoTeste::problema(banco).isEmpty(),
                qPrintable(rodada + QStringLiteral(": ") + BancoTeste::problema(banco)));
            const QStringList restos
                = QDir(QFileInfo(banco).absolutePath())
                      .entryList({ QStringLiteral("*.tmp*"), QStringLiteral("*.restaurar*") },
                          QDir::Files | QDir::Hidden);
            QVERIFY2(
                restos.isEmpty(), qPrintable(rodada + QStringLiteral(": ") + restos.join(QLatin1Char(' '))));
        }
    }
};

ORVELA_TESTE_MAIN(TesteInterrupcoesRestauracao)
#include "tst_interrupcoesrestauracao.moc"
