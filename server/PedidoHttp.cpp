#include "server/PedidoHttp.h"

#include "server/Rede.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace PedidoHttp {
namespace {

int portaDe(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool mesmaOrigem(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portaDe(a) == portaDe(b);
}

QString textoTamanho(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                : QStringLiteral("%1 KB").arg(bytes / 1024);
}

// Why the request was ended here rather than by the network.
struct Interrupcao {
    QString erro;
    bool semResposta = false; // no reply counts: the status is 0
};

} // namespace

QByteArray Resposta::cabecalho(const QByteArray& nome) const
{
    for (const auto& [n, valor] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

bool redirecionamentoPermitido(const QUrl& origem, const QUrl& destino, bool soMesmaOrigem, QString* erro)
{
    if (!Rede::enderecoPermitido(destino, erro))
        return false;
    if (soMesmaOrigem && !mesmaOrigem(origem, destino)) {
        if (erro)
            *erro = QStringLiteral("O servidor redirecionou o pedido para outro endereço (%1); o pedido "
                                   "foi recusado.")
                        .arg(destino.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return false;
    }
    return true;
}

QNetworkReply* enviar(QNetworkAccessManager* nam, const QNetworkRequest& pedidoOriginal,
    const QByteArray& metodo, const QByteArray& dados, const Limites& limites, Retorno retorno)
{
    QString erro;
    if (!nam || !Rede::enderecoPermitido(pedidoOriginal.url(), &erro)) {
        if (retorno)
            retorno(Resposta { 0, QByteArray(), nam ? erro : QStringLiteral("cancelado"), {} });
        return nullptr;
    }
    QNetworkRequest pedido = pedidoOriginal;
    // Every hop is decided below, never by the network layer's own policy.
    pedido.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* r = nullptr;
    if (metodo == "GET")
        r = nam->get(pedido);
    else if (metodo == "POST")
        r = nam->post(pedido, dados);
    else if (metodo == "HEAD")
        r = nam->head(pedido);
    else
        r = nam->sendCustomRequest(pedido, metodo, dados);

    auto interrupcao = std::make_shared<Interrupcao>();
    const auto interromper = [r, interrupcao](const QString& texto, bool semResposta) {
        if (!interrupcao->erro.isEmpty())
            return;
        interrupcao->erro = texto;
        interrupcao->semResposta = semResposta;
        r->abort();
    };

    const QUrl origem = pedido.url();
    QObject::connect(
        r, &QNetworkReply::redirected, r, [r, origem, limites, interromper](const QUrl& destino) {
            QString motivo;
            if (redirecionamentoPermitido(origem, destino, limites.soMesmaOrigem, &motivo))
                Q_EMIT r->redirectAllowed();
            else
                interromper(motivo, true);
        });

    auto* prazo = new QTimer(r);
    prazo->setSingleShot(true);
    QObject::connect(prazo, &QTimer::timeout, r, [limites, interromper] {
        interromper(QStringLiteral("O servidor não respondeu em %1 s.").arg(limites.prazoMs / 1000.0), true);
    });
    prazo->start(limites.prazoMs);
    if (limites.prazoSemProgresso) {
        const auto renovar = [prazo, limites] { prazo->start(limites.prazoMs); };
        QObject::connect(r, &QNetworkReply::uploadProgress, prazo, renovar);
        QObject::connect(r, &QNetworkReply::downloadProgress, prazo, renovar);
    }

    QObject::connect(
        r, &QNetworkReply::downloadProgress, r, [limites, interromper](qint64 recebidos, qint64 total) {
            if (recebidos > limites.maxCorpo || total > limites.maxCorpo)
                interromper(QStringLiteral("A resposta do servidor é grande demais (mais de %1).")
                                .arg(textoTamanho(limites.maxCorpo)),
                    false);
        });

    QObject::connect(r, &QNetworkReply::finished, r, [r, interrupcao, retorno] {
        r->deleteLater();
        Resposta x;
        x.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!interrupcao->erro.isEmpty()) {
            if (interrupcao->semResposta)
                x.status = 0;
            x.erro = interrupcao->erro;
        } else {
            x.cabecalhos = r->rawHeaderPairs();
            if (r->isOpen())
                x.corpo = r->readAll();
            if (r->error() != QNetworkReply::NoError)
                x.erro = r->errorString();
        }
        if (retorno)
            retorno(x);
    });
    return r;
}

} // namespace PedidoHttp
