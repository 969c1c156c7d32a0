#pragma once

#include "PrazosTeste.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

// A real HTTP/1.1 server on loopback that a test starts and scripts: what
// each route answers (status, body, delay, no answer at all) and a record of
// every request it received. It stands in for the outside servers the program
// talks to; the program's own client code runs unchanged against it.
class ServidorHttpTeste : public QObject {
    Q_OBJECT
public:
    struct Pedido {
        QByteArray metodo;
        QString caminho; // without the query
        QString consulta; // the query, without '?'
        QHash<QByteArray, QByteArray> cabecalhos; // names in lower case
        QByteArray corpo;
        QByteArray versao; // "HTTP/1.1" as the request line gave it
        QSslCertificate certificadoCliente; // over TLS: the certificate the client presented
        QJsonObject json() const; // the body as a JSON object (empty when it is not one)
        QByteArray cabecalho(const QByteArray& nome) const { return cabecalhos.value(nome.toLower()); }
    };

    struct Resposta {
        int status = 200;
        QByteArray corpo;
        QByteArray tipo = "application/json";
        int atrasoMs = 0;
        bool semResposta = false; // keep the connection open and never answer
        int gotejarMs = 0; // when set, the body goes out one byte every gotejarMs
        // When 0 or more: only this many bytes of the body go out (the
        // announced length stays the whole body's) and the connection then
        // stays open, silent: a peer that stalls mid-body.
        int pararApos = -1;
        // With pararApos, the connection closes after those bytes instead
        // of staying open: a body that breaks off.
        bool fecharAoParar = false;
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
        // When set, the answer is held (after its delay) until this returns
        // true: a test orders answers by what happened, not by how long
        // the machine took.
        std::function<bool()> liberarQuando;

        // Whether the client can only end this one by its own deadline:
        // nothing, or only part of the body, ever comes.
        bool calada() const { return semResposta || (pararApos >= 0 && !fecharAoParar); }

        static Resposta json(int status, const QJsonObject& corpo, int atrasoMs = 0);
        static Resposta texto(int status, const QByteArray& corpo, int atrasoMs = 0);
        static Resposta nenhuma();
        // A 302 to `destino` (an absolute address).
        static Resposta redirecionar(const QString& destino);
    };

    using Tratador = std::function<Resposta(const Pedido&)>;

    explicit ServidorHttpTeste(QObject* pai = nullptr);
    ~ServidorHttpTeste() override;

    // Listens on 127.0.0.1 at a free port.
    bool iniciar();
    // Listens over TLS with `tls` (certificate, key, trusted authorities and
    // peer verification as the test sets them); requests come only through
    // a finished handshake.
    bool iniciarTls(const QSslConfiguration& tls);
    // "http://127.0.0.1:<port>", or "https://..." over TLS
    QString url() const;
    quint16 porta() const;

    // Every `metodo` request to `caminho` gets `r`. A `caminho` ending in '*'
    // matches every path with that prefix. A later call for the same route
    // replaces the earlier one.
    void quando(const QByteArray& metodo, const QString& caminho, const Resposta& r);
    // Successive answers for one route; the last one repeats.
    void quandoSequencia(const QByteArray& metodo, const QString& caminho, const QList<Resposta>& rs);
    // A function that decides the answer of a route from the request.
    void quandoTratar(const QByteArray& metodo, const QString& caminho, Tratador t);
    // Forgets all routes (unknown routes answer 404 {"erro":"nao_encontrado"}).
    void limparRotas();

    QList<Pedido> pedidos() const { return m_pedidos; }
    QList<Pedido> pedidosPara(const QString& caminho) const;
    void limparPedidos() { m_pedidos.clear(); }
    // Runs the event loop until `n` requests in all have arrived or `ms` passed.
    bool esperarPedidos(int n, int ms = 5000);

Q_SIGNALS:
    void pedidoRecebido();

private:
    struct Rota {
        QByteArray metodo;
        QString caminho;
        Tratador tratador;
    };

    void aceitar();
    void lerDe(QTcpSocket* s);
    void atender(QTcpSocket* s, const Pedido& p);
    Resposta respostaPara(const Pedido& p);

    QTcpServer* m_servidor = nullptr;
    bool m_tls = false;
    QList<Rota> m_rotas;
    QList<Pedido> m_pedidos;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
