/*
 * Talks to the backup server over HTTP and turns its replies into results or Portuguese error
 * texts. Requests go out through requisicaoDireta with exactly the token they are given, except
 * the key ring upload, which goes through ApiHttp::requisitar. Results come back through
 * callbacks, and a failure found on this computer, or a key already held here, is reported before
 * the function returns. The registration row (meu_cadastro, id 1) is the state shared between
 * calls: activation writes the sealed data key and key ring version there, and chaveDaVersao later
 * reads them to avoid asking the server.
 */
#include "backup/ServidorBackup.h"

#include "app/Segredos.h"
#include "backup/ChaveLocal.h"
#include "backup/ChavesBackup.h"
#include "backup/EstadoBackup.h"
#include "server/PedidoHttp.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace BackupNuvem {
namespace {

const QString kChaveiro = QStringLiteral("/v1/backup/chaveiro");
const QString kPlano = QStringLiteral("/v1/backup/plano");

// A missing or non-text "erro" gives an empty string, which equals none of the codes tested in
// this code, so such replies fall through to the tests on the status.
QString erroDe(const QJsonObject& corpo)
{
    return corpo.value(QLatin1String("erro")).toString();
}

// requisicaoDireta never falls back to the stored token by itself, so callers that accept an empty
// token resolve it here first.
QString tokenOuGuardado(const QString& token)
{
    return token.isEmpty() ? tokenApi() : token;
}

// A whole JSON number within int; anything else (text, fraction, missing)
// gives `padrao`.
int inteiro(const QJsonValue& v, int padrao = 0)
{
    return v.isDouble() ? v.toInt(padrao) : padrao;
}

QString semSentido(int status)
{
    // A reply that lacks what its status promises is as good as an error.
    return textoDeErro(status, QJsonObject(), QString());
}

using AoEnviarChaveiro = std::function<void(int versao, const QString& erro)>;

// Sends the key ring and repeats at most once, when the server says the previous version named in
// the body is out of date. The callback gets either a version of 1 or more with an empty error, or
// 0 with a text.
void enviarChaveiro(QNetworkAccessManager* nam, QJsonObject corpo, bool jaRepetiu, AoEnviarChaveiro cb)
{
    // The reply arrives later, perhaps after the manager is destroyed. The guarded pointer turns
    // null then, where a plain one captured for the repeat would dangle.
    QPointer<QNetworkAccessManager> guarda(nam);
    ApiHttp::requisitar(nam, "PUT", kChaveiro, &corpo,
        [guarda, corpo, jaRepetiu, cb](
            int status, const QJsonObject& resposta, const QString& erroRede) mutable {
            if (status == 201) {
                const int versao = inteiro(resposta.value(QLatin1String("versao")));
                // A 201 without a usable version number counts as a failure, because ativar stores
                // that number beside the sealed key and chaveDaVersao compares against it.
                if (versao >= 1)
                    cb(versao, QString());
                else
                    cb(0, semSentido(status));
                return;
            }
            if (status == 409 && !jaRepetiu && erroDe(resposta) == QLatin1String("chaveiro_desatualizado")) {
                const int atual = inteiro(resposta.value(QLatin1String("versao_atual")));
                // insert() replaces the value already there. If the body said 2 and the server
                // answers with versao_atual 5, the same key ring goes out again with
                // versao_anterior 5; a missing or non-positive number becomes JSON null.
                corpo.insert(
                    QStringLiteral("versao_anterior"), atual >= 1 ? QJsonValue(atual) : QJsonValue());
                // Passing true for jaRepetiu is what ends the cycle: a second conflict falls to
                // the error text below instead of sending again.
                enviarChaveiro(guarda, corpo, true, cb);
                return;
            }
            cb(0, textoDeErro(status, resposta, erroRede));
        });
}

// Opens a key ring with the password or the recovery key. Only the password path needs
// "parametros"; when the key ring came without them, they are fetched by ID before abrirChaveiro
// runs, so the callback may run either at once or after one more reply.
void abrirComParametros(QNetworkAccessManager* nam, QJsonObject chaveiro, const QString& id, bool porSenha,
    const QString& segredo, std::function<void(const QByteArray&, const QString&)> cb)
{
    if (!porSenha || chaveiro.contains(QLatin1String("parametros"))) {
        abrirChaveiro(chaveiro, porSenha, segredo, cb);
        return;
    }
    // This request carries no token, as the ID alone selects the parameters. Percent-encoding
    // keeps a typed "&" or "#" inside the value instead of letting it change the query.
    requisicaoDireta(nam, "GET",
        QStringLiteral("/v1/backup/recuperacao/parametros?id_sistema=")
            + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        QString(), nullptr,
        [chaveiro, porSenha, segredo, cb](
            int status, const QJsonObject& corpo, const QString& erroRede) mutable {
            if (status != 200) {
                cb(QByteArray(), textoDeErroRecuperacao(status, corpo, erroRede));
                return;
            }
            chaveiro.insert(
                QStringLiteral("parametros"), corpo.value(QLatin1String("parametros")).toObject());
            abrirChaveiro(chaveiro, porSenha, segredo, cb);
        });
}

} // namespace

