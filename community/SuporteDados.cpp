/*
 * Turns the support server's JSON into the Portuguese texts the page shows, and builds the object
 * that describes the program and the system. The functions keep no state and read no clock: the
 * caller passes the time, so a whole list can be dated from one instant. A topic row is put
 * together from the state label and the wait, while the error text is worked out on its own from
 * the status, the body and the network error.
 */
#include "community/SuporteDados.h"

#include "community/ForumApi.h"
#include "server/ApiHttp.h"
#include "ui/RotuloNome.h"

#include <QJsonValue>

namespace SuporteDados {

QString rotuloSituacao(const QString& situacao, bool equipe)
{
    if (situacao == QLatin1String("aguardando_equipe"))
        return QStringLiteral("Aguardando a equipe");
    if (situacao == QLatin1String("respondido"))
        return equipe ? QStringLiteral("Respondido (aguardando o cliente)") : QStringLiteral("Respondido");
    if (situacao == QLatin1String("resolvido"))
        return QStringLiteral("Resolvido");
    // A state not listed above is shown as the server wrote it, so the row never loses its state
    // line to an unknown value.
    return situacao;
}

QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede)
{
    // Comes before the codes: when this text is not empty it wins, whatever "erro" holds.
    const QString semServidor = ApiHttp::textoSemServidor(status, corpo, erroRede);
    if (!semServidor.isEmpty())
        return semServidor;
    const QString codigo = corpo.value(QStringLiteral("erro")).toString();
    // A limit of another type than a number counts as absent.
    const auto limite = [&corpo](int padrao) {
        const QJsonValue v = corpo.value(QStringLiteral("limite"));
        // The default also stands in for a number that is not whole: with `padrao` 5, a limit of 7
        // gives "7", while 7.5 or the string "7" gives "5".
        return v.isDouble() ? QString::number(v.toInteger(padrao)) : QString::number(padrao);
    };
    if (codigo == QLatin1String("muitos_assuntos"))
        return QStringLiteral(
            "Você já abriu %1 assuntos hoje. Escreva num assunto que já existe, ou tente amanhã.")
            .arg(limite(5));
    if (codigo == QLatin1String("muitos_abertos"))
        return QStringLiteral(
            "Você já tem %1 assuntos em aberto. Aguarde a resposta da equipe neles, ou escreva num deles.")
            .arg(limite(10));
    if (codigo == QLatin1String("muitas_mensagens_dia") || codigo == QLatin1String("muitas_mensagens")
        || codigo == QLatin1String("muitas_requisicoes"))
        return QStringLiteral("Muitas mensagens em pouco tempo. Aguarde um pouco e tente de novo.");
    if (codigo == QLatin1String("anexo_invalido"))
        return QStringLiteral(
            "Um dos anexos não pode mais ser usado (venceu ou já foi enviado). Retire-o e anexe de novo.");
    if (codigo == QLatin1String("prazo_de_correcao_encerrado"))
        return QStringLiteral("O prazo para corrigir esta mensagem terminou (15 minutos, e só antes da "
                              "resposta do outro lado).");
    if (codigo == QLatin1String("assunto_nao_encontrado")
        || codigo == QLatin1String("mensagem_nao_encontrada"))
        return QStringLiteral("Este assunto (ou mensagem) não foi encontrado.");
    if (codigo == QLatin1String("nao_e_equipe"))
        return QStringLiteral("Só a equipe do Orvela pode fazer isso.");
    if (codigo == QLatin1String("payload_invalido"))
        return QStringLiteral("Confira o título (3 a 120 caracteres) e o texto (até 5.000 caracteres).");
    // A code not matched above, or none at all, ends here with the status as the only detail.
    return QStringLiteral("Erro no servidor (código %1).").arg(status);
}

QString textoEspera(const QString& desde, const QDateTime& agoraUtc)
{
    QDateTime inicio = QDateTime::fromString(desde, Qt::ISODateWithMs);
    if (!inicio.isValid())
        return QString();
    const qint64 s = inicio.secsTo(agoraUtc);
    // Whole minutes with a floor of 1: 59 s gives 1, 3599 s gives 59, and the negative `s` of a
    // start ahead gives 1 too.
    if (s < 3600)
        return QStringLiteral("há %1 min").arg(std::max<qint64>(1, s / 60));
    // Hours run up to 48, not 24: 90000 s reads "há 25 h", and 172800 s is the first to read "há 2
    // dias", so the plural always fits.
    if (s < 172800)
        return QStringLiteral("há %1 h").arg(s / 3600);
    return QStringLiteral("há %1 dias").arg(s / 86400);
}

// The practice's own row has two lines, title and state with the last activity; the staff row has
// three, title, practice with its id, and state with the wait. A missing "nao_lidas" counts as 0
// and adds nothing to the title, which is how the caller gets the text of a row already read.
QString textoLinha(const QJsonObject& assunto, bool equipe, const QDateTime& agoraUtc)
{
    const QString situacao = assunto.value(QStringLiteral("situacao")).toString();
    // Title and practice name are the server's: cut as every such name is.
    QString texto = RotuloNome::cortar(assunto.value(QStringLiteral("titulo")).toString());
    const qint64 novas = assunto.value(QStringLiteral("nao_lidas")).toInteger(0);
    if (novas > 0)
        texto += QStringLiteral("  (%1 nova%2)").arg(novas).arg(novas == 1 ? QString() : QStringLiteral("s"));
    if (!equipe)
        return texto + QLatin1Char('\n') + rotuloSituacao(situacao, false) + QStringLiteral(" · ")
            + ForumApi::textoDataHora(assunto.value(QStringLiteral("ultima_atividade_em")).toString());
    const QJsonObject consultorio = assunto.value(QStringLiteral("consultorio")).toObject();
    texto += QLatin1Char('\n') + RotuloNome::cortar(consultorio.value(QStringLiteral("nome")).toString())
        + QStringLiteral(" (") + consultorio.value(QStringLiteral("id_sistema")).toString()
        + QStringLiteral(")\n") + rotuloSituacao(situacao, true);
    // Other states carry no wait. When the start does not parse, the state stands alone without a
    // trailing blank.
    if (situacao == QLatin1String("aguardando_equipe")) {
        const QString espera
            = textoEspera(assunto.value(QStringLiteral("aguardando_desde")).toString(), agoraUtc);
        if (!espera.isEmpty())
            texto += QLatin1Char(' ') + espera;
    }
    return texto;
}

QJsonObject ambiente(const QString& versaoPrograma, int versaoBanco, const QString& sistema)
{
    return { { "versao_programa", versaoPrograma.left(40) }, { "versao_banco", QString::number(versaoBanco) },
        { "sistema_operacional", sistema.left(120) } };
}

} // namespace SuporteDados
