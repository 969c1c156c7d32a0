// The download of a backup version at the sizes and speeds of real lines,
// against a server streaming from a process of its own: 1 GiB goes to the
// disk with little memory and without holding the GUI thread; a line that
// drips ends with its own text, while slow but steady lines complete.
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"
#include "support/ProcessoFluxoTeste.h"

#include "app/Preferencias.h"
#include "backup/RestauracaoBackup.h"

#include <QDir>
#include <QElapsedTimer>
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
    qint64 ms = 0; // from the start of the download to its end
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
        auto relogio = std::make_shared<QElapsedTimer>();
        relogio->start();
        BackupNuvem::baixarVersao(
            &nam, QStringLiteral("tok"), id, destino(id),
            [f](qint64 r, qint64 t) {
                f->recebidos = r;
                f->total = t;
            },
            [f, relogio](bool ok, const QString& erro) {
                ++f->vezes;
                f->ok = ok;
                f->erro = erro;
                f->ms = relogio->elapsed();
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
        for (const QString& f :
            QDir(AmbienteTeste::raiz()).entryList({ QStringLiteral("baixado-*") }, QDir::Files))
            QFile::remove(AmbienteTeste::raiz() + QLatin1Char('/') + f);
    }

    // 1 GiB reaches the disk owner-only and whole, checked against its
    // digest, with the memory of a few pieces and the event loop free
    // throughout (the download's steps are each far under 100 ms; the bound
    // leaves room for a loaded machine).
    void umGiB()
    {
        const qint64 tamanho = 1024 * kMiB;
        ProcessoFluxoTeste fluxo;
        QVERIFY(ligar(fluxo, { Rota { "/v1/backup/versoes/grande", 200, tamanho, true, 0, true } }));
        MedidaTeste::zerarPicoMemoria();
        const qint64 antes = MedidaTeste::picoMemoria();
        MedidaTeste::Laco laco;
        const auto f = baixar(QStringLiteral("grande"));
        QVERIFY(QTest::qWaitFor([f] { return f->vezes > 0; }, 250000));
        const qint64 crescimento = MedidaTeste::picoMemoria() - antes;
        qInfo("1 GiB em %lld ms; pico de memória +%lld MB; maior intervalo do laço de eventos %lld ms", f->ms,
            crescimento / kMiB, laco.maiorIntervaloMs());
        QVERIFY2(f->ok, qPrintable(f->erro));
        QCOMPARE(f->recebidos, tamanho);
        QCOMPARE(f->total, tamanho);
        QVERIFY2(crescimento < 150 * kMiB, qPrintable(QString::number(crescimento)));
        QVERIFY2(laco.maiorIntervaloMs() < 1000, qPrintable(QString::number(laco.maiorIntervaloMs())));
        QVERIFY(corpoConfere(destino(QStringLiteral("grande")), tamanho));
        QCOMPARE(QFile::permissions(destino(QStringLiteral("grande"))) & 0077, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("grande")) + QStringLiteral(".parcial")));
    }

    // Three lines at once, under the real limits: one that drips a byte a
    // second (which the silence deadline alone would never end) ends with
    // the throughput text within 3 minutes, while a steady 2 KiB/s line and
    // 50 MB at 256 KiB/s, both longer than the throughput window and the
    // silence deadline, complete.
    void linhasLentas()
    {
        ProcessoFluxoTeste fluxo;
        QVERIFY(ligar(fluxo,
            { Rota { "/v1/backup/versoes/gota", 200, kMiB, true, 1, true },
                Rota { "/v1/backup/versoes/2k", 200, 400 * 1024, true, 2 * 1024, true },
                Rota { "/v1/backup/versoes/256k", 200, 50 * kMiB, true, 256 * 1024, true } }));
        const auto gota = baixar(QStringLiteral("gota"));
        const auto lenta = baixar(QStringLiteral("2k"));
        const auto media = baixar(QStringLiteral("256k"));
        QVERIFY(QTest::qWaitFor([&] { return gota->vezes && lenta->vezes && media->vezes; }, 280000));
        qInfo("gota: %lld ms; 2 KiB/s: %lld ms; 256 KiB/s: %lld ms", gota->ms, lenta->ms, media->ms);
        QVERIFY(!gota->ok);
        QVERIFY2(gota->erro.startsWith(
                     QStringLiteral("A conexão está lenta demais: em 120 s chegaram menos de 64 KB.")),
            qPrintable(gota->erro));
        QVERIFY2(gota->ms < 180000, qPrintable(QString::number(gota->ms)));
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("gota"))));
        QVERIFY(!QFileInfo::exists(destino(QStringLiteral("gota")) + QStringLiteral(".parcial")));
        QVERIFY2(lenta->ok, qPrintable(lenta->erro));
        QVERIFY(corpoConfere(destino(QStringLiteral("2k")), 400 * 1024));
        QVERIFY2(media->ok, qPrintable(media->erro));
        QVERIFY(corpoConfere(destino(QStringLiteral("256k")), 50 * kMiB));
    }
};

ORVELA_TESTE_MAIN(TesteBaixaBackup)
#include "tst_baixabackup.moc"
