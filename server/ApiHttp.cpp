/*
 * Builds the requests to the API server, holds each call until the token and the badge allow it,
 * and turns failed replies into sentences for the screens. requisitar packs its arguments into a
 * Chamada and passes it to detalhe::enviar, at once for badge paths and after Sessao::garantir for
 * the others; enviar comes back here for montarPedido and limites. The deadline is the state kept
 * here, and limites reads it anew on each call.
 */
#include "server/ApiHttp.h"

#include "server/ApiHttpEnvio.h"
#include "server/CofreToken.h"
#include "server/Rede.h"
#include "server/Sessao.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QUrl>

QString tokenApi()
{
    return CofreToken::token();
}

namespace ApiHttp {
namespace {

// Held inside a function so that it is initialised on first use, whatever the order in which
// static objects are built; the returned reference lets definirTempoLimiteMs write it.
int& tempoLimite()
{
    static int ms = 30000;
    return ms;
}

const QString kCodigoIncompleta = QStringLiteral("resposta_incompleta");

} // namespace

QString urlBase()
{
    return Rede::endereco(QStringLiteral("servidor/url_api"), QStringLiteral("https://api.dolvek.com.br"));
}

int tempoLimiteMs()
{
    return tempoLimite();
}

void definirTempoLimiteMs(int ms)
{
    tempoLimite() = ms;
}

QString textoSemAcesso(int status, const QJsonObject& corpo)
{
    if (status != 401 || corpo.value(QStringLiteral("erro")).toString() != QLatin1String("token_ausente"))
        return QString();
    return textoSemAcesso();
}

QString textoSemAcesso()
{
    return QStringLiteral(
        "Este computador ainda não tem acesso ao servidor do Orvela da Dolvek: falta a conta "
        "dele no servidor. Salve o Meu Cadastro com a internet ligada e tente de novo.");
}

// A cut answer has status 0 too, so it is tested before the plain status 0, which would report it
// as no connection.
QString textoSemServidor(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // The text of a cut answer is a whole Portuguese sentence already.
    if (respostaIncompleta(status, corpo))
        return erroRede;
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do Orvela da Dolvek (") + erroRede
            + QStringLiteral(").");
    return textoSemAcesso(status, corpo);
}

QJsonObject corpoDe(const PedidoHttp::Resposta& resposta)
{
    if (resposta.incompleta)
        return QJsonObject { { QStringLiteral("erro"), kCodigoIncompleta } };
    return QJsonDocument::fromJson(resposta.corpo).object();
}

bool respostaIncompleta(int status, const QJsonObject& corpo)
{
    return status == 0 && corpo.value(QLatin1String("erro")).toString() == kCodigoIncompleta;
}

bool montarPedido(const QString& caminho, QNetworkRequest* pedido, QString* erro)
{
    const QUrl url(urlBase() + caminho, QUrl::TolerantMode);
    // The request is written only after the address passes, so a refused address leaves it as the
    // caller gave it.
    if (!Rede::enderecoPermitido(url, erro))
        return false;
    *pedido = QNetworkRequest(url);
    const QString token = tokenApi();
    if (!token.isEmpty())
        pedido->setRawHeader("Authorization", "Bearer " + token.toUtf8());
    Sessao::identificarInstalacao(*pedido);
    Rede::aplicarCaExtra(*pedido);
    return true;
}

PedidoHttp::Limites limites()
{
    // A server that never answers, or drips its answer, would otherwise hold
    // the call, and the badge attempt queued behind it, for ever.
    return PedidoHttp::Limites { tempoLimite(), kMaxCorpoResposta, true };
}

void requisitar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, Retorno retorno)
{
    if (!nam || tokenApi().isEmpty()) {
        if (retorno)
            retorno(
                401, QJsonObject { { QStringLiteral("erro"), QStringLiteral("token_ausente") } }, QString());
        return;
    }
    detalhe::Chamada c;
    c.nam = nam;
    c.metodo = metodo;
    c.caminho = caminho;
    // The body is copied because the send may happen after this function has returned, when the
    // caller's object may be gone; temCorpo keeps a null body apart from an empty object, which is
    // sent as {}.
    c.corpo = corpo ? *corpo : QJsonObject();
    c.temCorpo = corpo != nullptr;
    c.retorno = std::move(retorno);

    if (detalhe::caminhoDoCracha(caminho)) {
        // Badge calls never wait for the badge and never trigger its recovery.
        c.reenvio = true;
        detalhe::enviar(c);
        return;
    }
    // A consult-only computer still sends: the server refuses what needs the badge.
    Sessao::garantir([c](bool) {
        // The manager may be destroyed during the wait; the QPointer is then null and the call
        // ends as status 0.
        if (c.nam) {
            detalhe::enviar(c);
        } else if (c.retorno) {
            c.retorno(0, QJsonObject(), QStringLiteral("cancelado"));
        }
    });
}

} // namespace ApiHttp
