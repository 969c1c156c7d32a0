/*
 * Carries out a blocking SMTP conversation over a TLS socket to deliver one plain-text message.
 * enviar() checks settings and addresses, connects, logs in, names sender and recipient and sends
 * the text; each step before the goodbye must succeed or the rest is skipped. comando() is the
 * unit of that dialogue: it writes one line and compares the code that lerResposta() extracts from
 * the reply. The steps follow the order the protocol demands, with the login sent only after
 * encryption is established.
 */
#include "reminders/Smtp.h"

#include "app/Segredos.h"
#include "ui/Fmt.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>


#include <algorithm>
#include <atomic>

namespace {

// Atomic, so it may be changed while another thread is sending. enviar() reads it once for its
// connection waits, while comando() and lerResposta() read it again at each step.
std::atomic<int> prazoMs { 10000 };
constexpr int kPrazoQuitMs = 2000;
// Announced in EHLO in place of the computer's own host name.
const QByteArray kNomeCliente = QByteArrayLiteral("orvela-desktop.local");

// An address that goes raw into "MAIL FROM:<...>", "RCPT TO:<...>" and the
// headers: a line break or an angle bracket there would let it write
// commands or headers of its own.
bool enderecoSeguro(const QString& endereco)
{
    for (const QChar c : endereco)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return !endereco.isEmpty() && Fmt::emailValido(endereco);
}

// Writes everything queued, within the bound.
bool escrever(QSslSocket& socket, const QByteArray& dados, int prazo)
{
    if (socket.write(dados) != dados.size())
        return false;
    // One deadline covers all rounds of the loop: a server that takes the data in small pieces
    // gets `prazo` in total, not per piece.
    const QDeadlineTimer fim(prazo);
    while (socket.bytesToWrite() > 0)
        if (fim.hasExpired() || !socket.waitForBytesWritten(int(fim.remainingTime())))
            return false;
    return true;
}

// Looks at the first three bytes only: "250 OK" passes, "25" and "2x0" do not.
bool tresDigitos(const QByteArray& texto)
{
    return texto.size() >= 3
        && std::all_of(texto.cbegin(), texto.cbegin() + 3, [](char c) { return c >= '0' && c <= '9'; });
}

// The last line of a reply: a space after the code, or the code alone.
bool ultimaLinha(QByteArray linha)
{
    // The line end is cut first so that the length test sees only the text. "250-SIZE" has a
    // hyphen at index 3 and more lines follow; "250 OK" and a bare "250" end the reply.
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    if (linha.size() >= 4)
        return linha.at(3) == ' ';
    return linha.size() == 3 && tresDigitos(linha);
}

// MIME limits a Base64 line to 76 characters. A body of 100 bytes gives 136 characters, split into
// lines of 76 and 60. No line break follows the last one; enviar() adds it with the closing dot.
QByteArray base64EmLinhas(const QByteArray& bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray saida;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            saida += "\r\n";
        saida += b64.mid(i, 76);
    }
    return saida;
}

} // namespace

void Smtp::definirPrazoMs(int ms)
{
    prazoMs = ms;
}

QString Smtp::codificarAssunto(const QString& texto)
{
    // Base64 is pure ASCII, so the Latin-1 conversion loses nothing. It also means that line
    // breaks in a name or subject cannot reach the headers as such.
    return QStringLiteral("=?UTF-8?B?%1?=").arg(QString::fromLatin1(texto.toUtf8().toBase64()));
}

