/*
 * Prepares requests to the national service and turns its answers into text for the user. urlBase
 * gives the root for an address, requisicaoSefin adds the certificate and connection rules, and
 * enviarSefin sends the result with a body that corpoDocumento can build. The answer reaches the
 * caller's callback, where objetoResposta and juntarMensagens read the messages, with resumoCorpo
 * and erroSefin for answers that carry none. The one piece of shared state is the set of waits
 * behind esperas(), which the request functions read at each call.
 */
#include "nfse/NfseSefin.h"

#include "nfse/NfseBase64.h"
#include "nfse/NfseCompactar.h"
#include "nfse/NfseJson.h"
#include "server/Rede.h"

#include "app/Relogio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <cmath>

namespace Nfse {
namespace {

// Hosts of the national service; settings "nfse/url_producao" and
// "nfse/url_teste" replace them (scheme, host and port only).
const QString kHostProducao = QStringLiteral("https://sefin.nfse.gov.br");
const QString kHostTeste = QStringLiteral("https://sefin.producaorestrita.nfse.gov.br");

// A body larger than this is not an answer of the service.
constexpr qint64 kMaxCorpo = 16 * 1024 * 1024;

QString textoDe(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are written without exponent or decimals, so a code sent as the number
        // 1234567 stays readable. The bound keeps the value where a double holds integers exactly
        // and the cast cannot overflow. 2.5 takes the other path and stays "2.5".
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects read as empty text, which callers treat like an absent member.
    default:
        return QString();
    }
}

QString linhaDe(const QJsonValue& v)
{
    if (!v.isObject())
        return textoDe(v);
    const QJsonObject o = v.toObject();
    const QString codigo = textoDe(campoJson(o, QStringLiteral("codigo")));
    QString descricao = textoDe(campoJson(o, QStringLiteral("descricao")));
    if (descricao.isEmpty())
        descricao = textoDe(campoJson(o, QStringLiteral("mensagem")));
    const QString complemento = textoDe(campoJson(o, QStringLiteral("complemento")));
    // Code "E1", description "Prazo" and complement "30 dias" give "E1 - Prazo (30 dias)"; without
    // a code the line starts at the description.
    QString linha = codigo.isEmpty() ? descricao : codigo + QStringLiteral(" - ") + descricao;
    if (!complemento.isEmpty())
        linha += QStringLiteral(" (") + complemento + QLatin1Char(')');
    return linha.trimmed();
}

} // namespace

Esperas& esperas()
{
    // One object for the whole process, created at first use and handed out by reference, so a
    // changed wait applies to requests made afterwards.
    static Esperas e;
    return e;
}

int esperaDaTentativaMs(int feitas)
{
    return (feitas + 1) * esperas().tentativaMs;
}

QString versaoAplicativo()
{
    // Trimmed after the cut, because the twentieth character may be a space.
    return (QStringLiteral("Orvela ") + QStringLiteral(ORVELA_VERSAO)).left(20).trimmed();
}

QString urlBase(const QString& ambiente)
{
    const QString host = ambiente == QLatin1String("1")
        ? Rede::endereco(QStringLiteral("nfse/url_producao"), kHostProducao)
        : Rede::endereco(QStringLiteral("nfse/url_teste"), kHostTeste);
    return host + QStringLiteral("/SefinNacional");
}

QNetworkRequest requisicaoSefin(const QString& url, const NfseCore::Certificado& certificado)
{
    QNetworkRequest pedido { QUrl(url) };
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QSslCertificate proprio(QByteArray::fromStdString(certificado.certificadoPem), QSsl::Pem);
    tls.setLocalCertificate(proprio);
    {
        // This is a separate copy of the key text, so wiping it after QSslKey has parsed it leaves
        // the caller's certificate intact. The block ends the copy's life right there.
        QByteArray chave(certificado.chavePem.data(), static_cast<qsizetype>(certificado.chavePem.size()));
        tls.setPrivateKey(QSslKey(chave, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey));
        chave.fill('\0');
    }
    // The professional's own certificate must come first, as Qt takes the head of the chain for
    // the local certificate; the issuers follow.
    QList<QSslCertificate> cadeia { proprio };
    cadeia += QSslCertificate::fromData(QByteArray::fromStdString(certificado.cadeiaPem), QSsl::Pem);
    tls.setLocalCertificateChain(cadeia);
    // Replaces the request's whole TLS configuration, so it has to come before aplicarCaExtra,
    // whose additions it could otherwise discard.
    pedido.setSslConfiguration(tls);
    Rede::aplicarCaExtra(pedido);
    pedido.setRawHeader("Accept", "application/json");
    pedido.setTransferTimeout(esperas().transferenciaMs);
    // HTTP/2 forbids TLS renegotiation, which a server may use to ask for the client certificate
    // after the first handshake.
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return pedido;
}

