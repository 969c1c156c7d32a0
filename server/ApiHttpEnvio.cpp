/*
 * Sends one prepared call and sorts its reply: a 409 refusal for lack of the badge goes to Sessao
 * first, and other replies go straight to the caller. enviar hands the reply to tratar, which may
 * call enviar once more after a recovery; reenvio, set on that second copy, ends the loop.
 */
#include "server/ApiHttpEnvio.h"

#include "server/Sessao.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace ApiHttp::detalhe {
namespace {

using Recebido = PedidoHttp::Resposta;

void responder(const Chamada& c, const Recebido& x)
{
    if (c.retorno)
        c.retorno(x.status, corpoDe(x), x.erro);
}

void tratar(const Chamada& c, const Recebido& x)
{
    const QJsonObject corpo = QJsonDocument::fromJson(x.corpo).object();
    const bool recusaDeCracha = x.status == 409 && !caminhoDoCracha(c.caminho)
        && corpo.value(QLatin1String("erro")).toString() == QLatin1String("sessao_nao_ativa");
    if (!recusaDeCracha) {
        responder(c, x);
        return;
    }
    const bool semSessao = corpo.value(QLatin1String("motivo")).toString() == QLatin1String("sem_sessao");
    // A second "sem_sessao" refusal finds reenvio true and goes on to Sessao::tratarRecusa instead
    // of starting another recovery.
    if (semSessao && !c.reenvio && c.nam) {
        Sessao::recuperar([c, x](bool recuperado) {
            if (recuperado && c.nam) {
                Chamada d = c;
                d.reenvio = true;
                enviar(d);
            } else {
                // Without a recovery the caller gets the original 409, kept in the captured copy
                // of x.
                responder(c, x);
            }
        });
        return;
    }
    Sessao::tratarRecusa(corpo);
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
        // A refused address is reported as status 0 with its reason, before enviar returns.
        responder(c, Recebido { 0, QByteArray(), erro, {} });
        return;
    }
    QByteArray dados;
    if (c.temCorpo) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        dados = QJsonDocument(c.corpo).toJson(QJsonDocument::Compact);
    }
    PedidoHttp::enviar(c.nam, pedido, c.metodo, dados, limites(), [c](const Recebido& x) { tratar(c, x); });
}

} // namespace ApiHttp::detalhe
