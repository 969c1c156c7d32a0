/*
 * Plays an SMTP server whose listener and sessions all run in the thread of `run`, while the test
 * calls in from its own. `iniciar` starts the thread and waits until the listen result is known.
 * Each accepted connection becomes a `SessaoSmtpTeste`, which cuts the input into lines, follows
 * the login and message states and answers from the script. Sessions write to the shared record
 * through `anotar` and the test copies it with `registro`, both under one mutex.
 */
#include "support/ServidorSmtpTeste.h"

#include <QMutexLocker>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

// One connection, living in the server's thread.
class SessaoSmtpTeste : public QObject {
public:
    SessaoSmtpTeste(ServidorSmtpTeste* servidor, qintptr descritor, QObject* pai)
        : QObject(pai)
        , m_servidor(servidor)
        , m_r(servidor->m_roteiro)
        , m_socket(new QSslSocket(this))
    {
        // Set before any handshake, since both implicit TLS and STARTTLS start encryption with
        // this configuration.
        m_socket->setSslConfiguration(m_r.par.servidor());
        m_socket->setSocketDescriptor(descritor);
        connect(m_socket, &QSslSocket::readyRead, this, [this] { ler(); });
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        m_servidor->anotar([](ServidorSmtpTeste::Registro& r) { ++r.conexoes; });
        if (m_r.tlsImplicito) {
            // With implicit TLS the greeting waits for the handshake to finish.
            connect(m_socket, &QSslSocket::encrypted, this, [this] { responder(m_r.saudacao); });
            m_socket->startServerEncryption();
        } else {
            responder(m_r.saudacao);
        }
    }

private:
    enum class Estado { Comandos, Usuario, Senha, Dados };

    void responder(const QByteArray& linha) { m_socket->write(linha + "\r\n"); }

    void ler()
    {
        if (!m_socket->isEncrypted()) {
            // Bytes still waiting in the plain buffer are what the client sent before TLS.
            const QByteArray chegou = m_socket->peek(m_socket->bytesAvailable());
            // Peeking leaves the bytes in the buffer, so the loop below still reads them as lines.
            m_servidor->anotar([&chegou](ServidorSmtpTeste::Registro& r) { r.antesDoTls += chegou; });
        }
        // A partial line waits for more input. Once `m_parado` is set, later commands are neither
        // recorded nor answered.
        while (m_socket->canReadLine() && !m_parado) {
            QByteArray linha = m_socket->readLine();
            // Message lines are kept with their line endings and never reach `desviar`, so text in
            // the mail cannot set off the scripted misbehaviour.
            if (m_estado == Estado::Dados) {
                if (linha == ".\r\n") {
                    m_estado = Estado::Comandos;
                    // This made-up name lets a script aim at the reply that follows the message;
                    // it does not appear among the recorded commands.
                    if (!desviar("(fim dos dados)"))
                        responder("250 2.0.0 Mensagem aceita");
                } else {
                    m_servidor->anotar([&linha](ServidorSmtpTeste::Registro& r) { r.dados += linha; });
                }
                continue;
            }
            linha.chop(linha.endsWith("\r\n") ? 2 : 1);
            // Recorded before the detour, so the command that gets no proper answer is still in
            // the record. The Base64 lines of the login pass through here too.
            m_servidor->anotar([&linha](ServidorSmtpTeste::Registro& r) { r.comandos << linha; });
            if (desviar(linha))
                continue;
            atender(linha);
        }
    }

    // The scripted misbehaviour, when this command is its target.
    bool desviar(const QByteArray& linha)
    {
        using C = ServidorSmtpTeste::Comportamento;
        // The match is a case-sensitive prefix: "MAIL" catches "MAIL FROM:..." but not "mail
        // from:...". An empty target never misbehaves.
        if (m_r.comportamento == C::Normal || m_r.alvo.isEmpty() || !linha.startsWith(m_r.alvo))
            return false;
        m_parado = true;
        switch (m_r.comportamento) {
        case C::Silencio:
            break;
        case C::Gotejar:
            // No line end is ever sent, so the client sees "222..." grow without a complete reply.
            repetir(100, [this] { m_socket->write("2"); });
            break;
        case C::LinhasSemFim:
            repetir(20, [this] { m_socket->write("250-mais uma linha\r\n"); });
            break;
        case C::Enorme:
            // Each line is 4 + 60 + 2 = 66 bytes, so 1200 of them make 79200, beyond the 65536 of
            // 64 KiB.
            for (int i = 0; i < 1200; ++i)
                m_socket->write("250-" + QByteArray(60, 'x') + "\r\n");
            responder("250 fim");
            break;
        case C::Fechar:
            m_socket->disconnectFromHost();
            break;
        case C::Normal:
            break;
        }
        return true;
    }

