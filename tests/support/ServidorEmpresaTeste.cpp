/*
 * Builds the JSON objects of the company replies and picks out recorded requests for a test to
 * check. The pieces nest: a test makes a company with empresa and members with membro, wraps both
 * with resposta, and puts the result on a scripted route. The builders are static and keep
 * nothing; only pedidosDe reads the server's state.
 */
#include "ServidorEmpresaTeste.h"

const QString ServidorEmpresaTeste::kEmpresa = QStringLiteral("/v1/empresa");
const QString ServidorEmpresaTeste::kMembros = QStringLiteral("/v1/empresa/membros/");
const QString ServidorEmpresaTeste::kConvites = QStringLiteral("/v1/empresa/convites");

QJsonObject ServidorEmpresaTeste::empresa(
    const QString& nomeFantasia, const QString& razaoSocial, const QString& cnpj, const QJsonObject& endereco)
{
    QJsonObject e { { QStringLiteral("cnpj"), cnpj }, { QStringLiteral("razao_social"), razaoSocial },
        { QStringLiteral("nome_fantasia"), nomeFantasia } };
    // An empty address leaves the key out altogether, so the object has no "endereco" rather than
    // an empty one.
    if (!endereco.isEmpty())
        e.insert(QStringLiteral("endereco"), endereco);
    return e;
}

QJsonObject ServidorEmpresaTeste::resposta(const QJsonObject& empresa, const QString& papel,
    bool podeEmitirNf, bool podeReceberPix, const QJsonArray& membros)
{
    return { { QStringLiteral("empresa"), empresa }, { QStringLiteral("papel"), papel },
        { QStringLiteral("minhas_permissoes"),
            QJsonObject { { QStringLiteral("pode_emitir_nf"), podeEmitirNf },
                { QStringLiteral("pode_receber_pix"), podeReceberPix } } },
        { QStringLiteral("membros"), membros } };
}

QJsonObject ServidorEmpresaTeste::semEmpresa()
{
    // The key is there but holds an empty object, and no role, permissions or members come with
    // it.
    return { { QStringLiteral("empresa"), QJsonObject() } };
}

QJsonObject ServidorEmpresaTeste::membro(const QString& idSistema, const QString& nome, const QString& papel,
    const QString& status, bool podeEmitirNf, bool podeReceberPix, const QString& convidadoEm)
{
    return { { QStringLiteral("id_sistema"), idSistema }, { QStringLiteral("nome"), nome },
        { QStringLiteral("papel"), papel }, { QStringLiteral("status"), status },
        { QStringLiteral("convidado_em"), convidadoEm }, { QStringLiteral("pode_emitir_nf"), podeEmitirNf },
        { QStringLiteral("pode_receber_pix"), podeReceberPix } };
}

QJsonObject ServidorEmpresaTeste::convite(const QString& id, const QString& nomeFantasia, const QString& cnpj,
    const QString& convidadoPor, bool podeEmitirNf, bool podeReceberPix, const QString& convidadoEm)
{
    // The legal name is derived from the trade name: "Sol" gives "Sol Ltda".
    return { { QStringLiteral("id"), id },
        { QStringLiteral("empresa"),
            QJsonObject { { QStringLiteral("nome_fantasia"), nomeFantasia },
                { QStringLiteral("razao_social"), nomeFantasia + QStringLiteral(" Ltda") },
                { QStringLiteral("cnpj"), cnpj } } },
        { QStringLiteral("convidado_por"), QJsonObject { { QStringLiteral("nome"), convidadoPor } } },
        { QStringLiteral("pode_emitir_nf"), podeEmitirNf },
        { QStringLiteral("pode_receber_pix"), podeReceberPix },
        { QStringLiteral("convidado_em"), convidadoEm } };
}

// Copies the matches in the order of pedidos(). The prefix is compared as plain text, so kEmpresa
// also takes requests to the member and invitation paths, which begin with it. An empty list means
// none matched.
QList<ServidorHttpTeste::Pedido> ServidorEmpresaTeste::pedidosDe(
    const QByteArray& metodo, const QString& prefixo) const
{
    QList<Pedido> r;
    for (const Pedido& p : pedidos()) {
        if (p.metodo == metodo && p.caminho.startsWith(prefixo))
            r << p;
    }
    return r;
}
