/*
 * Reads the relay's JSON reply into a ResultadoAviso and picks the Portuguese sentence that goes
 * with a failure. lerResultadoAviso copies the fields and calls mensagemDeErro when the send was
 * not ok. That method goes through the special cases in a fixed order, then falls back to
 * textoBase and its tables. The invoice variant filters two statuses first and hands the rest to
 * the same method. The order of the tests decides which sentence wins when a reply fits several,
 * so moving one changes what the user reads.
 */
#include "notices/AvisoResultado.h"

#include "server/ApiHttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace ApiAvisos {
namespace {

QString texto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toString();
}

// "detalhes" as a string, or the compact JSON of its object form (an empty
// object for anything that is not one).
QString textoDetalhes(const QJsonObject& corpo)
{
    const QJsonValue d = corpo.value(QLatin1String("detalhes"));
    if (d.isString())
        return d.toString();
    return QString::fromUtf8(QJsonDocument(d.toObject()).toJson(QJsonDocument::Compact));
}

// Pairs a key as it may appear in the server's details with the label the user sees. Both are
// UTF-8 literals; the label has accents and is read with fromUtf8.
struct Rotulo {
    const char* chave;
    const char* texto;
};

// Looked for in this order; a label is listed once.
const Rotulo kRotulos[] = {
    { "data_iso", "data da consulta" },
    { "horario_iso", "horário" },
    { "valor_centavos", "valor" },
    { "vencimento_iso", "data do vencimento" },
    { "competencia", "mês das consultas" },
    { "paciente", "nome do paciente" },
    { "destino", "número de destino (celular do paciente)" },
    { "referencia", "referência da consulta" },
    { "whatsapp", "WhatsApp do profissional" },
    { "telefone", "telefone" },
    { "pix_copia_cola", "código PIX" },
    { "data", "data da consulta" },
    { "horario", "horário" },
    { "valor", "valor" },
};