// Sends one request with the given token and no fallback. An address that cannot be built is
// reported through `cb` with status 0 before this returns; otherwise `cb` runs with the reply.
// `cb` may be empty.
void requisicaoDireta(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QString& token, const QJsonObject* corpo, ApiHttp::Retorno cb)
{
    QNetworkRequest pedido;
    QString erro;
    if (!ApiHttp::montarPedido(caminho, &pedido, &erro)) {
        if (cb)
            cb(0, QJsonObject(), erro);
        return;
    }
    // Only the token this call was given: a null value takes the stored one out.
    pedido.setRawHeader("Authorization", token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
    QByteArray dados;
    // The body is serialized here, so the object behind `corpo` only has to live until this call
    // returns, and callers can pass the address of a local. A null pointer sends no content type
    // and no data.
    if (corpo) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        dados = QJsonDocument(*corpo).toJson(QJsonDocument::Compact);
    }
    PedidoHttp::enviar(nam, pedido, metodo, dados, ApiHttp::limites(), [cb](const PedidoHttp::Resposta& r) {
        if (cb)
            cb(r.status, ApiHttp::corpoDe(r), r.erro);
    });
}

// Picks the user's text for a failed reply, and the order of the tests decides it: first the
// no-server text, then 401 whatever code the body carries, then the known codes, and last the bare
// status. A 500 with an unknown code that gets no no-server text ends as "Erro no servidor (código
// 500).".
QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede)
{
    const QString erro = erroDe(corpo);
    const QString semServidor = ApiHttp::textoSemServidor(status, corpo, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    if (status == 401)
        return QStringLiteral(
            "Este computador não está mais conectado a este consultório (o ID pode ter sido "
            "recuperado em outro computador). Verifique em \"Meu Cadastro\".");
    if (erro == QLatin1String("consultorio_inativo"))
        return QStringLiteral("Este consultório está inativo no servidor.");
    if (erro == QLatin1String("limite_diario_envios"))
        return QStringLiteral("O limite de backups por dia foi atingido. O próximo envio fica para amanhã.");
    if (erro == QLatin1String("arquivo_grande_demais") || erro == QLatin1String("limite_tecnico_excedido"))
        return QStringLiteral("O backup ficou maior que o limite permitido. Fale com o suporte do Orvela.");
    if (erro == QLatin1String("tamanho_divergente") || erro == QLatin1String("sha256_divergente"))
        return QStringLiteral("O envio chegou incompleto (a conexão pode ter caído). Tente de novo.");
    if (erro == QLatin1String("servidor_sem_espaco"))
        return QStringLiteral("O servidor está temporariamente sem espaço. Tente mais tarde.");
    if (erro == QLatin1String("chaveiro_desatualizado"))
        return QStringLiteral("A configuração do backup foi alterada em outro computador. Tente de novo.");
    if (erro == QLatin1String("backup_nao_configurado"))
        return QStringLiteral("O backup na nuvem está temporariamente indisponível no servidor.");
    // Stands after the specific codes on purpose of order: a 429 carrying "limite_diario_envios"
    // has already returned the daily limit text, and only the remaining ones get this general one.
    if (status == 429 || erro == QLatin1String("muitas_requisicoes"))
        return QStringLiteral("Muitas tentativas em pouco tempo. Tente mais tarde.");
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

// Handles the codes that have their own wording during recovery and leaves the rest to
// textoDeErro. Status 0 goes there directly, since its text depends on the network error and not
// on a recovery code.
QString textoDeErroRecuperacao(int status, const QJsonObject& corpo, const QString& erroRede)
{
    const QString erro = erroDe(corpo);
    if (status == 0)
        return textoDeErro(status, corpo, erroRede);
    if (erro == QLatin1String("recuperacao_recusada"))
        return QStringLiteral(
            "Não foi possível recuperar: confira o ID Sistema e a senha de backup (ou a chave "
            "de recuperação). Lembre que só é possível recuperar um consultório que já tinha "
            "o backup na nuvem ativado.");
    if (erro == QLatin1String("muitas_tentativas")) {
        // The server's time is shown in this computer's zone: 17:30 UTC reads "14h30" at UTC-3. A
        // missing or unreadable time gives an invalid QDateTime and the text without an hour. The
        // quotes in the format keep the middle "h" a letter, not an hour field.
        const QDateTime quando
            = QDateTime::fromString(corpo.value(QLatin1String("proximo_em")).toString(), Qt::ISODateWithMs);
        if (quando.isValid())
            return QStringLiteral("Muitas tentativas. Tente de novo depois das %1.")
                .arg(quando.toLocalTime().toString(QStringLiteral("HH'h'mm")));
        return QStringLiteral("Muitas tentativas. Tente de novo mais tarde.");
    }
    if (erro == QLatin1String("payload_invalido"))
        return QStringLiteral("O ID Sistema deve ter 12 letras ou números.");
    return textoDeErro(status, corpo, erroRede);
}

// Creates the keys, seals the data key, sends the key ring and only then writes the registration
// row, so a refused upload leaves the local settings as they were. The recovery key reaches the
// callback only when all four steps worked; each failure passes an empty one.
void ativar(QNetworkAccessManager* nam, const QString& senha,
    std::function<void(bool ok, const QString& erro, const QByteArray& chaveRecuperacao)> cb)
{
    ChaveiroNovo novo;
    QString erro;
    if (!criarChaveiro(senha, &novo, &erro)) {
        cb(false, erro, QByteArray());
        return;
    }
    // Sealed before anything leaves: a computer that cannot keep the key
    // must not leave a key ring on the server that nothing here opens.
    const QString selada = selarChaveDados(novo.chaveDados, &erro);
    Segredos::soltar(novo.chaveDados);
    if (selada.isEmpty()) {
        Segredos::soltar(novo.chaveRecuperacao);
        cb(false, erro, QByteArray());
        return;
    }
    // A stored "3" is sent as 3, while an empty, non-numeric or zero field is sent as JSON null,
    // meaning that no earlier version is known here.
    bool numero = false;
    const int anterior = lerCampoCadastro("backup_chaveiro_versao").toInt(&numero);
    const QJsonObject corpo { { QStringLiteral("versao_anterior"),
                                  numero && anterior >= 1 ? QJsonValue(anterior) : QJsonValue() },
        { QStringLiteral("chaveiro"), novo.chaveiro }, { QStringLiteral("recuperacao"), novo.recuperacao } };
    // Captured by value below because `novo` is gone by the time the reply arrives; the lambda is
    // mutable so that it can release its own copy on failure.
    QByteArray chaveRecuperacao = novo.chaveRecuperacao;
    enviarChaveiro(
        nam, corpo, false, [selada, chaveRecuperacao, cb](int versao, const QString& erro) mutable {
            if (!erro.isEmpty()) {
                Segredos::soltar(chaveRecuperacao);
                cb(false, erro, QByteArray());
                return;
            }
            int linhas = 0;
            // An UPDATE that matches no row still succeeds in SQL, hence the row count. By now the
            // server has accepted the new key ring while this row keeps the old number; on another
            // activation, a chaveiro_desatualizado reply lets enviarChaveiro resend with the
            // server's current version.
            if (!executarSql(
                    QStringLiteral("UPDATE meu_cadastro SET backup_nuvem_ativo = 1, backup_chave_dados = ?, "
                                   "backup_chaveiro_versao = ?, backup_ultimo_hash = '' WHERE id = 1"),
                    { selada, versao }, &linhas)
                || linhas != 1) {
                Segredos::soltar(chaveRecuperacao);
                cb(false,
                    QStringLiteral(
                        "Este computador não conseguiu guardar a chave do backup, e o backup na nuvem "
                        "não foi ativado. Ative de novo."),
                    QByteArray());
                return;
            }
            cb(true, QString(), chaveRecuperacao);
        });
}

// Lists the stored versions with the given token or the stored one. An empty array with an empty
// error means there are no versions; an empty array with a text means the list could not be read.
void listarVersoes(QNetworkAccessManager* nam, const QString& token,
    std::function<void(const QJsonArray& versoes, const QString& erro)> cb)
{
    requisicaoDireta(nam, "GET", QStringLiteral("/v1/backup/versoes"), tokenOuGuardado(token), nullptr,
        [cb](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (status != 200) {
                cb(QJsonArray(), textoDeErro(status, corpo, erroRede));
                return;
            }
            // A 200 that is not a JSON object (a proxy's page, a reply cut at
            // the size cap) lists nothing the server holds.
            const QJsonValue versoes = corpo.value(QLatin1String("versoes"));
            // An object that has other fields but no "versoes" is accepted as an empty list. An
            // empty object, or a "versoes" that is null, text or another non-array, is an error.
            if (corpo.isEmpty() || (!versoes.isArray() && !versoes.isUndefined())) {
                cb(QJsonArray(), semSentido(status));
                return;
            }
            cb(versoes.toArray(), QString());
        });
}

// Gets the data key that opens a version: from this computer when it already holds the right one,
// else by fetching the key ring and opening it with `segredo`. The local path calls back before
// returning and does not consult `segredo`; ignorarChaveLocal skips that path.
void chaveDaVersao(QNetworkAccessManager* nam, const QString& token, const QString& idSistema,
    int versaoChaveiro, bool porSenha, const QString& segredo,
    std::function<void(const QByteArray& chaveDados, const QString& erro)> cb, bool ignorarChaveLocal)
{
    // A typed ID is trimmed and put in upper case, so " ab12 " becomes "AB12"; a blank one is
    // replaced by the stored ID.
    const QString id = idSistema.trimmed().isEmpty() ? lerCampoCadastro("id_sistema").trimmed()
                                                     : idSistema.trimmed().toUpper();
    // The local key fits only the key ring version it was stored with. The test for a positive
    // version matters because toInt() turns an empty field into 0, which would otherwise match a
    // request for version 0.
    if (!ignorarChaveLocal && token.isEmpty() && versaoChaveiro > 0
        && lerCampoCadastro("backup_chaveiro_versao").toInt() == versaoChaveiro) {
        QByteArray local = chaveDados();
        // A key of any other length is not used, and the call goes on to the server. The key is
        // released only after the callback has run with it.
        if (local.size() == 32) {
            cb(local, QString());
            Segredos::soltar(local);
            return;
        }
        Segredos::soltar(local);
    }
    // Version 3 asks for "/v1/backup/chaveiro?versao=3"; zero or less leaves the choice of key
    // ring to the server.
    const QString caminho
        = versaoChaveiro > 0 ? kChaveiro + QStringLiteral("?versao=%1").arg(versaoChaveiro) : kChaveiro;
    QPointer<QNetworkAccessManager> guarda(nam);
    requisicaoDireta(nam, "GET", caminho, tokenOuGuardado(token), nullptr,
        [guarda, id, porSenha, segredo, cb](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (status != 200) {
                cb(QByteArray(), textoDeErro(status, corpo, erroRede));
                return;
            }
            abrirComParametros(
                guarda, corpo.value(QLatin1String("chaveiro")).toObject(), id, porSenha, segredo, cb);
        });
}

// Reads the plan with the stored token. An empty object is not a plan, so a 200 without content
// comes back as an error text.
void obterPlano(
    QNetworkAccessManager* nam, std::function<void(const QJsonObject& plano, const QString& erro)> cb)
{
    requisicaoDireta(nam, "GET", kPlano, tokenApi(), nullptr,
        [cb](int status, const QJsonObject& corpo, const QString& erroRede) {
            if (status == 200 && !corpo.isEmpty())
                cb(corpo, QString());
            else if (status == 200)
                cb(QJsonObject(), semSentido(status));
            else
                cb(QJsonObject(), textoDeErro(status, corpo, erroRede));
        });
}

// Asks for a plan change and reports one of three outcomes: done, confirmation needed with what
// would be deleted, or a message. A negative confirmarApagar is sent as null, so 0 remains a real
// answer and travels as the number 0.
void trocarPlano(QNetworkAccessManager* nam, const QString& codigo, int confirmarApagar,
    std::function<void(const ResultadoTroca&)> cb)
{
    const QJsonObject corpo { { QStringLiteral("plano"), codigo },
        { QStringLiteral("confirmar_apagar"),
            confirmarApagar < 0 ? QJsonValue() : QJsonValue(confirmarApagar) } };
    requisicaoDireta(nam, "PUT", kPlano, tokenApi(), &corpo,
        [cb](int status, const QJsonObject& resposta, const QString& erroRede) {
            ResultadoTroca r;
            const QString erro = erroDe(resposta);
            if (status == 200) {
                r.ok = true;
                r.versoesApagadas = inteiro(resposta.value(QLatin1String("versoes_apagadas")));
            } else if (status == 409
                && (erro == QLatin1String("confirmacao_necessaria")
                    || erro == QLatin1String("previa_desatualizada"))) {
                // Not a failure for the user: `mensagem` is left alone and the counts are filled
                // in. An out-of-date preview takes the same branch, so the caller receives fresh
                // numbers to confirm.
                r.precisaConfirmar = true;
                r.versoesAApagar = inteiro(resposta.value(QLatin1String("versoes_a_apagar")));
                // Read as a double because inteiro() stops at the int range, about 2.1 billion
                // bytes. The bound below sits just under 2^63, past which the cast to qint64 would
                // be undefined.
                const double bytes = resposta.value(QLatin1String("bytes_a_liberar")).toDouble();
                // Cut to 64 bits; what does not fit (or is not a number) is no size.
                r.bytesALiberar = bytes >= 0 && bytes < 9.2e18 ? static_cast<qint64>(bytes) : 0;
            } else if (erro == QLatin1String("plano_indisponivel")) {
                r.mensagem = QStringLiteral("Este plano não está mais disponível para contratação.");
            } else if (erro == QLatin1String("plano_inexistente")) {
                r.mensagem = QStringLiteral("Plano desconhecido.");
            } else {
                r.mensagem = textoDeErro(status, resposta, erroRede);
            }
            cb(r);
        });
}

} // namespace BackupNuvem
