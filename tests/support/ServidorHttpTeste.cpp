/*
 * Answers scripted HTTP requests on loopback sockets, wholly from the event loop of the thread the
 * object lives in. `aceitar` ties each new socket to `lerDe`, which gathers its bytes in
 * `m_buffers` until one request is complete, records it and hands it to `atender`. That asks
 * `respostaPara` for the first matching route and writes the reply by hand, at once, after a delay
 * or once a condition holds. A route is looked up when the request is complete, so it must be
 * scripted by then.
 */
#include "ServidorHttpTeste.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

QJsonObject ServidorHttpTeste::Pedido::json() const
{
    // A body that does not parse gives a null document, whose object is empty.
    return QJsonDocument::fromJson(corpo).object();
}

ServidorHttpTeste::Resposta ServidorHttpTeste::Resposta::json(
    int status, const QJsonObject& corpo, int atrasoMs)
{
    Resposta r;
    r.status = status;
    r.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
    r.atrasoMs = atrasoMs;
    return r;
}

ServidorHttpTeste::Resposta ServidorHttpTeste::Resposta::texto(
    int status, const QByteArray& corpo, int atrasoMs)
{
    Resposta r;
    r.status = status;
    r.corpo = corpo;
    r.tipo = "text/plain; charset=utf-8";
    r.atrasoMs = atrasoMs;
    return r;
}

ServidorHttpTeste::Resposta ServidorHttpTeste::Resposta::nenhuma()
{
    Resposta r;
    r.semResposta = true;
    return r;
}

ServidorHttpTeste::Resposta ServidorHttpTeste::Resposta::redirecionar(const QString& destino)
{
    Resposta r;
    r.status = 302;
    r.cabecalhos << qMakePair(QByteArray("Location"), destino.toUtf8());
    return r;
}

ServidorHttpTeste::ServidorHttpTeste(QObject* pai)
    : QObject(pai)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &ServidorHttpTeste::aceitar);
}

ServidorHttpTeste::~ServidorHttpTeste() = default;

void ServidorHttpTeste::aceitar()
{
    // One signal may stand for several waiting connections, so the queue is drained until it gives
    // null.
    while (QTcpSocket* s = m_servidor->nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { lerDe(s); });
        // Buffers are keyed by socket address, so the entry goes before the socket does; a later
        // socket at the same address would otherwise inherit old bytes.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

bool ServidorHttpTeste::iniciar()
{
    return m_servidor->listen(QHostAddress::LocalHost, 0);
}

bool ServidorHttpTeste::iniciarTls(const QSslConfiguration& tls)
{
    // The plain server from the constructor is replaced, so this is called instead of `iniciar`,
    // not after it: a port already listening would be closed.
    delete m_servidor;
    auto* servidor = new QSslServer(this);
    servidor->setSslConfiguration(tls);
    // A TLS socket is handed over only once its handshake is done.
    connect(servidor, &QTcpServer::pendingConnectionAvailable, this, &ServidorHttpTeste::aceitar);
    m_servidor = servidor;
    m_tls = true;
    return m_servidor->listen(QHostAddress::LocalHost, 0);
}

QString ServidorHttpTeste::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(porta());
}

quint16 ServidorHttpTeste::porta() const
{
    return m_servidor->serverPort();
}

void ServidorHttpTeste::quando(const QByteArray& metodo, const QString& caminho, const Resposta& r)
{
    quandoTratar(metodo, caminho, [r](const Pedido&) { return r; });
}

void ServidorHttpTeste::quandoSequencia(
    const QByteArray& metodo, const QString& caminho, const QList<Resposta>& rs)
{
    // The handler is copied along with its route, so the queue is shared and every copy advances
    // the same one. With answers A and B, the requests get A, B, B and so on.
    auto fila = std::make_shared<QList<Resposta>>(rs);
    quandoTratar(metodo, caminho, [fila](const Pedido&) {
        if (fila->isEmpty())
            return Resposta::json(
                500, QJsonObject { { QStringLiteral("erro"), QStringLiteral("sem_roteiro") } });
        return fila->size() > 1 ? fila->takeFirst() : fila->first();
    });
}

void ServidorHttpTeste::quandoTratar(const QByteArray& metodo, const QString& caminho, Tratador t)
{
    for (Rota& r : m_rotas) {
        if (r.metodo == metodo && r.caminho == caminho) {
            r.tratador = std::move(t);
            return;
        }
    }
    m_rotas.append(Rota { metodo, caminho, std::move(t) });
}

void ServidorHttpTeste::limparRotas()
{
    m_rotas.clear();
}

QList<ServidorHttpTeste::Pedido> ServidorHttpTeste::pedidosPara(const QString& caminho) const
{
    QList<Pedido> r;
    for (const Pedido& p : m_pedidos)
        if (p.caminho == caminho)
            r << p;
    return r;
}

