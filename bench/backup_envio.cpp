// A whole unforced cloud backup of a practice database of about 100 MB (or
// the size in MB given as the argument), up to the loopback backup service's
// 201, step by step and in total, next to the bare lower bound of the same
// steps on the same data: VACUUM INTO through sqlite3's C API, a bare scan of
// every row, raw compression and secret stream, one call of OpenSSL's SHA-256
// and a bare POST of the same bytes (the target: the whole send under 1.5
// times the bound). Both sides wait for replies in an event loop, as the
// program does. Beside them, what the user meets during a send: the growth of
// the peak memory (target under 64 MiB) and the longest stretch in which the
// GUI thread's event loop ran nothing (target under 200 ms). The service runs
// in a process of its own, so that the body it takes in is not counted here.
// Then the path of a send that finds nothing changed, which every close runs.
#include "BancoBackup.h"
#include "Medida.h"
#include "app/Preferencias.h"
#include "app/Resumo.h"
#include "backup/ArquivoBackup.h"
#include "backup/EnvioBackup.h"
#include "backup/ImpressaoBanco.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/PedidoHttp.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/EstadoBackupTeste.h"
#include "support/MedidaTeste.h"
#include "support/ServidorBackupTeste.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <csignal>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace BancoBackup;

namespace {

const QByteArray kChave(32, '\x42');

// Waits in an event loop of its own, as the program does, until `fim` is
// set by the work's callback (which calls `sair`): a loop that checked now
// and then would time its own sleeps.
bool esperar(const std::function<void(const std::function<void()>& sair)>& trabalho)
{
    QEventLoop laco;
    bool fim = false;
    QTimer prazo;
    prazo.setSingleShot(true);
    QObject::connect(&prazo, &QTimer::timeout, &laco, &QEventLoop::quit);
    prazo.start(600000);
    trabalho([&] {
        fim = true;
        laco.quit();
    });
    if (!fim)
        laco.exec();
    return fim;
}

bool enviarEsperando(QNetworkAccessManager* nam, BackupNuvem::ResultadoEnvio esperado)
{
    bool certo = false;
    const bool fim = esperar([&](const std::function<void()>& sair) {
        BackupNuvem::enviar(nam, false, [&, sair](BackupNuvem::ResultadoEnvio r, const QString& m) {
            certo = r == esperado;
            if (!certo)
                std::printf("envio: %s\n", qPrintable(m));
            sair();
        });
    });
    return fim && certo;
}

// One call of OpenSSL's digest, the fastest SHA-256 on this machine.
QByteArray sha256Nu(const QByteArray& dados)
{
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_Digest(dados.constData(), size_t(dados.size()), resumo, &tamanho, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(resumo), int(tamanho));
}

void vacuoNu(const QString& destino)
{
    QFile::remove(destino);
    sqlite3* db = nullptr;
    sqlite3_open_v2(DbLocal::caminhoBanco().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    const QByteArray d = destino.toUtf8();
    sqlite3_bind_text(st, 1, d.constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        std::printf("VACUUM INTO nu: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void postarNu(QNetworkAccessManager* nam, const QString& url, const QByteArray& corpo)
{
    QNetworkRequest r { QUrl(url) };
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    r.setRawHeader("Authorization", "Bearer tok-teste");
    r.setRawHeader("X-Backup-Sha256", sha256Nu(corpo).toHex());
    QNetworkReply* resposta = nullptr;
    if (!esperar([&](const std::function<void()>& sair) {
            resposta = nam->post(r, corpo);
            QObject::connect(resposta, &QNetworkReply::finished, sair);
        }))
        std::printf("POST nu: sem resposta\n");
    if (resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
        std::printf("POST nu: %s\n", resposta->readAll().constData());
    delete resposta;
}

// The backup service in a child process: the badge, and uploads checked
// (size and SHA-256) and answered 201 without being kept. Its port, or 0.
quint16 servidorEmOutroProcesso(int argc, char** argv, pid_t* filho)
{
    int canal[2];
    if (pipe(canal) != 0)
        return 0;
    *filho = fork();
    if (*filho == 0) {
        close(canal[0]);
        QCoreApplication app(argc, argv);
        ServidorApiTeste servidor;
        if (!servidor.iniciar())
            _exit(1);
        servidor.concederCracha();
        servidor.quandoTratar(
            "POST", ServidorBackupTeste::kVersoes, [&servidor](const ServidorHttpTeste::Pedido& p) {
                const bool inteiro = p.cabecalho("Content-Length").toLongLong() == p.corpo.size()
                    && p.cabecalho("X-Backup-Sha256") == sha256Nu(p.corpo).toHex();
                servidor.limparPedidos();
                return inteiro ? ServidorHttpTeste::Resposta::json(201, { { "id", 1 } })
                               : ServidorApiTeste::erro(400, "sha256_divergente");
            });
        const quint16 porta = quint16(QUrl(servidor.url()).port());
        if (write(canal[1], &porta, sizeof porta) != sizeof porta)
            _exit(1);
        close(canal[1]);
        app.exec();
        _exit(0);
    }
    close(canal[1]);
    quint16 porta = 0;
    if (*filho < 0 || read(canal[0], &porta, sizeof porta) != sizeof porta)
        porta = 0;
    close(canal[0]);
    return porta;
}

// One send as the user meets it: its time, the growth of the peak memory
// over what was resident before it, and the longest stretch of the event
// loop without a turn.
struct Vivido {
    double ms = 0;
    qint64 memoria = 0;
    qint64 maiorParadaMs = 0;
    bool ok = false;
};

Vivido viver(QNetworkAccessManager* nam, BackupNuvem::ResultadoEnvio esperado)
{
    Vivido v;
    v.memoria = MedidaTeste::crescimentoDoPico([&] {
        MedidaTeste::Laco laco;
        QElapsedTimer t;
        t.start();
        v.ok = enviarEsperando(nam, esperado);
        v.ms = double(t.nsecsElapsed()) / 1e6;
        v.maiorParadaMs = laco.maiorIntervaloMs();
    });
    return v;
}

void imprimirVivido(const char* figura, const Vivido& v)
{
    std::printf("%-44s %9.0f ms | pico de memória +%.1f MiB (meta < 64) | maior parada do laço %lld ms "
                "(meta < 200)\n",
        figura, v.ms, double(v.memoria) / 1048576.0, v.maiorParadaMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    // Never the user's own secret store: the keys fall back to their files.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    pid_t filho = -1;
    const quint16 porta = servidorEmOutroProcesso(argc, argv, &filho);
    if (porta == 0) {
        std::printf("serviço não iniciado\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const qint64 alvo = argc > 1 ? QByteArray(argv[1]).toLongLong() * 1024 * 1024 : kTamanhoAlvo;
    CofreToken::definirPrazoJobMs(2000);
    if (sodium_init() < 0 || !EstadoBackupTeste::prepararBanco() || !semear(alvo)
        || !EstadoBackupTeste::ativarAqui(kChave, 1)) {
        std::printf("banco não preparado\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(porta);
    Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), url);
    QNetworkAccessManager nam;
    const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
    const QString copia = pasta + QStringLiteral("/bench-copia.db");
    const QString cifrado = pasta + QStringLiteral("/bench-envio.bin");
    const QString nu = pasta + QStringLiteral("/bench-nu.bin");
    const int vezes = 3;
    std::printf("banco: %.1f MB\n", double(QFileInfo(DbLocal::caminhoBanco()).size()) / 1048576.0);

    const auto esquecer = [] {
        (void)BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = '' WHERE id = 1"));
    };
    bool ok = true;
    // The first send, as the user meets it; then the time of several.
    esquecer();
    const Vivido vivido = viver(&nam, BackupNuvem::ResultadoEnvio::Enviado);
    ok = vivido.ok;
    const Medida::Tempos total = Medida::medir(
        vezes, [&] { ok = enviarEsperando(&nam, BackupNuvem::ResultadoEnvio::Enviado) && ok; }, esquecer);

    // The same steps one by one, each beside its bare bound.
    const Medida::Tempos copiaP = Medida::medir(
        vezes,
        [&] {
            QSqlQuery q;
            q.exec(QStringLiteral("VACUUM INTO '%1'").arg(copia));
        },
        [&] { QFile::remove(copia); });
    const Medida::Tempos copiaN = Medida::medir(vezes, [&] { vacuoNu(copia); });
    const Medida::Tempos impressaoP = Medida::medir(vezes, [&] { BackupNuvem::impressaoDoBanco(copia); });
    const Medida::Tempos impressaoN = Medida::medir(vezes, [&] { varreduraNua(copia); });
    const Medida::Tempos cifraP
        = Medida::medir(vezes, [&] { ok = BackupNuvem::cifrarArquivo(copia, cifrado, kChave) && ok; });
    const Medida::Tempos cifraN = Medida::medir(vezes, [&] { ok = cifrarNu(copia, nu, kChave) && ok; });
    const QByteArray corpo = lerTudo(cifrado);
    std::printf("arquivo do backup: %.1f MB\n", double(corpo.size()) / 1048576.0);
    const Medida::Tempos shaP = Medida::medir(vezes, [&] { Resumo::sha256(corpo); });
    const Medida::Tempos shaN = Medida::medir(vezes, [&] { sha256Nu(corpo); });
    const Medida::Tempos postP = Medida::medir(vezes, [&] {
        QNetworkRequest r;
        ApiHttp::montarPedido(QStringLiteral("/v1/backup/versoes"), &r);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        r.setRawHeader("X-Backup-Sha256", Resumo::sha256(corpo).toHex());
        if (!esperar([&](const std::function<void()>& sair) {
                PedidoHttp::enviar(&nam, r, "POST", corpo, ApiHttp::limites(),
                    [sair](const PedidoHttp::Resposta&) { sair(); });
            }))
            std::printf("envio nu: sem resposta\n");
    });
    const Medida::Tempos postN
        = Medida::medir(vezes, [&] { postarNu(&nam, url + ServidorBackupTeste::kVersoes, corpo); });

    Medida::linha("VACUUM INTO", copiaP, copiaN, "-");
    Medida::linha("impressão do banco / varredura nua", impressaoP, impressaoN, "-");
    Medida::linha("cifrarArquivo / zlib + secretstream nus", cifraP, cifraN, "-");
    Medida::linha("SHA-256", shaP, shaN, "-");
    Medida::linha("POST", postP, postN, "-");
    const Medida::Tempos nuTotal { copiaN.minimo + impressaoN.minimo + cifraN.minimo + shaN.minimo
            + postN.minimo,
        copiaN.mediana + impressaoN.mediana + cifraN.mediana + shaN.mediana + postN.mediana };
    const bool dentro = Medida::imprimir("envio inteiro até o 201", total, nuTotal, 1.5);
    imprimirVivido("envio inteiro, como o usuário o vive", vivido);

    // Nothing changed: the copy and the fingerprint, no upload.
    const Vivido igualVivido = viver(&nam, BackupNuvem::ResultadoEnvio::SemMudanca);
    const Medida::Tempos igual = Medida::medir(
        vezes, [&] { ok = enviarEsperando(&nam, BackupNuvem::ResultadoEnvio::SemMudanca) && ok; });
    const Medida::Tempos igualN { copiaN.minimo + impressaoN.minimo, copiaN.mediana + impressaoN.mediana };
    Medida::linha("envio sem mudança (a cada fechamento)", igual, igualN, "-");
    imprimirVivido("envio sem mudança, como o usuário o vive", igualVivido);
    for (const QString& f : { copia, cifrado, nu })
        QFile::remove(f);
    AmbienteTeste::limparDados();
    kill(filho, SIGTERM);
    waitpid(filho, nullptr, 0);
    const bool vivoDentro = vivido.memoria < 64 * 1048576LL && vivido.maiorParadaMs < 200
        && igualVivido.memoria < 64 * 1048576LL && igualVivido.maiorParadaMs < 200;
    return ok && igualVivido.ok && dentro && vivoDentro ? 0 : 1;
}
