#include "notices/ApiAvisosPostar.h"

#include "server/PedidoHttp.h"
#include "server/Sessao.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace ApiAvisos {
namespace {

constexpr int kMaxReenvios = 6;

int& espera()
{
    static int ms = 5000;
    return ms;
}

struct ListaFalhas {
    std::function<int()> quantidade;
    std::function<void()> agendarAtualizacao;
};

ListaFalhas& listaFalhas()
{
    static ListaFalhas l;
    return l;
}

struct Post {
    QPointer<QNetworkAccessManager> nam; // does not keep the manager alive
    QString token;
    QString caminho;
    QJsonObject envelope;
    ApiHttp::Retorno retorno;
    int tentativa = 0;
};

void postar(const Post& p);

void responder(const Post& p, int status, const QJsonObject& corpo, const QString& erroRede)
{
    if (p.retorno)
        p.retorno(status, corpo, erroRede);
}

// Answers a post whose manager went, as cancelled: later, not from inside the
// manager's destructor, since the caller may touch anything in its callback.
void cancelar(const Post& p)
{
    auto responderCancelado = [p] { responder(p, 0, QJsonObject(), QStringLiteral("cancelado")); };
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), responderCancelado, Qt::QueuedConnection);
    else
        responderCancelado();
}

// The wait before a re-post lives on the manager, so the manager's end also
// ends the wait. The post then still answers (once), as cancelled.
class EsperaReenvio : public QObject {
public:
    EsperaReenvio(QNetworkAccessManager* nam, Post p)
        : QObject(nam)
        , m_post(std::move(p))
    {
        // Precise: a coarse timer may fire a twentieth early, and the server
        // is promised the full wait.
        QTimer::singleShot(espera(), Qt::PreciseTimer, this, [this] {
            m_feito = true;
            Post seguinte = m_post;
            ++seguinte.tentativa;
            deleteLater();
            postar(seguinte);
        });
    }

    ~EsperaReenvio() override
    {
        if (!m_feito)
            cancelar(m_post);
    }

private:
    Post m_post;
    bool m_feito = false;
};

void tratar(const Post& p, int status, QJsonObject corpo, const QString& erroRede)
{
    const QString erro = corpo.value(QLatin1String("erro")).toString();
    if (status == 409 && erro == QLatin1String("chave_em_processamento")) {
        if (p.tentativa < kMaxReenvios && p.nam) {
            new EsperaReenvio(p.nam, p);
            return;
        }
        corpo.insert(QStringLiteral("tentar_de_novo"), QStringLiteral("minutos"));
    }
    if (status == 422 && erro == QLatin1String("chave_envio_conflito"))
        corpo.insert(QStringLiteral("tentar_de_novo"), QStringLiteral("nao"));

    const ListaFalhas& lista = listaFalhas();
    const int falhas = lista.quantidade ? lista.quantidade() : 0;
    if (lista.agendarAtualizacao && pedeAtualizarFalhas(p.envelope, status, corpo, falhas))
        lista.agendarAtualizacao();
    responder(p, status, corpo, erroRede);
}

void enviar(const Post& p)
{
    QNetworkRequest pedido;
    QString erro;
    if (!ApiHttp::montarPedido(p.caminho, &pedido, &erro)) {
        responder(p, 0, QJsonObject(), erro);
        return;
    }
    // The caller's token, which is the one this post was checked against.
    pedido.setRawHeader("Authorization", "Bearer " + p.token.toUtf8());
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A manager destroyed mid-flight takes the reply with it, and its answer
    // never comes: the caller must still hear once.
    auto emVoo = std::make_shared<bool>(true);
    QNetworkReply* r
        = PedidoHttp::enviar(p.nam, pedido, "POST", QJsonDocument(p.envelope).toJson(QJsonDocument::Compact),
            ApiHttp::limites(), [p, emVoo](const PedidoHttp::Resposta& x) {
                *emVoo = false;
                tratar(p, x.status, ApiHttp::corpoDe(x), x.erro);
            });
    if (r)
        QObject::connect(r, &QObject::destroyed, QCoreApplication::instance(), [p, emVoo] {
            if (*emVoo)
                cancelar(p);
        });
}

void postar(const Post& p)
{
    // The badge's answer does not matter here: a notice goes out either way.
    Sessao::garantir([p](bool) {
        if (!p.nam) {
            responder(p, 0, QJsonObject(), QStringLiteral("cancelado"));
            return;
        }
        enviar(p);
    });
}

} // namespace

void postarAviso(QNetworkAccessManager* nam, const QString& token, const QString& caminho,
    const QJsonObject& envelope, ApiHttp::Retorno retorno, int tentativa)
{
    Post p;
    p.nam = nam;
    p.token = token;
    p.caminho = caminho;
    p.envelope = envelope;
    p.retorno = std::move(retorno);
    p.tentativa = tentativa;
    postar(p);
}

bool pedeAtualizarFalhas(const QJsonObject& envelope, int status, const QJsonObject& corpo, int falhasNaLista)
{
    const bool envioReal = !envelope.value(QLatin1String("teste")).toBool()
        && !envelope.value(QLatin1String("simular")).toBool();
    return envioReal && corpo.contains(QLatin1String("aviso_id")) && (status != 200 || falhasNaLista > 0);
}

void ligarListaFalhas(std::function<int()> quantidade, std::function<void()> agendarAtualizacao)
{
    listaFalhas() = ListaFalhas { std::move(quantidade), std::move(agendarAtualizacao) };
}

int esperaReenvioMs()
{
    return espera();
}

void definirEsperaReenvioMs(int ms)
{
    espera() = ms;
}

} // namespace ApiAvisos
