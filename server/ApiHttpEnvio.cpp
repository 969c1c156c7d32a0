#include "server/ApiHttpEnvio.h"

#include "server/Sessao.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace ApiHttp::detalhe {
namespace {

struct Recebido {
    int status = 0;
    QJsonObject corpo;
    QString erroRede;
};

Recebido ler(QNetworkReply* r, bool grandeDemais)
{
    Recebido x;
    x.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (grandeDemais) {
        x.erroRede = QStringLiteral("A resposta do servidor é grande demais (mais de %1 MB).")
                         .arg(kMaxCorpoResposta / (1024 * 1024));
        return x;
    }
    if (r->isOpen())
        x.corpo = QJsonDocument::fromJson(r->readAll()).object(); // empty when not an object
    const bool semDados
        = r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError;
    if (x.status == 0 && semDados)
        x.erroRede = QStringLiteral("O servidor não respondeu em %1 s.").arg(tempoLimiteMs() / 1000.0);
    else
        x.erroRede = r->errorString();
    return x;
}

void responder(const Chamada& c, const Recebido& x)
{
    if (c.retorno)
        c.retorno(x.status, x.corpo, x.erroRede);
}

void tratar(const Chamada& c, const Recebido& x)
{
    const bool recusaDeCracha = x.status == 409 && !caminhoDoCracha(c.caminho)
        && x.corpo.value(QLatin1String("erro")).toString() == QLatin1String("sessao_nao_ativa");
    if (!recusaDeCracha) {
        responder(c, x);
        return;
    }
    const bool semSessao = x.corpo.value(QLatin1String("motivo")).toString() == QLatin1String("sem_sessao");
    if (semSessao && !c.reenvio && c.nam) {
        Sessao::recuperar([c, x](bool recuperado) {
            if (recuperado && c.nam) {
                Chamada d = c;
                d.reenvio = true;
                enviar(d);
            } else {
                responder(c, x);
            }
        });
        return;
    }
    Sessao::tratarRecusa(x.corpo);
    responder(c, x);
}

} // namespace

bool caminhoDoCracha(const QString& caminho)
{
    return caminho.startsWith(QLatin1String("/v1/sessao"));
}

void enviar(const Chamada& c)
{
    QNetworkRequest pedido;
    QString erro;
    if (!ApiHttp::montarPedido(c.caminho, &pedido, &erro)) {
        qWarning().noquote() << "[ApiHttp]" << erro;
        responder(c, Recebido { 0, QJsonObject(), erro });
        return;
    }
    QByteArray dados;
    if (c.temCorpo) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        dados = QJsonDocument(c.corpo).toJson(QJsonDocument::Compact);
    }
    QNetworkReply* r = nullptr;
    if (c.metodo == "GET")
        r = c.nam->get(pedido);
    else if (c.metodo == "POST")
        r = c.nam->post(pedido, dados);
    else
        r = c.nam->sendCustomRequest(pedido, c.metodo, dados);
    lerResposta(r, [c](int status, const QJsonObject& corpo, const QString& erroRede) {
        tratar(c, Recebido { status, corpo, erroRede });
    });
}

} // namespace ApiHttp::detalhe

namespace ApiHttp {

void lerResposta(QNetworkReply* r, Retorno retorno)
{
    auto grandeDemais = std::make_shared<bool>(false);
    QObject::connect(
        r, &QNetworkReply::downloadProgress, r, [r, grandeDemais](qint64 recebidos, qint64 total) {
            if (!*grandeDemais && (recebidos > kMaxCorpoResposta || total > kMaxCorpoResposta)) {
                *grandeDemais = true;
                r->abort();
            }
        });
    QObject::connect(r, &QNetworkReply::finished, r, [r, retorno = std::move(retorno), grandeDemais] {
        r->deleteLater();
        const detalhe::Recebido x = detalhe::ler(r, *grandeDemais);
        if (retorno)
            retorno(x.status, x.corpo, x.erroRede);
    });
}

} // namespace ApiHttp
