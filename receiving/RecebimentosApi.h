#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// The client of the receiving family of the maker's server (every path under
// "/v1/recebimentos"). It keeps no state: each operation builds its path and
// body, sends them through ApiHttp::requisitar and calls its callback exactly
// once with a Resultado, at once (inside the call) when the request is
// refused before any traffic (no token, no manager, an unusable identifier),
// otherwise later on the GUI thread. An empty callback drops the reply.
namespace RecebimentosApi {

struct Resultado {
    bool ok = false; // status within 200..299
    int status = 0; // HTTP status; 0 when no reply came
    QString erro; // when !ok: the reply's "erro" (or a local code)
    QString mensagem; // when !ok: the text to show the user
    QJsonObject dados; // the reply object, also when !ok
};

using Callback = std::function<void(const Resultado&)>;

// The Resultado of a reply as the envelope handed it over.
Resultado montarResultado(int status, const QJsonObject& resposta, const QString& erroRede);

// The Portuguese text for a failed call: "Sem conexão..." for status 0,
// otherwise the message of the reply's "erro" code, or "Erro no servidor
// (código N)." with the reply's "detalhes".
QString mensagemDeErro(int status, const QJsonObject& resposta, const QString& erroRede);

// ---- Endpoints. Identifiers placed in a path are sent as one encoded path
// segment; one that is empty (where that means nothing), "." or ".." is
// refused with erro "identificador_invalido" and nothing is sent. ----

void listarBancos(QNetworkAccessManager* nam, Callback callback);

// POST "/v1/recebimentos/contas" (contaId empty) or PUT ".../contas/" +
// contaId, with the certificate, its password and the test token sealed for
// the server's pinned key (RecebimentosSelo.cpp). The
// three credentials are taken by value and wiped before this returns: move
// them in, so that the wiped buffer is the only copy.
void enviarConta(QNetworkAccessManager* nam, const QString& contaId, const QString& ambiente, bool daEmpresa,
    const QString& apelido, const QString& banco, const QString& clientId, const QString& chavePix,
    QByteArray pfx, QString senha, QString tokenSandbox, Callback callback);
void confirmarConta(
    QNetworkAccessManager* nam, const QString& contaId, const QString& codigo, Callback callback);
void listarContas(QNetworkAccessManager* nam, const QString& ambiente, Callback callback);
void desativarConta(QNetworkAccessManager* nam, const QString& contaId, Callback callback);

// The single-account registration of one holder (`titular`, "empresa" for
// the company's account); the credentials as in enviarConta.
void enviarContaTitular(QNetworkAccessManager* nam, const QString& titular, const QString& ambiente,
    const QString& banco, const QString& clientId, const QString& chavePix, QByteArray pfx, QString senha,
    QString tokenSandbox, Callback callback);
void confirmarContaTitular(QNetworkAccessManager* nam, const QString& titular, const QString& ambiente,
    const QString& codigo, Callback callback);
void consultarContaTitular(QNetworkAccessManager* nam, const QString& ambiente, Callback callback);
void desativarContaTitular(
    QNetworkAccessManager* nam, const QString& titular, const QString& ambiente, Callback callback);

// An empty `conta` sends {"conta": null}: no preference.
void definirPreferencia(
    QNetworkAccessManager* nam, const QString& conta, const QString& ambiente, Callback callback);

// A bank Pix charge. `idPaciente` is the patient's id as decimal text; an
// empty `competencia` or `conta` is left out; a `conta` of decimal digits is
// the server's account id ("conta_id"), any other is sent as "conta".
void criarCobranca(QNetworkAccessManager* nam, qint64 valorCentavos, const QString& idPaciente,
    const QString& competencia, const QString& idempotencia, Callback callback,
    const QString& conta = QString());
void consultarCobranca(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback);
void cancelarCobranca(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback);

// The bank's test environment only.
void simularPagamento(QNetworkAccessManager* nam, const QString& cobrancaId, Callback callback);
void simularDevolucao(
    QNetworkAccessManager* nam, const QString& cobrancaId, qint64 valorCentavos, Callback callback);

// Payments since the cursor `desde` (the server's "proximo_desde").
void listarPagamentos(QNetworkAccessManager* nam, const QString& desde, Callback callback);

// The transfer statement from `de` to `ate` ("yyyy-MM-dd"); `contaId`,
// `conta` and `ambiente` are added only when not empty.
void consultarRepasse(QNetworkAccessManager* nam, const QString& de, const QString& ate, const QString& conta,
    const QString& ambiente, Callback callback, const QString& contaId = QString());

} // namespace RecebimentosApi
