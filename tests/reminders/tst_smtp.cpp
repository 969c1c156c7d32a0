/*
 * Drives Smtp::enviar against a scripted server on loopback and checks both what reached that
 * server and the error text handed back. A test fills a Roteiro, ligar() starts a server from it,
 * configuracao() points an Smtp at its port, and registro() is read once enviar has returned.
 * initTestCase has to run first, because ligar hands out a certificate pair generated there and
 * clients accept it only once its CA is trusted. The reply bound is static state shared by all
 * Smtp objects; init() resets it before each data row, so a row that shortens it doesn't affect
 * the next.
 */
#include "support/AmbienteTeste.h"
#include "support/PrazosTeste.h"
#include "support/ServidorSmtpTeste.h"
#include "support/TlsTeste.h"

#include "reminders/Smtp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <memory>

using Roteiro = ServidorSmtpTeste::Roteiro;
using Comportamento = ServidorSmtpTeste::Comportamento;
// Lets the enum travel through QTest::addColumn and QFETCH in falhas. The macro specializes a Qt
// template, so it has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Comportamento)

namespace {

// The ç and ã take two bytes each in UTF-8 but one in Latin-1, so the base64 expected in envio
// matches only if the password is encoded as UTF-8.
const QString kSenha = QStringLiteral("s3nh@-d0-app-ção");

// A complete configuration that enviar accepts; tests overwrite single fields of it, so a refusal
// can be traced to the one field changed.
Smtp configuracao(quint16 porta)
{
    Smtp s;
    s.host = QStringLiteral("127.0.0.1");
    s.porta = porta;
    s.usuario = QStringLiteral("clinica@exemplo.com.br");
    s.senhaApp = kSenha;
    // envio expects the From name without these outer spaces, while the inner ones must survive.
    s.remetenteNome = QStringLiteral("  Consultório Dra. Ângela  ");
    return s;
}

// The message as received: headers by name and the body lines.
struct Mensagem {
    // Keyed by the name exactly as sent, so lookups are case-sensitive; a repeated header would
    // keep only its last value.
    QHash<QByteArray, QByteArray> cabecalhos;
    QList<QByteArray> corpo;
};

// Splits at LF and switches from headers to body at the first empty line. For example "Subject:
// x\r\n\r\nabc\r\n" yields one header and the body {"abc"}. Headers are expected on one line each:
// folded continuations are not joined.
Mensagem separar(const QByteArray& dados)
{
    Mensagem m;
    const QList<QByteArray> linhas = dados.split('\n');
    bool noCorpo = false;
    for (QByteArray l : linhas) {
        // Chops zero bytes when there is no CR, so bare LF is tolerated here; envio checks the
        // line ends separately.
        l.chop(l.endsWith('\r') ? 1 : 0);
        if (noCorpo) {
            // The split leaves an empty piece after the final line end. Keeping it would upset the
            // line counts and the check of the last line's length.
            if (!l.isEmpty())
                m.corpo << l;
        } else if (l.isEmpty()) {
            noCorpo = true;
        } else {
            // The first ": " separates name from value, so a value may itself contain one:
            // "Subject: a: b" gives "a: b".
            const int dois = l.indexOf(": ");
            m.cabecalhos.insert(l.left(dois), l.mid(dois + 2));
        }
    }
    return m;
}

// "=?UTF-8?B?...?=" back to its text; a null text when the word is not one.
QString palavra(const QByteArray& codificada)
{
    // Anchored at both ends, so the whole value must be a single encoded word; two words joined by
    // a space don't match. The `*` lets an empty payload through.
    static const QRegularExpression re(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(codificada));
    return m.hasMatch() ? QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1())) : QString();
}

// The display name and the address of a "Nome <endereco>" header.
QPair<QString, QByteArray> nomeEEndereco(const QByteArray& valor)
{
    const int abre = valor.lastIndexOf(" <");
    return { palavra(valor.left(abre)), valor.mid(abre + 2).chopped(1) };
}

} // namespace

class TesteSmtp : public QObject {
    Q_OBJECT

    TlsTeste::Par m_confiavel;
    // Generated like the other pair, but its CA is never passed to confiar, so a server presenting
    // it must fail the client's verification.
    TlsTeste::Par m_estranho;

