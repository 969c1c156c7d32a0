/*
 * Tests the Sefin functions of the Nfse namespace in two ways. Table-driven tests call the text
 * helpers directly: base address, joined messages, status explanations, body summary, substitution
 * refusals and time stamps. The connection tests go through testarCertificadoNaSefin to a local
 * HTTPS server that demands a client certificate. initTestCase starts that server and obtains the
 * certificate once; init then resets the server and writes the two settings that steer requests to
 * it. The connection tests need that order, because they read both the settings and the server's
 * recorded requests.
 */
#include "support/AmbienteTeste.h"
#include "support/CertificadosTeste.h"
#include "support/SefinTeste.h"
#include "support/ServidorHttpTeste.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "nfse/NfseCancelamento.h"
#include "nfse/NfseSefin.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using Resposta = ServidorHttpTeste::Resposta;

namespace {

// The texts are spelled out in full, so a change of wording in the tested code has to be made here
// as well.
const QString kAceito = QStringLiteral("A Sefin Nacional aceitou o certificado.");
// The placeholder takes the HTTP status: 403 gives "(código 403)".
const QString kRecusado = QStringLiteral(
    "A Sefin não aceitou o certificado (código %1). Use o certificado A1 ICP-Brasil válido do profissional.");
// Answers are registered under this exact path, which ends in DPS and 42 zeros, so the certificate
// test has to ask for this very path to get them.
const QString kCaminhoTeste = QStringLiteral("/SefinNacional/dps/DPS") + QString(42, QLatin1Char('0'));

} // namespace

class TesteSefin : public QObject {
    Q_OBJECT

    ServidorHttpTeste servidor_;
    // Filled once by initTestCase and passed on by testar; testeDoCertificado compares its PEM
    // text with the certificate the server received.
    std::shared_ptr<NfseCore::Certificado> certificado_;

    // The certificate test against the stand-in: (accepted, text).
    QPair<bool, QString> testar(const QString& ambiente = QStringLiteral("2"))
    {
        QPair<bool, QString> r { false, QStringLiteral("sem retorno") };
        bool veio = false;
        Nfse::testarCertificadoNaSefin(ambiente, certificado_, [&](bool ok, const QString& m) {
            r = { ok, m };
            veio = true;
        });
        // The verdict comes through a callback, so qWaitFor keeps the event loop running until it
        // arrives, for up to 20 seconds. On timeout the returned text matches none of the expected
        // ones, and the calling test fails on its comparison.
        if (!QTest::qWaitFor([&] { return veio; }, 20000))
            return { false, QStringLiteral("sem retorno") };
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        // Qt Test runs none of the test functions when initTestCase fails, so a server that cannot
        // start is reported once, with the reason from erro.
        QVERIFY2(SefinTeste::iniciar(servidor_, &certificado_, &erro), qPrintable(erro));
    }
    // Qt Test calls this before each data row too, so what raizPorAmbiente and semResposta do to
    // these two settings does not reach the next row.
    void init()
    {
        QVERIFY(SefinTeste::recomecar(servidor_));
        Preferencias::loja().setValue(QStringLiteral("rede/ca_extra"), CertificadosTeste::caminhoCa());
        Preferencias::loja().setValue(QStringLiteral("nfse/url_teste"), servidor_.url());
    }