void enviarSefin(QNetworkAccessManager* nam, QNetworkRequest pedido, const QByteArray& metodo,
    const QJsonObject& corpo, PedidoHttp::Retorno retorno)
{
    QByteArray dados;
    // An empty object means no body and no Content-Type header, rather than a body of "{}".
    if (!corpo.isEmpty()) {
        dados = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    PedidoHttp::Limites limites;
    // The same number also serves as the request's inactivity timeout; here it limits the whole
    // exchange, so a slow trickle of data cannot prolong it.
    limites.prazoMs = esperas().transferenciaMs;
    limites.maxCorpo = kMaxCorpo;
    limites.soMesmaOrigem = true;
    PedidoHttp::enviar(nam, pedido, metodo, dados, limites, std::move(retorno));
}

QJsonObject corpoDocumento(const QString& membro, const QByteArray& documento)
{
    // Base64 is needed because gzip output is arbitrary bytes, which a JSON string cannot carry.
    const QByteArray gz = compactarGzip(documento);
    return QJsonObject { { membro,
        QString::fromStdString(
            NfseCore::base64(reinterpret_cast<const unsigned char*>(gz.constData()), gz.size())) } };
}

QJsonObject objetoResposta(const QByteArray& corpo)
{
    // A parse error gives a null document and so an empty object; the caller cannot tell it from
    // an answer of "{}" or a top-level array.
    return QJsonDocument::fromJson(corpo).object();
}

QString erroSefin(const PedidoHttp::Resposta& resposta)
{
    const int s = resposta.status;
    // 495 and 496 are non-standard codes some web servers use for a bad or absent client
    // certificate, hence the same text as 401 and 403. This test must precede the general one for
    // non-zero codes.
    if (s == 401 || s == 403 || s == 495 || s == 496)
        return QStringLiteral(
            "A Sefin não aceitou o certificado (código %1). Use o certificado A1 ICP-Brasil "
            "válido do profissional.")
            .arg(s);
    if (s != 0)
        return QStringLiteral("A Sefin respondeu com o código %1.").arg(s);
    return QStringLiteral("Sem resposta da Sefin Nacional: ") + resposta.erro;
}

QString juntarMensagens(const QJsonObject& resposta, const QString& chave)
{
    // campoJson returns null both for an absent key and for a key holding null, so the loop checks
    // presence separately. Only absence leads to the singular name: "erro" is tried when "erros"
    // is missing, but not when "erros" is null.
    QJsonValue v = campoJson(resposta, chave);
    bool existe = false;
    for (auto it = resposta.constBegin(); it != resposta.constEnd() && !existe; ++it)
        existe = it.key().compare(chave, Qt::CaseInsensitive) == 0;
    if (!existe)
        v = campoJson(resposta, chave.chopped(1));
    // A single object is treated as a list of one. Other values, a plain string among them, leave
    // the list empty and the result too.
    QJsonArray lista;
    if (v.isArray())
        lista = v.toArray();
    else if (v.isObject())
        lista.append(v);
    QStringList linhas;
    for (const QJsonValue& m : lista)
        linhas << linhaDe(m);
    return linhas.join(QLatin1Char('\n'));
}

QString resumoCorpo(const QByteArray& corpo)
{
    return QString::fromUtf8(corpo.left(600)).simplified();
}

QString explicarRecusaSubstituicao(const QString& texto)
{
    // The order of this table decides, not the order within the text: a refusal naming both E0061
    // and E0050 gets the E0050 explanation. The original text is kept below the explanation.
    static const QList<QPair<QStringList, QString>> codigos {
        { { QStringLiteral("E0050") },
            QStringLiteral("A prefeitura não aceita mais substituir esta nota (passou o prazo que ela "
                           "definiu). Fale com a prefeitura ou com o seu contador.") },
        { { QStringLiteral("E0046") },
            QStringLiteral(
                "A nota já está cancelada na Sefin: não dá para substituir. Emita uma nota nova.") },
        { { QStringLiteral("E0060") },
            QStringLiteral("Para quem não é do Simples, a substituição não pode mudar a competência, o "
                           "código do serviço, o NBS nem o local da prestação. Para corrigir esses dados: "
                           "cancele e emita de novo.") },
        { { QStringLiteral("E0061") },
            QStringLiteral("Para MEI e ME/EPP, a substituição não pode mudar o tomador (paciente/CPF), a "
                           "competência nem o valor. Para corrigir esses dados: cancele e emita de novo.") },
        { { QStringLiteral("E0056") },
            QStringLiteral("A prefeitura não deixa substituir nota sem tomador identificado.") },
        { { QStringLiteral("E0068"), QStringLiteral("E0070"), QStringLiteral("E0072") },
            QStringLiteral("A nota tem um pedido de análise ou uma manifestação registrada: não dá para "
                           "substituir.") },
    };
    for (const auto& c : codigos)
        for (const QString& codigo : c.first)
            if (texto.contains(codigo))
                return QStringLiteral("Substituição recusada: ") + c.second + QStringLiteral("\n\n") + texto;
    return texto;
}

QString dhEmiAgora()
{
    // The minute taken off keeps the moment from lying in the service's future when this machine's
    // clock runs slightly ahead.
    const QDateTime momento = Relogio::agora().addSecs(-60);
    const int deslocamento = momento.offsetFromUtc();
    // The sign is written apart, so hours and minutes come from the absolute offset: -12600
    // seconds gives 3 and 30, hence "-03:30".
    const int absoluto = std::abs(deslocamento);
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + (deslocamento < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2")
              .arg(absoluto / 3600, 2, 10, QLatin1Char('0'))
              .arg((absoluto % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString agora()
{
    // Unlike dhEmiAgora, this takes nothing off and writes no UTC offset, so the two texts are not
    // interchangeable.
    return Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace Nfse