    // A server with `r`, on port 465 when `implicito`; skips when that port
    // cannot be bound here.
    std::unique_ptr<ServidorSmtpTeste> ligar(Roteiro r, bool implicito)
    {
        // The parameter overrides whatever the script held, keeping the TLS mode and the port
        // chosen below in step.
        r.tlsImplicito = implicito;
        // A null certificate means the caller chose no pair; falhas sets m_estranho beforehand to
        // keep it from being replaced.
        if (r.par.certificado.isNull())
            r.par = m_confiavel;
        auto s = std::make_unique<ServidorSmtpTeste>(r);
        // Port 0 lets the system pick a free one, which callers read back through porta(). The
        // implicit mode needs the real 465, since the port is all that differs in the client's
        // configuration between the two modes.
        if (!s->iniciar(implicito ? 465 : 0)) {
            // Null is the signal to skip, so callers that may pass true must test for it. With
            // false, a failed start aborts the run and the result needs no check.
            if (implicito)
                return nullptr;
            qFatal("the SMTP stand-in did not start: %s", qPrintable(s->erroEscuta()));
        }
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(TlsTeste::gerar(QStringLiteral("smtp"), &m_confiavel, &erro), qPrintable(erro));
        QVERIFY2(TlsTeste::gerar(QStringLiteral("outra"), &m_estranho, &erro), qPrintable(erro));
        // Must follow the generation above, which fills in the CA. If either generation fails, the
        // function returns early and Qt Test runs none of the tests.
        TlsTeste::confiar(m_confiavel.ca);
    }

    // A reply bound no loaded machine's reply misses: only the failures
    // about a silent server shorten it.
    void init() { Smtp::definirPrazoMs(PrazosTeste::kLongoMs); }

    // ---- A whole dialogue, in both connection modes ----------------------------

    void envio_data()
    {
        QTest::addColumn<bool>("implicito");
        QTest::newRow("STARTTLS") << false;
        QTest::newRow("TLS na porta 465") << true;
    }