    void repetir(int ms, std::function<void()> f)
    {
        // A child of the session, so the repetition ends when the disconnected session is deleted.
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, std::move(f));
        t->start(ms);
    }

    void atender(const QByteArray& linha)
    {
        // The login states come before the verb is read, because these lines are Base64 and not
        // commands.
        if (m_estado == Estado::Usuario) {
            m_servidor->anotar(
                [&linha](ServidorSmtpTeste::Registro& r) { r.usuario = QByteArray::fromBase64(linha); });
            m_estado = Estado::Senha;
            responder("334 UGFzc3dvcmQ6");
            return;
        }
        if (m_estado == Estado::Senha) {
            m_servidor->anotar(
                [&linha](ServidorSmtpTeste::Registro& r) { r.senha = QByteArray::fromBase64(linha); });
            // The state returns to commands even when the password is refused, so the client may
            // try to log in again on the same connection.
            m_estado = Estado::Comandos;
            responder(m_r.recusarSenha ? "535 5.7.8 Usuario ou senha incorretos" : "235 2.7.0 Autenticado");
            return;
        }
        const QByteArray verbo = linha.left(linha.indexOf(' ') < 0 ? linha.size() : linha.indexOf(' ')).toUpper();
        if (verbo == "EHLO") {
            // `mid(5)` skips "EHLO ". The dash after 250 marks a reply that goes on, and the space
            // in the last line ends it.
            responder("250-smtp.teste saúda " + linha.mid(5));
            if (!m_socket->isEncrypted() && m_r.oferecerStartTls)
                responder("250-STARTTLS");
            responder("250-AUTH LOGIN PLAIN");
            responder("250 8BITMIME");
        } else if (verbo == "STARTTLS") {
            if (!m_r.oferecerStartTls || m_socket->isEncrypted()) {
                responder("502 5.5.1 STARTTLS indisponivel");
                return;
            }
            // The go-ahead is written before encryption starts, because the client reads it in
            // plain text and only then begins its handshake.
            responder("220 2.0.0 Pode comecar o TLS");
            m_socket->startServerEncryption();
        } else if (linha == "AUTH LOGIN") {
            m_estado = Estado::Usuario;
            responder("334 VXNlcm5hbWU6");
        } else if (verbo == "MAIL" || verbo == "RCPT") {
            responder("250 2.1.0 OK");
        } else if (verbo == "DATA") {
            // No order of commands is enforced: DATA is accepted without a login, MAIL or RCPT
            // before it.
            m_estado = Estado::Dados;
            responder("354 Termine com <CRLF>.<CRLF>");
        } else if (verbo == "QUIT") {
            responder("221 2.0.0 Tchau");
            m_socket->disconnectFromHost();
        } else {
            responder("500 5.5.2 Comando desconhecido");
        }
    }

    ServidorSmtpTeste* m_servidor;
    // A reference to the server's constant script, valid for the whole session because the
    // server's destructor waits for the thread to end.
    const ServidorSmtpTeste::Roteiro& m_r;
    QSslSocket* m_socket;
    Estado m_estado = Estado::Comandos;
    bool m_parado = false;
};

namespace {

class EscutaSmtp : public QTcpServer {
public:
    explicit EscutaSmtp(ServidorSmtpTeste* servidor)
        : m_servidor(servidor)
    {
    }

protected:
    // Takes the raw descriptor so the session can put its own TLS socket on it; the listener owns
    // the session.
    void incomingConnection(qintptr descritor) override { new SessaoSmtpTeste(m_servidor, descritor, this); }

private:
    ServidorSmtpTeste* m_servidor;
};

} // namespace

ServidorSmtpTeste::ServidorSmtpTeste(const Roteiro& roteiro, QObject* pai)
    : QThread(pai)
    , m_roteiro(roteiro)
{
}

ServidorSmtpTeste::~ServidorSmtpTeste()
{
    // Ends the event loop and waits, so the listener and its sessions are gone before the members
    // they use are destroyed.
    quit();
    wait();
}

bool ServidorSmtpTeste::iniciar(quint16 porta)
{
    m_portaPedida = porta;
    start();
    QMutexLocker trava(&m_mutex);
    // The flag covers a thread that signalled before this wait began, as well as a wake-up without
    // cause.
    while (!m_pronto)
        m_escutando.wait(&m_mutex);
    return m_porta != 0;
}

ServidorSmtpTeste::Registro ServidorSmtpTeste::registro() const
{
    QMutexLocker trava(&m_mutex);
    return m_registro;
}

void ServidorSmtpTeste::anotar(const std::function<void(Registro&)>& f)
{
    QMutexLocker trava(&m_mutex);
    // Runs with the mutex held, so `f` must not call `anotar` or `registro`: the mutex is not
    // recursive and would deadlock.
    f(m_registro);
}

void ServidorSmtpTeste::run()
{
    // Created here and not in the constructor, so that it belongs to this thread and its sessions
    // run on this event loop.
    EscutaSmtp escuta(this);
    const bool ok = escuta.listen(QHostAddress::LocalHost, m_portaPedida);
    {
        QMutexLocker trava(&m_mutex);
        m_porta = ok ? escuta.serverPort() : 0;
        m_erroEscuta = ok ? QString() : escuta.errorString();
        // Set after the port and the error text, so both are final when `iniciar` returns.
        m_pronto = true;
        m_escutando.wakeAll();
    }
    if (ok)
        exec();
}
