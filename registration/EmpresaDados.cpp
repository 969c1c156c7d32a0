/*
 * Turns the server's JSON about a company, its members and its invitations into structs ready to
 * display. The key readers at the top answer with an empty value instead of an error, and the rest
 * is built on them. membros() and convites() hand their array and a converter for one entry to the
 * template ler(), which returns the rows in the order of the array.
 */
#include "registration/EmpresaDados.h"

#include "registration/EmpresaApi.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace EmpresaDados {

QString texto(const QJsonObject& o, const QString& chave)
{
    const QJsonValue v = o.value(chave);
    if (v.isString())
        return v.toString();
    // Going through QVariant, an id sent as the number 42 and one sent as the string "42" both
    // come out as the same text.
    if (v.isDouble())
        return v.toVariant().toString();
    return QString();
}

QJsonObject objeto(const QJsonObject& o, const QString& chave)
{
    return o.value(chave).toObject();
}

QJsonArray lista(const QJsonObject& o, const QString& chave)
{
    return o.value(chave).toArray();
}

bool sim(const QJsonObject& o, const QString& chave)
{
    return o.value(chave).toBool(false);
}

QString nomeDaEmpresa(const QJsonObject& empresa)
{
    const QString fantasia = texto(empresa, QStringLiteral("nome_fantasia"));
    return fantasia.isEmpty() ? texto(empresa, QStringLiteral("razao_social")) : fantasia;
}

QString dataDoConvite(const QJsonObject& o)
{
    const QString valor = texto(o, QStringLiteral("convidado_em"));
    // A value that does not parse with the milliseconds format gets a second try with the plain
    // ISO one.
    QDateTime quando = QDateTime::fromString(valor, Qt::ISODateWithMs);
    if (!quando.isValid())
        quando = QDateTime::fromString(valor, Qt::ISODate);
    // Converted to local time before the day is taken: on a computer at UTC-3,
    // 2024-05-10T01:30:00Z shows as 09/05/2024.
    return quando.isValid() ? quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                            : QStringLiteral("-");
}

bool Membro::vigente() const
{
    // An invitation not yet answered counts too; an empty status, from a missing key, does not.
    return status == QLatin1String("ativo") || status == QLatin1String("convidado");
}

namespace {

Membro membroDe(const QJsonObject& o)
{
    Membro m;
    m.idSistema = texto(o, QStringLiteral("id_sistema"));
    m.nome = texto(o, QStringLiteral("nome"));
    m.dono = texto(o, QStringLiteral("papel")) == QLatin1String("dono");
    m.status = texto(o, QStringLiteral("status"));
    m.convidadoEm = dataDoConvite(o);
    m.podeEmitirNf = sim(o, QStringLiteral("pode_emitir_nf"));
    m.podeReceberPix = sim(o, QStringLiteral("pode_receber_pix"));
    return m;
}

Convite conviteDe(const QJsonObject& o)
{
    const QJsonObject empresa = objeto(o, QStringLiteral("empresa"));
    Convite c;
    c.id = texto(o, QStringLiteral("id"));
    c.empresa = nomeDaEmpresa(empresa);
    c.cnpj = EmpresaApi::formatarCnpj(texto(empresa, QStringLiteral("cnpj")));
    c.convidadoPor = texto(objeto(o, QStringLiteral("convidado_por")), QStringLiteral("nome"));
    QStringList p;
    if (sim(o, QStringLiteral("pode_emitir_nf")))
        p << QStringLiteral("emitir NF");
    if (sim(o, QStringLiteral("pode_receber_pix")))
        p << QStringLiteral("receber PIX");
    c.permissoes = p.isEmpty() ? QStringLiteral("nenhuma") : p.join(QStringLiteral(", "));
    c.data = dataDoConvite(o);
    return c;
}

// The objects of `lista`, read by `ler`, at most kMaxLinhas of them.
template <typename T> QList<T> ler(const QJsonArray& lista, T (*ler)(const QJsonObject&))
{
    QList<T> r;
    for (const QJsonValue& v : lista) {
        if (!v.isObject())
            continue;
        // The limit counts accepted objects, so skipped entries do not use it up.
        if (r.size() == kMaxLinhas)
            break;
        r.append(ler(v.toObject()));
    }
    return r;
}

} // namespace

QList<Membro> membros(const QJsonArray& lista)
{
    return ler(lista, membroDe);
}

QList<Convite> convites(const QJsonArray& lista)
{
    return ler(lista, conviteDe);
}

} // namespace EmpresaDados
