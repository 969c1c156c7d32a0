#include "server/PedidoHttp.h"

#include "server/Rede.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace PedidoHttp {
namespace {

int portaDe(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool mesmaOrigem(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portaDe(a) == portaDe(b);
}

QString textoTamanho(qint64 bytes)
{
    return bytes >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(bytes / (1024 * 1024))
                                : QStringLiteral("%1 KB").arg(bytes / 1024);
}

QString textoSegundos(int ms)
{
    return QString::number(ms / 1000.0);
}

// What ended a request here rather than the network.
enum class Causa {
    Outra, // a refused redirect, the Receptor
    Tamanho, // a body past its cap: the server had answered
    Prazo, // the whole deadline passed
    Vazao, // the throughput window found too few bytes
};

// Why the request was ended here; empty while it goes on.
struct Interrupcao {
    QString erro;
    Causa causa = Causa::Outra;
};

QString naoRespondeuEm(int prazoMs)
{
    return QStringLiteral("O servidor não respondeu em %1 s").arg(textoSegundos(prazoMs));
}

// The text of an answer the server began and did not finish; `detalhe`,
// when there is one, says how it ended, without a full stop of its own.
QString chegouIncompleta(const QString& detalhe)
{
    return detalhe.isEmpty() ? QStringLiteral("A resposta do servidor chegou incompleta.")
                             : QStringLiteral("A resposta do servidor chegou incompleta (%1).").arg(detalhe);
}

// What the request has taken of the body so far.
struct Leitura {
    QByteArray corpo;
    qint64 recebidos = 0;
    // The bytes of each of the last kPassosJanela steps of the throughput
    // window, oldest first, their sum, and the step under way.
    QList<qint64> passos;
    qint64 naJanela = 0;
    qint64 noPasso = 0;
};

constexpr int kPassosJanela = 24;

bool sucesso(QNetworkReply* r)
{
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

QByteArray Resposta::cabecalho(const QByteArray& nome) const
{
    for (const auto& [n, valor] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return valor;
    return {};
}

bool redirecionamentoPermitido(const QUrl& origem, const QUrl& destino, bool soMesmaOrigem, QString* erro)
{
    if (!Rede::enderecoPermitido(destino, erro))
        return false;
    if (soMesmaOrigem && !mesmaOrigem(origem, destino)) {
        if (erro)
            *erro = QStringLiteral("O servidor redirecionou o pedido para outro endereço (%1); o pedido "
                                   "foi recusado.")
                        .arg(destino.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return false;
    }
    return true;
}

namespace {

QNetworkReply* partir(QNetworkAccessManager* nam, const QNetworkRequest& pedidoOriginal,
    const QByteArray& metodo, const QByteArray& dados, QIODevice* dispositivo, const Limites& limites,
    Retorno retorno, Receptor receptor)
{
    QString erro;
    if (!nam || !Rede::enderecoPermitido(pedidoOriginal.url(), &erro)) {
        delete dispositivo;
        if (retorno)
            retorno(Resposta { 0, QByteArray(), nam ? erro : QStringLiteral("cancelado"), {} });
        return nullptr;
    }
    QNetworkRequest pedido = pedidoOriginal;
    // Every hop is decided below, never by the network layer's own policy.
    pedido.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // HTTP/2 in this Qt ignores the read buffer below: it keeps taking the
    // server's data whether or not it is read, so a large reply arriving
    // while the GUI thread is busy would pile up in memory. HTTP/1.1 stops
    // reading from the connection until the buffer is read.
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* r = nullptr;
    if (metodo == "GET")
        r = nam->get(pedido);
    else if (metodo == "POST")
        r = dispositivo ? nam->post(pedido, dispositivo) : nam->post(pedido, dados);
    else if (metodo == "HEAD")
        r = nam->head(pedido);
    else
        r = dispositivo ? nam->sendCustomRequest(pedido, metodo, dispositivo)
                        : nam->sendCustomRequest(pedido, metodo, dados);
    if (dispositivo)
        dispositivo->setParent(r);
    // Set before the request starts, which happens on the next turn of the
    // event loop: the network layer stops reading from the server once this
    // much waits, until it is read below.
    r->setReadBufferSize(kBufferLeitura);

    auto interrupcao = std::make_shared<Interrupcao>();
    const auto interromper = [r, interrupcao](const QString& texto, Causa causa = Causa::Outra) {
        if (!interrupcao->erro.isEmpty())
            return;
        interrupcao->erro = texto;
        interrupcao->causa = causa;
        r->abort();
    };

    const QUrl origem = pedido.url();
    QObject::connect(
        r, &QNetworkReply::redirected, r, [r, origem, limites, interromper](const QUrl& destino) {
            QString motivo;
            if (redirecionamentoPermitido(origem, destino, limites.soMesmaOrigem, &motivo))
                Q_EMIT r->redirectAllowed();
            else
                interromper(motivo);
        });

    auto* prazo = new QTimer(r);
    prazo->setSingleShot(true);
    QObject::connect(prazo, &QTimer::timeout, r, [limites, interromper] {
        interromper(naoRespondeuEm(limites.prazoMs) + QLatin1Char('.'), Causa::Prazo);
    });
    prazo->start(limites.prazoMs);
    if (limites.prazoSemProgresso) {
        const auto renovar = [prazo, limites] { prazo->start(limites.prazoMs); };
        QObject::connect(r, &QNetworkReply::uploadProgress, prazo, renovar);
        QObject::connect(r, &QNetworkReply::downloadProgress, prazo, renovar);
    }

    auto leitura = std::make_shared<Leitura>();
    // The cap of the body under way: the receptor's for a 2xx reply it takes.
    const auto maximo = [r, limites, receptor] {
        return receptor.receber && sucesso(r) ? receptor.maximo : limites.maxCorpo;
    };
    const auto grandeDemais = [](qint64 limite) {
        return QStringLiteral("A resposta do servidor é grande demais (mais de %1).")
            .arg(textoTamanho(limite));
    };
    if (metodo != "HEAD") {
        // A body announced larger than its cap is not waited for.
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, maximo, grandeDemais, interromper] {
            const QVariant anunciado = r->header(QNetworkRequest::ContentLengthHeader);
            if (anunciado.isValid() && anunciado.toLongLong() > maximo())
                interromper(grandeDemais(maximo()), Causa::Tamanho);
        });
    }
    // The body is taken from the network layer as it comes, and counted
    // before it is kept: the request never holds more than its cap.
    const auto ler = [r, leitura, interrupcao, interromper, receptor, maximo, grandeDemais] {
        const bool paraReceptor = receptor.receber && sucesso(r);
        const qint64 limite = maximo();
        while (interrupcao->erro.isEmpty() && r->bytesAvailable() > 0) {
            const QByteArray pedaco = r->read(kBufferLeitura);
            if (pedaco.isEmpty())
                return;
            if (leitura->recebidos + pedaco.size() > limite) {
                interromper(grandeDemais(limite), Causa::Tamanho);
                return;
            }
            leitura->recebidos += pedaco.size();
            leitura->noPasso += pedaco.size();
            QString motivo;
            if (!paraReceptor)
                leitura->corpo += pedaco;
            else if (!receptor.receber(pedaco, &motivo))
                interromper(motivo);
        }
    };
    QObject::connect(r, &QNetworkReply::readyRead, r, ler);

    if (limites.janelaVazaoMs > 0) {
        auto* vazao = new QTimer(r);
        // A coarse timer may run 5% short, and the window with it.
        vazao->setTimerType(Qt::PreciseTimer);
        QObject::connect(vazao, &QTimer::timeout, r, [leitura, limites, interromper] {
            leitura->passos.append(leitura->noPasso);
            leitura->naJanela += leitura->noPasso;
            leitura->noPasso = 0;
            if (leitura->passos.size() > kPassosJanela)
                leitura->naJanela -= leitura->passos.takeFirst();
            if (leitura->passos.size() == kPassosJanela && leitura->naJanela < limites.minimoNaJanela)
                interromper(
                    QStringLiteral("A conexão está lenta demais: em %1 s chegaram menos de %2. O "
                                   "download foi interrompido; verifique a internet e tente de novo.")
                        .arg(textoSegundos(limites.janelaVazaoMs), textoTamanho(limites.minimoNaJanela)),
                    Causa::Vazao);
        });
        vazao->start(qMax(1, limites.janelaVazaoMs / kPassosJanela));
    }

    QObject::connect(r, &QNetworkReply::finished, r, [r, interrupcao, leitura, ler, retorno, limites] {
        r->deleteLater();
        if (interrupcao->erro.isEmpty() && r->isOpen())
            ler();
        Resposta x;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool deSucesso = status >= 200 && status < 300;
        if (!interrupcao->erro.isEmpty()) {
            // A reply cut short here is no reply: whatever its status said,
            // the body that came is not the one the server meant. A success
            // whose body stopped coming was answered all the same, and what
            // was asked may well have been done: it says so, not that the
            // server never answered.
            const Causa causa = interrupcao->causa;
            const bool sucessoParado = deSucesso && (causa == Causa::Prazo || causa == Causa::Vazao);
            x.erro = sucessoParado && causa == Causa::Prazo
                ? chegouIncompleta(naoRespondeuEm(limites.prazoMs))
                : interrupcao->erro;
            x.interrompida = true;
            x.incompleta = causa == Causa::Tamanho || sucessoParado;
        } else if (r->error() != QNetworkReply::NoError && deSucesso) {
            // A success that broke off mid-body is no success either:
            // nothing of it is handed on. The network layer's own text
            // would read as if the server had never been reached.
            x.erro = chegouIncompleta(r->errorString());
            x.incompleta = true;
        } else {
            x.status = status;
            x.cabecalhos = r->rawHeaderPairs();
            x.corpo = std::move(leitura->corpo);
            if (r->error() != QNetworkReply::NoError)
                x.erro = r->errorString();
        }
        if (retorno)
            retorno(x);
    });
    return r;
}

} // namespace

QNetworkReply* enviar(QNetworkAccessManager* nam, const QNetworkRequest& pedido, const QByteArray& metodo,
    const QByteArray& dados, const Limites& limites, Retorno retorno, Receptor receptor)
{
    return partir(nam, pedido, metodo, dados, nullptr, limites, std::move(retorno), std::move(receptor));
}

QNetworkReply* enviar(QNetworkAccessManager* nam, const QNetworkRequest& pedido, const QByteArray& metodo,
    QIODevice* corpo, const Limites& limites, Retorno retorno, Receptor receptor)
{
    return partir(nam, pedido, metodo, QByteArray(), corpo, limites, std::move(retorno), std::move(receptor));
}

} // namespace PedidoHttp
