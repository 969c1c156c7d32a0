#include "backup/EnvioBackup.h"

#include "app/Segredos.h"
#include "backup/ChavesBackup.h"
#include "backup/CopiaDeTrabalho.h"
#include "backup/EstadoBackup.h"
#include "backup/LinhaVersao.h"
#include "backup/PreparoEnvio.h"
#include "backup/ServidorBackup.h"
#include "db/DbLocal.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "server/Sessao.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace BackupNuvem {
namespace {

int g_prazoParadoMs = 0; // 0: the envelope's deadline

std::function<void()>& ganchoDoArquivo()
{
    static std::function<void()> g;
    return g;
}

const QString kNaoAtivado = QStringLiteral("O backup na nuvem não está ativado neste computador.");

const QString kCancelado = QStringLiteral("Envio cancelado.");

// The one preparation under way (a worker thread) and the sends waiting for
// it: two sends never meet in the working files.
struct Vez {
    QThread* linha = nullptr;
    std::shared_ptr<std::atomic<bool>> parar;
    QList<std::function<void()>> fila;
};

Vez& vez()
{
    static Vez v;
    return v;
}

// Posts the backup file `envio` (written by the preparation), read from the
// disk as it goes out.
void postar(QNetworkAccessManager* gerenciador, const QString& envio, const Preparo& preparo,
    const AoTerminarEnvio& aoTerminar)
{
    auto* arquivo = new QFile(envio);
    const bool aberto = arquivo->open(QIODevice::ReadOnly) && arquivo->size() == preparo.tamanho;
    // The open file is read to its end under any name: it leaves the folder
    // now, so it never outlives the send, however the request ends.
    QFile::remove(envio);
    if (!aberto) {
        delete arquivo;
        aoTerminar(ResultadoEnvio::Falhou, QStringLiteral("Não foi possível ler o backup cifrado."));
        return;
    }

    QNetworkRequest pedido;
    QString erro;
    if (!ApiHttp::montarPedido(QStringLiteral("/v1/backup/versoes"), &pedido, &erro)) {
        delete arquivo;
        aoTerminar(ResultadoEnvio::Falhou, textoDeErro(0, QJsonObject(), erro));
        return;
    }
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    pedido.setHeader(QNetworkRequest::ContentLengthHeader, preparo.tamanho);
    pedido.setRawHeader("X-Backup-Sha256", preparo.sha256.toLatin1());
    bool numero = false;
    const int versao = lerCampoCadastro("backup_chaveiro_versao").toInt(&numero);
    if (numero && versao > 0)
        pedido.setRawHeader("X-Backup-Chaveiro-Versao", QByteArray::number(versao));

    PedidoHttp::Limites limites = ApiHttp::limites();
    limites.prazoMs = g_prazoParadoMs > 0 ? g_prazoParadoMs : ApiHttp::tempoLimiteMs();
    limites.prazoSemProgresso = true;
    PedidoHttp::enviar(gerenciador, pedido, "POST", arquivo, limites,
        [impressao = preparo.impressao, tamanho = preparo.tamanho, aoTerminar](
            const PedidoHttp::Resposta& r) {
            if (r.status != 201) {
                aoTerminar(ResultadoEnvio::Falhou, textoDeErro(r.status, ApiHttp::corpoDe(r), r.erro));
                return;
            }
            int linhas = 0;
            if (!executarSql(QStringLiteral("UPDATE meu_cadastro SET backup_ultimo_hash = ?, "
                                            "backup_ultimo_envio = ? WHERE id = 1"),
                    { impressao, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) }, &linhas)
                || linhas != 1)
                // The server has the version; the next send just compares
                // against the older fingerprint and sends again.
                qWarning().noquote() << "[BackupNuvem] o envio foi guardado no servidor, mas não foi anotado "
                                        "neste computador";
            aoTerminar(
                ResultadoEnvio::Enviado, QStringLiteral("Backup enviado (%1 KB).").arg(kilobytes(tamanho)));
        });
}

// What the GUI thread does once the preparation has ended.
void concluir(const QPointer<QNetworkAccessManager>& guarda, const QString& envio, const Preparo& preparo,
    const AoTerminarEnvio& aoTerminar)
{
    if (!guarda || preparo.fim == Preparo::Fim::Parado) {
        QFile::remove(envio);
        aoTerminar(ResultadoEnvio::Falhou, kCancelado);
        return;
    }
    switch (preparo.fim) {
    case Preparo::Fim::SemMudanca:
        aoTerminar(ResultadoEnvio::SemMudanca, QStringLiteral("Nada mudou desde o último backup."));
        return;
    case Preparo::Fim::Falhou:
        aoTerminar(ResultadoEnvio::Falhou, preparo.erro);
        return;
    default:
        postar(guarda, envio, preparo, aoTerminar);
    }
}

// The next waiting send, once no preparation runs.
void proximaDaFila()
{
    Vez& v = vez();
    if (!v.linha && !v.fila.isEmpty())
        v.fila.takeFirst()();
}

