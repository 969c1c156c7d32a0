/*
 * Calls ApiHttp::requisitar against a loopback server and checks the headers and body sent, and
 * the status, body and error text that come back through CapturaRetorno. Status 0 stands for a
 * call without a usable answer; the body and text then tell a cut answer from no connection. Tests
 * about the badge first call abrirCracha, which starts Sessao and clears the requests made so far,
 * so that later counts start at zero. The session state, the token, the API address and the time
 * limit are shared by the whole process, so init zeroes the session and sets the server and token
 * again for each row.
 */
#include "support/AmbienteTeste.h"
#include "support/CapturaRetorno.h"
#include "support/ServidorApiTeste.h"

#include "app/Preferencias.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QUuid>

using Resposta = ServidorHttpTeste::Resposta;
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

class TesteApiHttp : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    QNetworkAccessManager* nam = nullptr;
    // Stays null in tests that never call abrirCracha; deleting it in cleanup is then a no-op.
    QWidget* janela = nullptr;

    // The badge module running as the main window starts it, holding the badge.
    void abrirCracha()
    {
        // The grant has to be registered before the session starts, because starting it is what
        // asks the server for the badge.
        servidor->concederCracha();
        janela = new QWidget;
        Sessao::abrirNaInicializacao(nam, janela, nullptr);
        // A non-null renovacao is the sign that the badge is held. If the wait fails, QVERIFY
        // leaves only this helper and the calling test goes on, so a failure reported here
        // explains the ones after it.
        QVERIFY(QTest::qWaitFor([] { return !Sessao::detalhe::estado().renovacao.isNull(); }, 5000));
        // Drops the opening calls from the record; otherwise recusaSemSessao would count this
        // first opening as one caused by the refusal.
        servidor->limparPedidos();
    }

