#pragma once

#include "support/TlsTeste.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// A scripted SMTP server on loopback, in a thread of its own (the client
// under test blocks its caller). It speaks TLS from the first byte or offers
// STARTTLS on a plain connection, with the certificate it is given, and
// records what each connection sent: the bytes before TLS began, every
// command line, the login and password as decoded and the message data.
// One command (chosen by its first bytes) can be made to misbehave.
class ServidorSmtpTeste : public QThread {
    Q_OBJECT
public:
    enum class Comportamento {
        Normal,
        Silencio, // never answers
        Gotejar, // answers one byte every 100 ms, never ending the line
        LinhasSemFim, // sends "250-..." continuation lines forever
        Enorme, // a reply of more than 64 KiB, properly ended
        Fechar, // closes the connection instead of answering
    };

    struct Roteiro {
        bool tlsImplicito = false; // TLS at once; otherwise plain, with STARTTLS
        bool oferecerStartTls = true;
        TlsTeste::Par par;
        QByteArray saudacao = "220 smtp.teste ESMTP pronto";
        bool recusarSenha = false; // 535 to the password
        QByteArray alvo; // the command (its first bytes) that misbehaves
        Comportamento comportamento = Comportamento::Normal;
    };

    // What the connections sent, in order.
    struct Registro {
        int conexoes = 0;
        QByteArray antesDoTls; // every byte received before encryption began
        QList<QByteArray> comandos; // command lines without CR LF (not the message data)
        QByteArray usuario; // decoded from AUTH LOGIN
        QByteArray senha;
        QByteArray dados; // between DATA and the final ".", as received
    };

    explicit ServidorSmtpTeste(const Roteiro& roteiro, QObject* pai = nullptr);
    ~ServidorSmtpTeste() override;

    // Listens on 127.0.0.1 at `porta` (0: any free port) in the server's
    // thread; false when the port cannot be bound.
    bool iniciar(quint16 porta = 0);
    quint16 porta() const { return m_porta; }
    QString erroEscuta() const { return m_erroEscuta; }

    Registro registro() const;

protected:
    void run() override;

private:
    friend class SessaoSmtpTeste;
    void anotar(const std::function<void(Registro&)>& f);

    const Roteiro m_roteiro;
    quint16 m_portaPedida = 0;
    quint16 m_porta = 0;
    QString m_erroEscuta;
    bool m_pronto = false;
    mutable QMutex m_mutex;
    QWaitCondition m_escutando;
    Registro m_registro;
};
