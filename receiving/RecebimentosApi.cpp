/*
 * Turns each receiving operation into a request to the server under one base path and hands the
 * answer to the caller's callback as a Resultado. Most functions build a path and perhaps a JSON
 * body, then go through detalhe::chamar, directly or by way of chamarComId when an id is part of
 * the path. The two that submit an account with its certificate and secrets go through
 * detalhe::selarEEnviar instead. montarResultado decides what counts as success and fills in the
 * error. The functions return nothing and keep no state, so the callback is the sole way to learn
 * the outcome.
 */
#include "receiving/RecebimentosApi.h"

#include "app/Segredos.h"
#include "receiving/RecebimentosApiDetalhe.h"
#include "server/ApiHttp.h"

#include <QJsonValue>
#include <QUrl>

namespace RecebimentosApi {
namespace {

const QString kBase = QStringLiteral("/v1/recebimentos");

// A query value, fully encoded ("+" too, which servers read as a space).
QString valorConsulta(const QString& valor)
{
    // An "&" or "=" in the value cannot start another parameter: "a&b" becomes "a%26b". The
    // encoded text is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

// A refusal made here, with no request sent; it has a code in `erro` as server errors do, so
// callers can handle both alike.
Resultado identificadorInvalido()
{
    Resultado r;
    r.erro = QStringLiteral("identificador_invalido");
    r.mensagem = QStringLiteral("Identificador inválido no pedido ao servidor (erro interno do desktop).");
    return r;
}

// `metodo` to kBase + `antes` + the encoded `id` + `depois`, or a refusal.
void chamarComId(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& antes,
    const QString& id, const QString& depois, const QJsonObject* corpo, const Callback& callback)
{
    QString s;
    if (!ApiHttp::caminhoCom(QString(), id, &s)) {
        // The callback runs before this function returns, not later as with a reply, so callers
        // must have their state ready before the call.
        detalhe::responder(callback, identificadorInvalido());
        return;
    }
    // `antes` brings the slashes on both sides of the id and `depois` its own leading one:
    // "/contas/", "7" and "/confirmar" give "/v1/recebimentos/contas/7/confirmar".
    detalhe::chamar(nam, metodo, kBase + antes + s + depois, corpo, callback);
}

// The nickname as the server keeps it: trimmed, at most 40 characters.
QString apelidoCurto(const QString& apelido)
{
    // The limit counts UTF-16 units, and an emoji takes two: after 39 letters the cut would keep
    // its first half, which is then dropped, leaving 39.
    QString a = apelido.trimmed().left(40);
    if (!a.isEmpty() && a.back().isHighSurrogate())
        a.chop(1); // never half of a character
    return a;
}

} // namespace

namespace detalhe {

// An empty callback is allowed: calling an empty std::function would throw, so the result is
// dropped.
void responder(const Callback& callback, const Resultado& r)
{
    if (callback)
        callback(r);
}

void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, const Callback& callback)
{
    // The lambda holds its own copy of the callback, since the reference may be gone when the
    // reply arrives. `corpo` is not captured: callers pass the address of a local that dies when
    // they return.
    ApiHttp::requisitar(nam, metodo, caminho, corpo,
        [callback](int status, const QJsonObject& resposta, const QString& erroRede) {
            responder(callback, montarResultado(status, resposta, erroRede));
        });
}

} // namespace detalhe

// Only 200 to 299 is success; a redirect counts as an error. `dados` keeps the body either way,
// and `erro` stays empty when the body has no such text, so the message is what callers can show.
Resultado montarResultado(int status, const QJsonObject& resposta, const QString& erroRede)
{
    Resultado r;
    r.status = status;
    r.dados = resposta;
    r.ok = status >= 200 && status <= 299;
    if (!r.ok) {
        r.erro = resposta.value(QLatin1String("erro")).toString();
        r.mensagem = mensagemDeErro(status, resposta, erroRede);
    }
    return r;
}

void listarBancos(QNetworkAccessManager* nam, Callback callback)
{
    detalhe::chamar(nam, "GET", kBase + QStringLiteral("/bancos"), nullptr, callback);
}

// An empty `contaId` creates an account with POST; otherwise PUT changes that one, and `ambiente`
// and `daEmpresa` are not sent.
void enviarConta(QNetworkAccessManager* nam, const QString& contaId, const QString& ambiente, bool daEmpresa,
    const QString& apelido, const QString& banco, const QString& clientId, const QString& chavePix,
    QByteArray pfx, QString senha, QString tokenSandbox, Callback callback)
{
    QString caminho = kBase + QStringLiteral("/contas");
    QString s;
    if (!contaId.isEmpty() && !ApiHttp::caminhoCom(QString(), contaId, &s)) {
        // This path never reaches selarEEnviar, which otherwise takes over the three secrets, so
        // they are erased before the refusal is reported.
        Segredos::apagar(pfx);
        Segredos::apagar(senha);
        Segredos::apagar(tokenSandbox);
        detalhe::responder(callback, identificadorInvalido());
        return;
    }
    QJsonObject corpo { { QStringLiteral("banco"), banco }, { QStringLiteral("client_id"), clientId },
        { QStringLiteral("chave_pix"), chavePix } };
    const QString a = apelidoCurto(apelido);
    // A blank nickname is left out of the body rather than sent as empty text.
    if (!a.isEmpty())
        corpo.insert(QStringLiteral("apelido"), a);
    QByteArray metodo = "PUT";
    if (contaId.isEmpty()) {
        metodo = "POST";
        corpo.insert(QStringLiteral("ambiente"), ambiente);
        corpo.insert(QStringLiteral("da_empresa"), daEmpresa);
    } else {
        caminho += QLatin1Char('/') + s;
    }
    // The secrets are moved so that this function keeps no share of them; they must not be read
    // after this call.
    detalhe::selarEEnviar(nam, metodo, caminho, corpo, std::move(pfx), std::move(senha),
        std::move(tokenSandbox), std::move(callback));
}

void confirmarConta(
    QNetworkAccessManager* nam, const QString& contaId, const QString& codigo, Callback callback)
{
    const QJsonObject corpo { { QStringLiteral("codigo"), codigo.trimmed() } };
    chamarComId(
        nam, "POST", QStringLiteral("/contas/"), contaId, QStringLiteral("/confirmar"), &corpo, callback);
}

void listarContas(QNetworkAccessManager* nam, const QString& ambiente, Callback callback)
{
    detalhe::chamar(
        nam, "GET", kBase + QStringLiteral("/contas?ambiente=") + valorConsulta(ambiente), nullptr, callback);
}

void desativarConta(QNetworkAccessManager* nam, const QString& contaId, Callback callback)
{
    chamarComId(nam, "DELETE", QStringLiteral("/contas/"), contaId, QString(), nullptr, callback);
}

// No id is involved: `titular` and `ambiente` in the body say which account is meant, so the same
// PUT path serves every call.
void enviarContaTitular(QNetworkAccessManager* nam, const QString& titular, const QString& ambiente,
    const QString& banco, const QString& clientId, const QString& chavePix, QByteArray pfx, QString senha,
    QString tokenSandbox, Callback callback)
{
    const QJsonObject corpo { { QStringLiteral("titular"), titular },
        { QStringLiteral("ambiente"), ambiente }, { QStringLiteral("banco"), banco },
        { QStringLiteral("client_id"), clientId }, { QStringLiteral("chave_pix"), chavePix } };
    detalhe::selarEEnviar(nam, "PUT", kBase + QStringLiteral("/conta"), corpo, std::move(pfx),
        std::move(senha), std::move(tokenSandbox), std::move(callback));
}

void confirmarContaTitular(QNetworkAccessManager* nam, const QString& titular, const QString& ambiente,
    const QString& codigo, Callback callback)
{
    const QJsonObject corpo { { QStringLiteral("titular"), titular },
        { QStringLiteral("ambiente"), ambiente }, { QStringLiteral("codigo"), codigo.trimmed() } };
    detalhe::chamar(nam, "POST", kBase + QStringLiteral("/conta/confirmar"), &corpo, callback);
}

void consultarContaTitular(QNetworkAccessManager* nam, const QString& ambiente, Callback callback)
{
    detalhe::chamar(
        nam, "GET", kBase + QStringLiteral("/conta?ambiente=") + valorConsulta(ambiente), nullptr, callback);
}

void desativarContaTitular(
    QNetworkAccessManager* nam, const QString& titular, const QString& ambiente, Callback callback)
{
    // This DELETE has no body, so the pair that names the account travels in the query.
    detalhe::chamar(nam, "DELETE",
        kBase + QStringLiteral("/conta?titular=") + valorConsulta(titular) + QStringLiteral("&ambiente=")
            + valorConsulta(ambiente),
        nullptr, callback);
}

void definirPreferencia(
    QNetworkAccessManager* nam, const QString& conta, const QString& ambiente, Callback callback)
{
    // Clearing the preference sends "conta" as an explicit null, not a body without the field, and
    // then `ambiente` is ignored.
    const QJsonObject corpo = conta.isEmpty()
        ? QJsonObject { { QStringLiteral("conta"), QJsonValue::Null } }
        : QJsonObject { { QStringLiteral("conta"), conta }, { QStringLiteral("ambiente"), ambiente } };
    detalhe::chamar(nam, "PUT", kBase + QStringLiteral("/preferencia"), &corpo, callback);
}

// `idempotencia` is sent exactly as given, so a caller that retries the same charge must pass the
// same text again.
void criarCobranca(QNetworkAccessManager* nam, qint64 valorCentavos, const QString& idPaciente,
    const QString& competencia, const QString& idempotencia, Callback callback, const QString& conta)
{
    QJsonObject referencia { { QStringLiteral("id_paciente"), idPaciente } };
    if (!competencia.isEmpty())
        referencia.insert(QStringLiteral("competencia"), competencia);
    QJsonObject corpo { { QStringLiteral("referencia"), referencia },
        { QStringLiteral("valor_centavos"), valorCentavos },
        { QStringLiteral("idempotencia"), idempotencia } };
    if (!conta.isEmpty()) {
        bool numero = false;
        conta.toLongLong(&numero, 10);
        // Text that reads as a decimal number goes as "conta_id", other text as "conta": "42" is
        // an id, "abc" is not. The value stays a string in both cases, and with an empty `conta`
        // neither field is sent.
        corpo.insert(numero ? QStringLiteral("conta_id") : QStringLiteral("conta"), conta);
    }
    detalhe::chamar(nam, "POST", kBase + QStringLiteral("/cobrancas"), &corpo, callback);
}

void consultarCobranca(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback)
{
    chamarComId(nam, "GET", QStringLiteral("/cobrancas/"), cobrancaId, QString(), nullptr, callback);
}

void cancelarCobranca(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback)
{
    chamarComId(nam, "DELETE", QStringLiteral("/cobrancas/"), cobrancaId, QString(), nullptr, callback);
}

void simularPagamento(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback)
{
    // An empty object, where the GET and DELETE calls pass a null pointer for no body.
    const QJsonObject vazio;
    chamarComId(nam, "POST", QStringLiteral("/simulado/pagar/"), cobrancaId, QString(), &vazio, callback);
}

void simularDevolucao(
    QNetworkAccessManager* nam, const QString& cobrancaId, qint64 valorCentavos, Callback callback)
{
    const QJsonObject corpo { { QStringLiteral("valor_centavos"), valorCentavos } };
    chamarComId(nam, "POST", QStringLiteral("/simulado/devolver/"), cobrancaId, QString(), &corpo, callback);
}

void listarPagamentos(QNetworkAccessManager* nam, const QString& desde, Callback callback)
{
    detalhe::chamar(
        nam, "GET", kBase + QStringLiteral("/pagamentos?desde=") + valorConsulta(desde), nullptr, callback);
}

void consultarRepasse(QNetworkAccessManager* nam, const QString& de, const QString& ate, const QString& conta,
    const QString& ambiente, Callback callback, const QString& contaId)
{
    // `de` and `ate` are sent even when empty; the other three only when filled.
    QString consulta
        = QStringLiteral("de=") + valorConsulta(de) + QStringLiteral("&ate=") + valorConsulta(ate);
    // Holds pointers to the parameters, which outlive the loop, to avoid copies. The order here is
    // the order in the query: with only `conta` "x" and `ambiente` "y" filled,
    // "&conta=x&ambiente=y" is added.
    const std::pair<const char*, const QString*> opcionais[]
        = { { "conta_id", &contaId }, { "conta", &conta }, { "ambiente", &ambiente } };
    for (const auto& [nome, valor] : opcionais)
        if (!valor->isEmpty())
            consulta += QLatin1Char('&') + QLatin1String(nome) + QLatin1Char('=') + valorConsulta(*valor);
    detalhe::chamar(nam, "GET", kBase + QStringLiteral("/repasse?") + consulta, nullptr, callback);
}

} // namespace RecebimentosApi
