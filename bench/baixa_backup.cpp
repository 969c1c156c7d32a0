// The download of a 1 GiB backup version from a server streaming in a
// process of its own, as the recovery screen runs it: its time next to the
// bare bound of the same bytes taken from a plain request into a file with
// their SHA-256, the longest stretch the event loop went without turning
// against the 1 s a window may freeze at most, and the growth of peak memory.
#include "Medida.h"
#include "app/Preferencias.h"
#include "backup/RestauracaoBackup.h"
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"
#include "support/ProcessoFluxoTeste.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <openssl/evp.h>

namespace {

constexpr qint64 kTamanho = qint64(1024) * 1024 * 1024;
constexpr int kRodadas = 3;

QString destino()
{
    return AmbienteTeste::raiz() + QStringLiteral("/baixado.bin");
}

void esperar(const bool& fim)
{
    if (!QTest::qWaitFor([&fim] { return fim; }, 600000))
        std::printf("o download não terminou\n");
}

// The program's download: the stand-in's digest checked, the file put in place.
void baixar(QNetworkAccessManager* nam, qint64* maiorLacunaMs)
{
    bool fim = false;
    const MedidaTeste::Laco laco;
    BackupNuvem::baixarVersao(nam, QStringLiteral("tok"), QStringLiteral("grande"), destino(), {},
        [&fim](bool ok, const QString& erro) {
            if (!ok)
                std::printf("falhou: %s\n", qPrintable(erro));
            fim = true;
        });
    esperar(fim);
    *maiorLacunaMs = qMax(*maiorLacunaMs, laco.maiorIntervaloMs());
    QFile::remove(destino());
}

// The least any download of it does: read the body as it comes, digest it
// and write it to a file.
void baixarNu(QNetworkAccessManager* nam, const QString& url)
{
    QFile arquivo(destino());
    if (!arquivo.open(QIODevice::WriteOnly))
        std::printf("não abriu %s\n", qPrintable(destino()));
    EVP_MD_CTX* sha = EVP_MD_CTX_new();
    EVP_DigestInit_ex(sha, EVP_sha256(), nullptr);
    QNetworkRequest pedido { QUrl(url + QStringLiteral("/v1/backup/versoes/grande")) };
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* r = nam->get(pedido);
    r->setReadBufferSize(2 * 1024 * 1024);
    bool fim = false;
    const auto ler = [r, sha, &arquivo] {
        while (r->bytesAvailable() > 0) {
            const QByteArray pedaco = r->read(2 * 1024 * 1024);
            EVP_DigestUpdate(sha, pedaco.constData(), size_t(pedaco.size()));
            arquivo.write(pedaco);
        }
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, ler);
    QObject::connect(r, &QNetworkReply::finished, r, [r, ler, &fim] {
        ler();
        fim = true;
    });
    esperar(fim);
    unsigned char digesto[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(sha, digesto, &n);
    EVP_MD_CTX_free(sha);
    arquivo.close();
    delete r;
    QFile::remove(destino());
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    AmbienteTeste::aposCriarAplicacao();
    ProcessoFluxoTeste fluxo;
    QString erro;
    if (!fluxo.iniciar(
            { ServidorFluxoTeste::Rota { "/v1/backup/versoes/grande", 200, kTamanho, true, 0, true } }, false,
            &erro)) {
        std::printf("o servidor de teste não subiu: %s\n", qPrintable(erro));
        return 1;
    }
    Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), fluxo.url());
    QNetworkAccessManager nam;
    qint64 lacunaMs = 0;
    MedidaTeste::zerarPicoMemoria();
    const qint64 antes = MedidaTeste::picoMemoria();
    const Medida::Par par = Medida::medirAlternando(
        kRodadas, [&] { baixar(&nam, &lacunaMs); }, [&] { baixarNu(&nam, fluxo.url()); });
    Medida::imprimir("download de 1 GiB", par.produto, par.limite, 1.5);
    std::printf("maior intervalo do laço de eventos %lld ms (meta < 1000 ms); pico de memória +%lld MB\n",
        lacunaMs, (MedidaTeste::picoMemoria() - antes) / (1024 * 1024));
    AmbienteTeste::limparDados();
    return 0;
}
