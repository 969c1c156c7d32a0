/*
 * Builds one agenda text for all phones, seals a copy per phone and sends it by PUT. The timers
 * set in iniciar call enviarRetratos, which goes through Sessao::garantir to executarEnvio; that
 * one compares digests, then enviarATodos calls enviarRetrato for each phone. The close path,
 * enviarAoFechar, reuses these last two steps and waits in a local event loop. The passes share
 * one Estado with the network manager, the last digest and time, and the delays.
 */
#include "phones/EnvioCelular.h"

#include "app/Relogio.h"
#include "app/Resumo.h"
#include "phones/RetratoCelular.h"
#include "phones/SeloCelular.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "server/Sessao.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace AgendaCelular {
namespace {

struct Estado {
    QNetworkAccessManager* rede = nullptr; // lives until the program exits
    QByteArray ultimoDigest;
    qint64 ultimoEnvioMs = 0;
    // iniciar reads the first two delays once, so definirPrazos must come before it to change
    // them; fecharMs is read at each close.
    int primeiroMs = 8000;
    int periodoMs = 60000;
    int fecharMs = 5000;
};

Estado& estado()
{
    static Estado e;
    return e;
}

// 30 minutes. With the 60000 ms period, an unchanged document goes out at about every 30th pass.
constexpr qint64 kReenvioSemMudancaMs = 1800000;

bool podeEnviar()
{
    return !tokenApi().isEmpty() && !Sessao::somenteConsulta() && !listarCelulares().isEmpty();
}

QNetworkAccessManager* rede()
{
    Estado& e = estado();
    if (!e.rede)
        e.rede = new QNetworkAccessManager;
    return e.rede;
}

QString geradoEm(const QDateTime& agora)
{
    // The explicit offset makes Qt write it out, as in "T14:30:00-03:00"; a plain local time would
    // come out without one.
    return agora.toOffsetFromUtc(agora.offsetFromUtc()).toString(Qt::ISODate);
}

// Uploads to every phone; the replies that went out.
QList<QNetworkReply*> enviarATodos(const TextoDoRetrato& retrato, const QString& carimbo)
{
    QList<QNetworkReply*> respostas;
    for (const Celular& c : listarCelulares()) {
        // A phone whose copy could not be sealed or addressed gives null and is left out; the
        // others still get theirs.
        if (QNetworkReply* r = enviarRetrato(c, retrato.doCelular(carimbo, c)))
            respostas.append(r);
    }
    return respostas;
}

} // namespace

void definirPrazos(int primeiroMs, int periodoMs, int fecharMs)
{
    Estado& e = estado();
    if (primeiroMs > 0)
        e.primeiroMs = primeiroMs;
    if (periodoMs > 0)
        e.periodoMs = periodoMs;
    if (fecharMs > 0)
        e.fecharMs = fecharMs;
}

void esquecerUltimoEnvio()
{
    estado().ultimoDigest.clear();
}

void iniciar(QObject* dono)
{
    auto* periodo = new QTimer(dono);
    periodo->setInterval(estado().periodoMs);
    QObject::connect(periodo, &QTimer::timeout, [] { enviarRetratos(false); });
    periodo->start();
    QTimer::singleShot(estado().primeiroMs, dono, [] { enviarRetratos(true); });
}

void enviarRetratos(bool forcar)
{
    if (!podeEnviar())
        return;
    Sessao::garantir([forcar](bool sim) {
        if (sim)
            executarEnvio(forcar);
    });
}

void executarEnvio(bool forcar)
{
    // Asked again because the badge answer may come later, when the token or the last phone is
    // already gone.
    if (!podeEnviar())
        return;
    rede();
    const TextoDoRetrato retrato = montarRetrato();
    // Digest of the text common to all phones. doCelular adds the time stamp afterwards; inside
    // the digest it would make each pass look like a change.
    const QByteArray digest = Resumo::sha256(retrato.texto());
    const QDateTime agora = Relogio::agora();
    const qint64 agoraMs = agora.toMSecsSinceEpoch();
    Estado& e = estado();
    // Sent at 10:00 and unchanged: at 10:29 the difference is 1740000 ms and the pass stops; at
    // 10:30 it is 1800000, no longer below the limit, and the copy goes out.
    if (!forcar && digest == e.ultimoDigest && agoraMs - e.ultimoEnvioMs < kReenvioSemMudancaMs)
        return;
    enviarATodos(retrato, geradoEm(agora));
    e.ultimoDigest = digest;
    e.ultimoEnvioMs = agoraMs;
}

