/*
 * Generates response bodies piece by piece and sends them over HTTP/1.1 or HTTP/2. iniciar stores
 * the routes and listens; aceitar connects each socket to lerDe, which parses requests and lets
 * comecar write the answer's head and set up an Envio. From then on enviarPendentes does the
 * sending: it runs when the socket drains, the pace timer ticks or HTTP/2 frames arrive, and
 * queues what the buffers, the pace and the windows allow. State lives per socket in m_conexoes
 * until encerrar removes it.
 */
#include "ServidorFluxoTeste.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>

namespace {

// Also the period of the body and the largest piece HTTP/1.1 writes at once.
constexpr qint64 kBloco = 64 * 1024;
// What may wait in the socket's own buffers: enough to keep the line busy,
// small next to any body a test sends.
constexpr qint64 kEmEspera = 256 * 1024;
constexpr int kRitmoMs = 20;

const QByteArray kPrefacio = QByteArrayLiteral("PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n");

// Frame types and flags of HTTP/2 (RFC 9113, section 6).
enum : quint8 {
    kData = 0,
    kHeaders = 1,
    kRstStream = 3,
    kSettings = 4,
    kPing = 6,
    kWindowUpdate = 8,
    kContinuation = 9
};
// kEndStream and kAck share the value 1: the frame type decides which one is meant.
enum : quint8 { kEndStream = 0x1, kAck = 0x1, kEndHeaders = 0x4 };
enum : quint16 { kInitialWindowSize = 0x4, kMaxFrameSize = 0x5 };

// The fixed seed gives the same bytes in every run and process, so a test can rebuild with corpoEm
// what was sent.
const QByteArray& bloco()
{
    static const QByteArray b = [] {
        QRandomGenerator g(20240601);
        QByteArray x(kBloco, Qt::Uninitialized);
        for (qint64 i = 0; i < kBloco; ++i)
            x[i] = char(g.generate() & 0xFF);
        return x;
    }();
    return b;
}

quint32 lerU32(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
        | quint32(quint8(p[3]));
}

QByteArray quadro(quint8 tipo, quint8 flags, quint32 fluxo, const QByteArray& carga = QByteArray())
{
    // The length takes 24 bits and counts the payload without the 9 header bytes: 16384 is written
    // as 00 40 00.
    const quint32 n = quint32(carga.size());
    QByteArray q;
    q.reserve(9 + carga.size());
    q += char(n >> 16);
    q += char(n >> 8);
    q += char(n);
    q += char(tipo);
    q += char(flags);
    q += char((fluxo >> 24) & 0x7F);
    q += char(fluxo >> 16);
    q += char(fluxo >> 8);
    q += char(fluxo);
    return q + carga;
}

// An HPACK integer with an N-bit prefix (RFC 7541, section 5.1).
void inteiro(QByteArray& b, quint64 v, int bitsPrefixo)
{
    // A value below the prefix's maximum fits in one byte; else the rest follows in groups of
    // seven bits, lowest first. With 7 bits, 200 becomes 7F 49 (127, then 73), and 127 itself
    // becomes 7F 00.
    const quint64 maximo = (quint64(1) << bitsPrefixo) - 1;
    if (v < maximo) {
        b += char(v);
        return;
    }
    b += char(maximo);
    for (v -= maximo; v >= 128; v /= 128)
        b += char(v % 128 + 128);
    b += char(v);
}

// A literal header field without indexing, new name, neither string
// Huffman-coded (RFC 7541, section 6.2.2): nothing enters either side's
// dynamic table.
void campo(QByteArray& b, const QByteArray& nome, const QByteArray& valor)
{
    b += char(0x00);
    inteiro(b, quint64(nome.size()), 7);
    b += nome;
    inteiro(b, quint64(valor.size()), 7);
    b += valor;
}

qint64 emEspera(QTcpSocket* s)
{
    // TLS moves bytes from the plain buffer to an encrypted one, so both must be counted to know
    // what still waits.
    const auto* tls = qobject_cast<QSslSocket*>(s);
    return s->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

} // namespace

// One answer under way. enviados counts body bytes handed to the socket, without chunk or frame
// headers.
struct ServidorFluxoTeste::Envio {
    Rota rota;
    QByteArray digesto;
    qint64 enviados = 0;
    qint64 janela = 0; // HTTP/2: what the peer's stream window still takes
    QElapsedTimer relogio;

