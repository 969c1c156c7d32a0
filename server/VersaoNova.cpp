/*
 * Asks the download server for the JSON description of a program's latest version and emits a
 * signal when its number is higher than the running one. verificar sends the request and passes
 * tratarResposta the name and version as they were at sending. A flag raised between the two keeps
 * a second request from starting meanwhile.
 */
#include "server/VersaoNova.h"

#include "server/PedidoHttp.h"
#include "server/Rede.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QVersionNumber>

namespace DolvekVersao {
namespace {

const QString kSistema = QStringLiteral("linux");

// A version is its leading run of dot-separated numbers ("0.4.0-beta" is
// 0.4.0); a text that does not start with one has no value (a null result).
QVersionNumber lerVersao(const QString& texto)
{
    // Anchored at the start, so "v1.2" has no match, while "1.2." gives 1.2 because a dot counts
    // only when digits follow it.
    static const QRegularExpression inicio(QStringLiteral("^[0-9]+(?:\\.[0-9]+)*"));
    const QRegularExpressionMatch m = inicio.match(texto);
    return m.hasMatch() ? QVersionNumber::fromString(m.captured()) : QVersionNumber();
}

} // namespace

VersaoNova::VersaoNova(QNetworkAccessManager* rede, const Configuracao& cfg, QObject* pai)
    : QObject(pai)
    , m_rede(rede)
    , m_cfg(cfg)
{
}

void VersaoNova::verificar()
{
    if (!m_rede || m_verificando || m_cfg.programa.isEmpty())
        return;
    const QVersionNumber atual = lerVersao(m_cfg.versao);
    if (atual.isNull())
        return;
    const QUrl url(enderecoDownload() + QStringLiteral("/baixar/") + m_cfg.programa
        + QStringLiteral("/ultima-") + kSistema + QStringLiteral(".json"));
    if (!Rede::enderecoPermitido(url))
        return;

    // Raised after the last early return: a refused address would otherwise leave it set with no
    // reply to clear it, and no later check would start.
    m_verificando = true;
    QNetworkRequest pedido(url);
    // A cached copy must never hide a new version.
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    Rede::aplicarCaExtra(pedido);
    const QString programa = m_cfg.programa;
    // The reply can come after this object is gone; the QPointer is then null and the reply is
    // dropped.
    PedidoHttp::enviar(m_rede, pedido, "GET", QByteArray(),
        PedidoHttp::Limites { m_cfg.tempoLimiteMs, kMaxArquivoVersao, false },
        [eu = QPointer<VersaoNova>(this), programa, atual](const PedidoHttp::Resposta& resposta) {
            if (eu)
                eu->tratarResposta(resposta, programa, atual);
        });
}

void VersaoNova::tratarResposta(
    const PedidoHttp::Resposta& resposta, const QString& programa, const QVersionNumber& atual)
{
    m_verificando = false;
    if (!resposta.erro.isEmpty())
        return;
    // A body that is not a JSON object becomes an empty one. Its "programa" then reads as empty
    // and fails the test below, since verificar demands a non-empty name.
    const QJsonObject arquivo = QJsonDocument::fromJson(resposta.corpo).object();
    if (arquivo.value(QLatin1String("programa")).toString() != programa
        || arquivo.value(QLatin1String("sistema")).toString() != kSistema)
        return;
    const QString versao = arquivo.value(QLatin1String("versao")).toString();
    const QVersionNumber ultima = lerVersao(versao);
    // Compared number by number, so 0.10.0 is newer than 0.9.0, which text order would reverse.
    if (ultima.isNull() || QVersionNumber::compare(ultima, atual) <= 0)
        return;
    Q_EMIT disponivel(versao, arquivo.value(QLatin1String("notas")).toString());
}

} // namespace DolvekVersao
