// The send while the program closes: no delay when there is nothing to do,
// the notice only after its delay and only once something is sent (never
// while the copy is made and compared), the skip button (while the backup
// file is written, without waiting for the worker, and during a held
// upload), the time limit, and a log line only for a failure. One case runs
// with the real limits.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CopiaPresa.h"
#include "support/EstadoBackupTeste.h"
#include "support/PrazosTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorBackupTeste.h"

#include "backup/EnvioBackup.h"
#include "backup/EstadoBackup.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include <atomic>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

const QByteArray kChave(32, '\x5a');
const QString kLinhaDeFalha = QStringLiteral("[BackupNuvem] envio ao fechar falhou:");

QDialog* aviso()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w);
            d && d->isVisible() && d->windowTitle() == QLatin1String("Backup na nuvem"))
            return d;
    return nullptr;
}

QString arquivoDeTrabalho(const char* nome)
{
    return QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QLatin1Char('/') + QLatin1String(nome);
}

bool semArquivosDeTrabalho()
{
    return !QFileInfo::exists(arquivoDeTrabalho(".backup-copia.db"))
        && !QFileInfo::exists(arquivoDeTrabalho(".backup-envio.bin"));
}

// Whether the notice is on screen at any turn of the event loop while it
// lives.
class EspiaDoAviso {
public:
    EspiaDoAviso()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_viu = m_viu || aviso(); });
        m_timer.start(0);
    }
    bool viu() const { return m_viu; }

private:
    QTimer m_timer;
    bool m_viu = false;
};

} // namespace

class TesteEnviarAoFechar : public QObject {
    Q_OBJECT

    ServidorBackupTeste* servidor = nullptr;
    QWidget* janela = nullptr;

    // Runs the close's send; the time it took in ms.
    qint64 fechar()
    {
        QElapsedTimer t;
        t.start();
        BackupNuvem::enviarAoFechar(janela);
        return t.elapsed();
    }

private Q_SLOTS:
    void initTestCase() { CofreToken::definirPrazoJobMs(10000); }

    void init()
    {
        Sessao::detalhe::zerar();
        ApiHttp::definirTempoLimiteMs(30000);
        BackupNuvem::definirPrazoParadoMs(0);
        // A limit no send of a loaded machine reaches: only the cases about
        // the limit itself shorten it.
        BackupNuvem::definirPrazosAoFechar(60, 60000);
        QVERIFY(EstadoBackupTeste::prepararBanco());
        QVERIFY(EstadoBackupTeste::ativarAqui(kChave));
        servidor = new ServidorBackupTeste(this);
        QVERIFY(servidor->ligar());
        janela = new QWidget;
        janela->show();
    }

    void cleanup()
    {
        // No worker of one case runs into the next one's database.
        BackupNuvem::definirGanchoDoArquivo({});
        BackupNuvem::esperarPreparo();
        QCoreApplication::processEvents();
        delete janela;
        delete servidor;
        QVERIFY(!aviso());
    }

    void nadaAFazer_data()
    {
        QTest::addColumn<QString>("preparo");
        QTest::newRow("desligado") << "UPDATE meu_cadastro SET backup_nuvem_ativo = 0 WHERE id = 1";
        QTest::newRow("sem chave") << "UPDATE meu_cadastro SET backup_chave_dados = '' WHERE id = 1";
        QTest::newRow("sem token") << "token";
        QTest::newRow("só consulta") << "consulta";
    }