    void raizPorAmbiente_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("chave");
        QTest::newRow("production") << "1"
                                    << "nfse/url_producao";
        QTest::newRow("test") << "2"
                              << "nfse/url_teste";
        QTest::newRow("empty") << ""
                               << "nfse/url_teste";
        // The environment is compared as it stands: " 1" is not trimmed to "1" and gets the test
        // address, as the empty text does.
        QTest::newRow("blank before 1") << " 1"
                                        << "nfse/url_teste";
    }
    void raizPorAmbiente()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, chave);
        QSettings& loja = Preferencias::loja();
        // One address ends in a slash and the other does not; both must give a single slash before
        // SefinNacional, and the port is kept.
        loja.setValue(QStringLiteral("nfse/url_producao"), QStringLiteral("https://producao.example:8443/"));
        loja.setValue(QStringLiteral("nfse/url_teste"), QStringLiteral("https://teste.example"));
        const QString esperado = chave == QLatin1String("nfse/url_producao")
            ? QStringLiteral("https://producao.example:8443/SefinNacional")
            : QStringLiteral("https://teste.example/SefinNacional");
        QCOMPARE(Nfse::urlBase(ambiente), esperado);
        // With both settings gone, urlBase falls back to an address of its own. Only its scheme
        // and ending are checked, so the same two lines hold for either environment.
        loja.remove(QStringLiteral("nfse/url_producao"));
        loja.remove(QStringLiteral("nfse/url_teste"));
        QVERIFY(Nfse::urlBase(ambiente).startsWith(QLatin1String("https://")));
        QVERIFY(Nfse::urlBase(ambiente).endsWith(QLatin1String(".nfse.gov.br/SefinNacional")));
    }

    void mensagens_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("texto");
        QTest::newRow("one object") << QByteArray(R"({"erros":{"codigo":"E0001","descricao":"Falta algo"}})")
                                    << "erros"
                                    << "E0001 - Falta algo";
        // Three forms in one array: a numeric code becomes text, a complement goes in parentheses,
        // and an entry without a code gives just its trimmed description. "Mensagem" serves in
        // place of "descricao".
        QTest::newRow("three objects") << QByteArray(
            R"({"erros":[{"codigo":1,"descricao":"a"},{"Codigo":"E2","Mensagem":"b","complemento":"c"},)"
            R"({"descricao":"  só texto  "}]})")
                                       << "erros"
                                       << "1 - a\nE2 - b (c)\nsó texto";
        QTest::newRow("singular member")
            << QByteArray(R"({"Erro":[{"codigo":"E5","descricao":"x"}]})") << "erros"
            << "E5 - x";
        // The plural member is taken when it exists, even if empty, so the E5 entry under "erro"
        // is not reached.
        QTest::newRow("plural wins over singular")
            << QByteArray(R"({"erros":[],"erro":[{"codigo":"E5","descricao":"x"}]})") << "erros"
            << "";
        QTest::newRow("capital letters")
            << QByteArray(R"({"ALERTAS":[{"CODIGO":"A1","DESCRICAO":"y"}]})") << "alertas"
            << "A1 - y";
        // Array entries that are not objects are turned into text. The null becomes an empty entry
        // that keeps its separator, hence the newline at the end: five entries, four newlines.
        QTest::newRow("plain values") << QByteArray(R"({"erros":["texto",42,1.5,true,null]})") << "erros"
                                      << "texto\n42\n1.5\ntrue\n";
        // A bare string gives no text, nor does a bare number: plain values count inside an array,
        // while a single object is taken as a list of one.
        QTest::newRow("a string") << QByteArray(R"({"erros":"só um texto"})") << "erros"
                                  << "";
        QTest::newRow("a number") << QByteArray(R"({"erros":7})") << "erros"
                                  << "";
        QTest::newRow("missing") << QByteArray(R"({"outra":1})") << "erros"
                                 << "";
        QTest::newRow("not json") << QByteArray("<html>erro</html>") << "erros"
                                  << "";
    }
    void mensagens()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, chave);
        QFETCH(QString, texto);
        QCOMPARE(Nfse::juntarMensagens(Nfse::objetoResposta(json), chave), texto);
    }

    void textoSemResultado_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("texto");
        // These four statuses are put down to the certificate; 404 and 502 get the text with the
        // bare code.
        for (int s : { 401, 403, 495, 496 })
            QTest::newRow(qPrintable(QString::number(s))) << s << kRecusado.arg(s);
        QTest::newRow("404") << 404 << "A Sefin respondeu com o código 404.";
        QTest::newRow("502") << 502 << "A Sefin respondeu com o código 502.";
        QTest::newRow("0") << 0 << "Sem resposta da Sefin Nacional: Connection refused";
    }
    void textoSemResultado()
    {
        QFETCH(int, status);
        QFETCH(QString, texto);
        PedidoHttp::Resposta r;
        r.status = status;
        // Set for each row, yet only the row with status 0 may show it: once a status has arrived,
        // the text is built from the code.
        r.erro = QStringLiteral("Connection refused");
        QCOMPARE(Nfse::erroSefin(r), texto);
    }

    void resumoDoCorpo()
    {
        const QByteArray corpo = "  <html>\n\n <body>  Erro   interno </body>" + QByteArray(900, 'x');
        // The body is cut to 600 bytes before its white space is collapsed. The other order would
        // keep 566 letters, since the collapsed markup takes 34 characters.
        const QString r = Nfse::resumoCorpo(corpo);
        // 41 bytes of markup and white space, then 559 of the 900 letters.
        QCOMPARE(r, QStringLiteral("<html> <body> Erro interno </body>") + QString(559, QLatin1Char('x')));
    }

    void recusaDeSubstituicao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("E0050") << "E0050 - prazo"
                               << "Substituição recusada: A prefeitura não aceita mais";
        // The codes are tried in a fixed order, not by their place in the text: E0050 stands
        // second here and still decides.
        QTest::newRow("E0046 before E0050 in text") << "E0046 e E0050"
                                                    << "Substituição recusada: A prefeitura não aceita mais";
        QTest::newRow("E0046") << "x E0046 y"
                               << "Substituição recusada: A nota já está cancelada";
        QTest::newRow("E0060") << "E0060"
                               << "Substituição recusada: Para quem não é do Simples";
        QTest::newRow("E0061") << "E0061"
                               << "Substituição recusada: Para MEI e ME/EPP";
        QTest::newRow("E0056") << "E0056"
                               << "Substituição recusada: A prefeitura não deixa";
        QTest::newRow("E0072") << "E0072"
                               << "Substituição recusada: A nota tem um pedido de análise";
        // The search for codes is case-sensitive, and a text without a known code comes back
        // unchanged, with no prefix.
        QTest::newRow("lower case") << "e0046"
                                    << "e0046";
        QTest::newRow("none") << "E0001 - outra"
                              << "E0001 - outra";
    }
    void recusaDeSubstituicao()
    {
        QFETCH(QString, texto);
        QFETCH(QString, inicio);
        const QString r = Nfse::explicarRecusaSubstituicao(texto);
        QVERIFY2(r.startsWith(inicio), qPrintable(r));
        // An explained refusal keeps the original text after a blank line, so the code that came
        // with it can still be read.
        if (r != texto)
            QVERIFY(r.endsWith(QStringLiteral("\n\n") + texto));
    }

    void momentos()
    {
        // dhEmiAgora runs one minute behind the clock. Thirty seconds past midnight on 1 March
        // 2026 therefore gives 23:59:30 on 28 February, which takes the step across a day and a
        // month. agora reports the clock unshifted.
        Relogio::parar(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 30)));
        const QString dh = Nfse::dhEmiAgora();
        // 19 characters of date and time plus 6 of offset, in the form -03:00.
        QCOMPARE(dh.size(), 25);
        QVERIFY2(dh.startsWith(QLatin1String("2026-02-28T23:59:30")), qPrintable(dh));
        QVERIFY(QRegularExpression(QStringLiteral("[+-]\\d\\d:\\d\\d$")).match(dh).hasMatch());
        QCOMPARE(Nfse::agora(), QStringLiteral("2026-03-01 00:00:30"));
        Relogio::liberar();
        QCOMPARE(Nfse::versaoAplicativo(), QStringLiteral("Orvela ") + QStringLiteral(ORVELA_VERSAO));
    }

    // The stand-in sees the professional's certificate, HTTP/1.1 and JSON
    // asked for; its answer decides the verdict.
    void testeDoCertificado_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("texto");
        QTest::newRow("200") << 200 << true << kAceito;
        // A 404 still counts as acceptance, because the verdict is about the certificate and not
        // about the resource asked for. A 500 is no acceptance, but the text does not blame the
        // certificate for it.
        QTest::newRow("404") << 404 << true << kAceito;
        QTest::newRow("403") << 403 << false << kRecusado.arg(403);
        QTest::newRow("401") << 401 << false << kRecusado.arg(401);
        QTest::newRow("500") << 500 << false << "A Sefin respondeu com o código 500.";
    }
    void testeDoCertificado()
    {
        QFETCH(int, status);
        QFETCH(bool, aceito);
        QFETCH(QString, texto);
        servidor_.quando("HEAD", kCaminhoTeste, Resposta::texto(status, ""));
        const auto r = testar();
        QCOMPARE(r.second, texto);
        QCOMPARE(r.first, aceito);
        // One request means that nothing was retried and that init cleared those of the previous
        // row.
        QCOMPARE(servidor_.pedidos().size(), 1);
        const auto p = servidor_.pedidos().first();
        QCOMPARE(p.versao, QByteArray("HTTP/1.1"));
        QCOMPARE(p.cabecalho("accept"), QByteArray("application/json"));
        QCOMPARE(p.certificadoCliente.toPem().toStdString(), certificado_->certificadoPem);
    }

    // Whatever stops the answer arrives as status 0 with the network's text.
    void semResposta_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("server not trusted") << "confianca";
        QTest::newRow("stalled answer") << "parado";
        QTest::newRow("redirect to another origin") << "redirecionar";
        QTest::newRow("nothing listening") << "fechado";
    }
    void semResposta()
    {
        QFETCH(QString, caso);
        ServidorHttpTeste outro;
        // A second origin, the target of the redirect row. It must end without requests, which
        // shows that the redirect was not followed.
        QVERIFY(outro.iniciar());
        // Keeps the stalled row short: the client gives up after 1.5 seconds, well within the 20
        // that testar waits.
        Nfse::esperas().transferenciaMs = 1500;
        if (caso == QLatin1String("confianca"))
            Preferencias::loja().remove(QStringLiteral("rede/ca_extra"));
        else if (caso == QLatin1String("parado"))
            servidor_.quando("HEAD", kCaminhoTeste, Resposta::nenhuma());
        else if (caso == QLatin1String("redirecionar"))
            servidor_.quando("HEAD", kCaminhoTeste, Resposta::redirecionar(outro.url() + kCaminhoTeste));
        else
            Preferencias::loja().setValue(
                QStringLiteral("nfse/url_teste"), QStringLiteral("https://127.0.0.1:1"));
        const auto r = testar();
        QVERIFY2(
            r.second.startsWith(QLatin1String("Sem resposta da Sefin Nacional: ")), qPrintable(r.second));
        // The fixed prefix has 32 characters, so a longer text proves that a reason follows it.
        QVERIFY(r.second.size() > 32);
        QVERIFY(!r.first);
        QVERIFY(outro.pedidos().isEmpty());
    }

    // Without a certificate the handshake fails: the stand-in insists.
    void exigeCertificadoDoCliente()
    {
        // A 404 would count as acceptance, so a failed verdict here has to come from the
        // connection and not from the answer.
        servidor_.quando("HEAD", kCaminhoTeste, Resposta::texto(404, ""));
        auto semChave = std::make_shared<NfseCore::Certificado>();
        QPair<bool, QString> r;
        bool veio = false;
        Nfse::testarCertificadoNaSefin(QStringLiteral("2"), semChave, [&](bool ok, const QString& m) {
            r = { ok, m };
            veio = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return veio; }, 20000));
        QVERIFY(!r.first);
        QVERIFY2(
            r.second.startsWith(QLatin1String("Sem resposta da Sefin Nacional: ")), qPrintable(r.second));
        QVERIFY(servidor_.pedidos().isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included in this same
// file, after the class.
ORVELA_TESTE_MAIN(TesteSefin)
#include "tst_sefin.moc"
