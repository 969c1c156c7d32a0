#include "ServidorForumTeste.h"

#include <QUrl>

const QString ServidorForumTeste::kAnexosForum = QStringLiteral("/v1/forum/anexos");
const QString ServidorForumTeste::kAnexosSuporte = QStringLiteral("/v1/suporte/anexos");
const QString ServidorForumTeste::kGrupos = QStringLiteral("/v1/forum/grupos");
const QString ServidorForumTeste::kConvites = QStringLiteral("/v1/forum/grupos/convites");

ServidorForumTeste::ServidorForumTeste(QObject* pai)
    : ServidorApiTeste(pai)
{
}

void ServidorForumTeste::aceitarUploads(const QString& caminho, int atrasoMs)
{
    quandoTratar("POST", caminho, [this, atrasoMs](const Pedido& p) {
        const QJsonObject anexo { { QStringLiteral("id"), QStringLiteral("a%1").arg(m_proximoAnexo++) },
            { QStringLiteral("nome"), nomeEnviado(p) },
            { QStringLiteral("tamanho"), double(p.corpo.size()) } };
        return Resposta::json(201, QJsonObject { { QStringLiteral("anexo"), anexo } }, atrasoMs);
    });
}

ServidorHttpTeste::Resposta ServidorForumTeste::anexo(const QByteArray& dados, const QByteArray& digest)
{
    Resposta r;
    r.status = 200;
    r.corpo = dados;
    r.tipo = "application/octet-stream";
    if (!digest.isNull())
        r.cabecalhos << qMakePair(QByteArray("X-Anexo-Sha256"), digest);
    return r;
}

QString ServidorForumTeste::nomeEnviado(const Pedido& p)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(p.cabecalho("x-anexo-nome")));
}