bool ServidorHttpTeste::esperarPedidos(int n, int ms)
{
    // `n` counts everything recorded since the last `limparPedidos`, not just what arrives during
    // this call.
    QDeadlineTimer prazo(ms);
    while (m_pedidos.size() < n && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return m_pedidos.size() >= n;
}

void ServidorHttpTeste::lerDe(QTcpSocket* s)
{
    QByteArray& buf = m_buffers[s];
    buf += s->readAll();
    const int fimCabecalho = buf.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;

    const QList<QByteArray> linhas = buf.left(fimCabecalho).split('\n');
    Pedido p;
    // "GET /a?x=1 HTTP/1.1" gives the method GET, path "/a", query "x=1" and version "HTTP/1.1".
    // Missing parts come out empty, and percent escapes stay as sent.
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    p.metodo = primeira.value(0);
    p.versao = primeira.value(2);
    if (auto* tls = qobject_cast<QSslSocket*>(s))
        p.certificadoCliente = tls->peerCertificate();
    const QByteArray alvo = primeira.value(1);
    const int q = alvo.indexOf('?');
    p.caminho = QString::fromUtf8(q < 0 ? alvo : alvo.left(q));
    p.consulta = q < 0 ? QString() : QString::fromUtf8(alvo.mid(q + 1));
    for (int i = 1; i < linhas.size(); ++i) {
        const QByteArray l = linhas[i].trimmed();
        const int dp = l.indexOf(':');
        if (dp > 0)
            p.cabecalhos.insert(l.left(dp).trimmed().toLower(), l.mid(dp + 1).trimmed());
    }
    const int tamanho = p.cabecalhos.value("content-length", "0").toInt();
    // The 4 is the blank line's "\r\n\r\n": with the headers ending at 100 and a length of 20, 124
    // bytes are needed. Until then nothing is consumed, and the headers are parsed again on the
    // next read.
    if (buf.size() < fimCabecalho + 4 + tamanho)
        return; // body still arriving
    p.corpo = buf.mid(fimCabecalho + 4, tamanho);
    // `buf` refers into `m_buffers`, so it is finished with before the signal and the answer,
    // whose handlers may change that hash.
    buf.remove(0, fimCabecalho + 4 + tamanho);

    m_pedidos << p;
    Q_EMIT pedidoRecebido();
    atender(s, p);
}

ServidorHttpTeste::Resposta ServidorHttpTeste::respostaPara(const Pedido& p)
{
    for (const Rota& r : m_rotas) {
        const bool prefixo = r.caminho.endsWith(QLatin1Char('*'));
        const bool casa = prefixo ? p.caminho.startsWith(r.caminho.chopped(1)) : p.caminho == r.caminho;
        if (r.metodo == p.metodo && casa)
            return r.tratador(p);
    }
    return Resposta::json(404, QJsonObject { { QStringLiteral("erro"), QStringLiteral("nao_encontrado") } });
}

void ServidorHttpTeste::atender(QTcpSocket* s, const Pedido& p)
{
    const Resposta r = respostaPara(p);
    if (r.semResposta)
        return;
    // The reply may go out long after this returns; the pointer turns null if the client has left
    // and the socket was deleted.
    QPointer<QTcpSocket> alvo(s);
    const bool semCorpo = p.metodo == "HEAD";
    auto enviar = [alvo, r, semCorpo] {
        if (!alvo)
            return;
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + " Status\r\n";
        saida += "Content-Type: " + r.tipo + "\r\n";
        // The whole body's length is announced even when `pararApos` cuts it, which is how the
        // client can tell that bytes are missing.
        saida += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
        for (const auto& c : r.cabecalhos)
            saida += c.first + ": " + c.second + "\r\n";
        saida += "Connection: close\r\n\r\n";
        if (semCorpo) {
            alvo->write(saida);
            alvo->disconnectFromHost();
            return;
        }
        // A 10-byte body with `pararApos` 4 announces 10 and sends 4; with 0 only the headers go
        // out.
        if (r.pararApos >= 0) {
            alvo->write(saida + r.corpo.left(r.pararApos));
            if (r.fecharAoParar)
                alvo->disconnectFromHost();
            return;
        }
        if (r.gotejarMs <= 0) {
            alvo->write(saida + r.corpo);
            alvo->disconnectFromHost();
            return;
        }
        alvo->write(saida);
        // The timer belongs to the socket and dies with it. A 3-byte body at 50 ms sends its bytes
        // at about 50, 100 and 150 ms and closes at 200.
        auto* gota = new QTimer(alvo);
        auto enviados = std::make_shared<int>(0);
        QObject::connect(gota, &QTimer::timeout, alvo, [alvo, gota, enviados, corpo = r.corpo] {
            if (*enviados >= corpo.size()) {
                gota->stop();
                alvo->disconnectFromHost();
                return;
            }
            alvo->write(corpo.mid((*enviados)++, 1));
        });
        gota->start(r.gotejarMs);
    };
    // Inside these lambdas `quando` is the reply's release condition, not the method that scripts
    // routes.
    auto liberar = [this, enviar, quando = r.liberarQuando] {
        if (!quando || quando()) {
            enviar();
            return;
        }
        auto* espera = new QTimer(this);
        QObject::connect(espera, &QTimer::timeout, this, [espera, enviar, quando] {
            if (!quando())
                return;
            espera->stop();
            espera->deleteLater();
            enviar();
        });
        espera->start(10);
    };
    // The condition is first asked after the delay, then every 10 ms until it holds.
    if (r.atrasoMs > 0)
        QTimer::singleShot(r.atrasoMs, this, liberar);
    else
        liberar();
}