    // Compares the entire command sequence rather than looking for single commands, so an extra,
    // missing or reordered step fails too.
    void envio()
    {
        QFETCH(bool, implicito);
        auto servidor = ligar(Roteiro(), implicito);
        if (!servidor)
            QSKIP("binding loopback port 465 needs root (or CAP_NET_BIND_SERVICE) here");
        Smtp smtp = configuracao(servidor->porta());

        // 100 bytes become 136 base64 characters (34 groups of 4), which wrap at 76 into lines of
        // 76 and 60, the sizes checked at the end.
        const QByteArray corpo(100, 'a');
        QString erro;
        QVERIFY2(smtp.enviar(QStringLiteral("paciente@exemplo.com"), QStringLiteral(" João Ñandú "),
                     QStringLiteral("Lembrete: sessão amanhã às 14h"), QString::fromLatin1(corpo), &erro),
            qPrintable(erro));

        const ServidorSmtpTeste::Registro r = servidor->registro();
        QCOMPARE(r.conexoes, 1);
        // EHLO is expected twice with STARTTLS, because the session starts afresh once encryption
        // is up. On 465 the channel is encrypted from the start and one is enough.
        QList<QByteArray> esperados { "EHLO orvela-desktop.local" };
        if (!implicito)
            esperados << "STARTTLS"
                      << "EHLO orvela-desktop.local";
        esperados << "AUTH LOGIN" << QByteArray("clinica@exemplo.com.br").toBase64()
                  << kSenha.toUtf8().toBase64() << "MAIL FROM:<clinica@exemplo.com.br>"
                  << "RCPT TO:<paciente@exemplo.com>"
                  << "DATA"
                  << "QUIT";
        QCOMPARE(r.comandos, esperados);
        QCOMPARE(r.usuario, QByteArray("clinica@exemplo.com.br"));
        QCOMPARE(QString::fromUtf8(r.senha), kSenha);
        // Nothing but the greeting's answer and the upgrade went in the clear.
        QCOMPARE(r.antesDoTls,
            implicito ? QByteArray() : QByteArray("EHLO orvela-desktop.local\r\nSTARTTLS\r\n"));

        // Removes each CR LF pair from a copy; an LF still present had no CR before it.
        QVERIFY2(!QByteArray(r.dados).replace("\r\n", "").contains('\n'), "every line ends with CR LF");
        const Mensagem m = separar(r.dados);
        QCOMPARE(nomeEEndereco(m.cabecalhos.value("From")),
            qMakePair(QStringLiteral("Consultório Dra. Ângela"), QByteArray("clinica@exemplo.com.br")));
        QCOMPARE(nomeEEndereco(m.cabecalhos.value("To")),
            qMakePair(QStringLiteral("João Ñandú"), QByteArray("paciente@exemplo.com")));
        QCOMPARE(palavra(m.cabecalhos.value("Subject")), QStringLiteral("Lembrete: sessão amanhã às 14h"));
        // Only checks that the date parses, not that it is the current time.
        QVERIFY(QDateTime::fromString(QString::fromLatin1(m.cabecalhos.value("Date")), Qt::RFC2822Date).isValid());
        QCOMPARE(m.cabecalhos.value("MIME-Version"), QByteArray("1.0"));
        QCOMPARE(m.cabecalhos.value("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(m.cabecalhos.value("Content-Transfer-Encoding"), QByteArray("base64"));
        QCOMPARE(m.corpo.size(), 2);
        QCOMPARE(m.corpo.at(0).size(), 76);
        QCOMPARE(m.corpo.at(1).size(), 60);
        QCOMPARE(QByteArray::fromBase64(m.corpo.join()), corpo);
    }

    // Covers the two ends of the text handling: empty names and subject, and a body long enough to
    // wrap over many lines.
    void textosLongosEVazios()
    {
        auto servidor = ligar(Roteiro(), false);
        Smtp smtp = configuracao(servidor->porta());
        smtp.remetenteNome = QStringLiteral("   ");
        // 600 bytes give 800 base64 characters: ten lines of 76 and one of 40. A full line carries
        // 57 bytes, an odd number, so a two-byte ç straddles the first line break; the lines must
        // be joined before decoding.
        const QString corpo = QString(300, QChar(0x00E7)); // 600 UTF-8 bytes
        QString erro;
        QVERIFY2(smtp.enviar(QStringLiteral("p@exemplo.com"), QString(), QString(), corpo, &erro),
            qPrintable(erro));
        const Mensagem m = separar(servidor->registro().dados);
        // No display name of their own: the addresses stand in.
        QCOMPARE(nomeEEndereco(m.cabecalhos.value("From")).first, QStringLiteral("clinica@exemplo.com.br"));
        QCOMPARE(nomeEEndereco(m.cabecalhos.value("To")).first, QStringLiteral("p@exemplo.com"));
        QCOMPARE(m.cabecalhos.value("Subject"), QByteArray("=?UTF-8?B?" "?="));
        // Stops before the last line, the only one allowed to be shorter.
        for (int i = 0; i + 1 < m.corpo.size(); ++i)
            QCOMPARE(m.corpo.at(i).size(), 76);
        QVERIFY(m.corpo.last().size() <= 76);
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(m.corpo.join())), corpo);
    }

    // ---- Refused before any connection ----------------------------------------

    void recusas_data()
    {
        // Names the one input a row replaces; "para" is the recipient argument and the others are
        // fields of Smtp.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("erro");
        const QString incompleta = QStringLiteral("Configuração de SMTP incompleta.");
        const QString usuario = QStringLiteral("O usuário do SMTP não é um endereço de e-mail válido.");
        const QString destino = QStringLiteral("O endereço de e-mail do destinatário não é válido.");
        QTest::newRow("sem senha") << "senha" << "" << incompleta;
        QTest::newRow("sem usuário") << "usuario" << "" << incompleta;
        QTest::newRow("sem servidor") << "host" << "" << incompleta;
        // Placed inside MAIL FROM:<...>, this value would close the bracket and start a second
        // command line, so it has to be refused before anything is sent.
        QTest::newRow("usuário com CR LF") << "usuario"
                                           << "a@b.com>\r\nRCPT TO:<outro@c.com" << usuario;
        // A regular expression's `$` also matches just before a final LF, so a check anchored that
        // way would accept this value.
        QTest::newRow("usuário com LF no fim") << "usuario"
                                               << "a@b.com\n" << usuario;
        QTest::newRow("usuário com <") << "usuario"
                                       << "a<b@c.com" << usuario;
        QTest::newRow("usuário que não é endereço") << "usuario"
                                                    << "clinica" << usuario;
        QTest::newRow("destino com LF no fim") << "para"
                                               << "p@exemplo.com\n" << destino;
        QTest::newRow("destino com cabeçalho") << "para"
                                               << "p@exemplo.com>\r\nBcc: x@y.com" << destino;
        QTest::newRow("destino com >") << "para"
                                       << "p>@exemplo.com" << destino;
        QTest::newRow("destino vazio") << "para"
                                       << "" << destino;
    }