QNetworkReply* enviarRetrato(const Celular& celular, const QByteArray& texto)
{
    QString erro;
    const QByteArray corpo = selarRetrato(celular.chave, celular.celularId, texto, &erro);
    if (corpo.isEmpty()) {
        qWarning().noquote() << "[AgendaCelular] celular" << celular.celularId << "deixado de fora:" << erro;
        return nullptr;
    }
    // The id comes from the server: it goes out as one path segment, so no
    // "/", "?" or ".." in it can point the upload elsewhere.
    QString caminho;
    QNetworkRequest pedido;
    if (!ApiHttp::caminhoCom(QStringLiteral("/v1/celulares/"), celular.celularId, &caminho)
        || !ApiHttp::montarPedido(caminho + QStringLiteral("/retrato"), &pedido, &erro)) {
        qWarning().noquote() << "[AgendaCelular] retrato não enviado ao celular" << celular.celularId << erro;
        return nullptr;
    }
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    pedido.setHeader(QNetworkRequest::ContentLengthHeader, corpo.size());
    pedido.setRawHeader("X-Retrato-Versao", "1");
    // Taken over the sealed bytes, the ones in the body, not over the plain text.
    pedido.setRawHeader("X-Retrato-Sha256", Resumo::sha256(corpo).toHex());
    const QString id = celular.celularId;
    return PedidoHttp::enviar(
        rede(), pedido, "PUT", corpo, ApiHttp::limites(), [id](const PedidoHttp::Resposta& r) {
            // A 404 is taken as the phone no longer existing on the server, so it is removed here
            // too; other failures keep it for later passes.
            if (r.status == 404) {
                removerCelular(id);
            } else if (r.status != 200) {
                qWarning() << "[AgendaCelular] retrato não enviado ao celular" << id << "status" << r.status;
            }
        });
}

void enviarAoFechar()
{
    if (!podeEnviar())
        return;
    rede();
    QList<QPointer<QNetworkReply>> respostas;
    for (QNetworkReply* r : enviarATodos(montarRetrato(), geradoEm(Relogio::agora())))
        respostas.append(r);
    if (respostas.isEmpty())
        return;
    QEventLoop laco;
    auto faltam = std::make_shared<int>(0);
    for (const QPointer<QNetworkReply>& r : respostas) {
        if (!r)
            continue;
        ++*faltam;
        // The count follows destroyed, not finished, so the wait depends on replies being deleted
        // once they end. With the loop as context, a reply deleted after the deadline does not
        // touch a loop that is gone.
        QObject::connect(r, &QObject::destroyed, &laco, [faltam, &laco] {
            if (--*faltam == 0)
                laco.quit();
        });
    }
    if (*faltam == 0)
        return;
    QTimer::singleShot(estado().fecharMs, &laco, &QEventLoop::quit);
    laco.exec();
}

QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede)
{
    const QString erro = corpo.value(QStringLiteral("erro")).toString();
    const QString semServidor = ApiHttp::textoSemServidor(status, corpo, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    if (erro == QLatin1String("limite_celulares"))
        return QStringLiteral("O limite de %1 celulares conectados foi atingido. Desconecte algum antes.")
            .arg(corpo.value(QStringLiteral("limite")).toInt(5));
    // Tested before the general 429 below, which would hide this text if the server sends the code
    // with that status.
    if (erro == QLatin1String("muitos_pareamentos"))
        return QStringLiteral(
            "Muitos códigos gerados em pouco tempo. Aguarde alguns minutos e tente de novo.");
    if (erro == QLatin1String("consultorio_inativo"))
        return QStringLiteral("Este consultório está inativo no servidor.");
    if (status == 429 || erro == QLatin1String("muitas_requisicoes"))
        return QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos.");
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

} // namespace AgendaCelular
