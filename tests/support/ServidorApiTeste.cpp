/*
 * Builds the replies of the API server and puts them on the routes of the scripted server it
 * inherits from. The static reply builders only make a Resposta; it takes a quando or conceder
 * method to attach one to a path, and the const readers filter pedidos() to recover what a client
 * sent. ligar() has to succeed first, because it stores the address in the preferences. selar()
 * and pedidoSelado() encrypt for real, so opening their output takes the same key and the same
 * associated data.
 */
#include "ServidorApiTeste.h"

#include "AmbienteTeste.h"

#include "app/Preferencias.h"
#include "phones/CelularPedidos.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/SessaoEstado.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrl>

#include <memory>

#include <sodium.h>

const QString ServidorApiTeste::kAbrir = QStringLiteral("/v1/sessao/abrir");
const QString ServidorApiTeste::kRenovar = QStringLiteral("/v1/sessao/renovar");
const QString ServidorApiTeste::kFechar = QStringLiteral("/v1/sessao/fechar");
const QString ServidorApiTeste::kCadastro = QStringLiteral("/v1/consultorio/cadastro");
const QString ServidorApiTeste::kSenhaSolicitar = QStringLiteral("/v1/consultorio/senha/solicitar");
const QString ServidorApiTeste::kSenhaConfirmar = QStringLiteral("/v1/consultorio/senha/confirmar");
const QString ServidorApiTeste::kSenhaConcluir = QStringLiteral("/v1/consultorio/senha/concluir");
const QString ServidorApiTeste::kAvisosWhatsApp = QStringLiteral("/v1/avisos/whatsapp");
const QString ServidorApiTeste::kAvisosEmail = QStringLiteral("/v1/avisos/email");
const QString ServidorApiTeste::kFalhas = QStringLiteral("/v1/avisos/falhas");
const QString ServidorApiTeste::kDescartarFalhas = QStringLiteral("/v1/avisos/falhas/descartar");
const QString ServidorApiTeste::kConfirmacoes = QStringLiteral("/v1/confirmacoes");
const QString ServidorApiTeste::kRetratos = QStringLiteral("/v1/celulares/*");
const QString ServidorApiTeste::kListaCelulares = QStringLiteral("/v1/celulares");
const QString ServidorApiTeste::kPedidosCelular = QStringLiteral("/v1/celulares/pedidos");
const QString ServidorApiTeste::kPareamentos = QStringLiteral("/v1/celulares/pareamentos");

namespace {
// "encerrar" and "reabrir" follow it.
const QString kPrefixoReferencias = QStringLiteral("/v1/avisos/referencias/");
}

ServidorApiTeste::ServidorApiTeste(QObject* pai)
    : ServidorHttpTeste(pai)
{
}

bool ServidorApiTeste::ligar()
{
    // url() is read only once iniciar() has succeeded; on failure the stored address stays as it
    // was.
    if (!iniciar())
        return false;
    Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), url());
    return true;
}

void ServidorApiTeste::usarToken(const QString& token)
{
    // The database copy of a test is a string in memory. With a secret store
    // the token moves there; without one the vault keeps it in that copy.
    auto banco = std::make_shared<QString>();
    CofreToken::definirPrazoJobMs(5000);
    // Both callbacks hold the shared pointer by value, so the string outlives this function for as
    // long as the vault keeps either of them. The token is set only after the vault has its
    // storage callbacks.
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv Teste"), AmbienteTeste::raiz() + QStringLiteral("/cofre-api"),
        [banco] { return *banco; }, [banco](const QString& t) { *banco = t; });
    CofreToken::definirToken(token);
}

void ServidorApiTeste::encerrar(ServidorHttpTeste* servidor, QNetworkAccessManager* nam)
{
    // Takes ownership of both objects, so the caller's pointers are dangling afterwards; either
    // may be null, as delete ignores that. The badge state and the time limit belong to no object
    // here and would otherwise carry over into the next case.
    delete nam;
    delete servidor;
    Sessao::detalhe::zerar();
    ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
}

