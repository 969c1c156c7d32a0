/*
 * Scripts the key and account routes on top of the inherited `quando`, and reads the account
 * requests back from the record. `publicarChaveDeTeste` and `abrirSelo` draw on the same key pair,
 * so what a client seals with the published key can be opened here.
 */
#include "ServidorRecebimentosTeste.h"

#include "ChaveSeloTeste.h"

#include <sodium.h>

const QString ServidorRecebimentosTeste::kBase = QStringLiteral("/v1/recebimentos");
const QString ServidorRecebimentosTeste::kChavePublica = QStringLiteral("/v1/recebimentos/chave-publica");
const QString ServidorRecebimentosTeste::kContas = QStringLiteral("/v1/recebimentos/contas");
const QString ServidorRecebimentosTeste::kContaTitular = QStringLiteral("/v1/recebimentos/conta");

ServidorRecebimentosTeste::ServidorRecebimentosTeste(QObject* pai)
    : ServidorApiTeste(pai)
{
}

void ServidorRecebimentosTeste::publicarChave(const QJsonValue& valor)
{
    quando("GET", kChavePublica, Resposta::json(200, { { QStringLiteral("chave_publica"), valor } }));
}

void ServidorRecebimentosTeste::publicarChaveDeTeste()
{
    publicarChave(QString::fromLatin1(ChaveSeloTeste::publica().toBase64()));
}

void ServidorRecebimentosTeste::quandoReceberConta(const Resposta& r)
{
    quando("POST", kContas, r);
    quando("PUT", kContas + QStringLiteral("/*"), r);
    // Needs a route of its own: the '*' route only covers paths below `kContas`.
    quando("PUT", kContaTitular, r);
}

QList<ServidorHttpTeste::Pedido> ServidorRecebimentosTeste::pedidosDeConta() const
{
    QList<Pedido> r;
    // Selects by path alone, whatever the method; the prefix test also takes in the paths that end
    // in an account id.
    for (const Pedido& p : pedidos())
        if (p.caminho.startsWith(kContas) || p.caminho == kContaTitular)
            r << p;
    return r;
}

QByteArray ServidorRecebimentosTeste::abrirSelo(const Pedido& pedido)
{
    const QJsonValue v = pedido.json().value(QLatin1String("credenciais_seladas"));
    // `sodium_init` returns 1 when the library is already initialised, so only a negative result
    // is a failure.
    if (!v.isString() || sodium_init() < 0)
        return QByteArray();
    const auto base64
        = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray selado = *base64;
    // A sealed box is 48 bytes longer than its text, so 50 bytes hold 2 of plaintext; anything
    // under 48 would give a negative size below.
    if (!base64 || selado.size() < qsizetype(crypto_box_SEALBYTES))
        return QByteArray();
    QByteArray texto(selado.size() - qsizetype(crypto_box_SEALBYTES), Qt::Uninitialized);
    const QByteArray pk = ChaveSeloTeste::publica();
    const QByteArray sk = ChaveSeloTeste::secreta();
    if (crypto_box_seal_open(reinterpret_cast<unsigned char*>(texto.data()),
            reinterpret_cast<const unsigned char*>(selado.constData()), quint64(selado.size()),
            reinterpret_cast<const unsigned char*>(pk.constData()),
            reinterpret_cast<const unsigned char*>(sk.constData()))
        != 0)
        return QByteArray();
    // An empty plaintext cannot happen (at least "{}"), so null means failure.
    return texto;
}
