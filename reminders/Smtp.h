#pragma once

#include <QString>

class QByteArray;
class QSslSocket;

// Sends one plain-text e-mail through the professional's own SMTP server.
// Always encrypted: port 465 speaks TLS from the first byte, any other port
// must offer STARTTLS; the server's certificate and name are verified and no
// certificate error is ignored. The password lives only in this record while
// it is in memory; its encoded copies are wiped once the login is done.
class Smtp {
public:
    QString host;
    int porta = 465;
    QString usuario; // the login, also the sender address
    QString senhaApp;
    QString remetenteNome; // shown as the sender; `usuario` when empty

    // Runs the whole dialogue and blocks until it ends (every wait bounded:
    // 10 s per step, 2 s for the goodbye). True when the server accepted the
    // message; false with a Portuguese text naming the failed step in `erro`.
    // A recipient or login that is not a plain address (or holds line breaks
    // or angle brackets) is refused before any connection.
    bool enviar(const QString& para, const QString& nomePara, const QString& assunto, const QString& corpo,
        QString* erro) const;

    // "=?UTF-8?B?...?=": the text's UTF-8 bytes in Base64, one encoded word.
    static QString codificarAssunto(const QString& texto);

    // Size cap of one server reply, in bytes.
    static constexpr int kMaxResposta = 64 * 1024;
    // Bound of each wait, in milliseconds; tests shorten it.
    static void definirPrazoMs(int prazoMs);

private:
    // Sends `comando` + CR LF and reads the reply; false unless its code is
    // `esperado`, with the step named in `erro`. The line sent is wiped.
    static bool comando(QSslSocket& socket, const QByteArray& comando, int esperado, QString* erro,
        const QString& etapa);
    // The reply's code, or -1 when it did not end within the bound (in time
    // and in size). The whole reply text goes to `texto` when given.
    static int lerResposta(QSslSocket& socket, QString* texto);
};
