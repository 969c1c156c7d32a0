/*
 * Keeps a list of accepted declarations behind two routes that it installs on a server it does not
 * own: a POST adds to the list and a GET searches it. Both handlers work out the normal answer
 * first and then let the optional m_desvio replace it, so a test can distort a reply without
 * changing what was recorded. The server must outlive this object, whose destructor still uses it.
 */
#include "support/ServicoSefinTeste.h"

#include "support/SefinTeste.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

QString trecho(const QByteArray& documento, const QString& padrao)
{
    // Without a match captured(1) is empty, which emitir() answers with 400 when it is the Id that
    // is lacking.
    return QRegularExpression(padrao).match(QString::fromUtf8(documento)).captured(1);
}

} // namespace

ServicoSefinTeste::ServicoSefinTeste(ServidorHttpTeste& servidor)
    : m_servidor(servidor)
{
    servidor.quandoTratar(
        "POST", QStringLiteral("/SefinNacional/nfse"), [this](const Pedido& p) { return emitir(p); });
    servidor.quandoTratar(
        "GET", QStringLiteral("/SefinNacional/dps/*"), [this](const Pedido& p) { return consultar(p); });
}

ServicoSefinTeste::~ServicoSefinTeste()
{
    // The handlers capture this, so they must not outlive the object.
    m_servidor.limparRotas();
}

const ServicoSefinTeste::Nota* ServicoSefinTeste::nota(const QString& idDps) const
{
    for (const Nota& n : m_aceitas)
        if (n.idDps == idDps)
            return &n;
    return nullptr;
}

ServicoSefinTeste::Resposta ServicoSefinTeste::emitir(const Pedido& p)
{
    const QByteArray dps = SefinTeste::documentoEnviado(p, QStringLiteral("dpsXmlGZipB64"));
    const QString id = trecho(dps, QStringLiteral("<infDPS Id=\"([^\"]+)\""));
    const Nota* aceita = nullptr;
    Resposta normal;
    if (id.isEmpty()) {
        normal = Resposta::texto(400, "DPS ilegível");
    } else if (nota(id)) {
        normal = Resposta::json(409,
            QJsonObject { { QStringLiteral("erros"),
                QJsonArray { QJsonObject { { QStringLiteral("codigo"), QStringLiteral("E0014") },
                    { QStringLiteral("descricao"), QStringLiteral("DPS duplicada") } } } } });
    } else {
        // The key number is the list size before the append plus one, so the first note gets 1. A
        // dCompet of 2025-03-10 is kept as 2025-03.
        m_aceitas.append(Nota { id, SefinTeste::chaveAcesso(m_aceitas.size() + 1),
            trecho(dps, QStringLiteral("<toma><(?:CPF|CNPJ)>([^<]*)<")),
            trecho(dps, QStringLiteral("<dCompet>([0-9]{4}-[0-9]{2})")) });
        // This points into m_aceitas and holds only until the next append. It stays null for a 400
        // or 409, so m_desvio sees a note here only for a new acceptance.
        aceita = &m_aceitas.last();
        normal = Resposta::json(201,
            QJsonObject { { QStringLiteral("chaveAcesso"), aceita->chave },
                { QStringLiteral("nfseXmlGZipB64"),
                    SefinTeste::gzipBase64("<NFSe><chave>" + aceita->chave.toUtf8() + "</chave></NFSe>") } });
    }
    return m_desvio ? m_desvio(p, aceita, normal) : normal;
}

ServicoSefinTeste::Resposta ServicoSefinTeste::consultar(const Pedido& p)
{
    // The Id is the last path segment: /SefinNacional/dps/ABC looks up "ABC".
    const Nota* achada = nota(p.caminho.section(QLatin1Char('/'), -1));
    const Resposta normal = achada
        ? Resposta::json(200, QJsonObject { { QStringLiteral("chaveAcesso"), achada->chave } })
        : Resposta::texto(404, "");
    return m_desvio ? m_desvio(p, achada, normal) : normal;
}