// Runs the copy, the fingerprint and the write on a worker thread, the GUI
// thread going on with its event loop, and hands the result back there.
void prepararEmSegundoPlano(const QPointer<QNetworkAccessManager>& guarda, const QString& copia,
    const QString& envio, QByteArray chave, const QString& ultimaImpressao, bool forcar,
    const AoTerminarEnvio& aoTerminar, const std::function<void()>& aoEnviar)
{
    static const bool aoSair
        = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { esperarPreparo(); });
    Q_UNUSED(aoSair);
    Vez& v = vez();
    auto parar = std::make_shared<std::atomic<bool>>(false);
    auto preparo = std::make_shared<Preparo>();
    const QString banco = DbLocal::caminhoBanco();
    // Built here: the worker only shares it and posts it back to this
    // thread, where the manager's guard may be looked at.
    auto avisar = std::make_shared<const std::function<void()>>([guarda, aoEnviar] {
        if (guarda && aoEnviar)
            aoEnviar();
    });
    const std::function<void()> gancho = ganchoDoArquivo();
    QThread* linha = QThread::create([=]() mutable {
        const auto aoEscrever = [&avisar, &gancho] {
            QMetaObject::invokeMethod(
                qApp, [avisar] { (*avisar)(); }, Qt::QueuedConnection);
            if (gancho)
                gancho();
        };
        *preparo = prepararEnvio(banco, copia, envio, chave, ultimaImpressao, forcar, *parar, aoEscrever);
        Segredos::apagar(chave);
    });
    // A manager that goes (the window closed, the close's wait given up)
    // stops the work within a piece.
    const QMetaObject::Connection aoSumir = QObject::connect(
        guarda, &QObject::destroyed, linha, [parar] { parar->store(true); }, Qt::DirectConnection);
    QObject::connect(linha, &QThread::finished, linha, [linha, aoSumir, guarda, envio, preparo, aoTerminar] {
        QObject::disconnect(aoSumir);
        linha->deleteLater();
        Vez& v = vez();
        v.linha = nullptr;
        v.parar.reset();
        concluir(guarda, envio, *preparo, aoTerminar);
        proximaDaFila();
    });
    v.linha = linha;
    v.parar = parar;
    linha->start();
}

void enviarAgora(QPointer<QNetworkAccessManager> guarda, bool forcar, const AoTerminarEnvio& aoTerminar,
    const std::function<void()>& aoEnviar)
{
    if (vez().linha) {
        vez().fila.append(
            [guarda, forcar, aoTerminar, aoEnviar] { enviarAgora(guarda, forcar, aoTerminar, aoEnviar); });
        return;
    }
    if (!guarda) {
        aoTerminar(ResultadoEnvio::Falhou, kCancelado);
        return;
    }
    if (Sessao::somenteConsulta()) {
        aoTerminar(ResultadoEnvio::Falhou,
            QStringLiteral(
                "Este computador está só para consulta: o backup é enviado pelo computador que está "
                "com o consultório."));
        return;
    }
    QByteArray chave = chaveDados();
    if (tokenApi().isEmpty() || chave.size() != 32) {
        Segredos::soltar(chave);
        aoTerminar(ResultadoEnvio::Falhou, kNaoAtivado);
        return;
    }

    const QString pasta = QFileInfo(DbLocal::caminhoBanco()).absolutePath();
    const QString copia = caminhoCopiaDeTrabalho();
    const QString envio = pasta + QStringLiteral("/.backup-envio.bin");
    for (const QString& trabalho : { copia, envio }) {
        if (!apagarTrabalho(trabalho)) {
            Segredos::soltar(chave);
            aoTerminar(ResultadoEnvio::Falhou,
                QStringLiteral(
                    "Não foi possível copiar o banco: o arquivo de trabalho %1 não pôde ser apagado.")
                    .arg(trabalho));
            return;
        }
    }
    prepararEmSegundoPlano(
        guarda, copia, envio, chave, lerCampoCadastro("backup_ultimo_hash"), forcar, aoTerminar, aoEnviar);
    Segredos::soltar(chave);
}

} // namespace

void definirPrazoParadoMs(int ms)
{
    g_prazoParadoMs = ms;
}

void definirGanchoDoArquivo(std::function<void()> gancho)
{
    ganchoDoArquivo() = std::move(gancho);
}

void enviar(QNetworkAccessManager* gerenciador, bool forcar, AoTerminarEnvio aoTerminar,
    std::function<void()> aoEnviar)
{
    QPointer<QNetworkAccessManager> guarda(gerenciador);
    Sessao::garantir(
        [guarda, forcar, aoTerminar, aoEnviar](bool) { enviarAgora(guarda, forcar, aoTerminar, aoEnviar); });
}

void pararPreparo()
{
    Vez& v = vez();
    if (v.linha)
        v.parar->store(true);
}

void esperarPreparo()
{
    pararPreparo();
    if (QThread* linha = vez().linha)
        linha->wait();
}

} // namespace BackupNuvem
