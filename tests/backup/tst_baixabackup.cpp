// The download of a backup version at the sizes and speeds of real lines,
// against a server streaming from a process of its own: 1 GiB goes to the
// disk with little memory; a line that drips ends with its own text, while
// slow but steady lines complete. How long the event loop stands still
// during the download is measured by bench_baixa_backup.
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"
#include "support/ProcessoFluxoTeste.h"

#include "app/Preferencias.h"
#include "backup/RestauracaoBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

using Rota = ServidorFluxoTeste::Rota;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct Fim {
    int vezes = 0;
    bool ok = false;
    QString erro;
    qint64 recebidos = 0;
    qint64 total = 0;
};

QString destino(const QString& id)
{
    return AmbienteTeste::raiz() + QStringLiteral("/baixado-") + id + QStringLiteral(".bin");
}

// Whether `arquivo` holds the stand-in's body of `tamanho` bytes, looked at
// in a few places (a whole reading of 1 GiB would only cost time).
bool corpoConfere(const QString& arquivo, qint64 tamanho)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() != tamanho)
        return false;
    for (const qint64 pos : { qint64(0), tamanho / 3 + 12345, tamanho - 4096 }) {
        const qint64 n = qMin<qint64>(4096, tamanho - pos);
        if (!f.seek(pos) || f.read(n) != ServidorFluxoTeste::corpoEm(pos, n))
            return false;
    }
    return true;
}

} // namespace

class TesteBaixaBackup : public QObject {
    Q_OBJECT

    QNetworkAccessManager nam;

    std::shared_ptr<Fim> baixar(const QString& id)
    {
        auto f = std::make_shared<Fim>();
        BackupNuvem::baixarVersao(
            &nam, QStringLiteral("tok"), id, destino(id),
            [f](qint64 r, qint64 t) {
                f->recebidos = r;
                f->total = t;
            },
            [f](bool ok, const QString& erro) {
                ++f->vezes;
                f->ok = ok;
                f->erro = erro;
            });
        return f;
    }

    bool ligar(ProcessoFluxoTeste& fluxo, const QList<Rota>& rotas)
    {
        QString erro;
        if (!fluxo.iniciar(rotas, false, &erro)) {
            qWarning() << erro;
            return false;
        }
        Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), fluxo.url());
        return true;
    }

private Q_SLOTS:
    void cleanup()
    {
        BackupNuvem::definirLimitesDownload(0, 0);
        for (const QString& f :
            QDir(AmbienteTeste::raiz()).entryList({ QStringLiteral("baixado-*") }, QDir::Files))
            QFile::remove(AmbienteTeste::raiz() + QLatin1Char('/') + f);
    }

    // 1 GiB reaches the disk owner-only and whole, checked against its
    // digest, with the memory of a few pieces.
    void umGiB()
    {
        const qint64 tamanho = 1024 * kMiB;
        ProcessoFluxoTeste fluxo;
        QVERIFY(ligar(fluxo, { Rota { "/v1/backup/versoes/grande", 200, tamanho, true, 0, true } }));
        MedidaTeste::zerarPicoMemoria();
        const qint64 antes = MedidaTeste::picoMemoria();
        const auto f = baixar(QStringLiteral("grande"));
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 250000));
        const qint64 crescimento = MedidaTeste::picoMemoria() - antes;
        qInfo("1 GiB; pico de memória +%lld MB", crescimento / kMiB);
        QVERIFY2(f->ok, qPrintable(f->erro));
        QCOMPARE(f->recebidos, tamanho);
        QCOMPARE(f->total, tamanho);
        QVERIFY2(crescimento < 150 * kMiB, qPrintable(QString::number(crescimento)));
        QVERIFY(corpoConfere(destino(QStringLiteral("grande")), tamanho));
        QCOMPARE(QFile::permissions(destino(QStringLiteral("grande"))) & 0077, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("grande")) + QStringLiteral(".parcial")));
    }

    // The program's rule for a slow line: the download ends when fewer than
    // 64 KiB arrive in any 120 s, and nothing moving for the silence
    // deadline ends it too.
    void regraDaLinhaLenta()
    {
        const PedidoHttp::Limites limites = BackupNuvem::limitesDownload();
        QCOMPARE(limites.janelaVazaoMs, 120000);
        QCOMPARE(limites.minimoNaJanela, 64 * 1024);
        QVERIFY(limites.prazoSemProgresso);
    }

    // Three lines at once, under that rule scaled down (a window of 6 s and
    // 4 KiB, a silence deadline of 4 s) so it runs in seconds: one that
    // drips ten bytes a second (which the silence deadline alone would never
    // end) ends with the throughput text, while a steady 2 KiB/s line and
    // 2.5 MiB at 256 KiB/s, both longer than the window and the silence
    // deadline, complete. Each steady line brings several times the window's
    // least, so a loaded machine's pauses do not end it.
    void linhasLentas()
    {
        BackupNuvem::definirLimitesDownload(4000, 0, 6000, 4 * 1024);
        ProcessoFluxoTeste fluxo;
        QVERIFY(ligar(fluxo,
            { Rota { "/v1/backup/versoes/gota", 200, kMiB, true, 10, true },
                Rota { "/v1/backup/versoes/2k", 200, 20 * 1024, true, 2 * 1024, true },
                Rota { "/v1/backup/versoes/256k", 200, 5 * kMiB / 2, true, 256 * 1024, true } }));
        const auto gota = baixar(QStringLiteral("gota"));
        const auto lenta = baixar(QStringLiteral("2k"));
        const auto media = baixar(QStringLiteral("256k"));
        QVERIFY(QTest::qWaitFor([&] { return gota->vezes && lenta->vezes && media->vezes; }, 280000));
        QVERIFY(!gota->ok);
        QVERIFY2(gota->erro.startsWith(
                     QStringLiteral("A conexão está lenta demais: em 6 s chegaram menos de 4 KB.")),
            qPrintable(gota->erro));
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("gota"))));
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("gota")) + QStringLiteral(".parcial")));
        QVERIFY2(lenta->ok, qPrintable(lenta->erro));
        QVERIFY(corpoConfere(destino(QStringLiteral("2k")), 20 * 1024));
        QVERIFY2(media->ok, qPrintable(media->erro));
        QVERIFY(corpoConfere(destino(QStringLiteral("256k")), 5 * kMiB / 2));
    }
};

ORVELA_TESTE_MAIN(TesteBaixaBackup)
#include "tst_baixabackup.moc"
