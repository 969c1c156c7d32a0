/*
 * Sends requests to the company endpoints through ApiHttp and turns each outcome into a sentence
 * for the user. chamar wraps the caller's callback, and when the reply arrives mensagem picks the
 * text from the status, the network error and the code in the body. The remaining functions are
 * independent helpers that normalise, mask and check a CNPJ or translate stored codes into labels.
 */
#include "registration/EmpresaApi.h"

#include "ui/Cnpj.h"
#include "ui/Fmt.h"

#include <QHash>
#include <QJsonDocument>

namespace EmpresaApi {
namespace {

// Shared by two server codes and by the bare status 429, so the user reads the same text in all
// three cases.
const QString kMuitasTentativas
    = QStringLiteral("Muitas tentativas em pouco tempo. Aguarde alguns minutos e tente de novo.");

// The server's refusal codes, compared exactly as the server writes them.
const QHash<QString, QString>& mensagensPorCodigo()
{
    // Built on the first call and kept for the rest of the run, which lets the function return a
    // reference to it.
    static const QHash<QString, QString> tabela {
        { QStringLiteral("consultorio_inativo"),
            QStringLiteral("Este consultório está inativo no servidor.") },
        { QStringLiteral("muitas_requisicoes"), kMuitasTentativas },
        { QStringLiteral("muitos_convites"), kMuitasTentativas },
        { QStringLiteral("cnpj_invalido"),
            QStringLiteral("O CNPJ informado não é válido (dígitos verificadores não conferem).") },
        { QStringLiteral("cnpj_ja_cadastrado"),
            QStringLiteral("Já existe uma empresa cadastrada com este CNPJ.\n\nSe ela é sua, peça ao "
                           "responsável para convidar você, ou fale com o suporte.") },
        { QStringLiteral("ja_tem_empresa"),
            QStringLiteral("Você já participa de uma empresa. Para cadastrar ou entrar em outra, saia da "
                           "atual primeiro.") },
        { QStringLiteral("cnpj_nao_alteravel"), QStringLiteral("O CNPJ da empresa não pode ser alterado.") },
        { QStringLiteral("sem_empresa"), QStringLiteral("Você não participa de nenhuma empresa.") },
        { QStringLiteral("somente_dono"), QStringLiteral("Só o responsável pela empresa pode fazer isso.") },
        { QStringLiteral("id_sistema_nao_encontrado"),
            QStringLiteral("Não existe nenhum profissional ativo com este ID Sistema.\n\nConfira o ID: ele "
                           "aparece no \"Meu Cadastro\" e na barra de status do sistema do profissional.") },
        { QStringLiteral("convite_para_si_mesmo"),
            QStringLiteral("Este ID Sistema é o seu. Informe o ID do profissional que você quer convidar.") },
        { QStringLiteral("ja_e_membro"), QStringLiteral("Este profissional já faz parte da empresa.") },
        { QStringLiteral("convidado_ja_tem_empresa"),
            QStringLiteral("Este profissional já participa de outra empresa.") },
        { QStringLiteral("convite_nao_encontrado"),
            QStringLiteral("O convite não foi encontrado (talvez tenha sido cancelado).") },
        { QStringLiteral("convite_ja_respondido"),
            QStringLiteral("Este convite já foi respondido ou cancelado.") },
        { QStringLiteral("empresa_encerrada"), QStringLiteral("A empresa foi encerrada depois do convite.") },
        { QStringLiteral("membro_nao_encontrado"),
            QStringLiteral("Este profissional não faz parte da empresa.") },
        { QStringLiteral("dono_nao_pode_sair"),
            QStringLiteral("O responsável não pode sair enquanto houver outros profissionais ativos na "
                           "empresa.\n\nRemova os outros profissionais primeiro.") },
    };
    return tabela;
}

// An object becomes compact JSON, such as {"campo":"nome"}, and a string is used as it is.
// Anything else, including a missing value, an array or a number, gives an empty text, and the
// caller then leaves out the detail.
QString detalheDe(const QJsonValue& detalhes)
{
    if (detalhes.isObject())
        return QString::fromUtf8(QJsonDocument(detalhes.toObject()).toJson(QJsonDocument::Compact));
    return detalhes.isString() ? detalhes.toString() : QString();
}

// The one sentence of a reply, checked in this order: success, no reply or
// no access, then the server's code (the rate limit outranked only by the
// inactive practice).
QString mensagem(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Decided by the status alone: with 200 to 299 the body is not examined, even if it has an
    // "erro" field.
    if (status >= 200 && status <= 299)
        return QString();
    // A non-empty text from here ends the search, so the server's code is read only when ApiHttp
    // has nothing to report.
    const QString semServidor = ApiHttp::textoSemServidor(status, corpo, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    // A missing or non-string "erro" gives an empty code, which matches nothing below and ends in
    // the general sentence, unless the status is 429.
    const QString codigo = corpo.value(QLatin1String("erro")).toString();
    // The inactive practice is the only code that outranks the rate limit.
    if (codigo == QLatin1String("consultorio_inativo"))
        return mensagensPorCodigo().value(codigo);
    // The status outranks the remaining codes: a 429 carrying "sem_empresa" still tells the user
    // to wait.
    if (status == 429)
        return kMuitasTentativas;
    // Both calls return the same static table, so this iterator can be compared with its constEnd.
    const auto achado = mensagensPorCodigo().constFind(codigo);
    if (achado != mensagensPorCodigo().constEnd())
        return achado.value();
    // Kept out of the table because its sentence depends on the reply: the server's detail is
    // appended when there is one.
    if (codigo == QLatin1String("payload_invalido")) {
        QString texto = QStringLiteral("Algum dado está faltando ou em formato inválido.");
        const QString detalhe = detalheDe(corpo.value(QLatin1String("detalhes")));
        if (!detalhe.isEmpty())
            texto += QStringLiteral("\n\nDetalhe: ") + detalhe;
        return texto;
    }
    // Last resort for unknown codes: a status of 500 with no known code gives "Erro no servidor
    // (código 500)."
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

} // namespace

// The callback is moved into the lambda, which keeps it alive until the reply comes, after this
// function has returned. The message is worked out only then, from the reply itself.
void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, ApiHttp::Retorno retorno)
{
    ApiHttp::requisitar(nam, metodo, caminho, corpo,
        [retorno = std::move(retorno)](int status, const QJsonObject& resposta, const QString& erroRede) {
            if (retorno)
                retorno(status, resposta, mensagem(status, resposta, erroRede));
        });
}

QString normalizarCnpj(const QString& texto)
{
    return Fmt::normalizarCnpj(texto);
}

// Each separator is written just before the character that follows it, so none is left hanging.
// "12" stays "12", and "123456" becomes "12.345.6", with dots added at indexes 2 and 5. Already
// masked text gives the same result, since normalising removes the separators first.
QString mascararCnpj(const QString& texto)
{
    // Cut after normalising, so separators and stray characters do not count towards the 14.
    const QString t = normalizarCnpj(texto).left(14);
    QString m;
    for (int i = 0; i < t.size(); ++i) {
        if (i == 2 || i == 5)
            m += QLatin1Char('.');
        else if (i == 8)
            m += QLatin1Char('/');
        else if (i == 12)
            m += QLatin1Char('-');
        m += t[i];
    }
    return m;
}

QString formatarCnpj(const QString& texto)
{
    // Normalised first, the text is plain ASCII, which the byte rule keeps as is.
    return QString::fromLatin1(Cnpj::formatar(normalizarCnpj(texto).toLatin1()));
}

bool cnpjValido(const QString& texto)
{
    return Fmt::cnpjValido(texto);
}

QString rotuloRegime(const QString& codigo)
{
    static const QHash<QString, QString> rotulos {
        { QStringLiteral("simples"), QStringLiteral("Simples Nacional") },
        { QStringLiteral("mei"), QStringLiteral("MEI") },
        { QStringLiteral("presumido"), QStringLiteral("Lucro Presumido") },
        { QStringLiteral("real"), QStringLiteral("Lucro Real") },
    };
    // Without a default, value gives an empty string for an unknown code. The match is
    // case-sensitive, so "MEI" finds nothing while "mei" does.
    return rotulos.value(codigo);
}

QString rotuloSituacao(const QString& codigo)
{
    static const QHash<QString, QString> rotulos {
        { QStringLiteral("ativo"), QStringLiteral("Ativo") },
        { QStringLiteral("convidado"), QStringLiteral("Convite pendente") },
        { QStringLiteral("recusado"), QStringLiteral("Recusou o convite") },
        { QStringLiteral("removido"), QStringLiteral("Removido") },
    };
    // The code is its own fallback here, unlike in rotuloRegime, so a situation absent from the
    // table still shows something on screen.
    return rotulos.value(codigo, codigo);
}

} // namespace EmpresaApi
