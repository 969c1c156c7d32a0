/*
 * Sets up forum and support replies and reads back what the client sent. aceitarUploads installs a
 * handler that answers uploads, while anexo and regras build replies a test puts on a route
 * itself; nomeEnviado and consulta decode a received request. casosDeRespostaCortada fills a Qt
 * Test data table for replies that arrive cut off or too large.
 */
#include "ServidorForumTeste.h"

#include <QUrl>
#include <QtTest>

// QTest can hold a Resposta in a data column only if the type is declared to the meta-type system.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

const QString ServidorForumTeste::kAnexosForum = QStringLiteral("/v1/forum/anexos");
const QString ServidorForumTeste::kAnexosSuporte = QStringLiteral("/v1/suporte/anexos");
const QString ServidorForumTeste::kGrupos = QStringLiteral("/v1/forum/grupos");
const QString ServidorForumTeste::kConvites = QStringLiteral("/v1/forum/grupos/convites");
const QString ServidorForumTeste::kRegras = QStringLiteral("/v1/forum/regras");
const QString ServidorForumTeste::kAceitar = QStringLiteral("/v1/forum/regras/aceitar");
const QString ServidorForumTeste::kAssuntos = QStringLiteral("/v1/forum/assuntos");

ServidorForumTeste::ServidorForumTeste(QObject* pai)
    : ServidorApiTeste(pai)
{
}

void ServidorForumTeste::aceitarUploads(const QString& caminho, int atrasoMs)
{
    quandoTratar("POST", caminho, [this, atrasoMs](const Pedido& p) {
        // The counter belongs to the server and not to the route, so ids stay distinct across the
        // routes set up this way. The size is that of the body received.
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
    // A null digest sends no header; an empty but non-null one sends the header with an empty
    // value.
    if (!digest.isNull())
        r.cabecalhos << qMakePair(QByteArray("X-Anexo-Sha256"), digest);
    return r;
}

QString ServidorForumTeste::nomeEnviado(const Pedido& p)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(p.cabecalho("x-anexo-nome")));
}

ServidorHttpTeste::Resposta ServidorForumTeste::regras(bool aceitas, int versao, const QJsonObject& mais)
{
    QJsonObject corpo { { QStringLiteral("texto"), QStringLiteral("Regras versão %1").arg(versao) },
        { QStringLiteral("versao"), versao }, { QStringLiteral("aceitas"), aceitas },
        { QStringLiteral("pode_escrever"), true } };
    // Applied last, so a key in mais replaces the default of the same name, such as
    // "pode_escrever" with false.
    for (auto i = mais.begin(); i != mais.end(); ++i)
        corpo.insert(i.key(), i.value());
    return Resposta::json(200, corpo);
}

QList<QPair<QString, QString>> ServidorForumTeste::consulta(const Pedido& p)
{
    QList<QPair<QString, QString>> itens;
    if (p.consulta.isEmpty())
        return itens;
    // Splits before decoding, so an encoded %26 or %3D stays inside its value. Order and repeated
    // keys are kept: "a=1&a=2&b" gives (a, 1), (a, 2) and (b, empty). Without '=' igual is -1, and
    // left(-1) returns the whole text.
    for (const QString& par : p.consulta.split(QLatin1Char('&'))) {
        const int igual = par.indexOf(QLatin1Char('='));
        const auto decodificar = [](const QString& t) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(t.toLatin1()));
        };
        itens << qMakePair(
            decodificar(par.left(igual)), igual < 0 ? QString() : decodificar(par.mid(igual + 1)));
    }
    return itens;
}

void ServidorForumTeste::casosDeRespostaCortada(const QString& titulo)
{
    QTest::addColumn<Resposta>("resposta");
    QTest::addColumn<bool>("guardada");
    QTest::addColumn<bool>("igualAntes");
    QTest::addColumn<QString>("caixa");
    // Only the beginning of the message: it stops at the open bracket.
    const QString incompleta = titulo + QStringLiteral(" | A resposta do servidor chegou incompleta (");
    QTest::newRow("quebrada, guardada") << quebrada(201) << true << false << incompleta;
    QTest::newRow("grande demais, guardada após uma igual")
        << grandeDemais(201) << true << true
        << titulo + QStringLiteral(" | A resposta do servidor é grande demais (mais de 16 MB).");
    QTest::newRow("quebrada, não guardada") << quebrada(201) << false << false << incompleta;
    QTest::newRow("parada no meio, guardada") << parada(201) << true << false << incompleta;
    QTest::newRow("só uma igual mais antiga") << quebrada(201) << false << true << incompleta;
}
