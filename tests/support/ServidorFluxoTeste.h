#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// A loopback server that streams generated bodies far larger than memory,
// as fast as the client takes them or at a set pace, over HTTP/1.1 or,
// through TLS, over HTTP/2 when the client offers "h2" by ALPN (http/1.1 is
// offered too). It sends only what the peer's TCP connection and, over
// HTTP/2, the peer's flow-control windows let through, so that how much of a
// body sits in the client is the client's own doing. It runs in a process of
// its own (ajudante_fluxo, started by ProcessoFluxoTeste): the client's
// process then holds only the client's memory, and the server keeps sending
// while the client's GUI thread is busy.
class ServidorFluxoTeste : public QObject {
    Q_OBJECT
public:
    struct Rota {
        QByteArray caminho; // empty: every path no other route takes (over HTTP/2, every request)
        int status = 200;
        qint64 tamanho = 0; // bytes of the body (corpoEm gives them)
        bool declarado = true; // with Content-Length; else chunked (HTTP/2: no length)
        qint64 bytesPorSegundo = 0; // 0: as fast as the client takes them
        bool comSha256 = false; // sends "X-Backup-Sha256" with the body's digest

        // One command-line argument, and back.
        QByteArray codificar() const;
        static bool decodificar(const QByteArray& texto, Rota* rota);
    };

    // The body's bytes [inicio, inicio + n): a fixed pseudo-random block of
    // 64 KiB, repeated.
    static QByteArray corpoEm(qint64 inicio, qint64 n);

    explicit ServidorFluxoTeste(QObject* pai = nullptr);
    ~ServidorFluxoTeste() override;

    // Listens on 127.0.0.1 at a free port, in plain HTTP/1.1 or over `tls`.
    // Digests of routes that send one are computed here, before listening.
    bool iniciar(const QList<Rota>& rotas, const QSslConfiguration* tls);
    quint16 porta() const;

Q_SIGNALS:
    // A connection began to speak "h2" or "http/1.1".
    void protocoloNegociado(const QByteArray& protocolo);

private:
    struct Envio;
    struct Conexao;

    void aceitar();
    void lerDe(QTcpSocket* s);
    void lerHttp1(Conexao& c);
    void lerHttp2(Conexao& c);
    void tratarQuadro(Conexao& c, quint8 tipo, quint8 flags, quint32 fluxo, const QByteArray& carga);
    void comecar(Conexao& c, quint32 fluxo, const Rota& rota);
    void enviarPendentes(Conexao& c);
    const Rota& rotaPara(const QByteArray& caminho) const;
    void encerrar(QTcpSocket* s);

    QTcpServer* m_servidor = nullptr;
    QList<Rota> m_rotas;
    QHash<QByteArray, QByteArray> m_digestos; // route path -> hexadecimal SHA-256
    QHash<QTcpSocket*, std::shared_ptr<Conexao>> m_conexoes;
};