int Smtp::lerResposta(QSslSocket& socket, QString* texto)
{
    // One deadline and one size cap for the whole reply, so a server that
    // drips bytes or never ends its lines cannot hold the caller.
    const QDeadlineTimer fim(prazoMs.load());
    QByteArray acumulado;
    for (;;) {
        while (!socket.canReadLine()) {
            // Reached only while no whole line is buffered. The wait ends with -1 when the bytes
            // held and pending pass the cap, when the deadline is over, or when no data arrives in
            // the time left, which includes a closed connection.
            if (acumulado.size() + socket.bytesAvailable() > kMaxResposta || fim.hasExpired()
                || !socket.waitForReadyRead(int(fim.remainingTime())))
                return -1;
        }
        // A whole line must still fit under the cap; a cut one ends the reply as failed.
        if (acumulado.size() >= kMaxResposta)
            return -1;
        // The limit shrinks with what is already held, so a line too long for the room left comes
        // back without its '\n' and fails the next test.
        const QByteArray linha = socket.readLine(kMaxResposta - acumulado.size() + 1);
        if (!linha.endsWith('\n'))
            return -1;
        acumulado += linha;
        if (ultimaLinha(linha))
            break;
    }
    if (texto)
        *texto = QString::fromUtf8(acumulado);
    // The code comes from the start of the first line: "250-A" followed by "250 B" gives 250. A
    // reply that does not begin with three digits gives 0, which matches none of the expected
    // codes.
    return tresDigitos(acumulado) ? acumulado.left(3).toInt() : 0;
}

bool Smtp::comando(
    QSslSocket& socket, const QByteArray& comando, int esperado, QString* erro, const QString& etapa)
{
    QByteArray linha;
    // Reserving the full length first keeps the appends from reallocating, which would leave a
    // copy of the line in freed memory. The line may hold the encoded password.
    linha.reserve(comando.size() + 2);
    linha.append(comando).append("\r\n");
    const bool escrito = escrever(socket, linha, prazoMs.load());
    // Wiped before the result is examined, so the failure path is covered too.
    Segredos::apagar(linha);
    if (!escrito) {
        *erro = QStringLiteral("Timeout enviando %1.").arg(etapa);
        return false;
    }
    QString resposta;
    const int codigo = lerResposta(socket, &resposta);
    if (codigo == -1) {
        *erro = QStringLiteral("Timeout aguardando resposta de %1.").arg(etapa);
        return false;
    }
    // The match is exact: a 251 where 250 is expected counts as a failure, although both are
    // success codes in SMTP.
    if (codigo != esperado) {
        *erro = QStringLiteral("Falha em %1 — resposta do servidor: %2").arg(etapa, resposta.trimmed());
        return false;
    }
    return true;
}