    void recusas()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QString, erro);
        auto servidor = ligar(Roteiro(), false);
        Smtp smtp = configuracao(servidor->porta());
        QString para = QStringLiteral("p@exemplo.com");
        if (campo == QLatin1String("senha"))
            smtp.senhaApp = valor;
        else if (campo == QLatin1String("usuario"))
            smtp.usuario = valor;
        else if (campo == QLatin1String("host"))
            smtp.host = valor;
        else
            para = valor;
        QString obtido;
        QVERIFY(!smtp.enviar(para, QString(), QStringLiteral("x"), QStringLiteral("y"), &obtido));
        QCOMPARE(obtido, erro);
        // The server might notice a connection only after enviar has returned. Without the pause,
        // a count of zero could just mean it was read too early.
        QTest::qWait(50);
        QCOMPARE(servidor->registro().conexoes, 0);
    }

    // ---- Failures of the server, each bounded and named ------------------------

    void falhas_data()
    {
        QTest::addColumn<bool>("implicito");
        QTest::addColumn<bool>("certificadoEstranho");
        QTest::addColumn<bool>("semStartTls");
        QTest::addColumn<bool>("recusarSenha");
        QTest::addColumn<QByteArray>("saudacao");
        QTest::addColumn<QByteArray>("alvo");
        QTest::addColumn<Comportamento>("comportamento");
        QTest::addColumn<QString>("erro"); // the text, or its beginning when it ends in "…"

        const QByteArray ok = "220 smtp.teste ESMTP pronto";
        const auto normal = Comportamento::Normal;
        // The refusal must end the attempt: the expected error is the server's answer to STARTTLS,
        // not a login carried on unencrypted.
        QTest::newRow("sem STARTTLS") << false << false << true << false << ok << QByteArray() << normal
                                      << "Falha em STARTTLS — resposta do servidor: 502 5.5.1 STARTTLS indisponivel";
        QTest::newRow("certificado de outra AC, STARTTLS")
            << false << true << false << false << ok << QByteArray() << normal
            << "Falha ao estabelecer TLS com o servidor SMTP: …";
        // With implicit TLS the handshake is part of connecting, so the same bad certificate is
        // reported as a failed connection.
        QTest::newRow("certificado de outra AC, 465") << true << true << false << false << ok << QByteArray()
                                                      << normal << "Não foi possível conectar ao servidor SMTP: …";
        QTest::newRow("senha recusada") << false << false << false << true << ok << QByteArray() << normal
                                        << "Falha em senha — resposta do servidor: 535 5.7.8 Usuario ou senha incorretos";
        QTest::newRow("saudação recusada") << false << false << false << false << QByteArray("554 ocupado")
                                           << QByteArray() << normal
                                           << "Servidor SMTP não respondeu corretamente ao conectar.";
        // The hyphen after 220 marks a reply with more lines to come. The client keeps waiting for
        // the last one, then reports the same text as for a refused greeting.
        QTest::newRow("saudação muda") << false << false << false << false << QByteArray("220-sem fim")
                                       << QByteArray() << normal
                                       << "Servidor SMTP não respondeu corretamente ao conectar.";
        QTest::newRow("silêncio após MAIL FROM")
            << false << false << false << false << ok << QByteArray("MAIL FROM") << Comportamento::Silencio
            << "Timeout aguardando resposta de MAIL FROM.";
        // The bound has to cover the reply as a whole here and in the next row; a wait restarted
        // by each arriving piece would not end.
        QTest::newRow("resposta gotejada") << false << false << false << false << ok << QByteArray("RCPT TO")
                                           << Comportamento::Gotejar << "Timeout aguardando resposta de RCPT TO.";
        QTest::newRow("linhas sem fim") << false << false << false << false << ok << QByteArray("EHLO")
                                        << Comportamento::LinhasSemFim << "Timeout aguardando resposta de EHLO.";
        // From here on the rows expect the timeout text but are not held to a minimum wait in
        // falhas, since the reply can fail before the bound runs out.
        QTest::newRow("resposta enorme") << false << false << false << false << ok << QByteArray("DATA")
                                         << Comportamento::Enorme << "Timeout aguardando resposta de DATA.";
        QTest::newRow("fecha no meio") << false << false << false << false << ok << QByteArray("AUTH LOGIN")
                                       << Comportamento::Fechar
                                       << "Timeout aguardando resposta de AUTH LOGIN.";
        // This target is no command but the point after the message body, and the error names that
        // step "envio da mensagem".
        QTest::newRow("fecha ao fim dos dados")
            << false << false << false << false << ok << QByteArray("(fim dos dados)") << Comportamento::Fechar
            << "Timeout aguardando resposta de envio da mensagem.";
    }

    void falhas()
    {
        QFETCH(bool, implicito);
        QFETCH(bool, certificadoEstranho);
        QFETCH(bool, semStartTls);
        QFETCH(bool, recusarSenha);
        QFETCH(QByteArray, saudacao);
        QFETCH(QByteArray, alvo);
        QFETCH(Comportamento, comportamento);
        QFETCH(QString, erro);

        Roteiro r;
        if (certificadoEstranho)
            r.par = m_estranho;
        r.oferecerStartTls = !semStartTls;
        r.recusarSenha = recusarSenha;
        r.saudacao = saudacao;
        r.alvo = alvo;
        r.comportamento = comportamento;
        auto servidor = ligar(r, implicito);
        if (!servidor)
            QSKIP("binding loopback port 465 needs root (or CAP_NET_BIND_SERVICE) here");
        Smtp smtp = configuracao(servidor->porta());
        // The replies that never end wait the bound out; the ones before
        // them come well within it.
        const bool calado = comportamento == Comportamento::Silencio
            || comportamento == Comportamento::Gotejar || comportamento == Comportamento::LinhasSemFim
            || saudacao.startsWith("220-");
        // Has to come before enviar to take effect; init() restores the long bound for the next
        // row.
        if (calado)
            Smtp::definirPrazoMs(PrazosTeste::kCaladoMs);

        // Started after the server is up, so the elapsed time measures enviar alone.
        QElapsedTimer relogio;
        relogio.start();
        QString obtido;
        QVERIFY(!smtp.enviar(QStringLiteral("p@exemplo.com"), QString(), QStringLiteral("x"),
            QStringLiteral("y"), &obtido));
        // The trailing "…" is a marker, not expected text. Dropping it leaves a prefix of n
        // characters, and the size check then asks for at least n + 2, so a bare prefix fails.
        if (erro.endsWith(QChar(0x2026))) {
            QVERIFY2(obtido.startsWith(erro.chopped(1)), qPrintable(obtido));
            QVERIFY2(obtido.size() > erro.size(), "the socket's own reason follows");
        } else {
            QCOMPARE(obtido, erro);
        }
        // The error text may be shown or logged, so it must carry the password neither as typed
        // nor in the base64 form sent during AUTH LOGIN.
        QVERIFY(!obtido.contains(kSenha));
        QVERIFY(!obtido.contains(QString::fromLatin1(kSenha.toUtf8().toBase64())));
        // A silent server is given up on only once its reply's bound ran out
        // (less 5% for an early timer); the text above names the step whose
        // bound it was.
        if (calado)
            QVERIFY2(relogio.elapsed() >= PrazosTeste::minimoDoTimer(PrazosTeste::kCaladoMs),
                qPrintable(QString::number(relogio.elapsed())));

        const ServidorSmtpTeste::Registro reg = servidor->registro();
        // No command is sent in the clear after a failed or missing upgrade,
        // and no login before encryption.
        QVERIFY(!reg.antesDoTls.contains("AUTH"));
        // In these rows the dialogue ends before the login, so the server must have no password on
        // record. The row with a refused password is left out because its server does receive one.
        if (semStartTls || certificadoEstranho)
            QVERIFY(reg.senha.isEmpty());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVELA_TESTE_MAIN(TesteSmtp)
#include "tst_smtp.moc"
