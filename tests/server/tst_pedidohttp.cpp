// The rules every request of the program follows, against real loopback
// servers that redirect, drip and send oversized bodies, down to a body of
// 1 GiB streamed by a server in a process of its own.
#include "support/AmbienteTeste.h"
#include "support/MedidaTeste.h"
#include "support/PrazosTeste.h"
#include "support/ProcessoFluxoTeste.h"
#include "support/ServidorHttpTeste.h"

#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

using Resposta = ServidorHttpTeste::Resposta;
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

struct Recebida {
    int vezes = 0;
    PedidoHttp::Resposta r;
};

constexpr qint64 kMiB = 1024 * 1024;

} // namespace

class TestePedidoHttp : public QObject {
    Q_OBJECT

    ServidorHttpTeste origem;
    ServidorHttpTeste outro;
    QNetworkAccessManager nam;

    Recebida enviar(const PedidoHttp::Limites& limites, int esperaMs = 5000)
    {
        auto recebida = std::make_shared<Recebida>();
        QNetworkRequest pedido(QUrl(origem.url() + QStringLiteral("/a")));
        pedido.setRawHeader("Authorization", "Bearer segredo");
        PedidoHttp::enviar(
            &nam, pedido, "GET", QByteArray(), limites, [recebida](const PedidoHttp::Resposta& r) {
                ++recebida->vezes;
                recebida->r = r;
            });
        (void)QTest::qWaitFor([recebida] { return recebida->vezes > 0; }, esperaMs);
        return *recebida;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(origem.iniciar());
        QVERIFY(outro.iniciar());
    }

    void init()
    {
        for (ServidorHttpTeste* s : { &origem, &outro }) {
            s->limparRotas();
            s->limparPedidos();
        }
        outro.quando("GET", QStringLiteral("/b"), Resposta::texto(200, "do outro"));
        origem.quando("GET", QStringLiteral("/b"), Resposta::texto(200, "da origem"));
    }