bool Smtp::enviar(const QString& para, const QString& nomePara, const QString& assunto, const QString& corpo,
    QString* erroSaida) const
{
    QString erroLocal;
    // Later steps write through this pointer without testing it, so a caller that passes null gets
    // a local text instead.
    QString* erro = erroSaida ? erroSaida : &erroLocal;
    if (host.isEmpty() || usuario.isEmpty() || senhaApp.isEmpty()) {
        *erro = QStringLiteral("Configuração de SMTP incompleta.");
        return false;
    }
    if (!enderecoSeguro(usuario)) {
        *erro = QStringLiteral("O usuário do SMTP não é um endereço de e-mail válido.");
        return false;
    }
    if (!enderecoSeguro(para)) {
        *erro = QStringLiteral("O endereço de e-mail do destinatário não é válido.");
        return false;
    }

    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    socket.setSslConfiguration(tls);

    const int prazo = prazoMs.load();
    // Port 465 starts encrypted, so even the 220 greeting arrives inside TLS. On other ports the
    // greeting and the first EHLO are in clear text, and STARTTLS follows.
    const bool implicito = porta == 465;
    bool conectado = false;
    if (implicito) {
        socket.connectToHostEncrypted(host, quint16(porta));
        conectado = socket.waitForEncrypted(prazo);
    } else {
        socket.connectToHost(host, quint16(porta));
        conectado = socket.waitForConnected(prazo);
    }
    if (!conectado) {
        *erro = QStringLiteral("Não foi possível conectar ao servidor SMTP: ") + socket.errorString();
        return false;
    }
    if (lerResposta(socket, nullptr) != 220) {
        *erro = QStringLiteral("Servidor SMTP não respondeu corretamente ao conectar.");
        return false;
    }
    const QByteArray ehlo = QByteArrayLiteral("EHLO ") + kNomeCliente;
    if (!comando(socket, ehlo, 250, erro, QStringLiteral("EHLO")))
        return false;
    if (!implicito) {
        if (!comando(socket, QByteArrayLiteral("STARTTLS"), 220, erro, QStringLiteral("STARTTLS")))
            return false;
        socket.startClientEncryption();
        if (!socket.waitForEncrypted(prazo)) {
            *erro = QStringLiteral("Falha ao estabelecer TLS com o servidor SMTP: ") + socket.errorString();
            return false;
        }
        // The protocol discards what was agreed before TLS, so the client has to introduce itself
        // again on the encrypted channel before logging in.
        if (!comando(socket, ehlo, 250, erro, QStringLiteral("EHLO (pós-TLS)")))
            return false;
    }

    // The server answers 334 to ask for the user name and 334 again to ask for the password; 235
    // below means the login was accepted.
    if (!comando(socket, QByteArrayLiteral("AUTH LOGIN"), 334, erro, QStringLiteral("AUTH LOGIN"))
        || !comando(socket, usuario.toUtf8().toBase64(), 334, erro, QStringLiteral("usuário")))
        return false;
    QByteArray senha = senhaApp.toUtf8();
    QByteArray senha64;
    // Room for the whole Base64 text and one byte more: a password of 10 bytes gives ((10 + 2) /
    // 3) * 4 + 1 = 17, for 16 characters.
    senha64.reserve(((senha.size() + 2) / 3) * 4 + 1);
    senha64.append(senha.toBase64());
    Segredos::apagar(senha);
    const bool autenticado = comando(socket, senha64, 235, erro, QStringLiteral("senha"));
    Segredos::apagar(senha64);
    if (!autenticado)
        return false;

    if (!comando(socket, "MAIL FROM:<" + usuario.toUtf8() + '>', 250, erro, QStringLiteral("MAIL FROM"))
        || !comando(socket, "RCPT TO:<" + para.toUtf8() + '>', 250, erro, QStringLiteral("RCPT TO"))
        || !comando(socket, QByteArrayLiteral("DATA"), 354, erro, QStringLiteral("DATA")))
        return false;

    // A blank name falls back to the address, so the header does not carry an empty display name.
    const QString nomeRemetente = remetenteNome.trimmed().isEmpty() ? usuario : remetenteNome.trimmed();
    const QString nomeDestino = nomePara.trimmed().isEmpty() ? para : nomePara.trimmed();
    QByteArray mensagem;
    mensagem += "From: " + codificarAssunto(nomeRemetente).toLatin1() + " <" + usuario.toUtf8() + ">\r\n";
    mensagem += "To: " + codificarAssunto(nomeDestino).toLatin1() + " <" + para.toUtf8() + ">\r\n";
    mensagem += "Subject: " + codificarAssunto(assunto).toLatin1() + "\r\n";
    mensagem += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    mensagem += "MIME-Version: 1.0\r\n"
                "Content-Type: text/plain; charset=UTF-8\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "\r\n";
    mensagem += base64EmLinhas(corpo.toUtf8());
    // comando() appends CR LF, which completes the line with a single dot that ends DATA. The body
    // cannot end the message early, because Base64 contains no dot.
    mensagem += "\r\n.";
    if (!comando(socket, mensagem, 250, erro, QStringLiteral("envio da mensagem")))
        return false;

    // The message is accepted; how the goodbye goes does not change that.
    escrever(socket, QByteArrayLiteral("QUIT\r\n"), kPrazoQuitMs);
    // The server may already have closed the connection, and Qt does not allow waiting for a
    // disconnect on an unconnected socket.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kPrazoQuitMs);
    return true;
}
