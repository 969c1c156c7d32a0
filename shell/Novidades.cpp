/*
 * Turns the JSON answer of the news check into a Resumo holding counters, ready-made rich-text
 * tooltips and the lists of invitations. ler passes one Resumo through three readers, which fill
 * separate fields. A missing or wrongly typed part reads as an empty object, zero or empty text,
 * so a damaged answer yields less news instead of an error. For the forum and support, an empty
 * tooltip means there is nothing to tell, and MainWindow hides the button on it. Names inside
 * tooltips are escaped, while those stored in the invitation lists stay plain.
 */
#include "shell/Novidades.h"

#include "registration/EmpresaApi.h"
#include "ui/RotuloNome.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace Novidades {
namespace {

// A count from the answer: an integer of the JSON number, 0 for anything
// else; a negative one says nothing and counts as 0, a huge one as the
// largest int, so sums never overflow.
qint64 contagem(const QJsonValue& v)
{
    // So -3 gives 0, 5000000000 gives 2147483647, and the text "7" or the number 2.5 gives 0.
    return std::clamp<qint64>(v.toInteger(0), 0, std::numeric_limits<int>::max());
}

// A name or a title from the answer, cut as every name from the server is
// (however long it was sent, a line of a tooltip costs what a short one
// does) and escaped for the tooltip.
QString nome(const QJsonValue& v)
{
    // Cut first, escape second: the other way round, the cut could fall inside an entity such as
    // "&amp;" and leave broken markup.
    return RotuloNome::cortar(v.toString()).toHtmlEscaped();
}

// At most this many listed lines in a tooltip; what follows is "...".
constexpr int kLinhasMax = 5;
const QString kMais = QStringLiteral("<br>• ...");

// Adds up the general forum and the user's groups, stores both totals in resumo and returns the
// tooltip, empty when both are zero. With 3 unread in the forum and 2 in one group, the headline
// says 5.
QString lerForum(const QJsonObject& r, Resumo& resumo)
{
    const QJsonObject forum = r.value(QStringLiteral("forum")).toObject();
    const QJsonArray grupos = r.value(QStringLiteral("grupos")).toArray();
    resumo.naoLidasForum = contagem(forum.value(QStringLiteral("nao_lidas_total")));
    resumo.denunciasAbertas = contagem(
        forum.value(QStringLiteral("moderacao")).toObject().value(QStringLiteral("denuncias_abertas")));
    for (const QJsonValue& g : grupos) {
        const QJsonObject grupo = g.toObject();
        resumo.naoLidasForum += contagem(grupo.value(QStringLiteral("nao_lidas_total")));
        resumo.denunciasAbertas += contagem(
            grupo.value(QStringLiteral("moderacao")).toObject().value(QStringLiteral("denuncias_abertas")));
    }
    if (resumo.naoLidasForum <= 0 && resumo.denunciasAbertas <= 0)
        return QString();

    QString dica;
    if (resumo.naoLidasForum > 0) {
        const bool uma = resumo.naoLidasForum == 1;
        // The word endings are filled in by number: 1 gives "1 mensagem nova", 5 gives "5
        // mensagens novas".
        dica = QStringLiteral("<b>%1 mensage%2 nova%3</b> em assuntos que você segue:")
                   .arg(resumo.naoLidasForum)
                   .arg(uma ? QStringLiteral("m") : QStringLiteral("ns"),
                       uma ? QString() : QStringLiteral("s"));
        // Shared by the two loops below, so groups and subjects together stay within kLinhasMax.
        // Groups come first and may leave no room for subjects; a group with nothing unread takes
        // no line.
        int linhas = 0;
        for (const QJsonValue& g : grupos) {
            const QJsonObject grupo = g.toObject();
            const qint64 n = contagem(grupo.value(QStringLiteral("nao_lidas_total")));
            if (n <= 0)
                continue;
            if (linhas == kLinhasMax)
                break;
            // One pass: a group named "%2" stays as named.
            const QJsonValue nomeGrupo
                = grupo.value(QStringLiteral("grupo")).toObject().value(QStringLiteral("nome"));
            dica += QStringLiteral("<br>• 👥 %1 (%2)").arg(nome(nomeGrupo), QString::number(n));
            ++linhas;
        }
        for (const QJsonValue& a : forum.value(QStringLiteral("assuntos")).toArray()) {
            // Tested before a line is added, so the dots mean that a further subject exists: when
            // the fifth line is the last subject, none appear.
            if (linhas == kLinhasMax) {
                dica += kMais;
                break;
            }
            const QJsonObject assunto = a.toObject();
            dica += QStringLiteral("<br>• %1 (%2)")
                        .arg(nome(assunto.value(QStringLiteral("titulo"))),
                            QString::number(contagem(assunto.value(QStringLiteral("nao_lidas")))));
            ++linhas;
        }
    }
    // The blank line before the reports is added only after a messages block. With reports alone
    // the tooltip starts at the shield.
    if (resumo.denunciasAbertas > 0)
        dica += QStringLiteral("%1🛡️ <b>%2 denúncia(s) aberta(s)</b> para a moderação")
                    .arg(dica.isEmpty() ? QString() : QStringLiteral("<br><br>"))
                    .arg(resumo.denunciasAbertas);
    return dica + QStringLiteral("<br><br><i>Clique para abrir o Grupo de Discussões.</i>");
}

// Availability and tooltip are read independently, so there may be a tooltip while support is
// closed. aplicarNovidades wants both before it shows the button.
QString lerSuporte(const QJsonObject& r, Resumo& resumo)
{
    const QJsonObject s = r.value(QStringLiteral("suporte")).toObject();
    resumo.suporteDisponivel = s.value(QStringLiteral("disponivel")).toBool(false);

    QString dica;
    if (contagem(s.value(QStringLiteral("nao_lidas_total"))) > 0) {
        dica = QStringLiteral("<b>Fale conosco: a equipe respondeu</b>");
        int linhas = 0;
        for (const QJsonValue& a : s.value(QStringLiteral("assuntos")).toArray()) {
            const QJsonObject assunto = a.toObject();
            if (contagem(assunto.value(QStringLiteral("nao_lidas"))) <= 0)
                continue;
            // Keeps the id of the first subject with unread replies; the emptiness test stops
            // later ones from replacing it.
            if (resumo.assuntoSuportePendente.isEmpty())
                resumo.assuntoSuportePendente = assunto.value(QStringLiteral("id")).toString();
            // A tooltip of thousands of lines helps nobody.
            if (linhas == kLinhasMax) {
                dica += kMais;
                break;
            }
            dica += QStringLiteral("<br>• ") + nome(assunto.value(QStringLiteral("titulo")));
            ++linhas;
        }
    }
    // The team's figures are a separate block that can appear without the replies above. It opens
    // when subjects are waiting or clients have written, so its headline may say 0 waiting.
    const QJsonObject equipe = s.value(QStringLiteral("equipe")).toObject();
    const qint64 aguardando = contagem(equipe.value(QStringLiteral("aguardando_equipe")));
    const qint64 deClientes = contagem(equipe.value(QStringLiteral("nao_lidas_total")));
    if (aguardando > 0 || deClientes > 0) {
        if (!dica.isEmpty())
            dica += QStringLiteral("<br><br>");
        dica += QStringLiteral("<b>Equipe: %1 assunto(s) aguardando</b>").arg(aguardando);
        if (deClientes > 0)
            dica += QStringLiteral("<br>%1 mensagem(ns) nova(s) de clientes").arg(deClientes);
    }
    // The closing hint is added only to a tooltip with content; alone it would make the text
    // non-empty and count as news.
    return dica.isEmpty() ? dica : dica + QStringLiteral("<br><br><i>Clique para abrir o Fale conosco.</i>");
}

// A missing step in this chain yields an empty array, so the loops in lerConvites simply do not
// run.
QJsonArray convites(const QJsonObject& r, const char* chave)
{
    return r.value(QLatin1String(chave)).toObject().value(QStringLiteral("convites")).toArray();
}

// Cut but not escaped, because the name goes into a question box set to plain text, where entities
// would show literally. Escape it before using it in a tooltip.
QString quem(const QJsonObject& convite)
{
    return RotuloNome::cortar(
        convite.value(QStringLiteral("convidado_por")).toObject().value(QStringLiteral("nome")).toString());
}

void lerConvites(const QJsonObject& r, Resumo& resumo)
{
    for (const QJsonValue& v : convites(r, "convites_empresa")) {
        const QJsonObject c = v.toObject();
        const QJsonObject empresa = c.value(QStringLiteral("empresa")).toObject();
        // The trade name is preferred; the registered name stands in when it is missing or empty.
        const QString fantasia = empresa.value(QStringLiteral("nome_fantasia")).toString();
        resumo.convitesEmpresa << ConviteEmpresa { c.value(QStringLiteral("id")).toString(),
            RotuloNome::cortar(
                fantasia.isEmpty() ? empresa.value(QStringLiteral("razao_social")).toString() : fantasia),
            empresa.value(QStringLiteral("cnpj")).toString(), quem(c) };
    }
    for (const QJsonValue& v : convites(r, "convites_grupo")) {
        const QJsonObject c = v.toObject();
        resumo.convitesGrupo << ConviteGrupo { c.value(QStringLiteral("id")).toString(),
            RotuloNome::cortar(
                c.value(QStringLiteral("grupo")).toObject().value(QStringLiteral("nome")).toString()),
            quem(c) };
    }
    // Leaves dicaConvites empty when there are no invitations; otherwise the closing hint would
    // stand there by itself.
    if (resumo.convitesEmpresa.isEmpty() && resumo.convitesGrupo.isEmpty())
        return;

    QString dica;
    if (!resumo.convitesEmpresa.isEmpty())
        dica += QStringLiteral("<b>%1 convite(s) para fazer parte de uma empresa</b><br>")
                    .arg(resumo.convitesEmpresa.size());
    // Companies are given only as a count, groups also by name. Seven group invitations give a
    // headline of 7, five names and the dots.
    if (!resumo.convitesGrupo.isEmpty()) {
        dica += QStringLiteral("<b>%1 convite(s) para grupos de discussão</b>")
                    .arg(resumo.convitesGrupo.size());
        int linhas = 0;
        for (const ConviteGrupo& g : resumo.convitesGrupo) {
            if (linhas == kLinhasMax) {
                dica += kMais;
                break;
            }
            // The list holds the plain name, so the escaping happens here, on its way into the
            // markup.
            dica += QStringLiteral("<br>• 👥 ") + g.grupo.toHtmlEscaped();
            ++linhas;
        }
        dica += QStringLiteral("<br>");
    }
    resumo.dicaConvites = dica + QStringLiteral("<br><i>Clique para ver e responder.</i>");
}

} // namespace

Resumo ler(const QJsonObject& resposta)
{
    Resumo r;
    r.dicaForum = lerForum(resposta, r);
    r.dicaSuporte = lerSuporte(resposta, r);
    lerConvites(resposta, r);
    return r;
}

// The three values go into one arg() call, so a company name containing "%3" is not filled in
// again. The result is plain text and needs escaping before use as markup.
QString textoConviteEmpresa(const ConviteEmpresa& convite)
{
    return QStringLiteral("%1 convidou você para fazer parte de %2 (CNPJ %3).")
        .arg(convite.convidadoPor, convite.empresa, EmpresaApi::formatarCnpj(convite.cnpj));
}

} // namespace Novidades