    // The address check of each hop, including the ones no test may connect to.
    void redirecionamentoPermitido_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("soMesmaOrigem");
        QTest::addColumn<bool>("permitido");
        const QString mesmo = QStringLiteral("https://api.exemplo.com.br/v1/outra");
        QTest::newRow("mesma origem, com credencial") << mesmo << true << true;
        QTest::newRow("https de outro host, com credencial")
            << QStringLiteral("https://coletor.exemplo.net/x") << true << false;
        QTest::newRow("outra porta, com credencial")
            << QStringLiteral("https://api.exemplo.com.br:8443/v1") << true << false;
        QTest::newRow("porta 443 escrita, com credencial")
            << QStringLiteral("https://api.exemplo.com.br:443/v1") << true << true;
        QTest::newRow("http do mesmo host, com credencial")
            << QStringLiteral("http://api.exemplo.com.br/v1") << true << false;
        QTest::newRow("https de outro host, sem credencial")
            << QStringLiteral("https://cdn.exemplo.net/x") << false << true;
        QTest::newRow("http fora deste computador, sem credencial")
            << QStringLiteral("http://cdn.exemplo.net/x") << false << false;
        QTest::newRow("http deste computador, sem credencial")
            << QStringLiteral("http://127.0.0.1:9/x") << false << true;
        QTest::newRow("esquema estranho, sem credencial")
            << QStringLiteral("file:///etc/passwd") << false << false;
    }
    void redirecionamentoPermitido()
    {
        QFETCH(QString, destino);
        QFETCH(bool, soMesmaOrigem);
        QFETCH(bool, permitido);
        QString erro;
        QCOMPARE(
            PedidoHttp::redirecionamentoPermitido(
                QUrl(QStringLiteral("https://api.exemplo.com.br/v1/a")), QUrl(destino), soMesmaOrigem, &erro),
            permitido);
        QCOMPARE(erro.isEmpty(), permitido);
    }

    // A body read from a file as it goes out arrives whole; the file lives
    // as long as the request, and goes at once when nothing is sent.
    void corpoDeArquivo()
    {
        QTemporaryFile arquivo;
        QVERIFY(arquivo.open());
        QByteArray conteudo(3 * kMiB + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < conteudo.size(); ++i)
            conteudo[i] = char(i * 31 + i / 4096);
        QCOMPARE(arquivo.write(conteudo), conteudo.size());
        origem.quando("POST", QStringLiteral("/a"), Resposta::texto(201, "ok"));

        auto* corpo = new QFile(arquivo.fileName());
        QVERIFY(corpo->open(QIODevice::ReadOnly));
        QPointer<QFile> vivo(corpo);
        auto recebida = std::make_shared<Recebida>();
        QNetworkRequest pedido(QUrl(origem.url() + QStringLiteral("/a")));
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        pedido.setHeader(QNetworkRequest::ContentLengthHeader, corpo->size());
        PedidoHttp::enviar(
            &nam, pedido, "POST", corpo, ApiHttp::limites(), [recebida](const PedidoHttp::Resposta& r) {
                ++recebida->vezes;
                recebida->r = r;
            });
        QVERIFY(QTest::qWaitFor([recebida] { return recebida->vezes > 0; }, 20000));
        QCOMPARE(recebida->r.status, 201);
        QCOMPARE(origem.pedidos().last().corpo, conteudo);
        QVERIFY(QTest::qWaitFor([&vivo] { return vivo.isNull(); }, 5000));

        auto* recusado = new QFile(arquivo.fileName());
        QVERIFY(recusado->open(QIODevice::ReadOnly));
        QPointer<QFile> recusadoVivo(recusado);
        int vezes = 0;
        QVERIFY(!PedidoHttp::enviar(&nam, QNetworkRequest(QUrl(QStringLiteral("http://cdn.exemplo.net/x"))),
            "POST", recusado, ApiHttp::limites(),
            [&vezes](const PedidoHttp::Resposta& r) { vezes += r.status == 0; }));
        QCOMPARE(vezes, 1);
        QVERIFY(recusadoVivo.isNull());
    }

    // A redirect to another loopback port is another origin: with a credential
    // it ends the request before anything reaches the other server.
    void redirecionamento_data()
    {
        QTest::addColumn<bool>("paraOutro");
        QTest::addColumn<bool>("soMesmaOrigem");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("outra origem, com credencial") << true << true << 0 << QByteArray();
        QTest::newRow("mesma origem, com credencial") << false << true << 200 << QByteArray("da origem");
        QTest::newRow("outra origem, sem credencial") << true << false << 200 << QByteArray("do outro");
    }
    void redirecionamento()
    {
        QFETCH(bool, paraOutro);
        QFETCH(bool, soMesmaOrigem);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        origem.quando("GET", QStringLiteral("/a"),
            Resposta::redirecionar((paraOutro ? outro.url() : origem.url()) + QStringLiteral("/b")));
        const Recebida x = enviar(
            PedidoHttp::Limites { PrazosTeste::kLongoMs, 1024, soMesmaOrigem }, PrazosTeste::kLongoMs);
        QCOMPARE(x.vezes, 1);
        QCOMPARE(x.r.status, status);
        QCOMPARE(x.r.corpo, corpo);
        QCOMPARE(x.r.erro.isEmpty(), status != 0);
        QTest::qWait(50);
        QCOMPARE(outro.pedidos().size(), paraOutro && !soMesmaOrigem ? 1 : 0);
    }

    // The deadline counts from the sending, not from the last byte: a server
    // that drips its body (20 s of it) is cut off by the deadline, never
    // before it; a small body inside the limit arrives whole.
    void prazoETamanho_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("prazoMs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("erro");
        Resposta gotejando = Resposta::texto(200, QByteArray(200, 'x'));
        gotejando.gotejarMs = 100;
        QTest::newRow("gota a gota") << gotejando << 600 << 0 << QStringLiteral("não respondeu em 0.6 s");
        QTest::newRow("mudo") << Resposta::nenhuma() << 600 << 0 << QStringLiteral("não respondeu em 0.6 s");
        // Answers that come: a deadline no loaded machine's answer misses.
        QTest::newRow("grande demais") << Resposta::texto(200, QByteArray(4096, 'x')) << PrazosTeste::kLongoMs
                                       << 0 << QStringLiteral("grande demais (mais de 1 KB)");
        QTest::newRow("no limite") << Resposta::texto(200, QByteArray(1024, 'x')) << PrazosTeste::kLongoMs
                                   << 200 << QString();
    }
    void prazoETamanho()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, prazoMs);
        QFETCH(int, status);
        QFETCH(QString, erro);
        origem.quando("GET", QStringLiteral("/a"), resposta);
        QElapsedTimer relogio;
        relogio.start();
        const Recebida x = enviar(PedidoHttp::Limites { prazoMs, 1024, true }, 2 * PrazosTeste::kLongoMs);
        QCOMPARE(x.vezes, 1);
        if (status == 0 && resposta.calada()) // never before the deadline (less 5% for an early timer)
            QVERIFY2(relogio.elapsed() >= PrazosTeste::minimoDoTimer(prazoMs),
                qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(x.r.status, status);
        QVERIFY2(erro.isEmpty() ? x.r.erro.isEmpty() : x.r.erro.contains(erro), qPrintable(x.r.erro));
        QCOMPARE(x.r.corpo.size(), erro.isEmpty() ? 1024 : 0);
    }

    // A reply that does not arrive whole is no reply: a success cut at its
    // cap, broken off or stalled mid-body reaches the caller as status 0,
    // with no headers and no part of its body; so does a refusal cut at its
    // cap or stalled. A refusal whose body broke off, or a redirect that
    // leads nowhere, is still what the server answered. The answers the
    // server began and did not finish are marked, and say so in Portuguese;
    // a refusal that stalls is not marked (nothing was done).
    void respostaQueNaoChegaInteira_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("interrompida");
        QTest::addColumn<bool>("incompleta");
        Resposta quebrada = Resposta::texto(200, QByteArray(1000, 'x'));
        quebrada.pararApos = 500;
        quebrada.fecharAoParar = true;
        quebrada.cabecalhos = { { "X-Teste", "1" } };
        Resposta recusaQuebrada = quebrada;
        recusaQuebrada.status = 503;
        Resposta recusaGrande = Resposta::texto(404, QByteArray(4096, 'x'));
        recusaGrande.cabecalhos = { { "X-Teste", "1" } };
        Resposta grande = recusaGrande;
        grande.status = 200;
        QTest::newRow("sucesso grande demais") << grande << 0 << true << true;
        QTest::newRow("sucesso quebrado no meio") << quebrada << 0 << false << true;
        Resposta parada = quebrada;
        parada.fecharAoParar = false;
        QTest::newRow("sucesso parado no meio") << parada << 0 << true << true;
        Resposta recusaParada = parada;
        recusaParada.status = 503;
        QTest::newRow("recusa parada no meio") << recusaParada << 0 << true << false;
        QTest::newRow("recusa grande demais") << recusaGrande << 0 << true << true;
        QTest::newRow("recusa quebrada no meio") << recusaQuebrada << 503 << false << false;
        Resposta semDestino = Resposta::texto(302, QByteArray());
        semDestino.cabecalhos = { { "X-Teste", "1" } };
        QTest::newRow("redirecionamento sem destino") << semDestino << 302 << false << false;
    }
    void respostaQueNaoChegaInteira()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, status);
        QFETCH(bool, interrompida);
        QFETCH(bool, incompleta);
        origem.quando("GET", QStringLiteral("/a"), resposta);
        // Only the one that stalls waits its deadline out.
        const int prazoMs = resposta.calada() ? 600 : PrazosTeste::kLongoMs;
        const Recebida x = enviar(PedidoHttp::Limites { prazoMs, 1024, true }, PrazosTeste::kLongoMs);
        QCOMPARE(x.vezes, 1);
        QCOMPARE(x.r.status, status);
        QCOMPARE(x.r.interrompida, interrompida);
        QCOMPARE(x.r.incompleta, incompleta);
        QVERIFY2(!x.r.erro.isEmpty(), "a reply that did not arrive whole says so");
        if (resposta.calada()) // a success did come: not "did not answer" alone
            QCOMPARE(x.r.erro,
                incompleta ? QStringLiteral(
                    "A resposta do servidor chegou incompleta (O servidor não respondeu em 0.6 s).")
                           : QStringLiteral("O servidor não respondeu em 0.6 s."));
        else if (interrompida)
            QCOMPARE(x.r.erro, QStringLiteral("A resposta do servidor é grande demais (mais de 1 KB)."));
        else if (incompleta) // the network layer's words only in parentheses
            QVERIFY2(x.r.erro.startsWith(QStringLiteral("A resposta do servidor chegou incompleta (")),
                qPrintable(x.r.erro));
        if (status == 0) {
            QVERIFY(x.r.corpo.isEmpty());
            QVERIFY(x.r.cabecalhos.isEmpty());
        } else {
            QVERIFY(x.r.corpo.size() <= 500);
            QCOMPARE(x.r.cabecalho("X-Teste"), QByteArray("1"));
        }
    }

    // A server that drips its body keeps the silence deadline from ever
    // passing; the throughput window ends the request, with its own text.
    void vazaoMinima()
    {
        Resposta gotejando = Resposta::texto(200, QByteArray(1000, 'x'));
        gotejando.gotejarMs = 50;
        origem.quando("GET", QStringLiteral("/a"), gotejando);
        // A silence deadline far beyond the window, so that only the window
        // can end it, however the load spaces the drops.
        const Recebida x
            = enviar(PedidoHttp::Limites { 5000, 64 * 1024, true, true, 1200, 1024 }, PrazosTeste::kLongoMs);
        QCOMPARE(x.vezes, 1);
        QCOMPARE(x.r.status, 0);
        QVERIFY(x.r.interrompida);
        // Its 200 had come: the server answered, and the answer stopped.
        QVERIFY(x.r.incompleta);
        QVERIFY2(x.r.erro.startsWith(
                     QStringLiteral("A conexão está lenta demais: em 1.2 s chegaram menos de 1 KB.")),
            qPrintable(x.r.erro));
        QVERIFY(x.r.corpo.isEmpty());
    }

    // A reply of 1 GiB to a JSON client, announced or not, over HTTP/1.1
    // and over TLS where the server offers HTTP/2, while the GUI thread is
    // busy: what the reply takes of memory stays near the cap, and the
    // request ends with its text.
    void respostaEnormeFicaNoLimite_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("declarado");
        QTest::newRow("http/1.1, tamanho anunciado") << false << true;
        QTest::newRow("http/1.1, em partes") << false << false;
        QTest::newRow("tls com h2 oferecido, tamanho anunciado") << true << true;
        QTest::newRow("tls com h2 oferecido, sem tamanho") << true << false;
    }
    void respostaEnormeFicaNoLimite()
    {
        QFETCH(bool, tls);
        QFETCH(bool, declarado);
        ProcessoFluxoTeste fluxo;
        QString erro;
        QVERIFY2(fluxo.iniciar(
                     { ServidorFluxoTeste::Rota { {}, 200, 1024 * kMiB, declarado, 0, false } }, tls, &erro),
            qPrintable(erro));
        // Once the body flows, the GUI thread is held for a second, then for
        // 20 ms at every turn of its event loop: asleep, so that the test
        // holds its thread without taking a core from the rest of the suite.
        QTimer ocupado;
        ocupado.setInterval(0);
        const auto segurar = [](int ms) { QThread::msleep(ms); };
        connect(&ocupado, &QTimer::timeout, this, [segurar] { segurar(20); });
        MedidaTeste::zerarPicoMemoria();
        const qint64 antes = MedidaTeste::picoMemoria();
        auto recebida = std::make_shared<Recebida>();
        QNetworkReply* resposta
            = PedidoHttp::enviar(&nam, QNetworkRequest(QUrl(fluxo.url() + QStringLiteral("/v1/x"))), "GET",
                QByteArray(), ApiHttp::limites(), [recebida](const PedidoHttp::Resposta& r) {
                    ++recebida->vezes;
                    recebida->r = r;
                });
        QVERIFY(resposta);
        connect(resposta, &QNetworkReply::metaDataChanged, &ocupado, [&ocupado, segurar] {
            if (ocupado.isActive())
                return;
            segurar(1000);
            ocupado.start();
        });
        QVERIFY(QTest::qWaitFor([recebida] { return recebida->vezes > 0; }, 120000));
        ocupado.stop();
        const qint64 crescimento = MedidaTeste::picoMemoria() - antes;
        qInfo("pico de memória: +%lld MB", crescimento / kMiB);
        QCOMPARE(recebida->r.status, 0);
        QVERIFY2(recebida->r.erro.endsWith(QStringLiteral("grande demais (mais de 16 MB).")),
            qPrintable(recebida->r.erro));
        QVERIFY(recebida->r.corpo.isEmpty());
        QVERIFY2(
            crescimento < ApiHttp::kMaxCorpoResposta + 64 * kMiB, qPrintable(QString::number(crescimento)));
        // HTTP/2 would take the server's data whatever the client reads: the
        // request speaks HTTP/1.1 even where HTTP/2 is offered, as a plain
        // request of the network layer shows it is.
        QStringList protocolos { QStringLiteral("http/1.1") };
        if (tls) {
            QNetworkReply* direto = nam.get(QNetworkRequest(QUrl(fluxo.url() + QStringLiteral("/v1/x"))));
            connect(direto, &QNetworkReply::metaDataChanged, direto, &QNetworkReply::abort);
            QVERIFY(QTest::qWaitFor([direto] { return direto->isFinished(); }, 30000));
            delete direto;
            protocolos << QStringLiteral("h2");
        }
        QCOMPARE(fluxo.protocolos(), protocolos);
    }
};

ORVELA_TESTE_MAIN(TestePedidoHttp)
#include "tst_pedidohttp.moc"