    // How many body bytes may go now, the pace allowing.
    qint64 permitidos() const
    {
        // The pace is reckoned from the start of the answer, so time lost to a slow client is made
        // up later. At 100,000 bytes per second, 50 ms allow 5,000; with 4,000 sent, 1,000 may go.
        // The result can be zero or negative, and callers must test for that.
        qint64 n = rota.tamanho - enviados;
        if (rota.bytesPorSegundo > 0)
            n = qMin(n, rota.bytesPorSegundo * relogio.elapsed() / 1000 - enviados);
        return n;
    }
};

// Held by shared_ptr: a handler's own copy keeps it alive if the socket closes in the middle of a
// call and encerrar drops it from m_conexoes.
struct ServidorFluxoTeste::Conexao {
    QTcpSocket* s = nullptr;
    QByteArray entrada;
    bool h2 = false;
    bool prefacioLido = false;
    std::unique_ptr<Envio> http1;
    bool http1Terminado = false;
    // HTTP/2: the peer's connection window, its settings, the open streams
    // and the stream whose header block still waits for CONTINUATION.
    qint64 janelaConexao = 65535;
    qint64 janelaInicial = 65535;
    qint64 maxQuadro = 16384;
    QMap<quint32, Envio> fluxos;
    quint32 cabecalhosDe = 0;
    QTimer* ritmo = nullptr;
};

QByteArray ServidorFluxoTeste::Rota::codificar() const
{
    // For example "/a;200;1000;c;0;-" is a chunked body of 1000 bytes, unpaced, without digest.
    // The path must hold no ';', or decodificar counts too many parts.
    return caminho + ';' + QByteArray::number(status) + ';' + QByteArray::number(tamanho) + ';'
        + (declarado ? "d" : "c") + ';' + QByteArray::number(bytesPorSegundo) + ';' + (comSha256 ? "s" : "-");
}

bool ServidorFluxoTeste::Rota::decodificar(const QByteArray& texto, Rota* rota)
{
    const QList<QByteArray> partes = texto.split(';');
    if (partes.size() != 6)
        return false;
    // From here the route is filled in even if a number fails to parse, so it may be used only
    // when the result is true.
    bool ok1 = false, ok2 = false, ok3 = false;
    rota->caminho = partes[0];
    rota->status = partes[1].toInt(&ok1);
    rota->tamanho = partes[2].toLongLong(&ok2);
    rota->declarado = partes[3] == "d";
    rota->bytesPorSegundo = partes[4].toLongLong(&ok3);
    rota->comSha256 = partes[5] == "s";
    return ok1 && ok2 && ok3;
}

QByteArray ServidorFluxoTeste::corpoEm(qint64 inicio, qint64 n)
{
    QByteArray r(n, Qt::Uninitialized);
    const QByteArray& b = bloco();
    // Each turn copies up to the end of the block and then wraps: from 65000, 1000 bytes are 536
    // from the block's tail and 464 from its start. The bytes depend on the offset alone, however
    // the body is cut.
    for (qint64 feito = 0; feito < n;) {
        const qint64 pos = (inicio + feito) % kBloco;
        const qint64 k = qMin(kBloco - pos, n - feito);
        memcpy(r.data() + feito, b.constData() + pos, size_t(k));
        feito += k;
    }
    return r;
}

ServidorFluxoTeste::ServidorFluxoTeste(QObject* pai)
    : QObject(pai)
{
}

ServidorFluxoTeste::~ServidorFluxoTeste() = default;

bool ServidorFluxoTeste::iniciar(const QList<Rota>& rotas, const QSslConfiguration* tls)
{
    m_rotas = rotas;
    for (const Rota& r : rotas) {
        if (!r.comSha256)
            continue;
        // OpenSSL's digest, several times as fast as Qt's here: 1 GiB is
        // hashed before the server listens.
        EVP_MD_CTX* h = EVP_MD_CTX_new();
        EVP_DigestInit_ex(h, EVP_sha256(), nullptr);
        for (qint64 pos = 0; pos < r.tamanho; pos += kBloco)
            EVP_DigestUpdate(h, bloco().constData(), size_t(qMin(kBloco, r.tamanho - pos)));
        unsigned char d[32];
        EVP_DigestFinal_ex(h, d, nullptr);
        EVP_MD_CTX_free(h);
        m_digestos.insert(r.caminho, QByteArray(reinterpret_cast<const char*>(d), 32).toHex());
    }
    if (tls) {
        auto* servidor = new QSslServer(this);
        QSslConfiguration c = *tls;
        c.setAllowedNextProtocols({ QByteArrayLiteral("h2"), QByteArrayLiteral("http/1.1") });
        servidor->setSslConfiguration(c);
        // This signal comes after the TLS handshake, when the ALPN result that aceitar reads is
        // settled; newConnection would come before it.
        connect(servidor, &QTcpServer::pendingConnectionAvailable, this, &ServidorFluxoTeste::aceitar);
        m_servidor = servidor;
    } else {
        m_servidor = new QTcpServer(this);
        connect(m_servidor, &QTcpServer::newConnection, this, &ServidorFluxoTeste::aceitar);
    }
    return m_servidor->listen(QHostAddress::LocalHost, 0);
}

quint16 ServidorFluxoTeste::porta() const
{
    return m_servidor ? m_servidor->serverPort() : 0;
}

void ServidorFluxoTeste::aceitar()
{
    while (QTcpSocket* s = m_servidor->nextPendingConnection()) {
        s->setParent(this);
        auto c = std::make_shared<Conexao>();
        c->s = s;
        c->ritmo = new QTimer(s);
        c->ritmo->setInterval(kRitmoMs);
        m_conexoes.insert(s, c);
        if (auto* tls = qobject_cast<QSslSocket*>(s)) {
            c->h2 = tls->sslConfiguration().nextNegotiatedProtocol() == "h2";
            // bytesWritten does not tell when the encrypted buffer drains, yet emEspera counts
            // that buffer; without this signal sending could stall.
            connect(tls, &QSslSocket::encryptedBytesWritten, this, [this, s] {
                if (auto c = m_conexoes.value(s))
                    enviarPendentes(*c);
            });
        }
        if (c->h2) {
            Q_EMIT protocoloNegociado(QByteArrayLiteral("h2"));
            // The server's preface: its SETTINGS, here all defaults.
            s->write(quadro(kSettings, 0, 0));
        }
        connect(s, &QTcpSocket::readyRead, this, [this, s] { lerDe(s); });
        connect(s, &QTcpSocket::bytesWritten, this, [this, s] {
            if (auto c = m_conexoes.value(s))
                enviarPendentes(*c);
        });
        connect(c->ritmo, &QTimer::timeout, this, [this, s] {
            if (auto c = m_conexoes.value(s))
                enviarPendentes(*c);
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { encerrar(s); });
        connect(s, &QAbstractSocket::errorOccurred, this, [this, s] { encerrar(s); });
        // Bytes that came before readyRead was connected would otherwise wait for the next
        // arrival.
        if (s->bytesAvailable() > 0)
            lerDe(s);
    }
}

void ServidorFluxoTeste::encerrar(QTcpSocket* s)
{
    // A failing connection can report both an error and a disconnection; the second call finds
    // nothing to remove and stops here.
    if (!m_conexoes.remove(s))
        return;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

const ServidorFluxoTeste::Rota& ServidorFluxoTeste::rotaPara(const QByteArray& caminho) const
{
    static const Rota naoHa { QByteArray(), 404, 0, true, 0, false };
    const Rota* padrao = &naoHa;
    // An exact path wins wherever it stands in the list, else the route with an empty path, else
    // 404 with an empty body.
    for (const Rota& r : m_rotas) {
        if (r.caminho == caminho)
            return r;
        if (r.caminho.isEmpty())
            padrao = &r;
    }
    return *padrao;
}

void ServidorFluxoTeste::lerDe(QTcpSocket* s)
{
    const auto c = m_conexoes.value(s);
    if (!c)
        return;
    c->entrada += s->readAll();
    if (c->h2)
        lerHttp2(*c);
    else
        lerHttp1(*c);
}

void ServidorFluxoTeste::lerHttp1(Conexao& c)
{
    if (c.http1)
        return; // one request per connection; the answer ends it
    const int fim = c.entrada.indexOf("\r\n\r\n");
    if (fim < 0)
        return;
    const QList<QByteArray> linha = c.entrada.left(c.entrada.indexOf("\r\n")).split(' ');
    // "GET /a?x=1 HTTP/1.1" ends up as "/a". A line without a second word gives an empty path,
    // which takes the default route.
    QByteArray caminho = linha.value(1);
    if (const int q = caminho.indexOf('?'); q >= 0)
        caminho.truncate(q);
    c.entrada.clear();
    Q_EMIT protocoloNegociado(QByteArrayLiteral("http/1.1"));
    comecar(c, 0, rotaPara(caminho));
}

void ServidorFluxoTeste::lerHttp2(Conexao& c)
{
    if (!c.prefacioLido) {
        if (c.entrada.size() < kPrefacio.size())
            return;
        if (!c.entrada.startsWith(kPrefacio)) {
            c.s->abort();
            return;
        }
        c.entrada.remove(0, kPrefacio.size());
        c.prefacioLido = true;
    }
    while (c.entrada.size() >= 9) {
        const quint32 tamanho = (quint32(quint8(c.entrada[0])) << 16) | (quint32(quint8(c.entrada[1])) << 8)
            | quint32(quint8(c.entrada[2]));
        // A frame still incomplete stays in entrada until more bytes arrive.
        if (c.entrada.size() < 9 + qsizetype(tamanho))
            return;
        const quint8 tipo = quint8(c.entrada[3]);
        const quint8 flags = quint8(c.entrada[4]);
        const quint32 fluxo = lerU32(c.entrada.constData() + 5) & 0x7FFFFFFF;
        const QByteArray carga = c.entrada.mid(9, tamanho);
        c.entrada.remove(0, 9 + tamanho);
        tratarQuadro(c, tipo, flags, fluxo, carga);
    }
    enviarPendentes(c);
}

void ServidorFluxoTeste::tratarQuadro(
    Conexao& c, quint8 tipo, quint8 flags, quint32 fluxo, const QByteArray& carga)
{
    switch (tipo) {
    case kSettings:
        if (flags & kAck)
            return;
        for (qsizetype i = 0; i + 6 <= carga.size(); i += 6) {
            const quint16 id = quint16((quint8(carga[i]) << 8) | quint8(carga[i + 1]));
            const qint64 valor = lerU32(carga.constData() + i + 2);
            // Bytes already sent stay deducted. 65,535 with 60,000 sent leaves 5,535; a new value
            // of 100,000 makes that 40,000, and one of 10,000 makes it -50,000, so the stream
            // waits for updates.
            if (id == kInitialWindowSize) {
                // A new initial window moves every open stream's window by the difference.
                for (Envio& e : c.fluxos)
                    e.janela += valor - c.janelaInicial;
                c.janelaInicial = valor;
            } else if (id == kMaxFrameSize) {
                c.maxQuadro = valor;
            }
        }
        c.s->write(quadro(kSettings, kAck, 0));
        return;
    case kWindowUpdate: {
        if (carga.size() != 4)
            return;
        const qint64 incremento = lerU32(carga.constData()) & 0x7FFFFFFF;
        // Stream 0 stands for the whole connection. An update for a stream already finished is
        // dropped, since operator[] would otherwise create an empty entry for it.
        if (fluxo == 0)
            c.janelaConexao += incremento;
        else if (c.fluxos.contains(fluxo))
            c.fluxos[fluxo].janela += incremento;
        return;
    }
    case kHeaders:
        // The request's header block is not read: every stream gets the one
        // route HTTP/2 answers with.
        if (flags & kEndHeaders)
            comecar(c, fluxo, rotaPara(QByteArray()));
        else
            c.cabecalhosDe = fluxo;
        return;
    case kContinuation:
        if ((flags & kEndHeaders) && fluxo == c.cabecalhosDe) {
            c.cabecalhosDe = 0;
            comecar(c, fluxo, rotaPara(QByteArray()));
        }
        return;
    case kPing:
        // The reply must echo the payload; an acknowledgement gets no reply, or the two sides
        // would answer each other forever.
        if (!(flags & kAck))
            c.s->write(quadro(kPing, kAck, 0, carga));
        return;
    case kRstStream:
        c.fluxos.remove(fluxo);
        return;
    default:
        return; // PRIORITY, GOAWAY, DATA of a request body: nothing to do here
    }
}

void ServidorFluxoTeste::comecar(Conexao& c, quint32 fluxo, const Rota& rota)
{
    Envio e;
    e.rota = rota;
    e.digesto = m_digestos.value(rota.caminho);
    e.janela = c.janelaInicial;
    e.relogio.start();
    if (c.h2) {
        QByteArray bloco;
        campo(bloco, ":status", QByteArray::number(rota.status));
        campo(bloco, "content-type", "application/octet-stream");
        if (rota.declarado)
            campo(bloco, "content-length", QByteArray::number(rota.tamanho));
        if (rota.comSha256)
            campo(bloco, "x-backup-sha256", e.digesto);
        // With an empty body END_STREAM goes on the headers, as no DATA frame will follow; such a
        // stream is not put in fluxos.
        c.s->write(quadro(kHeaders, kEndHeaders | (rota.tamanho == 0 ? kEndStream : 0), fluxo, bloco));
        if (rota.tamanho > 0)
            c.fluxos.insert(fluxo, e);
    } else {
        QByteArray cab = "HTTP/1.1 " + QByteArray::number(rota.status) + " Status\r\n"
            + "Content-Type: application/octet-stream\r\n";
        cab += rota.declarado ? "Content-Length: " + QByteArray::number(rota.tamanho) + "\r\n"
                              : QByteArray("Transfer-Encoding: chunked\r\n");
        if (rota.comSha256)
            cab += "X-Backup-Sha256: " + e.digesto + "\r\n";
        c.s->write(cab + "Connection: close\r\n\r\n");
        // Kept even for an empty body, so that enviarPendentes can end the connection; its
        // presence also makes lerHttp1 ignore later input.
        c.http1 = std::make_unique<Envio>(e);
    }
    if (rota.bytesPorSegundo > 0)
        c.ritmo->start();
    enviarPendentes(c);
}

void ServidorFluxoTeste::enviarPendentes(Conexao& c)
{
    QTcpSocket* s = c.s;
    if (c.http1 && !c.http1Terminado) {
        Envio& e = *c.http1;
        while (emEspera(s) < kEmEspera) {
            const qint64 n = qMin(kBloco, e.permitidos());
            if (n <= 0)
                break;
            const QByteArray pedaco = corpoEm(e.enviados, n);
            // A chunk starts with its size in hexadecimal, 65536 as 10000. n is above zero here,
            // which matters: a chunk of size 0 ends the body.
            s->write(e.rota.declarado ? pedaco : QByteArray::number(n, 16) + "\r\n" + pedaco + "\r\n");
            e.enviados += n;
        }
        if (e.enviados >= e.rota.tamanho) {
            // Set before closing, so that signals raised by the close find the answer finished and
            // write nothing more.
            c.http1Terminado = true;
            c.ritmo->stop();
            if (!e.rota.declarado)
                s->write("0\r\n\r\n");
            s->disconnectFromHost();
        }
        return;
    }
    // Each pass gives each stream at most one frame, so a large body does not hold back the
    // others. Passes go on until none can send or the buffers are full.
    bool andou = true;
    while (andou && emEspera(s) < kEmEspera) {
        andou = false;
        for (auto it = c.fluxos.begin(); it != c.fluxos.end();) {
            Envio& e = it.value();
            // The smallest limit rules: 100,000 bytes due, frames of 16,384, a connection window
            // of 5,000 and a stream window of 65,535 give 5,000.
            const qint64 n = qMin(qMin(e.permitidos(), c.maxQuadro), qMin(c.janelaConexao, e.janela));
            if (n > 0) {
                e.enviados += n;
                e.janela -= n;
                c.janelaConexao -= n;
                const bool ultimo = e.enviados >= e.rota.tamanho;
                s->write(quadro(kData, ultimo ? kEndStream : 0, it.key(), corpoEm(e.enviados - n, n)));
                andou = true;
                if (ultimo) {
                    it = c.fluxos.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    // The streams share one timer, so it runs until the last is gone; comecar starts it again for
    // a new paced one.
    if (c.fluxos.isEmpty())
        c.ritmo->stop();
}