    void nadaAFazer()
    {
        QFETCH(QString, preparo);
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { Resposta::nenhuma() });
        if (preparo == QLatin1String("token"))
            CofreToken::definirToken(QString());
        else if (preparo == QLatin1String("consulta"))
            Sessao::detalhe::estado().somenteConsulta = true;
        else
            QVERIFY(BancoTeste::executar(preparo));
        // A limit no test outlives: a close that sent would wait for the
        // silent stand-in until the test's own time-out.
        BackupNuvem::definirPrazosAoFechar(0, 3600000);
        RegistroLog log;
        fechar();
        QTest::qWait(20);
        QVERIFY(!aviso());
        QVERIFY(servidor->pedidos().isEmpty());
        QVERIFY(log.linhas().isEmpty());
        Sessao::detalhe::estado().somenteConsulta = false;
    }

    // Sent, then unchanged: the second close ends with the outcome, sends
    // nothing, and never says it is sending, not even with no delay for the
    // notice while the copy is made and compared.
    void enviaEDepoisNada()
    {
        RegistroLog log;
        fechar();
        QCOMPARE(servidor->versoes.size(), 1);
        QVERIFY(!BackupNuvem::ultimoEnvio().isEmpty());
        // The wait ends with the outcome, far before the limit.
        BackupNuvem::definirPrazosAoFechar(0, 600000);
        EspiaDoAviso espia;
        fechar();
        QVERIFY(!espia.viu());
        QCOMPARE(servidor->versoes.size(), 1);
        QCOMPARE(servidor->pedidosPara(ServidorBackupTeste::kVersoes).size(), 1);
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    // The real notice delay: a send of about 3 s shows the notice after
    // 700 ms, not before, while it waits, and ends the wait when it reports
    // (under a limit no test outlives, so only the report can end it).
    void avisoDepoisDe700ms()
    {
        BackupNuvem::definirPrazosAoFechar(700, 3600000);
        servidor->roteirizar(
            "POST", ServidorBackupTeste::kVersoes, { Resposta::json(201, { { "id", 1 } }, 3000) });
        QElapsedTimer t;
        qint64 primeiroVisto = -1;
        QString texto;
        QStringList botoes;
        auto* espia = new QTimer(this);
        connect(espia, &QTimer::timeout, this, [&] {
            if (QDialog* d = aviso(); d && primeiroVisto < 0) {
                primeiroVisto = t.elapsed();
                texto = d->findChild<QLabel*>()->text();
                for (auto* b : d->findChildren<QPushButton*>())
                    botoes << b->text();
            }
        });
        espia->start(10);
        RegistroLog log;
        t.start();
        BackupNuvem::enviarAoFechar(janela);
        const qint64 total = t.elapsed();
        delete espia;
        QVERIFY2(primeiroVisto >= PrazosTeste::minimoDoTimer(700), qPrintable(QString::number(primeiroVisto)));
        QCOMPARE(texto, QStringLiteral("Enviando o backup para a nuvem...\nIsso leva poucos segundos."));
        QCOMPARE(botoes, QStringList { QStringLiteral("Pular desta vez") });
        // The stand-in's delay runs on a coarse timer, which may fire up to 5% early.
        QVERIFY2(total >= PrazosTeste::minimoDoTimer(3000), qPrintable(QString::number(total)));
        QVERIFY(!BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    void rapidoSemAviso()
    {
        // The copy and the sealing of a small database take far less than
        // the notice's delay, even on a loaded machine.
        BackupNuvem::definirPrazosAoFechar(2000, 5000);
        bool viu = false;
        auto* espia = new QTimer(this);
        connect(espia, &QTimer::timeout, this, [&viu] { viu = viu || aviso(); });
        espia->start(5);
        fechar();
        QTest::qWait(50);
        delete espia;
        QVERIFY(!viu);
        QCOMPARE(servidor->versoes.size(), 1);
    }

    // The skip ends the wait while the upload is held (the stand-in has the
    // whole body and keeps its answer): the abandoned upload stores nothing,
    // not even once its answer comes, and leaves no log line or file.
    void pular()
    {
        auto liberar = std::make_shared<bool>(false);
        auto entregue = std::make_shared<bool>(false);
        Resposta presa = Resposta::json(201, { { "id", 1 } });
        presa.liberarQuando = [liberar, entregue] { return *entregue = *liberar; };
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { presa });
        BackupNuvem::definirPrazosAoFechar(30, 600000);
        bool recebido = false;
        auto* clicar = new QTimer(this);
        connect(clicar, &QTimer::timeout, this, [this, clicar, &recebido] {
            recebido = !servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty();
            if (QDialog* d = aviso(); d && recebido) {
                clicar->stop();
                d->findChild<QPushButton*>()->click();
            }
        });
        clicar->start(5);
        RegistroLog log;
        const qint64 ms = fechar();
        delete clicar;
        QVERIFY(recebido);
        QVERIFY2(ms >= 30, qPrintable(QString::number(ms)));
        QVERIFY(semArquivosDeTrabalho());
        // Its answer comes to a request that is gone.
        *liberar = true;
        QVERIFY(QTest::qWaitFor([entregue] { return *entregue; }, 10000));
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    // While the copy is being made nothing is known to go out: no notice,
    // even past its delay, and the limit ends the wait. The close goes on
    // with the worker still held in the copy; once it may go on, it stops,
    // nothing is sent and no working file is left behind.
    void semAvisoDuranteACopia()
    {
        CopiaPresa copia(DbLocal::caminhoBanco());
        BackupNuvem::definirPrazosAoFechar(0, 300);
        RegistroLog log;
        EspiaDoAviso espia;
        fechar();
        QVERIFY(!espia.viu());
        // The limit may pass before a loaded machine's worker reaches the copy.
        QTRY_VERIFY_WITH_TIMEOUT(copia.presa(), PrazosTeste::kLongoMs);
        copia.soltar();
        BackupNuvem::esperarPreparo();
        QCoreApplication::processEvents();
        QVERIFY(semArquivosDeTrabalho());
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    // Once the backup file is being written the notice shows, its delay
    // long past, and "Pular desta vez" answers at once: the close returns
    // and the notice is gone while the worker is still held where it
    // writes, its working copy still there. Let go, the worker stops and
    // removes its files; nothing is sent.
    void pularSemEsperarOTrabalho()
    {
        struct Gancho {
            QSemaphore soltar;
            std::atomic<bool> preso { false };
            std::atomic<bool> passou { false };
        };
        auto gancho = std::make_shared<Gancho>();
        BackupNuvem::definirGanchoDoArquivo([gancho] {
            gancho->preso = true;
            // Bounded, so that a close that waited for the worker comes
            // back at last, and is seen to have waited.
            (void)gancho->soltar.tryAcquire(1, PrazosTeste::kLongoMs);
            gancho->passou = true;
        });
        BackupNuvem::definirPrazosAoFechar(0, 600000);
        auto* clicar = new QTimer(this);
        connect(clicar, &QTimer::timeout, this, [clicar, gancho] {
            if (QDialog* d = aviso(); d && gancho->preso) {
                clicar->stop();
                d->findChild<QPushButton*>()->click();
            }
        });
        clicar->start(0);
        RegistroLog log;
        fechar();
        delete clicar;
        QVERIFY(gancho->preso);
        QVERIFY2(!gancho->passou, "the skip waited for the worker");
        QVERIFY(!aviso());
        QVERIFY(QFileInfo::exists(arquivoDeTrabalho(".backup-copia.db")));
        gancho->soltar.release();
        BackupNuvem::esperarPreparo();
        QCoreApplication::processEvents();
        QVERIFY(gancho->passou);
        QVERIFY(semArquivosDeTrabalho());
        QVERIFY(servidor->pedidosPara(ServidorBackupTeste::kVersoes).isEmpty());
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    // A server that never answers holds the close only up to the limit:
    // the wait ends without an outcome, where the upload's own deadline
    // (30 s) would have ended it with a failure and its log line.
    void limite()
    {
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { Resposta::nenhuma() });
        BackupNuvem::definirPrazosAoFechar(60, 800);
        RegistroLog log;
        const qint64 ms = fechar();
        QVERIFY2(ms >= PrazosTeste::minimoDoTimer(800), qPrintable(QString::number(ms)));
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
        QVERIFY(!log.contem(kLinhaDeFalha));
    }

    void falhaRegistrada()
    {
        servidor->roteirizar("POST", ServidorBackupTeste::kVersoes, { Resposta::json(500, {}) });
        RegistroLog log;
        fechar();
        QVERIFY2(log.contem(kLinhaDeFalha + QStringLiteral(" \"Erro no servidor (código 500).\"")),
            qPrintable(log.linhas().join('\n')));
        QVERIFY(BackupNuvem::ultimoEnvio().isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteEnviarAoFechar)
#include "tst_enviaraofechar.moc"