QString mensagemDadosIncompletos(const QJsonObject& corpo)
{
    // With the object form, the whole compact JSON is searched, so a key is found as a property
    // name as well as inside a message.
    const QString detalhes = textoDetalhes(corpo);
    QStringList rotulos;
    for (const Rotulo& r : kRotulos) {
        // The underscore counts as a word character, so the boundaries keep "data" from matching
        // inside "data_iso" and "valor" inside "valor_centavos".
        const QRegularExpression palavra(QStringLiteral("\\b%1\\b").arg(QLatin1String(r.chave)));
        const QString rotulo = QString::fromUtf8(r.texto);
        // Different keys can share a label: details that name both "data_iso" and "data" list
        // "data da consulta" once.
        if (detalhes.contains(palavra) && !rotulos.contains(rotulo))
            rotulos << rotulo;
    }
    // Details that name no known key still get a sentence, only without the list of fields to
    // check.
    if (rotulos.isEmpty())
        return QStringLiteral("Dados do aviso incompletos ou inválidos.");
    return QStringLiteral("Dados do aviso incompletos ou inválidos. Confira: ")
        + rotulos.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Pairs a code with its sentence or phrase. The error tables and the Pix reasons share it, so
// procurar serves them all.
struct Base {
    const char* erro;
    const char* texto;
};

// Codes whose sentence takes the server's "detalhes" after it.
const Base kBases[] = {
    { "whatsapp_nao_cadastrado",
        "O celular (WhatsApp) do profissional não está cadastrado no servidor. Abra o Meu Cadastro, confira "
        "o campo \"Celular\" e clique em Salvar." },
    { "confirmacao_nao_configurada",
        "O modelo de lembrete com confirmação ainda está aguardando aprovação na Meta." },
    { "tipo_indisponivel",
        "Este modelo de aviso ainda está aguardando a aprovação da Meta. Pelo e-mail ele já sai." },
    { "whatsapp_nao_configurado", "O WhatsApp ainda não está configurado no servidor." },
    { "consultorio_inativo", "Este consultório está inativo no servidor." },
    { "muitas_simulacoes",
        "Muitas pré-visualizações em pouco tempo. Aguarde alguns minutos e tente de novo." },
};

// Looked up only after the hourly limit test in textoBase: with status 429 these codes give the
// limit sentence, while those in kBases keep their own.
const Base kBasesDepoisDoLimite[] = {
    { "smtp_recusou", "O servidor de e-mail recusou a mensagem." },
    { "email_nao_configurado", "O envio de e-mail está temporariamente indisponível no servidor." },
    { "meta_recusou", "A Meta recusou a mensagem." },
    { "recebimento_cobranca_nao_encontrada", "A cobrança do PIX não foi encontrada no servidor." },
    { "recebimento_cobranca_nao_ativa",
        "A cobrança do PIX não está mais ativa (já paga, cancelada ou com o link vencido)." },
    { "valor_diferente", "O valor do aviso é diferente do valor da cobrança do PIX." },
};

// Searches the half-open range from inicio to fim for an exact, case-sensitive match. An empty
// result means the code is unknown, so a table entry must not have an empty text.
QString procurar(const Base* inicio, const Base* fim, const QString& erro)
{
    for (const Base* b = inicio; b != fim; ++b)
        if (erro == QLatin1String(b->erro))
            return QString::fromUtf8(b->texto);
    return QString();
}

// Tries the first table, the hourly limit, the second table and the Pix refusal, in that order,
// and ends with a sentence that carries the status. Because of that last line, the result is not
// empty even for an unknown code.
QString textoBase(int status, const QJsonObject& corpo, const QString& erro)
{
    QString base = procurar(std::begin(kBases), std::end(kBases), erro);
    if (!base.isEmpty())
        return base;
    // Either sign is enough: the status alone, whatever unlisted code comes with it, or the code
    // under another status.
    if (status == 429 || erro == QLatin1String("muitos_avisos"))
        return QStringLiteral(
            "Limite de avisos por hora atingido. Os restantes serão tentados na próxima abertura.");
    base = procurar(std::begin(kBasesDepoisDoLimite), std::end(kBasesDepoisDoLimite), erro);
    if (!base.isEmpty())
        return base;
    if (erro == QLatin1String("pix_invalido")) {
        // The reason is optional. With "crc" the sentence goes on after a colon with the phrase
        // from textoMotivoPix; without one, the colon is left out too.
        const QString motivo = texto(corpo, "motivo");
        return QStringLiteral("O servidor recusou o código PIX")
            + (motivo.isEmpty() ? QString() : QStringLiteral(": ") + textoMotivoPix(motivo))
            + QStringLiteral(".\nConfira a chave PIX e a Cidade no Meu Cadastro.");
    }
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

QDateTime lerDataHora(const QString& iso)
{
    // Text that does not parse, the empty string included, gives an invalid QDateTime, which is
    // how a missing expiry reads.
    return QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
}

} // namespace

QString textoDeId(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    // A missing key, null, a boolean, an array or an object all give empty text.
    if (!v.isDouble())
        return QString();
    const double d = v.toDouble();
    // JSON numbers arrive as doubles. Below 9.0e15, which is under 2^53, every whole number is
    // held exactly, so 42.0 becomes "42" with no exponent. Other values, such as 1.5, are written
    // with up to 17 significant digits, enough to tell any two doubles apart.
    if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 17);
}

