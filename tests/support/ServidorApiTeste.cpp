#include "ServidorApiTeste.h"

#include "AmbienteTeste.h"

#include "app/Preferencias.h"
#include "server/ApiHttp.h"
#include "server/CofreToken.h"
#include "server/SessaoEstado.h"

#include <QNetworkAccessManager>
#include <QSettings>

#include <memory>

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
    CofreToken::iniciar(
        QStringLiteral("Orvela Kiv Teste"), AmbienteTeste::raiz() + QStringLiteral("/cofre-api"),
        [banco] { return *banco; }, [banco](const QString& t) { *banco = t; });
    CofreToken::definirToken(token);
}

void ServidorApiTeste::encerrar(ServidorHttpTeste* servidor, QNetworkAccessManager* nam)
{
    delete nam;
    delete servidor;
    Sessao::detalhe::zerar();
    ApiHttp::definirTempoLimiteMs(30000);
}

ServidorHttpTeste::Resposta ServidorApiTeste::cracha(int renovarACadaS)
{
    QJsonObject c { { QStringLiteral("ok"), true } };
    if (renovarACadaS > 0)
        c.insert(QStringLiteral("renovar_a_cada_s"), renovarACadaS);
    return Resposta::json(200, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::emOutroComputador(const QString& nome, const QString& desde)
{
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
    c.insert(QStringLiteral("erro"), codigo);
    return Resposta::json(status, c);
}

ServidorHttpTeste::Resposta ServidorApiTeste::avisoAceito(const QString& avisoId, const QJsonObject& mais)
{
    QJsonObject c = mais;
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
    quandoSequencia("POST", kPrefixoReferencias + QLatin1Char('*'), rs);
}

QList<ServidorHttpTeste::Pedido> ServidorApiTeste::pedidosReferencias() const
{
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
