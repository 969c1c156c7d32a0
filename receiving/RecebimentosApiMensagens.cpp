/*
 * Turns a failed reply of the receiving server into the Portuguese text shown to the user.
 * mensagemDeErro first asks ApiHttp::textoSemServidor for a text. Only when that comes back empty
 * does it read the reply's "erro" code, look it up in a table of fixed texts and then try the
 * codes whose text also needs the HTTP status or other fields. A code found in neither place ends
 * in a general text with the status. The helpers share no state but the constant table, and a
 * missing or mistyped field leaves out or blanks part of a text instead of failing.
 */
#include "receiving/RecebimentosApi.h"

#include "server/ApiHttp.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

namespace RecebimentosApi {
namespace {

// The codes whose message reads nothing else of the reply.
const QHash<QString, QString>& mensagensFixas()
{
    // Built on the first call and shared from then on, so the reference and the iterators into it
    // stay valid between calls. mensagemDeErro looks here before it tests single codes: a code
    // added here hides a branch for the same code further down. Keys are compared exactly, upper
    // and lower case included, and if one is listed twice the later text wins.
    static const QHash<QString, QString> m {
        { QStringLiteral("consultorio_inativo"),
            QStringLiteral("Este consultório está inativo no servidor.") },
        { QStringLiteral("muitas_requisicoes"),
            QStringLiteral("Muitas chamadas ao servidor em pouco tempo. Aguarde alguns minutos.") },
        { QStringLiteral("recebimentos_nao_configurado"),
            QStringLiteral("O recebimento por PIX está temporariamente indisponível no servidor.") },
        { QStringLiteral("payload_invalido"), QStringLiteral("Dados inválidos no pedido ao servidor.") },
        { QStringLiteral("ambiente_nao_permitido"),
            QStringLiteral("Este ambiente ainda não está liberado no servidor (produção ou teste).") },
        { QStringLiteral("selo_invalido"),
            QStringLiteral(
                "O servidor não conseguiu abrir o certificado enviado. Tente de novo; se continuar, "
                "atualize o Orvela.") },
        { QStringLiteral("certificado_obrigatorio"),
            QStringLiteral("Faltou o certificado (.pfx) ou a senha.") },
        { QStringLiteral("token_sandbox_obrigatorio"),
            QStringLiteral("Faltou o token do ambiente de teste do banco.") },
        { QStringLiteral("certificado_senha_incorreta"),
            QStringLiteral("A senha não abre o certificado. Confira a senha do arquivo .pfx.") },
        { QStringLiteral("certificado_ilegivel"),
            QStringLiteral("O arquivo não é um certificado válido (.pfx corrompido ou de outro tipo).") },
        { QStringLiteral("certificado_sem_documento"),
            QStringLiteral("O certificado não tem CNPJ nem CPF da ICP-Brasil. Use o e-CNPJ ou e-CPF.") },
        { QStringLiteral("certificado_documento_divergente"),
            QStringLiteral("O documento no nome do certificado é diferente do documento oficial dele.") },
        { QStringLiteral("certificado_ainda_nao_valido"),
            QStringLiteral("O certificado ainda não começou a valer (data de início no futuro).") },
        { QStringLiteral("chave_pix_outro_cnpj"),
            QStringLiteral("A chave PIX é um CNPJ diferente do CNPJ da empresa.") },
        { QStringLiteral("somente_dono"),
            QStringLiteral("Só o responsável pela empresa pode cadastrar ou desativar a conta da empresa.") },
        { QStringLiteral("sem_empresa"), QStringLiteral("Este consultório não faz parte de uma empresa.") },
        { QStringLiteral("chave_pix_em_outra_conta"),
            QStringLiteral("Esta chave PIX já está em outra conta com baixa automática. Desative a outra (e "
                           "espere ela encerrar) ou use outra chave.") },
        { QStringLiteral("conta_ja_desativada"), QStringLiteral("Esta conta já estava desativada.") },
        { QStringLiteral("muitas_trocas_de_conta"),
            QStringLiteral("Limite de envios de certificado por hoje atingido. Tente amanhã.") },
        { QStringLiteral("nada_a_confirmar"),
            QStringLiteral("Não há envio esperando código. Envie o certificado de novo.") },
        { QStringLiteral("codigo_expirado"),
            QStringLiteral(
                "O código venceu (vale 15 minutos). Envie o certificado de novo para receber outro.") },
        { QStringLiteral("muitas_tentativas"),
            QStringLiteral(
                "Código errado muitas vezes. O envio foi cancelado; envie o certificado de novo.") },
        { QStringLiteral("conta_nao_encontrada"),
            QStringLiteral("Conta não encontrada no servidor (desativada, ou de outro consultório).") },
        { QStringLiteral("sem_permissao_receber"),
            QStringLiteral("Você não tem permissão para receber PIX na conta da empresa.") },
        { QStringLiteral("conta_nao_ativa"), QStringLiteral("A conta escolhida ainda não está ativa.") },
        { QStringLiteral("conta_nao_escolhida"),
            QStringLiteral("Nenhuma conta escolhida para receber: será usado o PIX simples.") },
        { QStringLiteral("idempotencia_conflito"),
            QStringLiteral("Conflito na identificação da cobrança (erro interno do desktop).") },
        { QStringLiteral("muitas_cobrancas"),
            QStringLiteral("Muitas cobranças em pouco tempo. Aguarde alguns minutos.") },
        { QStringLiteral("cobranca_nao_encontrada"), QStringLiteral("Cobrança não encontrada.") },
        { QStringLiteral("cobranca_paga"), QStringLiteral("Essa cobrança já foi paga.") },
        { QStringLiteral("desde_obrigatorio"),
            QStringLiteral("Faltou a data inicial na busca dos pagamentos (erro interno do desktop).") },
        { QStringLiteral("periodo_invalido"), QStringLiteral("Período inválido.") },
        { QStringLiteral("periodo_longo_demais"), QStringLiteral("O período pode ter no máximo um ano.") },
        { QStringLiteral("simulado_recusou"),
            QStringLiteral("O banco simulado recusou (cobrança já paga, cancelada ou sem pagamento).") },
        { QStringLiteral("nao_encontrado"),
            QStringLiteral("Modo de teste não disponível para este consultório.") },
    };
    return m;
}

// Puts the detail in its own paragraph after the text; with no detail the text comes back
// unchanged, without an empty "Detalhe:" label.
QString comDetalhe(const QString& texto, const QString& detalhe)
{
    return detalhe.isEmpty() ? texto : texto + QStringLiteral("\n\nDetalhe: ") + detalhe;
}

// Reads "vence_em" from the reply and falls back in two steps: without the field the text names no
// date, and a date that can't be parsed is shown as received.
QString certificadoVencido(const QJsonObject& r)
{
    const QString venceEm = r.value(QLatin1String("vence_em")).toString();
    if (venceEm.isEmpty())
        return QStringLiteral("O certificado está vencido.");
    const QDateTime quando = QDateTime::fromString(venceEm, Qt::ISODateWithMs);
    // The day shown is the one on this computer's clock: "2025-03-10T01:00:00Z" at three hours
    // behind UTC gives 09/03/2025, not 10/03/2025.
    const QString data
        = quando.isValid() ? quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : venceEm;
    return QStringLiteral("O certificado venceu em %1.").arg(data);
}

// Lists the scopes the reply names. Entries that are not strings are skipped, and a missing array
// leaves the parentheses empty, while the advice after them still stands.
QString escopoPerigoso(const QJsonObject& r)
{
    QStringList escopos;
    for (const QJsonValue& v : r.value(QLatin1String("escopos")).toArray())
        if (v.isString())
            escopos << v.toString();
    return QStringLiteral("O aplicativo no portal do banco tem permissões que movem dinheiro (%1). Crie o "
                          "aplicativo só com: cob.read, cob.write, pix.read, webhook.read e webhook.write.")
        .arg(escopos.join(QStringLiteral(", ")));
}

} // namespace

// The order of the tests is the rule here: no usable server reply, fixed texts, codes that need
// more data, general text. The first that applies returns.
QString mensagemDeErro(int status, const QJsonObject& resposta, const QString& erroRede)
{
    const QString semServidor = ApiHttp::textoSemServidor(status, resposta, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    // A missing or non-string value reads as an empty string, which matches no code, so such a
    // reply reaches the general text at the end.
    const QString codigo = resposta.value(QLatin1String("erro")).toString();
    const QString detalhe = resposta.value(QLatin1String("detalhes")).toString();

    const auto fixa = mensagensFixas().constFind(codigo);
    if (fixa != mensagensFixas().constEnd())
        return *fixa;
    // One code with two meanings, told apart by the HTTP status: 503 is a passing outage of the
    // bank, any other status means the bank is not offered.
    if (codigo == QLatin1String("banco_nao_disponivel"))
        return status == 503 ? QStringLiteral("O banco desta conta está temporariamente indisponível.")
                             : QStringLiteral("Este banco ainda não está disponível no Orvela.");
    if (codigo == QLatin1String("certificado_vencido"))
        return certificadoVencido(resposta);
    if (codigo == QLatin1String("certificado_outro_cnpj")) {
        const QString doc = resposta.value(QLatin1String("documento_do_certificado")).toString();
        // The document goes in with its own space and parentheses, so that without it the sentence
        // still closes as "outro CNPJ." with no gap.
        return QStringLiteral(
            "O certificado é de outro CNPJ%1. Na conta da empresa, o certificado tem que ser do "
            "CNPJ da empresa.")
            .arg(doc.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(doc));
    }
    if (codigo == QLatin1String("limite_contas"))
        return QStringLiteral("Limite de contas com baixa automática atingido (%1). Desative uma antes de "
                              "cadastrar outra.")
            .arg(resposta.value(QLatin1String("limite")).toInt(0));
    if (codigo == QLatin1String("codigo_incorreto")) {
        // The default of -1 keeps a missing count apart from a real 0: a reply with 0 shows
        // "Tentativas restantes: 0.", one without the field shows only "Código incorreto."
        const int restantes = resposta.value(QLatin1String("tentativas_restantes")).toInt(-1);
        return restantes < 0 ? QStringLiteral("Código incorreto.")
                             : QStringLiteral("Código incorreto. Tentativas restantes: %1.").arg(restantes);
    }
    if (codigo == QLatin1String("banco_recusou"))
        return comDetalhe(QStringLiteral("O banco recusou a operação."), detalhe);
    if (codigo == QLatin1String("escopo_perigoso"))
        return escopoPerigoso(resposta);
    // Also catches codes added to the server later. Status 500 with "detalhes" set to "x" gives
    // "Erro no servidor (código 500).", a blank line and "Detalhe: x".
    return comDetalhe(QStringLiteral("Erro no servidor (código %1).").arg(status), detalhe);
}

} // namespace RecebimentosApi
