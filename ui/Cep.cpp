/*
 * Turns a typed postal code into one GET request and passes on only a usable address. buscar
 * checks the code, then the base address, before sending; tratarResposta then rules out a failed
 * request, a body that is not an object and the service's own error object, in that order.
 */
#include "ui/Cep.h"

#include "server/PedidoHttp.h"
#include "server/Rede.h"
#include "ui/FmtDigitos.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace Cep {
namespace {

const QString kPadrao = QStringLiteral("https://viacep.com.br");

// The code itself stays out of the log: it is part of someone's address.
int& prazo()
{
    // One value shared by all lookups and read at sending, so definirPrazoMs changes later
    // lookups, not one already under way.
    static int ms = 10000;
    return ms;
}

void tratarResposta(
    const PedidoHttp::Resposta& resposta, const std::function<void(const QJsonObject&)>& aoEncontrar)
{
    if (!resposta.erro.isEmpty()) {
        qWarning("[Cep] consulta falhou (HTTP %d): %s", resposta.status, qUtf8Printable(resposta.erro));
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(resposta.corpo);
    if (!doc.isObject()) {
        qWarning("[Cep] resposta do serviço não é um objeto JSON; ignorada");
        return;
    }
    const QJsonObject endereco = doc.object();
    // An unknown code also comes back as a JSON object, so the presence of this key decides,
    // whatever its value.
    if (endereco.contains(QLatin1String("erro"))) {
        qInfo("[Cep] CEP não encontrado pelo serviço");
        return;
    }
    if (aoEncontrar)
        aoEncontrar(endereco);
}

} // namespace

void buscar(
    QNetworkAccessManager* rede, const QString& cep, std::function<void(const QJsonObject&)> aoEncontrar)
{
    const QString digitos = Fmt::digitos(cep);
    // Ends without a log line, unlike a refused address below.
    if (!rede || digitos.size() != 8)
        return;
    const QString base = Rede::endereco(QStringLiteral("servidor/url_cep"), kPadrao);
    QString erro;
    if (!Rede::enderecoPermitido(QUrl(base), &erro)) {
        qWarning("[Cep] %s", qUtf8Printable(erro));
        return;
    }
    // "01001-000" asks for /ws/01001000/json/ under the base address.
    QNetworkRequest pedido(QUrl(base + QStringLiteral("/ws/%1/json/").arg(digitos)));
    Rede::aplicarCaExtra(pedido);
    PedidoHttp::enviar(rede, pedido, "GET", QByteArray(),
        PedidoHttp::Limites { prazo(), kMaxResposta, false },
        [aoEncontrar = std::move(aoEncontrar)](
            const PedidoHttp::Resposta& resposta) { tratarResposta(resposta, aoEncontrar); });
}

int prazoMs()
{
    return prazo();
}

void definirPrazoMs(int ms)
{
    prazo() = ms;
}

} // namespace Cep
