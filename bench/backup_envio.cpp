// A whole unforced cloud backup of a practice database of about 100 MB, up to
// the loopback backup service's 201, step by step and in total, next to the
// bare lower bound of the same steps on the same data: VACUUM INTO through
// sqlite3's C API, a bare scan of every row, raw compression and secret
// stream, one call of OpenSSL's SHA-256 and a bare POST of the same bytes
// (the target: the whole send under 1.5 times the bound). Both sides wait
// for replies in an event loop, as the program does. Then the path of a send
// that finds nothing changed, which every close runs.
#include "BancoBackup.h"
#include "Medida.h"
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
#include "support/ServidorBackupTeste.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <openssl/evp.h>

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

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    // Never the user's own secret store: the keys fall back to their files.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    CofreToken::definirPrazoJobMs(2000);
    if (sodium_init() < 0 || !EstadoBackupTeste::prepararBanco() || !semear()
        || !EstadoBackupTeste::ativarAqui(kChave, 1)) {
        std::printf("banco não preparado\n");
        return 1;
    }
    ServidorBackupTeste servidor;
    if (!servidor.ligar())
        return 1;
    QNetworkAccessManager nam;
    const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
    const QString copia = pasta + QStringLiteral("/bench-copia.db");
    const QString cifrado = pasta + QStringLiteral("/bench-envio.bin");
    const QString nu = pasta + QStringLiteral("/bench-nu.bin");
    const int vezes = 3;
    std::printf("banco: %.1f MB\n", double(QFileInfo(DbLocal::caminhoBanco()).size()) / 1048576.0);

    const auto esquecer = [&servidor] {
        (void)BancoTeste::executar(
            QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = '' WHERE id = 1"));
        servidor.versoes.clear();
    };
    bool ok = true;
    const Medida::Tempos total = Medida::medir(
        vezes, [&] { ok = enviarEsperando(&nam, BackupNuvem::ResultadoEnvio::Enviado) && ok; }, esquecer);
    std::printf("arquivo do backup: %.1f MB\n",
        servidor.versoes.isEmpty() ? 0.0 : double(servidor.versoes.last().corpo.size()) / 1048576.0);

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
    const Medida::Tempos postN = Medida::medir(
        vezes, [&] { postarNu(&nam, servidor.url() + ServidorBackupTeste::kVersoes, corpo); });

    Medida::linha("VACUUM INTO", copiaP, copiaN, "-");
    Medida::linha("impressão do banco / varredura nua", impressaoP, impressaoN, "-");
    Medida::linha("cifrarArquivo / zlib + secretstream nus", cifraP, cifraN, "-");
    Medida::linha("SHA-256", shaP, shaN, "-");
    Medida::linha("POST", postP, postN, "-");
    const Medida::Tempos nuTotal { copiaN.minimo + impressaoN.minimo + cifraN.minimo + shaN.minimo
            + postN.minimo,
        copiaN.mediana + impressaoN.mediana + cifraN.mediana + shaN.mediana + postN.mediana };
    const bool dentro = Medida::imprimir("envio inteiro até o 201", total, nuTotal, 1.5);

    // Nothing changed: the copy and the fingerprint, no upload.
    const Medida::Tempos igual = Medida::medir(
        vezes, [&] { ok = enviarEsperando(&nam, BackupNuvem::ResultadoEnvio::SemMudanca) && ok; });
    const Medida::Tempos igualN { copiaN.minimo + impressaoN.minimo, copiaN.mediana + impressaoN.mediana };
    Medida::linha("envio sem mudança (a cada fechamento)", igual, igualN, "-");
    for (const QString& f : { copia, cifrado, nu })
        QFile::remove(f);
    AmbienteTeste::limparDados();
    return ok && dentro ? 0 : 1;
}