ResultadoAviso lerResultadoAviso(int status, const QJsonObject& corpo, const QString& erroRede)
{
    ResultadoAviso r;
    r.status = status;
    // Both signs are required: a 200 whose "ok" is missing, false or not a boolean counts as a
    // failure and gets a message below.
    r.ok = status == 200 && corpo.value(QLatin1String("ok")).toBool();
    r.simulado = corpo.value(QLatin1String("simulado")).toBool();
    r.erro = texto(corpo, "erro");
    r.avisoId = textoDeId(corpo.value(QLatin1String("aviso_id")));
    r.mensagemId = texto(corpo, "mensagem_id");
    r.confirmacaoId = textoDeId(corpo.value(QLatin1String("confirmacao_id")));

    const QJsonObject parametros = corpo.value(QLatin1String("parametros")).toObject();
    r.modelo = texto(parametros, "template");
    // A value that is not a string is added as empty text instead of being skipped, so the
    // positions in the list still match the server's.
    for (const QJsonValue& v : parametros.value(QLatin1String("valores")).toArray())
        r.valores << v.toString();
    r.campos = parametros.value(QLatin1String("campos")).toObject();

    r.motivoPixIgnorado = texto(corpo, "pix_ignorado");
    // The reason doubles as the flag: there is no separate boolean in the reply.
    r.pixIgnorado = !r.motivoPixIgnorado.isEmpty();
    r.cancelamentoIgnorado = texto(corpo, "cancelamento_ignorado");
    r.lembreteConfirmado = corpo.value(QLatin1String("lembrete_confirmado")).toBool();
    const QJsonObject pix = corpo.value(QLatin1String("pix")).toObject();
    r.pixLink = texto(pix, "link");
    r.pixExpiraEm = lerDataHora(texto(pix, "expira_em"));

    // Without an HTTP reply there is no hint to read, so the retry is set to minutes here.
    r.tentarDeNovo = status == 0 ? QStringLiteral("minutos") : texto(corpo, "tentar_de_novo");
    // Must come after the line above, because it overrides any hint the server sent: the limit of
    // a new practice does not lift by trying again.
    if (texto(corpo, "motivo") == QLatin1String("consultorio_novo"))
        r.tentarDeNovo = QStringLiteral("nao");
    if (!r.ok)
        r.mensagem = mensagemDeErro(status, corpo, erroRede);
    return r;
}

// Tests run from the most specific to the most general. No reply comes first, then the codes about
// repeated posts, the server's own sentence, the access and data errors, and last the tables. Each
// early return leaves out the "Detalhe" suffix that the last step adds.
QString mensagemDeErro(int status, const QJsonObject& corpo, const QString& erroRede)
{
    if (status == 0)
        return ApiHttp::textoSemServidor(status, corpo, erroRede);
    const QString erro = texto(corpo, "erro");
    if (erro == QLatin1String("chave_em_processamento"))
        return QStringLiteral("O servidor ainda está terminando o envio anterior deste mesmo aviso. Ele será "
                              "conferido de novo em alguns minutos.");
    if (erro == QLatin1String("chave_envio_conflito"))
        return QStringLiteral(
            "Este aviso não foi enviado para não repetir um envio anterior com dados diferentes. Confira com "
            "o paciente se ele recebeu e, se precisar, mande de novo pela Agenda do Dia.");
    if (erro == QLatin1String("meta_recusou") || erro == QLatin1String("smtp_recusou")
        || erro == QLatin1String("whatsapp_indisponivel")) {
        // For these three codes the server's sentence is preferred. When it is blank,
        // "whatsapp_indisponivel" has its fixed text just below and the other two find theirs in
        // textoBase.
        const QString doServidor = texto(corpo, "mensagem").trimmed();
        if (!doServidor.isEmpty())
            return doServidor;
    }
    if (erro == QLatin1String("whatsapp_indisponivel"))
        return QStringLiteral("O WhatsApp do Orvela está fora do ar no momento. O aviso ficou na lista "
                              "\"Avisos não enviados\", para reenviar quando voltar.");
    if (status == 401)
        return QStringLiteral(
            "O servidor do Orvela da Dolvek não aceitou o acesso deste computador (token ausente ou "
            "inválido). Os avisos só voltam a sair quando o acesso for refeito.");
    // Has to be tested before textoBase, whose sentence for "muitos_avisos" promises another try
    // at the next start; lerResultadoAviso marks this same case as "nao".
    if (erro == QLatin1String("muitos_avisos")
        && texto(corpo, "motivo") == QLatin1String("consultorio_novo")) {
        const QString detalhes = texto(corpo, "detalhes").trimmed();
        if (!detalhes.isEmpty())
            return detalhes;
        return QStringLiteral(
            "Limite de avisos do consultório novo atingido. Para liberar, fale com o suporte do Orvela.");
    }
    // The details are turned into field labels here, so the raw text is not appended.
    if (erro == QLatin1String("payload_invalido") || erro == QLatin1String("dado_faltando"))
        return mensagemDadosIncompletos(corpo);

    QString m = textoBase(status, corpo, erro);
    // Only a string is appended: details in object form read as empty here and are not shown.
    const QString detalhes = texto(corpo, "detalhes");
    if (!detalhes.isEmpty())
        m += QStringLiteral("\n\nDetalhe: ") + detalhes;
    return m;
}

