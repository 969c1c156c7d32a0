#include "ui/Cep.h"

#include "server/Rede.h"
#include "ui/FmtDigitos.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Cep {
namespace {

const QString kPadrao = QStringLiteral("https://viacep.com.br");

// The code itself stays out of the log: it is part of someone's address.
void tratarResposta(QNetworkReply* resposta, const std::function<void(const QJsonObject&)>& aoEncontrar)
{
    resposta->deleteLater();
    if (resposta->error() != QNetworkReply::NoError) {
        qWarning("[Cep] consulta falhou (erro de rede %d, HTTP %d)", int(resposta->error()),
            resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(resposta->readAll());
    if (!doc.isObject()) {
        qWarning("[Cep] resposta do serviço não é um objeto JSON; ignorada");
        return;
    }
    const QJsonObject endereco = doc.object();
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
    if (!rede || digitos.size() != 8)
        return;
    const QString base = Rede::endereco(QStringLiteral("servidor/url_cep"), kPadrao);
    QString erro;
    if (!Rede::enderecoPermitido(QUrl(base), &erro)) {
        qWarning("[Cep] %s", qUtf8Printable(erro));
        return;
    }
    QNetworkRequest pedido(QUrl(base + QStringLiteral("/ws/%1/json/").arg(digitos)));
    Rede::aplicarCaExtra(pedido);
    QNetworkReply* resposta = rede->get(pedido);
    QObject::connect(resposta, &QNetworkReply::finished, resposta,
        [resposta, aoEncontrar = std::move(aoEncontrar)] { tratarResposta(resposta, aoEncontrar); });
}

} // namespace Cep