ServidorHttpTeste::Resposta ServidorApiTeste::cracha(int renovarACadaS)
{
    QJsonObject c { { QStringLiteral("ok"), true } };
    // Zero or a negative interval leaves the key out altogether instead of sending 0, so a test
    // can cover a reply without it.
    if (renovarACadaS > 0)
        c.insert(QStringLiteral("renovar_a_cada_s"), renovarACadaS);
    return Resposta::json(200, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::emOutroComputador(const QString& nome, const QString& desde)
{
    // Both keys are present in every such reply: with the default argument "desde" goes out as an
    // empty string, unlike recusa(), which drops an empty name.
    return Resposta::json(409,
        { { QStringLiteral("erro"), QStringLiteral("sessao_em_outro_computador") },
            { QStringLiteral("nome_computador"), nome }, { QStringLiteral("desde"), desde } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::emDisputa()
{
    return Resposta::json(409, { { QStringLiteral("erro"), QStringLiteral("sessao_em_disputa") } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::assumida(const QString& nome, const QString& em)
{
    return Resposta::json(409,
        { { QStringLiteral("erro"), QStringLiteral("sessao_assumida") },
            { QStringLiteral("nome_computador"), nome }, { QStringLiteral("em"), em } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::recusa(const QString& motivo, const QString& nome)
{
    QJsonObject c { { QStringLiteral("erro"), QStringLiteral("sessao_nao_ativa") },
        { QStringLiteral("motivo"), motivo } };
    if (!nome.isEmpty())
        c.insert(QStringLiteral("nome_computador"), nome);
    return Resposta::json(409, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::erro(int status, const QString& codigo, const QJsonObject& mais)
{
    QJsonObject c = mais;
    // Written after the copy of mais, so codigo wins if mais also has an "erro" key.
    c.insert(QStringLiteral("erro"), codigo);
    return Resposta::json(status, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::quebrada(int status)
{
    // The 4000-character value makes the reply far longer than the 100 at which it stops, so what
    // arrives cannot be a complete JSON document.
    Resposta r = Resposta::json(status, { { QStringLiteral("id"), QString(4000, QLatin1Char('x')) } });
    r.pararApos = 100;
    r.fecharAoParar = true;
    return r;
}

ServidorHttpTeste::Resposta ServidorApiTeste::parada(int status)
{
    Resposta r = quebrada(status);
    r.fecharAoParar = false;
    return r;
}

ServidorHttpTeste::Resposta ServidorApiTeste::grandeDemais(int status)
{
    // The size comes from the client's own cap, so the body stays exactly one byte over it if that
    // cap changes.
    return Resposta::texto(status, QByteArray(int(ApiHttp::kMaxCorpoResposta) + 1, ' '));
}

ServidorHttpTeste::Resposta ServidorApiTeste::avisoAceito(const QString& avisoId, const QJsonObject& mais)
{
    QJsonObject c = mais;
    // These two keys go in last and so override the same keys in mais.
    c.insert(QStringLiteral("ok"), true);
    c.insert(QStringLiteral("aviso_id"), avisoId);
    return Resposta::json(200, c);
}

void ServidorApiTeste::concederCracha(int renovarACadaS)
{
    quandoAbrir(cracha(renovarACadaS));
    quandoRenovar(cracha(renovarACadaS));
    quando("POST", kFechar, Resposta::json(200, QJsonObject()));
}

void ServidorApiTeste::concederRedefinicao(const QString& emailMascarado, const QString& autorizacao)
{
    quando("POST", kSenhaSolicitar,
        Resposta::json(200, { { QStringLiteral("email_mascarado"), emailMascarado } }));
    quando("POST", kSenhaConfirmar, Resposta::json(200, { { QStringLiteral("autorizacao"), autorizacao } }));
    quando("POST", kSenhaConcluir, Resposta::json(200, { { QStringLiteral("ok"), true } }));
}

QList<ServidorHttpTeste::Pedido> ServidorApiTeste::retratos() const
{
    // The trailing slash in the prefix keeps out the bare list path, and the method test keeps out
    // the GET, POST and DELETE requests that share the prefix.
    QList<Pedido> lista;
    for (const Pedido& p : pedidos())
        if (p.metodo == "PUT" && p.caminho.startsWith(QStringLiteral("/v1/celulares/")))
            lista.append(p);
    return lista;
}

ServidorHttpTeste::Resposta ServidorApiTeste::codigoPareamento(
    const QString& id, const QString& codigo, const QString& url)
{
    return Resposta::json(201,
        { { QStringLiteral("pareamento_id"), id }, { QStringLiteral("codigo"), codigo },
            { QStringLiteral("url"), url } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::situacaoPareamento(
    const QString& status, const QString& celularId, const QString& nome)
{
    // Without a celularId the whole "celular" object is left out, and nome is ignored even if it
    // was given.
    QJsonObject c { { QStringLiteral("status"), status } };
    if (!celularId.isEmpty())
        c.insert(QStringLiteral("celular"),
            QJsonObject { { QStringLiteral("id"), celularId }, { QStringLiteral("nome"), nome } });
    return Resposta::json(200, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::paginaConfirmacoes(
    const QJsonArray& respostas, const QString& proximo)
{
    QJsonObject c { { QStringLiteral("respostas"), respostas } };
    if (!proximo.isEmpty())
        c.insert(QStringLiteral("proximo_desde"), proximo);
    return Resposta::json(200, c);
}

void ServidorApiTeste::quandoReferencias(const QList<Resposta>& rs)
{
    // One wildcard route serves both "encerrar" and "reabrir", which is what makes them draw from
    // a single sequence. With answers A and B, a post to either path gets A and the next post to
    // either gets B.
    quandoSequencia("POST", kPrefixoReferencias + QLatin1Char('*'), rs);
}

QList<ServidorHttpTeste::Pedido> ServidorApiTeste::pedidosReferencias() const
{
    // Selects by path alone, so a request with a method other than POST would be listed too.
    QList<Pedido> r;
    for (const Pedido& p : pedidos())
        if (p.caminho.startsWith(kPrefixoReferencias))
            r << p;
    return r;
}

ServidorHttpTeste::Resposta ServidorApiTeste::listaFalhas(const QJsonArray& falhas)
{
    return Resposta::json(200, QJsonObject { { QStringLiteral("falhas"), falhas } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::lote(const QJsonArray& pedidos)
{
    return Resposta::json(200, { { QStringLiteral("pedidos"), pedidos } });
}

ServidorHttpTeste::Resposta ServidorApiTeste::listaCelulares(const QJsonArray& celulares)
{
    return Resposta::json(200, { { QStringLiteral("celulares"), celulares } });
}

QString ServidorApiTeste::selar(const QByteArray& chave, const QByteArray& adicionais, const QByteArray& documento)
{
    // sodium_init() returns 1 when the library is already initialised, so only a negative value is
    // a failure. That, or a key that is not exactly 32 bytes long, gives a null string and nothing
    // is encrypted.
    if (sodium_init() < 0 || chave.size() != int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES))
        return QString();
    constexpr int kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // The layout is nonce, ciphertext, tag, in one buffer. A 10-byte document takes 24 + 10 + 16 =
    // 50 bytes, which become 68 Base64 characters.
    QByteArray selado(kNonce + documento.size() + int(crypto_aead_xchacha20poly1305_ietf_ABYTES), Qt::Uninitialized);
    auto* saida = reinterpret_cast<unsigned char*>(selado.data());
    // The nonce has to be in place before the encryption call, which reads it from the start of
    // this same buffer and writes its output just behind it.
    randombytes_buf(saida, kNonce);
    unsigned long long tamanho = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(saida + kNonce, &tamanho,
        reinterpret_cast<const unsigned char*>(documento.constData()), quint64(documento.size()),
        reinterpret_cast<const unsigned char*>(adicionais.constData()), quint64(adicionais.size()), nullptr, saida,
        reinterpret_cast<const unsigned char*>(chave.constData()));
    // tamanho counts the ciphertext and the tag but not the nonce, hence the sum.
    selado.resize(kNonce + int(tamanho));
    return QString::fromLatin1(selado.toBase64());
}

QJsonObject ServidorApiTeste::pedidoSelado(
    const QString& uuid, const QString& celularId, const QByteArray& chave, const QByteArray& documento)
{
    // The associated data binds the ciphertext to this phone and request: for phone "c1" and uuid
    // "u1" it is the prefix followed by "c1:u1". A test that alters either id in the returned
    // object gets a request that no longer authenticates.
    const QByteArray adicionais
        = QByteArray(CelularPedidos::kPrefixoPedido) + celularId.toUtf8() + ':' + uuid.toUtf8();
    // The creation time is fixed, so results do not depend on the clock. If selar() refuses the
    // key, "cifrado" is an empty string.
    return { { QStringLiteral("pedido_uuid"), uuid }, { QStringLiteral("celular_id"), celularId },
        { QStringLiteral("celular_nome"), QStringLiteral("Celular ") + celularId },
        { QStringLiteral("criado_em"), QStringLiteral("2025-03-10T12:00:00Z") },
        { QStringLiteral("cifrado"), selar(chave, adicionais, documento) } };
}

QList<QPair<QString, QJsonObject>> ServidorApiTeste::resultadosPedidos() const
{
    QList<QPair<QString, QJsonObject>> lista;
    // The added slash leaves out the batch fetches, whose path is kPedidosCelular itself. From
    // ".../pedidos/a%20b/resultado" the loop cuts out "a%20b" and then decodes it to "a b";
    // decoding after the cut keeps an escaped slash inside the id.
    const QString prefixo = kPedidosCelular + QLatin1Char('/');
    for (const Pedido& p : pedidos())
        if (p.metodo == "POST" && p.caminho.startsWith(prefixo))
            lista.append({ QUrl::fromPercentEncoding(p.caminho.mid(prefixo.size()).section(QLatin1Char('/'), 0, 0).toLatin1()),
                p.json() });
    return lista;
}