QString mensagemDeErroNotaFiscal(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Tested on the status alone, so the sentence does not depend on the reply having a readable
    // body.
    if (status == 413)
        return QStringLiteral("O PDF da nota ficou grande demais para enviar por e-mail.");
    if (status == 400) {
        const QString detalhes = textoDetalhes(corpo);
        // Looks for the whole word in either form of the details. The attachment is tested before
        // the type, so details that name both give the PDF sentence; a 400 that names neither goes
        // on to mensagemDeErro.
        if (detalhes.contains(QRegularExpression(QStringLiteral("\\banexo\\b"))))
            return QStringLiteral("O servidor recusou o PDF da nota (grande demais ou não é um PDF válido).");
        if (detalhes.contains(QRegularExpression(QStringLiteral("\\btipo\\b"))))
            return QStringLiteral("O servidor do Orvela da Dolvek não aceitou o e-mail de nota fiscal (falta "
                                  "atualizar o servidor).");
    }
    return mensagemDeErro(status, corpo, erroRede);
}

QString textoSemToken()
{
    return ApiHttp::textoSemAcesso() + QStringLiteral(" Até lá, nenhum aviso pode ser enviado.");
}

QString textoMotivoPix(const QString& codigo)
{
    static const Base kMotivos[] = {
        { "template_desligado", "o modelo com o botão do PIX ainda não foi ligado" },
        { "tamanho", "o código PIX tem um tamanho fora do padrão" },
        { "formato", "o código PIX está fora do formato do Banco Central" },
        { "crc", "o código de verificação do PIX não confere" },
        { "sem_chave_pix", "o código não tem a chave PIX" },
        { "pix_dinamico", "PIX dinâmico ainda não é aceito" },
        { "moeda", "a moeda do PIX não é o real" },
        { "pais", "o país do PIX não é o Brasil" },
        { "sem_nome_cidade", "faltam o nome ou a cidade de quem recebe" },
        { "sem_valor", "o código PIX não tem valor" },
        { "valor_diferente", "o valor do PIX é diferente do valor da cobrança" },
        { "campo_62", "o identificador do PIX tem informação a mais" },
    };
    if (codigo.isEmpty())
        return QStringLiteral("motivo não informado");
    const QString frase = procurar(std::begin(kMotivos), std::end(kMotivos), codigo);
    // An unknown code is returned as it came, so a reason the table lacks still reaches the
    // reader.
    return frase.isEmpty() ? codigo : frase;
}

QString avisoPixIgnorado(const ResultadoAviso& r)
{
    // A model that is not switched on is no news to the user, so that reason gives no note,
    // although pixIgnorado stays true.
    if (!r.pixIgnorado || r.motivoPixIgnorado == QLatin1String("template_desligado"))
        return QString();
    return QStringLiteral("A cobrança saiu SEM o botão do PIX: ") + textoMotivoPix(r.motivoPixIgnorado)
        + QLatin1Char('.');
}

QString avisoCancelamentoIgnorado(const ResultadoAviso& r)
{
    if (r.cancelamentoIgnorado.isEmpty())
        return QString();
    // Unlike in avisoPixIgnorado, this reason does get a note, because the request went out
    // through another model without the rule.
    if (r.cancelamentoIgnorado == QLatin1String("template_desligado"))
        return QStringLiteral(
            "A regra de cancelamento não foi junto no WhatsApp: o modelo novo ainda aguarda a aprovação da "
            "Meta. O pedido de confirmação saiu pelo modelo de sempre.");
    // Other reasons are shown as the raw code; they do not pass through textoMotivoPix, which
    // covers Pix reasons.
    return QStringLiteral("A regra de cancelamento não foi junto no WhatsApp (") + r.cancelamentoIgnorado
        + QStringLiteral(").");
}

} // namespace ApiAvisos