private Q_SLOTS:
    void init()
    {
        // The session state outlives each test, and a badge or a consult-only mark left by the
        // previous row would change how the next request is sent.
        Sessao::detalhe::zerar();
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-123"));
        nam = new QNetworkAccessManager;
    }

    void cleanup()
    {
        // The window was handed to the session together with nam, so it goes while the manager and
        // the server still exist.
        delete janela;
        // The same test object serves the following tests, and many of them open no window:
        // without the reset the next cleanup would delete this one twice.
        janela = nullptr;
        ServidorApiTeste::encerrar(servidor, nam);
    }

    void cabecalhosECorpo_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<bool>("comCorpo");
        QTest::newRow("GET") << QByteArray("GET") << false;
        QTest::newRow("POST com corpo") << QByteArray("POST") << true;
        // The same method with and without a body shows that Content-Type depends on the body and
        // not on the method.
        QTest::newRow("POST sem corpo") << QByteArray("POST") << false;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("PATCH") << QByteArray("PATCH") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << false;
    }
    void cabecalhosECorpo()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(bool, comCorpo);
        servidor->quando(metodo, QStringLiteral("/v1/dados"), Resposta::json(200, { { "eco", "sim" } }));
        const QJsonObject corpo { { "nome", QStringLiteral("João da Conceição") }, { "n", 2 } };
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(
            nam, metodo, QStringLiteral("/v1/dados"), comCorpo ? &corpo : nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(c->status, 200);
        QCOMPARE(c->corpo.value("eco").toString(), QStringLiteral("sim"));

        QCOMPARE(servidor->pedidos().size(), 1);
        const auto p = servidor->pedidos().first();
        QCOMPARE(p.metodo, metodo);
        QCOMPARE(p.caminho, QStringLiteral("/v1/dados"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer tok-123"));
        const QByteArray instalacao = p.cabecalho("X-Instalacao");
        QCOMPARE(instalacao, Sessao::idInstalacao().toLatin1());
        // fromString gives a null id for text that is not a UUID, so this also checks the form of
        // the header and not just its presence.
        QVERIFY(!QUuid::fromString(QString::fromLatin1(instalacao)).isNull());
        if (comCorpo) {
            QCOMPARE(p.cabecalho("Content-Type"), QByteArray("application/json"));
            QCOMPARE(p.corpo, QString::fromUtf8("{\"n\":2,\"nome\":\"João da Conceição\"}").toUtf8());
        } else {
            QVERIFY(p.cabecalho("Content-Type").isEmpty());
            QVERIFY(p.corpo.isEmpty());
        }
    }

    void semTokenOuGerenciador_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("comGerenciador");
        QTest::newRow("sem token") << QString() << true;
        QTest::newRow("sem gerenciador") << QStringLiteral("tok-123") << false;
    }
    void semTokenOuGerenciador()
    {
        QFETCH(QString, token);
        QFETCH(bool, comGerenciador);
        // Replaces the token set by init; the null string of the first row leaves the computer
        // without one.
        ServidorApiTeste::usarToken(token);
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(comGerenciador ? nam : nullptr, "POST", QStringLiteral("/v1/dados"), nullptr,
            CapturaRetorno::em(c));
        QCOMPARE(c->vezes, 1); // before requisitar returned
        QCOMPARE(c->status, 401);
        // Both causes give the same made-up 401 body and no error text, so a caller can recognise
        // them only by this code, as if the server had refused.
        QCOMPARE(c->corpo, QJsonObject({ { "erro", "token_ausente" } }));
        QVERIFY(c->erro.isEmpty());
        // Leaves time for a request that should not have gone out to reach the server.
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // A body that cannot be read as an object arrives empty with its status;
    // one over the cap is no answer at all (status 0), whatever its status
    // said, so that no caller takes it for an empty success: only the
    // envelope's code for an answer that came cut.
    void corpoQueNaoServe_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("recebido");
        QTest::newRow("texto") << 200 << QByteArray("não é json") << 200;
        QTest::newRow("lista") << 200 << QByteArray("[1,2,3]") << 200;
        QTest::newRow("número") << 200 << QByteArray("42") << 200;
        QTest::newRow("vazio") << 204 << QByteArray() << 204;
        // An error whose JSON stops halfway keeps its status 500; only the body is lost.
        QTest::newRow("cortado") << 500 << QByteArray("{\"erro\":\"fal") << 500;
        // With the 8 bytes around the letters this is the cap plus 1032 bytes. It is well-formed
        // JSON, so its size is the only reason to refuse it.
        const QByteArray enorme
            = "{\"x\":\"" + QByteArray(int(ApiHttp::kMaxCorpoResposta) + 1024, 'a') + "\"}";
        QTest::newRow("enorme") << 200 << enorme << 0;
        // The cap wins over the status: even a 409, which may carry a badge refusal, arrives as 0.
        QTest::newRow("enorme, recusa") << 409 << enorme << 0;
    }
    void corpoQueNaoServe()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(int, recebido);
        servidor->quando("GET", QStringLiteral("/v1/dados"), Resposta::texto(status, corpo));
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        // More than 16 MB have to cross the loopback, so the wait is longer than in the other
        // tests.
        QVERIFY(c->esperar(15000));
        QCOMPARE(c->status, recebido);
        if (recebido == 0) {
            QCOMPARE(c->corpo, QJsonObject({ { "erro", "resposta_incompleta" } }));
            QCOMPARE(c->erro, QStringLiteral("A resposta do servidor é grande demais (mais de 16 MB)."));
        } else {
            QVERIFY(c->corpo.isEmpty());
        }
    }

    // An answer the server began but did not finish may mean the call was
    // carried out: it is told from no connection by its code, and its text
    // says so in Portuguese, never Qt's text alone nor inside "Sem conexão".
    void respostaCortada_data()
    {
        // All rows end as status 0. They differ in whether the server had begun to answer, which
        // decides between "chegou incompleta" or "grande demais" and "Sem conexão".
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("cortada");
        QTest::addColumn<QString>("texto"); // what a screen shows, or how it starts
        QTest::newRow("201 quebrado no meio") << ServidorApiTeste::quebrada(201) << true
                                              << QStringLiteral("A resposta do servidor chegou incompleta (");
        QTest::newRow("201 parado no meio")
            << ServidorApiTeste::parada(201) << true
            << QStringLiteral(
                   "A resposta do servidor chegou incompleta (O servidor não respondeu em 0.3 s).");
        QTest::newRow("201 grande demais") << ServidorApiTeste::grandeDemais(
            201) << true << QStringLiteral("A resposta do servidor é grande demais (mais de 16 MB).");
        QTest::newRow("nunca responde")
            << Resposta::nenhuma() << false
            << QStringLiteral(
                   "Sem conexão com o servidor do Orvela da Dolvek (O servidor não respondeu em 0.3 s.).");
    }
    void respostaCortada()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, cortada);
        QFETCH(QString, texto);
        // Only the silent replies need the limit to run out, and 300 ms is what the text shows as
        // "0.3 s". The other rows get a long one, so that a slow machine does not turn the
        // expected failure into a timeout.
        ApiHttp::definirTempoLimiteMs(resposta.calada() ? 300 : PrazosTeste::kLongoMs);
        servidor->quando("POST", QStringLiteral("/v1/dados"), resposta);
        const QJsonObject corpo { { "texto", "oi" } };
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), &corpo, CapturaRetorno::em(c));
        QVERIFY(c->esperar(PrazosTeste::kLongoMs));
        QCOMPARE(c->vezes, 1);
        // Even where the server had sent 201: the status is not passed on when the body did not
        // arrive whole.
        QCOMPARE(c->status, 0);
        QCOMPARE(ApiHttp::respostaIncompleta(c->status, c->corpo), cortada);
        // textoSemServidor returns the error of a cut answer unchanged and wraps the others in the
        // "Sem conexão" sentence.
        const QString mostrado = ApiHttp::textoSemServidor(c->status, c->corpo, c->erro);
        QVERIFY2(mostrado.startsWith(texto), qPrintable(mostrado));
        if (cortada) {
            QCOMPARE(mostrado, c->erro);
            // A second parenthesis would mean that one message was placed inside another.
            QCOMPARE(mostrado.count(QLatin1Char('(')), 1);
        }
    }

    void semRespostaDoServidor_data()
    {
        QTest::addColumn<bool>("portaFechada");
        QTest::newRow("nunca responde") << false;
        QTest::newRow("porta fechada") << true;
    }
    void semRespostaDoServidor()
    {
        QFETCH(bool, portaFechada);
        ApiHttp::definirTempoLimiteMs(300);
        servidor->quando("GET", QStringLiteral("/v1/dados"), Resposta::nenhuma());
        if (portaFechada) {
            // The server lives only in this block: it takes a port, its address is stored while it
            // still runs, and its destructor then closes the port. The request finds nobody
            // listening there.
            ServidorHttpTeste fechado;
            QVERIFY(fechado.iniciar());
            Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), fechado.url());
        }
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar(5000));
        QCOMPARE(c->status, 0);
        // The body is empty, with no "resposta_incompleta" code, because nothing was received at
        // all.
        QVERIFY(c->corpo.isEmpty());
        QVERIFY(!c->erro.isEmpty());
        if (!portaFechada)
            QVERIFY2(c->erro.contains(QStringLiteral("não respondeu")), qPrintable(c->erro));
    }

    // The token and the installation identifier never reach another origin
    // (another loopback port is one), and a dripping server does not hold the
    // call past its deadline: both end as status 0.
    void servidorHostil_data()
    {
        QTest::addColumn<bool>("redirecionar");
        QTest::newRow("redireciona para outra origem") << true;
        QTest::newRow("goteja a resposta") << false;
    }
    void servidorHostil()
    {
        QFETCH(bool, redirecionar);
        ServidorHttpTeste outro;
        QVERIFY(outro.iniciar());
        // This server would answer 200, so following the redirect would show both in the status
        // and in its list of requests.
        outro.quando("GET", QStringLiteral("/v1/dados"), Resposta::json(200, QJsonObject { { "ok", true } }));
        Resposta r = Resposta::redirecionar(outro.url() + QStringLiteral("/v1/dados"));
        if (!redirecionar) {
            // A well-formed 200 sent little by little: data keeps arriving, so only a deadline on
            // the whole call can end it, not one that restarts with each piece.
            r = Resposta::json(200, QJsonObject { { "ok", QString(100, QLatin1Char('x')) } });
            r.gotejarMs = 50;
        }
        servidor->quando("GET", QStringLiteral("/v1/dados"), r);
        // Done before the limit is lowered, so that the short deadline applies to the request
        // under test and not to the opening of the badge.
        abrirCracha();
        // Only the dripping server waits a deadline out: its whole body
        // would take seconds more.
        ApiHttp::definirTempoLimiteMs(redirecionar ? PrazosTeste::kLongoMs : 600);
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar(PrazosTeste::kLongoMs));
        QCOMPARE(c->status, 0);
        // The dripping 200 is an answer the server began: told as one cut,
        // never as the body it meant.
        QCOMPARE(ApiHttp::respostaIncompleta(c->status, c->corpo), !redirecionar);
        if (redirecionar)
            QVERIFY(c->corpo.isEmpty());
        // What ended the call: the refused redirect, or the deadline.
        QVERIFY2(c->erro.contains(redirecionar ? QStringLiteral("redirecionou")
                                               : QStringLiteral("não respondeu em 0.6 s")),
            qPrintable(c->erro));
        // A redirect followed late would still reach the other server in this time.
        QTest::qWait(50);
        QVERIFY(outro.pedidos().isEmpty());
    }

    void enderecoSemCriptografiaRecusado()
    {
        // Plain http to a host outside this computer, which is refused by rule.
        Preferencias::loja().setValue(
            QStringLiteral("servidor/url_api"), QStringLiteral("http://api.exemplo.com.br"));
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar(1000));
        QCOMPARE(c->status, 0);
        // The wording tells this refusal from a failed connection, which would also give status 0.
        QVERIFY2(c->erro.contains(QStringLiteral("não permitido")), qPrintable(c->erro));
    }

    // The refusal "sem_sessao" is answered by the resend when the badge comes
    // back; a second refusal reaches the caller and never a third sending.
    void recusaSemSessao_data()
    {
        QTest::addColumn<int>("statusReenvio");
        QTest::addColumn<int>("aberturasDepois");
        QTest::newRow("reenvio aceito") << 200 << 0;
        // After a second refusal the badge is opened again once, but the request itself is not
        // sent again.
        QTest::newRow("reenvio recusado de novo") << 409 << 1;
    }
    void recusaSemSessao()
    {
        QFETCH(int, statusReenvio);
        QFETCH(int, aberturasDepois);
        abrirCracha();
        const Resposta segunda = statusReenvio == 200 ? Resposta::json(200, { { "feito", true } })
                                                      : ServidorApiTeste::recusa("sem_sessao");
        // The server gives these replies in order: the first sending is refused, the resend gets
        // the row's outcome.
        servidor->quandoSequencia(
            "POST", QStringLiteral("/v1/dados"), { ServidorApiTeste::recusa("sem_sessao"), segunda });
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(c->status, statusReenvio);
        // The first refusal never reaches the caller, who sees the outcome of the resend alone.
        QCOMPARE(c->vezes, 1);
        if (statusReenvio == 409)
            QCOMPARE(c->corpo.value("motivo").toString(), QStringLiteral("sem_sessao"));
        // The badge was renewed although it was thought fresh.
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kRenovar).size(), 1);
        // A third sending, or a late opening, would arrive during this wait and change the counts
        // below.
        QTest::qWait(200);
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/dados")).size(), 2);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAbrir).size(), aberturasDepois);
    }

    void recusaOutroComputadorAntesDoRetorno()
    {
        abrirCracha();
        servidor->quando("POST", QStringLiteral("/v1/dados"),
            ServidorApiTeste::recusa("outro_computador", QStringLiteral("Recepção")));
        // Read inside the callback, because the order matters: a caller that looks at
        // somenteConsulta when it gets the 409 must already find it true. Checked after the wait,
        // it would pass even if the session learned of the refusal later.
        bool consultaNoRetorno = false;
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr,
            [c, &consultaNoRetorno](int s, const QJsonObject& corpo, const QString& e) {
                consultaNoRetorno = Sessao::somenteConsulta();
                // Forwards to the usual recorder, so that esperar also works with this
                // hand-written callback.
                CapturaRetorno::em(c)(s, corpo, e);
            });
        QVERIFY(c->esperar());
        QCOMPARE(c->status, 409);
        QVERIFY(consultaNoRetorno);
        QCOMPARE(Sessao::outroComputador(), QStringLiteral("Recepção"));
        // A consult-only computer still sends; the server decides.
        auto d = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(d));
        QVERIFY(d->esperar());
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/dados")).size(), 2);
    }

    void recusaQueNaoEDoCracha_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        // The motive is one the session knows, but the code is not "sessao_nao_ativa"; a badge
        // refusal needs both.
        QTest::newRow("outro erro") << QByteArray("{\"erro\":\"conflito\",\"motivo\":\"outro_computador\"}");
        // A number and a list where strings are expected have to be read as no refusal at all.
        QTest::newRow("tipos errados") << QByteArray("{\"erro\":5,\"motivo\":[\"sem_sessao\"]}");
        QTest::newRow("motivo desconhecido")
            << QByteArray("{\"erro\":\"sessao_nao_ativa\",\"motivo\":\"xyz\"}");
    }
    void recusaQueNaoEDoCracha()
    {
        QFETCH(QByteArray, corpo);
        abrirCracha();
        servidor->quando("POST", QStringLiteral("/v1/dados"), Resposta::texto(409, corpo));
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        QVERIFY(c->esperar());
        QCOMPARE(c->status, 409);
        // The caller gets the server's body unchanged, including its odd types.
        QCOMPARE(c->corpo, QJsonDocument::fromJson(corpo).object());
        QTest::qWait(100);
        QVERIFY(!Sessao::somenteConsulta());
        QCOMPARE(servidor->pedidos().size(), 1); // no badge call
    }

    // Badge calls go out at once, even while an attempt waits on the server,
    // and their refusals go straight to the caller.
    void chamadaDoCrachaNaoEspera()
    {
        abrirCracha();
        Sessao::detalhe::estado().ultimaRenovacao = QDateTime(); // stale: the next call waits
        // The renewal takes 800 ms, long enough for the badge call below to be answered while the
        // ordinary one is held back.
        servidor->quandoRenovar(Resposta::json(200, {}, 800));
        servidor->quando("POST", QStringLiteral("/v1/dados"), Resposta::json(200, {}));
        servidor->quando("POST", QStringLiteral("/v1/sessao/teste"), ServidorApiTeste::recusa("sem_sessao"));
        auto comum = CapturaRetorno::nova();
        // Asked for first, yet still unanswered when the second call has finished.
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(comum));
        auto cracha = CapturaRetorno::nova();
        ApiHttp::requisitar(
            nam, "POST", QStringLiteral("/v1/sessao/teste"), nullptr, CapturaRetorno::em(cracha));
        QVERIFY(cracha->esperar());
        // The same refusal that makes an ordinary call renew and send again goes straight through
        // here; the counts below confirm one sending and no opening.
        QCOMPARE(cracha->status, 409);
        QCOMPARE(comum->vezes, 0); // still waiting for the renewal
        QVERIFY(comum->esperar());
        QCOMPARE(servidor->pedidosPara(QStringLiteral("/v1/sessao/teste")).size(), 1);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAbrir).size(), 0);
    }

    void semRetornoAindaEnviaETrataRecusa()
    {
        abrirCracha();
        servidor->quando("POST", QStringLiteral("/v1/dados"),
            ServidorApiTeste::recusa("outro_computador", QStringLiteral("Sala 2")));
        // With no callback to wait for, the effect on the session is the only sign that the reply
        // was handled.
        ApiHttp::requisitar(nam, "POST", QStringLiteral("/v1/dados"), nullptr, ApiHttp::Retorno());
        QVERIFY(QTest::qWaitFor([] { return Sessao::somenteConsulta(); }, 5000));
        QCOMPARE(Sessao::outroComputador(), QStringLiteral("Sala 2"));
    }

    void gerenciadorDestruidoNaEsperaCancela()
    {
        abrirCracha();
        // A missing last renewal makes the request wait for a new one, which opens the 500 ms
        // window in which the manager is deleted.
        Sessao::detalhe::estado().ultimaRenovacao = QDateTime();
        servidor->quandoRenovar(Resposta::json(200, {}, 500));
        // A manager of its own, since nam also serves the session and is still needed by cleanup.
        auto outro = new QNetworkAccessManager;
        auto c = CapturaRetorno::nova();
        ApiHttp::requisitar(outro, "GET", QStringLiteral("/v1/dados"), nullptr, CapturaRetorno::em(c));
        delete outro;
        QVERIFY(c->esperar());
        // The caller is still told, once the wait is over: status 0, an empty body and
        // "cancelado", while the request itself never leaves.
        QCOMPARE(c->status, 0);
        QVERIFY(c->corpo.isEmpty());
        QCOMPARE(c->erro, QStringLiteral("cancelado"));
        QVERIFY(servidor->pedidosPara(QStringLiteral("/v1/dados")).isEmpty());
    }
};

ORVELA_TESTE_MAIN(TesteApiHttp)
#include "tst_apihttp.moc"
