/*
 * Drives the Sessao module against a local test server and checks who holds the badge, when it is
 * renewed, taken over or released, and when this computer falls back to consult-only. The module
 * keeps its state for the whole process, reached here through estado(), so init and cleanup zero
 * it around each case. Most cases start with iniciarComCracha, which gets the badge and then
 * clears the recorded requests and notices, so that later counts hold just what the case itself
 * causes. They then script the server's answers and the buttons to press, make the call, and
 * compare state, timers, boxes and requests.
 */
#include "support/AmbienteTeste.h"
#include "support/PedidosAbertos.h"
#include "support/PrazosTeste.h"
#include "support/RegistroLog.h"
#include "support/ServidorApiTeste.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QUuid>

using Resposta = ServidorHttpTeste::Resposta;
using Sessao::detalhe::estado;

class TesteSessao : public QObject {
    Q_OBJECT

    ServidorApiTeste* servidor = nullptr;
    // Handed to the module at start-up to send its requests. One case deletes it half-way and sets
    // it to null, which keeps the delete in cleanup harmless.
    QNetworkAccessManager* nam = nullptr;
    // The module hangs its timers on this widget, which is how timerMs finds them by object name.
    QWidget* janela = nullptr;
    // Calls of the aoMudar callback, that is, how often the module told the program that its state
    // changed.
    int avisos = 0;
    // Calls of the callback given to abrirNaInicializacao; start-up has to make exactly one,
    // whatever the server answers.
    int prontos = 0;

    void iniciar()
    {
        Sessao::abrirNaInicializacao(nam, janela, [this] { ++prontos; });
    }

    // Starts as the main window does, with the server granting the badge.
    void iniciarComCracha(int renovarACadaS = 0)
    {
        // The grant is set up before iniciar because the opening request goes out from there. The
        // helper returns only once the badge is held, and its own request and notice are wiped so
        // that they don't show up in a case's counts.
        servidor->concederCracha(renovarACadaS);
        iniciar();
        QVERIFY(QTest::qWaitFor([] { return estado().titular; }, PrazosTeste::kLongoMs));
        servidor->limparPedidos();
        avisos = 0;
    }

    void ficarSoConsulta(const QString& nome = QString())
    {
        // Entering the mode gives a notice of its own, so the counter goes back to zero afterwards
        // and a case counts from there.
        Sessao::entrarSoConsulta(nome, QString());
        avisos = 0;
    }

    // Returns the set interval of a running timer, not the time left. A timer that doesn't exist
    // and one that is stopped both give -1, so a result above zero means that it is running.
    int timerMs(const char* nome) const
    {
        auto* t = janela->findChild<QTimer*>(QString::fromLatin1(nome));
        return t && t->isActive() ? t->interval() : -1;
    }

private Q_SLOTS:
    void initTestCase() { Sessao::detalhe::zerar(); }

    void init()
    {
        // Zeroing comes first, so that a case starts without the badge, the consult-only mode or
        // an attempt left by the one before.
        Sessao::detalhe::zerar();
        auto& p = Sessao::detalhe::prazos();
        // Short waits between tries keep the cases that go through all the retries, or through a
        // dispute, quick. prazos() gives a reference, so these lines change the values the module
        // itself reads.
        p.esperaNovaTentativa = 30;
        p.disputa = 100;
        // Waits and deadlines no answer of a loaded machine misses: only the
        // cases about a silent server shorten them.
        p.assumir = PrazosTeste::kLongoMs;
        p.fechar = PrazosTeste::kLongoMs;
        // The watchdog ticks every 50 ms here, so relogioPulou sees a tick soon after it moves the
        // clock.
        p.relogio = 50;
        // Set again for each case, since those with a silent server lower it to 300 ms and the
        // value outlives them.
        ApiHttp::definirTempoLimiteMs(PrazosTeste::kLongoMs);
        servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        // A text that nothing else in the log would contain: tentativaSemRespostaDesiste searches
        // the log lines for it.
        ServidorApiTeste::usarToken(QStringLiteral("tok-sessao-987"));
        nam = new QNetworkAccessManager;
        janela = new QWidget;
        avisos = 0;
        prontos = 0;
        Sessao::aoMudar([this] { ++avisos; });
        Caixa::limpar();
    }

    void cleanup()
    {
        // The module lets go first: it was given both the window and the network manager, and
        // zeroing it after they were deleted would leave it holding dead pointers in between.
        Sessao::detalhe::zerar();
        delete janela;
        janela = nullptr;
        delete nam;
        delete servidor;
        // Undoes the clock set by relogioPulou; otherwise the next case would run at the shifted
        // time.
        Relogio::liberar();
        Caixa::limpar();
    }

    // ---- start-up ----------------------------------------------------------------

    void inicializacao_data()
    {
        // In renovacaoMs, -1 stands for no renewal timer. A 404 means that the server has no badge
        // service, so nothing is scheduled or logged. Silence, a 500 or a 409 with an unknown
        // error are passing failures: the module logs them and keeps a timer at the default 120 s
        // to ask again.
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<bool>("titular");
        QTest::addColumn<int>("renovacaoMs");
        QTest::addColumn<bool>("registra");
        QTest::newRow("concedido") << ServidorApiTeste::cracha(300) << true << 300000 << false;
        QTest::newRow("sem serviço de crachá") << Resposta::json(404, {}) << false << -1 << false;
        QTest::newRow("sem resposta") << Resposta::nenhuma() << false << 120000 << true;
        QTest::newRow("erro do servidor") << Resposta::texto(500, "<html>") << false << 120000 << true;
        QTest::newRow("409 desconhecido")
            << Resposta::json(409, { { "erro", "outra_coisa" } }) << false << 120000 << true;
    }
    void inicializacao()
    {
        QFETCH(Resposta, resposta);
        QFETCH(bool, titular);
        QFETCH(int, renovacaoMs);
        QFETCH(bool, registra);
        RegistroLog log;
        // Lowered before iniciar, which sends the request; with the long deadline this row would
        // have to wait all of it out.
        if (resposta.calada())
            ApiHttp::definirTempoLimiteMs(300);
        servidor->quandoAbrir(resposta);
        iniciar();
        QVERIFY(QTest::qWaitFor([this] { return prontos > 0; }, PrazosTeste::kLongoMs));
        // Start-up goes on exactly once, even after a failed request, so a broken server can't
        // keep the program from opening.
        QCOMPARE(prontos, 1);
        QCOMPARE(estado().titular, titular);
        // Without the badge the computer is not yet consult-only: that takes an answer saying that
        // another computer has the practice open.
        QVERIFY(!Sessao::somenteConsulta());
        // Only gaining the badge is a change worth a notice; a failed request leaves the state as
        // it was.
        QCOMPARE(avisos, titular ? 1 : 0);
        QCOMPARE(timerMs("sessaoRenovacao"), renovacaoMs);
        // The watchdog runs exactly when the renewal timer does.
        QCOMPARE(timerMs("sessaoRelogio") > 0, renovacaoMs > 0);
        QCOMPARE(log.contem(QStringLiteral("[Sessao] não foi possível pedir o crachá agora:")), registra);
        QVERIFY(Caixa::mostradas().isEmpty());

        const auto abrir = servidor->pedidosPara(ServidorApiTeste::kAbrir);
        QCOMPARE(abrir.size(), 1);
        const QJsonObject corpo = abrir.first().json();
        // The default of true makes a request without the field fail as well: start-up has to say
        // outright that it isn't taking over.
        QCOMPARE(corpo.value("assumir").toBool(true), false);
        QVERIFY(!corpo.value("nome_computador").toString().isEmpty());
        // The name sent is held to 80 characters, however long the computer's own name is.
        QVERIFY(corpo.value("nome_computador").toString().size() <= 80);
        QVERIFY(corpo.contains("sistema"));
        QVERIFY(!corpo.value("versao").toString().isEmpty());
    }

    void inicializacaoSemToken()
    {
        ServidorApiTeste::usarToken(QString());
        iniciar();
        // Checked without waiting: with no token there is nothing to ask, so the callback runs
        // inside the call itself.
        QCOMPARE(prontos, 1);
        // Gives a stray request time to reach the server before the list is checked.
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
        QVERIFY(janela->findChildren<QTimer*>().isEmpty());
        // Both flags start at the opposite of what is expected, so a callback that isn't called at
        // once fails the check. Without a token garantir says yes, since no badge is needed, while
        // recuperar says no, since nothing was renewed.
        bool resposta = false;
        Sessao::garantir([&resposta](bool ok) { resposta = ok; });
        QVERIFY(resposta);
        bool recuperado = true;
        Sessao::recuperar([&recuperado](bool ok) { recuperado = ok; });
        QVERIFY(!recuperado);
        // With no token there is no badge to fight over, so both report success without a box or a
        // request.
        QVERIFY(Sessao::assumirAgora(janela));
        QVERIFY(Sessao::prepararParaSenha(janela));
        QVERIFY(servidor->pedidos().isEmpty());
    }

    // The question at start-up when another computer has the practice open.
    void inicializacaoEmOutroComputador_data()
    {
        // tomada is the answer to the second opening request, the one that takes over. The row
        // that only consults never sends it, so its value there doesn't matter.
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<Resposta>("tomada");
        QTest::addColumn<bool>("titular");
        QTest::addColumn<QString>("avisoFalha");
        QTest::newRow("só consultar") << "Só consultar" << Resposta() << false << QString();
        QTest::newRow("abrir aqui") << "Abrir aqui" << ServidorApiTeste::cracha() << true << QString();
        QTest::newRow("abrir aqui recusado")
            << "Abrir aqui" << Resposta::json(503, {}) << false << "O servidor não liberou (código 503)";
    }
    void inicializacaoEmOutroComputador()
    {
        QFETCH(QString, escolha);
        QFETCH(Resposta, tomada);
        QFETCH(bool, titular);
        QFETCH(QString, avisoFalha);
        const QDateTime desde = Relogio::agora().addSecs(-60);
        servidor->quandoSequencia("POST", ServidorApiTeste::kAbrir,
            { ServidorApiTeste::emOutroComputador(
                  QStringLiteral("<img src=x>Sala & 2"), desde.toUTC().toString(Qt::ISODate)),
                tomada });
        // The button is queued before start-up because the box opens while the test is waiting
        // below.
        Caixa::responder(escolha);
        iniciar();
        QVERIFY(QTest::qWaitFor([this] { return prontos > 0; }, PrazosTeste::kLongoMs));
        QCOMPARE(estado().titular, titular);
        QCOMPARE(Sessao::somenteConsulta(), !titular);
        // One notice in every row: the computer either gains the badge or becomes consult-only,
        // and a refused take-over ends in the second.
        QCOMPARE(avisos, 1);

        const auto caixas = Caixa::mostradas();
        // A refused take-over adds a second box, which gives the reason, after the question.
        QCOMPARE(caixas.size(), avisoFalha.isEmpty() ? 1 : 2);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Consultório aberto em outro computador"));
        // The box shows rich text, so the name sent by the server is escaped: <img src=x> has to
        // appear as typed and not be read as a tag. The time arrives in UTC and is shown in local
        // time.
        QCOMPARE(caixas[0].texto,
            QStringLiteral("O consultório está aberto no computador "
                           "<b>&lt;img src=x&gt;Sala &amp; 2</b> desde %1.")
                .arg(desde.toString(QStringLiteral("HH'h'mm"))));
        QCOMPARE(caixas[0].botoes, QStringList({ "Abrir aqui", "Só consultar" }));
        if (!avisoFalha.isEmpty()) {
            QCOMPARE(caixas[1].titulo, QStringLiteral("Abrir aqui"));
            QVERIFY(caixas[1].texto.startsWith(
                QStringLiteral("Não foi possível abrir o consultório neste computador.\n\n") + avisoFalha));
        }
        const auto abrir = servidor->pedidosPara(ServidorApiTeste::kAbrir);
        QCOMPARE(abrir.size(), escolha == QLatin1String("Abrir aqui") ? 2 : 1);
        // Only the take-over carries assumir as true. For the row that just consults, the last
        // request is also the first one, which asked without taking over.
        QCOMPARE(abrir.last().json().value("assumir").toBool(), escolha == QLatin1String("Abrir aqui"));
    }

    void inicializacaoEmDisputaAbreEmSilencio()
    {
        // The first answer says that another computer is opening at the same moment. The module
        // asks again by itself and gets the badge, with no question to the user.
        servidor->quandoSequencia(
            "POST", ServidorApiTeste::kAbrir, { ServidorApiTeste::emDisputa(), ServidorApiTeste::cracha() });
        iniciar();
        QVERIFY(QTest::qWaitFor([] { return estado().titular; }, PrazosTeste::kLongoMs));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAbrir).size(), 2);
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // ---- renewal ---------------------------------------------------------------

    void intervaloDoServidor_data()
    {
        // Only a positive whole number is accepted as the interval. Zero, a negative, a text, a
        // fraction or a body that isn't JSON falls back to 120 s, and so does 9e15, which in
        // milliseconds would not fit the int of a QTimer. The 200 alone grants the badge, whatever
        // the body holds.
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("renovacaoMs");
        QTest::addColumn<int>("janelaFrescaS");
        QTest::newRow("300") << QByteArray("{\"renovar_a_cada_s\":300}") << 300000 << 600;
        QTest::newRow("zero") << QByteArray("{\"renovar_a_cada_s\":0}") << 120000 << 240;
        QTest::newRow("negativo") << QByteArray("{\"renovar_a_cada_s\":-5}") << 120000 << 240;
        QTest::newRow("texto") << QByteArray("{\"renovar_a_cada_s\":\"300\"}") << 120000 << 240;
        QTest::newRow("fração") << QByteArray("{\"renovar_a_cada_s\":1.5}") << 120000 << 240;
        QTest::newRow("enorme") << QByteArray("{\"renovar_a_cada_s\":9e15}") << 120000 << 240;
        QTest::newRow("ausente") << QByteArray("{}") << 120000 << 240;
        QTest::newRow("não é json") << QByteArray("ok") << 120000 << 240;
    }
    void intervaloDoServidor()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, renovacaoMs);
        QFETCH(int, janelaFrescaS);
        servidor->quandoAbrir(Resposta::texto(200, corpo));
        iniciar();
        QVERIFY(QTest::qWaitFor([] { return estado().titular; }, PrazosTeste::kLongoMs));
        QCOMPARE(timerMs("sessaoRenovacao"), renovacaoMs);

        // Fresh strictly below twice the interval.
        estado().ultimaRenovacao = Sessao::detalhe::agoraUtc().addSecs(-(janelaFrescaS - 1));
        // For an interval of 300 s the window is 600 s: a badge renewed 599 s ago is still fresh,
        // and one renewed exactly 600 s ago no longer is.
        QVERIFY(Sessao::detalhe::fresco());
        estado().ultimaRenovacao = Sessao::detalhe::agoraUtc().addSecs(-janelaFrescaS);
        QVERIFY(!Sessao::detalhe::fresco());
    }

    void renovacao_data()
    {
        QTest::addColumn<Resposta>("renovar");
        QTest::addColumn<Resposta>("abrir");
        QTest::addColumn<bool>("titular");
        QTest::addColumn<bool>("consulta");
        QTest::addColumn<bool>("renovacaoAtiva");
        QTest::addColumn<QString>("mensagem");
        const QDateTime em = Relogio::agora().addSecs(-30);
        const QString hora = em.toString(QStringLiteral("HH'h'mm"));
        // The 1 s interval brings the next renewal soon, yet leaves room to check the state before
        // it.
        QTest::newRow("renovado") << ServidorApiTeste::cracha(1) << Resposta() << true << false << true
                                  << QString();
        QTest::newRow("assumida") << ServidorApiTeste::assumida(
            "Sala <2>", em.toUTC().toString(Qt::ISODateWithMs))
                                  << Resposta() << false << true << false
                                  << "O consultório foi aberto no computador <b>Sala &lt;2&gt;</b> às " + hora
                + ". Este computador ficou só para consulta.";
        // A time that can't be read is left out of the sentence along with its preposition, and
        // the rest of the message stays whole.
        QTest::newRow("assumida sem hora")
            << ServidorApiTeste::assumida("Sala 2", "ontem") << Resposta() << false << true << false
            << "O consultório foi aberto no computador <b>Sala 2</b>. Este "
               "computador ficou só para consulta.";
        // A badge that the server no longer knows is asked for again at once. When it is granted,
        // the user sees no box and the program gets no notice.
        QTest::newRow("não ativa, reaberto")
            << Resposta::json(409, { { "erro", "sessao_nao_ativa" } }) << ServidorApiTeste::cracha(1) << true
            << false << true << QString();
        QTest::newRow("não ativa, outro computador")
            << Resposta::json(409, { { "erro", "sessao_nao_ativa" } })
            << ServidorApiTeste::emOutroComputador("Sala 3") << false << true << false
            << "O consultório está aberto no computador <b>Sala 3</b>. Este computador ficou só para "
               "consulta.";
        // A 404 stops the renewals but doesn't take the badge away: a server without the service
        // has no one else to give it to.
        QTest::newRow("sem serviço") << Resposta::json(404, {}) << Resposta() << true << false << false
                                     << QString();
        // Silence proves nothing about another computer, so the badge is kept and the timer goes
        // on.
        QTest::newRow("sem resposta")
            << Resposta::nenhuma() << Resposta() << true << false << true << QString();
    }
    void renovacao()
    {
        QFETCH(Resposta, renovar);
        QFETCH(Resposta, abrir);
        QFETCH(bool, titular);
        QFETCH(bool, consulta);
        QFETCH(bool, renovacaoAtiva);
        QFETCH(QString, mensagem);
        // With a 1 s interval the renewal comes from the module's own timer; the case never asks
        // for it.
        iniciarComCracha(1);
        // Set after the badge was granted, since the opening request would otherwise get the
        // answer meant for the reopening.
        servidor->quandoRenovar(renovar);
        servidor->quandoAbrir(abrir);
        if (renovar.calada())
            ApiHttp::definirTempoLimiteMs(300);
        // The renewal's reply and what it starts were dealt with: none of
        // the module's requests is open (the next renewal is a second away).
        QVERIFY(QTest::qWaitFor(
            [this] { return !servidor->pedidos().isEmpty() && !pedidoAberto(nam); }, PrazosTeste::kLongoMs));
        // The opening request was wiped by iniciarComCracha, so the first one recorded is the
        // renewal.
        QCOMPARE(servidor->pedidos().first().caminho, ServidorApiTeste::kRenovar);
        QCOMPARE(estado().titular, titular);
        QCOMPARE(Sessao::somenteConsulta(), consulta);
        // Only the fall to consult-only gives a notice; a renewal, a reopening or a silent server
        // gives none.
        QCOMPARE(avisos, consulta ? 1 : 0);
        QCOMPARE(timerMs("sessaoRenovacao") > 0, renovacaoAtiva);
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), mensagem.isEmpty() ? 0 : 1);
        if (!mensagem.isEmpty()) {
            QCOMPARE(caixas[0].titulo, QStringLiteral("Somente consulta"));
            QCOMPARE(caixas[0].texto, mensagem);
            QCOMPARE(caixas[0].botoes, QStringList({ "Abrir aqui", "OK" }));
        }
    }

    // ---- attempts ----------------------------------------------------------------

    void tentativaSemRespostaDesiste()
    {
        RegistroLog log;
        iniciarComCracha();
        estado().ultimaRenovacao = QDateTime(); // stale
        // The silence begins after start-up, so it is the renewal that goes unanswered and not the
        // opening.
        servidor->quandoRenovar(Resposta::nenhuma());
        ApiHttp::definirTempoLimiteMs(300);
        QList<bool> respostas;
        Sessao::garantir([&respostas](bool ok) { respostas << ok; });
        QVERIFY(QTest::qWaitFor([&respostas] { return !respostas.isEmpty(); }, PrazosTeste::kLongoMs));
        // After giving up, garantir still says yes: this computer held the badge and nobody said
        // that another one took it, so a network failure doesn't stop the work.
        QCOMPARE(respostas, QList<bool> { true });
        // The first request and three retries.
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kRenovar).size(), 4);
        for (int n = 1; n <= 3; ++n)
            QVERIFY(log.contem(
                QStringLiteral("[Sessao] sem resposta ao pedir o crachá; tentando de novo ( %1 /3)").arg(n)));
        // The fourth failure ends the attempt instead of announcing another try.
        QVERIFY(!log.contem(QStringLiteral("( 4 /3)")));
        // The token goes to the server with the requests but must not turn up in any log line.
        for (const QString& l : log.linhas())
            QVERIFY2(!l.contains(QStringLiteral("tok-sessao-987")), qPrintable(l));
    }

    void garantirEmCadaEstado_data()
    {
        // pedidos is how many requests the state costs. With none, the callback has to be called
        // inside garantir itself.
        QTest::addColumn<QString>("estadoInicial");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<int>("pedidos");
        QTest::newRow("fresco") << "fresco" << true << 0;
        QTest::newRow("vencido") << "vencido" << true << 1;
        QTest::newRow("somente consulta") << "consulta" << false << 0;
        QTest::newRow("sem crachá, servidor concede") << "livre" << true << 1;
        QTest::newRow("sem crachá, outro computador") << "outro" << false << 1;
    }
    void garantirEmCadaEstado()
    {
        QFETCH(QString, estadoInicial);
        QFETCH(bool, resposta);
        QFETCH(int, pedidos);
        iniciarComCracha();
        // 240 s is twice the default interval of 120 s, so it is the first age at which the badge
        // counts as stale.
        if (estadoInicial == QLatin1String("vencido"))
            estado().ultimaRenovacao = Sessao::detalhe::agoraUtc().addSecs(-240);
        if (estadoInicial == QLatin1String("consulta"))
            ficarSoConsulta();
        // Only the holder flag is dropped and the last renewal stays recent, so the request shows
        // that a recent time without the badge isn't enough.
        if (estadoInicial == QLatin1String("livre") || estadoInicial == QLatin1String("outro"))
            estado().titular = false;
        if (estadoInicial == QLatin1String("outro"))
            servidor->quandoAbrir(ServidorApiTeste::emOutroComputador("Sala 9"));
        QList<bool> respostas;
        Sessao::garantir([&respostas](bool ok) { respostas << ok; });
        if (pedidos == 0)
            QCOMPARE(respostas.size(), 1); // at once
        QVERIFY(QTest::qWaitFor([&respostas] { return !respostas.isEmpty(); }, PrazosTeste::kLongoMs));
        QCOMPARE(respostas, QList<bool> { resposta });
        // A second request that shouldn't exist would arrive in this pause and break the count.
        QTest::qWait(50);
        QCOMPARE(servidor->pedidos().size(), pedidos);
    }

    void garantirVaziaNaoFazNada()
    {
        iniciarComCracha();
        // The badge is made stale, so that a real callback would have started a request; an empty
        // one must not.
        estado().ultimaRenovacao = QDateTime();
        Sessao::garantir(nullptr);
        QVERIFY(!estado().tentativaEmCurso);
        QTest::qWait(100);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void umaTentativaParaVariasEsperas()
    {
        iniciarComCracha();
        estado().ultimaRenovacao = QDateTime();
        servidor->quandoRenovar(Resposta::json(200, {}, 200));
        QStringList ordem;
        // Both calls are made before the event loop turns, so the second finds the first attempt
        // still open. It joins that attempt instead of sending a request, and the callbacks run in
        // the order in which they were added.
        Sessao::garantir([&ordem](bool) { ordem << "primeira"; });
        Sessao::garantir([&ordem](bool) { ordem << "segunda"; });
        QVERIFY(QTest::qWaitFor([&ordem] { return ordem.size() == 2; }, PrazosTeste::kLongoMs));
        QCOMPARE(ordem, QStringList({ "primeira", "segunda" }));
        QCOMPARE(servidor->pedidos().size(), 1);
    }

    void recuperarRenovaMesmoFresco_data()
    {
        QTest::addColumn<Resposta>("renovar");
        QTest::addColumn<bool>("recuperado");
        QTest::newRow("renovado") << ServidorApiTeste::cracha() << true;
        // Here silence means no, unlike in garantir: recuperar promises that the badge was really
        // renewed, not just that work may go on.
        QTest::newRow("sem resposta") << Resposta::nenhuma() << false;
    }
    void recuperarRenovaMesmoFresco()
    {
        QFETCH(Resposta, renovar);
        QFETCH(bool, recuperado);
        iniciarComCracha();
        servidor->quandoRenovar(renovar);
        if (renovar.calada())
            ApiHttp::definirTempoLimiteMs(300);
        QList<bool> respostas;
        Sessao::recuperar([&respostas](bool ok) { respostas << ok; });
        QVERIFY(QTest::qWaitFor([&respostas] { return !respostas.isEmpty(); }, PrazosTeste::kLongoMs));
        QCOMPARE(respostas, QList<bool> { recuperado });
        // The badge is fresh, so garantir would send nothing here. The count has no upper bound
        // because silence brings retries.
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kRenovar).size() >= 1);
    }

    void consultaRespondeNaoSemPedir()
    {
        iniciarComCracha();
        ficarSoConsulta();
        QList<bool> respostas;
        Sessao::recuperar([&respostas](bool ok) { respostas << ok; });
        Sessao::garantir([&respostas](bool ok) { respostas << ok; });
        // Both answer inside the call and in order: in consult-only mode there is no badge to
        // renew, and asking for one is left to the user.
        QCOMPARE(respostas, QList<bool>({ false, false }));
        QTest::qWait(50);
        QVERIFY(servidor->pedidos().isEmpty());
    }

    void gerenciadorDestruidoEncerraTentativa()
    {
        iniciarComCracha();
        estado().ultimaRenovacao = QDateTime();
        servidor->quandoRenovar(Resposta::nenhuma());
        QList<bool> respostas;
        Sessao::garantir([&respostas](bool ok) { respostas << ok; });
        // Waits until the request has reached the server, so that the manager is destroyed with a
        // reply still open.
        QVERIFY(servidor->esperarPedidos(1));
        // Destroying the manager takes its open replies with it. The callbacks waiting on the
        // attempt must still be answered, and the attempt marked as over, or later calls would
        // join one that never ends.
        delete nam;
        nam = nullptr;
        QVERIFY(QTest::qWaitFor([&respostas] { return !respostas.isEmpty(); }, PrazosTeste::kLongoMs));
        QCOMPARE(respostas, QList<bool> { true });
        QVERIFY(!estado().tentativaEmCurso);
    }

    // ---- watchdog ----------------------------------------------------------------

    void relogioPulou_data()
    {
        // The limit is strict: a gap of 60 s between ticks is still normal, and 61 s counts as a
        // jump, such as after the computer slept. In consult-only mode there is nothing to renew,
        // so even 61 s sends no request.
        QTest::addColumn<int>("salto");
        QTest::addColumn<bool>("consulta");
        QTest::addColumn<int>("renovacoes");
        QTest::newRow("60 s") << 60 << false << 0;
        QTest::newRow("61 s") << 61 << false << 1;
        QTest::newRow("61 s em consulta") << 61 << true << 0;
    }
    void relogioPulou()
    {
        QFETCH(int, salto);
        QFETCH(bool, consulta);
        QFETCH(int, renovacoes);
        iniciarComCracha();
        if (consulta)
            ficarSoConsulta();
        RegistroLog log;
        // The timer is stopped while the last tick and the clock are set. A tick in between would
        // record its own time and hide the jump.
        estado().relogio->stop();
        const QDateTime antes = Sessao::detalhe::agoraUtc();
        estado().ultimoTique = antes;
        Relogio::fixar(Relogio::agora().addSecs(salto));
        estado().relogio->start(); // tick again, now after the jump
        // The first tick after the jump: it starts a renewal then or never.
        QVERIFY(QTest::qWaitFor(
            [&] { return antes.secsTo(estado().ultimoTique) >= salto; }, PrazosTeste::kLongoMs));
        // A renewal started by that tick would still be open now, so none open means none was
        // sent.
        if (renovacoes == 0)
            QVERIFY(!pedidoAberto(nam));
        QVERIFY(QTest::qWaitFor(
            [&] { return servidor->pedidosPara(ServidorApiTeste::kRenovar).size() >= renovacoes; },
            PrazosTeste::kLongoMs));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kRenovar).size(), renovacoes);
        QCOMPARE(log.contem(QStringLiteral("[Sessao] o relógio pulou")), renovacoes > 0);
    }

    // ---- closing -----------------------------------------------------------------

    void fechar_data()
    {
        QTest::addColumn<bool>("titular");
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<int>("pedidos");
        // The badge is released with a single request, and without the badge there is nothing to
        // release. Silence isn't retried, as that would hold up the exit.
        QTest::newRow("com crachá") << true << Resposta::json(200, {}) << 1;
        QTest::newRow("com crachá, sem resposta") << true << Resposta::nenhuma() << 1;
        QTest::newRow("sem crachá") << false << Resposta::json(200, {}) << 0;
    }
    void fechar()
    {
        QFETCH(bool, titular);
        QFETCH(Resposta, resposta);
        QFETCH(int, pedidos);
        iniciarComCracha();
        if (!titular)
            estado().titular = false;
        servidor->quando("POST", ServidorApiTeste::kFechar, resposta);
        // A silent server holds the exit for the release's own wait (less 5%
        // for an early timer), not for the request's far longer deadline.
        const int espera = resposta.calada() ? 2000 : PrazosTeste::kLongoMs;
        Sessao::detalhe::prazos().fechar = espera;
        QElapsedTimer t;
        t.start();
        Sessao::fechar();
        const qint64 ms = t.elapsed();
        if (resposta.calada())
            QVERIFY2(ms >= PrazosTeste::minimoDoTimer(espera) && ms < ApiHttp::tempoLimiteMs(),
                qPrintable(QString::number(ms)));
        // The badge is dropped here even when the server never answered, since the program is
        // leaving anyway.
        QVERIFY(!estado().titular);
        QCOMPARE(timerMs("sessaoRenovacao"), -1);
        // Closing isn't announced: the windows that would react to the notice are going away.
        QCOMPARE(avisos, 0);
        // With none expected, the wait below is met at once, so a stray request gets its time
        // here.
        if (pedidos == 0)
            QTest::qWait(50);
        QVERIFY(QTest::qWaitFor(
            [&] { return servidor->pedidosPara(ServidorApiTeste::kFechar).size() >= pedidos; },
            PrazosTeste::kLongoMs));
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kFechar).size(), pedidos);
    }

    // ---- installation ------------------------------------------------------------

    void identificador_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("esperado"); // empty: a new random one
        // Blanks are trimmed and letters lowered, but a valid id with braces keeps them. Text that
        // isn't a UUID, and the null UUID, are replaced by a new random id.
        QTest::newRow("maiúsculas e brancos") << "  6F1C2A7E-0B5D-4C3A-9E8F-112233445566 \n"
                                              << "6f1c2a7e-0b5d-4c3a-9e8f-112233445566";
        QTest::newRow("com chaves") << "{6f1c2a7e-0b5d-4c3a-9e8f-112233445566}"
                                    << "{6f1c2a7e-0b5d-4c3a-9e8f-112233445566}";
        QTest::newRow("vazio") << ""
                               << "";
        QTest::newRow("não é uuid") << "computador-da-recepcao"
                                    << "";
        QTest::newRow("uuid nulo") << "00000000-0000-0000-0000-000000000000"
                                   << "";
    }
    void identificador()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, esperado);
        const QString chave = QStringLiteral("instalacao/id");
        Preferencias::loja().setValue(chave, guardado);
        // Empties the copy kept in memory; otherwise idInstalacao would return the id of an
        // earlier case without reading the store.
        estado().idInstalacao.clear();
        const QString id = Sessao::idInstalacao();
        if (!esperado.isEmpty()) {
            QCOMPARE(id, esperado);
            QCOMPARE(Preferencias::loja().value(chave).toString(), guardado); // not rewritten
        } else {
            QVERIFY(!QUuid::fromString(id).isNull());
            QCOMPARE(id, id.toLower());
            // 32 hexadecimal digits and 4 hyphens, so a new id is written without braces.
            QCOMPARE(id.size(), 36);
            // A new id is stored at once, so the next run finds the same one.
            QCOMPARE(Preferencias::loja().value(chave).toString(), id);
        }
        Preferencias::loja().setValue(chave, QStringLiteral("mudou-depois"));
        QCOMPARE(Sessao::idInstalacao(), id); // read once per process
    }

    // ---- consult-only mode -------------------------------------------------------

    void confirmarAlteracao_data()
    {
        QTest::addColumn<bool>("consulta");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("texto");
        // With no restriction, the answer is yes straight away, with no box and no request.
        QTest::newRow("pode alterar") << false << QString() << QString() << true << QString();
        QTest::newRow("fechar")
            << true << QString() << "Fechar" << false
            << "Este computador está só para consulta: o consultório está aberto em outro "
               "computador.";
        QTest::newRow("abrir aqui") << true << "<b>Sala</b>"
                                    << "Abrir aqui" << true
                                    << "Este computador está só para consulta: o consultório está aberto no "
                                       "computador <b>Sala</b>.";
    }
    void confirmarAlteracao()
    {
        QFETCH(bool, consulta);
        QFETCH(QString, nome);
        QFETCH(QString, escolha);
        QFETCH(bool, resposta);
        QFETCH(QString, texto);
        iniciarComCracha();
        if (consulta)
            ficarSoConsulta(nome);
        // Queued before the call because confirmarAlteracao doesn't return until the box is
        // answered.
        if (!escolha.isEmpty())
            Caixa::responder(escolha);
        QCOMPARE(Sessao::confirmarAlteracao(janela), resposta);
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), texto.isEmpty() ? 0 : 1);
        if (!texto.isEmpty()) {
            QCOMPARE(caixas[0].titulo, QStringLiteral("Somente consulta"));
            QCOMPARE(caixas[0].texto, texto);
            QCOMPARE(caixas[0].botoes, QStringList({ "Abrir aqui", "Fechar" }));
        }
        // Choosing to open here takes the badge over, and only then is the change allowed. Closing
        // the box leaves the mode, the notices and the server untouched.
        const bool tomou = escolha == QLatin1String("Abrir aqui");
        QCOMPARE(avisos, tomou ? 1 : 0);
        QCOMPARE(Sessao::somenteConsulta(), consulta && !tomou);
        QCOMPARE(servidor->pedidosPara(ServidorApiTeste::kAbrir).size(), tomou ? 1 : 0);
        if (tomou)
            QVERIFY(servidor->pedidos().first().json().value("assumir").toBool());
    }

    void tresRecusasUmaCaixa()
    {
        iniciarComCracha();
        const QJsonObject recusa { { "erro", "sessao_nao_ativa" }, { "motivo", "outro_computador" },
            { "nome_computador", "Sala 1" } };
        for (int i = 0; i < 3; ++i) {
            Sessao::tratarRecusa(recusa);
            // Lets the event loop run between refusals, since the box opens from there and not
            // inside tratarRecusa.
            QTest::qWait(20);
        }
        QCOMPARE(avisos, 1);
        QCOMPARE(Caixa::mostradas().size(), 1);
        QVERIFY(Sessao::somenteConsulta());
        // Another name while already consult-only tells nobody again.
        Sessao::entrarSoConsulta(QStringLiteral("Sala 2"), QString());
        QCOMPARE(avisos, 1);
        // The stored name follows the latest computer even though no notice was given.
        QCOMPARE(Sessao::outroComputador(), QStringLiteral("Sala 2"));
    }

    void caixaDeConsultaAbreAqui()
    {
        iniciarComCracha();
        Caixa::responder(QStringLiteral("Abrir aqui"));
        Sessao::tratarRecusa({ { "motivo", "outro_computador" }, { "nome_computador", "Sala 1" } });
        // The mode changes inside tratarRecusa, while the box waits for the event loop. That is
        // why consult-only still holds here, although the button that ends it is already queued.
        QVERIFY(Sessao::somenteConsulta());
        QVERIFY(QTest::qWaitFor([] { return !Sessao::somenteConsulta(); }, PrazosTeste::kLongoMs));
        QVERIFY(estado().titular);
        // One notice for entering consult-only and one for leaving it.
        QCOMPARE(avisos, 2);
        QVERIFY(servidor->pedidosPara(ServidorApiTeste::kAbrir).first().json().value("assumir").toBool());
    }

    void assumirAgoraFalha_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("503") << Resposta::json(503, {})
                             << "O servidor não liberou (código 503). Tente de novo em instantes.";
        // The user asked for this take-over, so a dispute is reported; at start-up the module
        // tries again without a word.
        QTest::newRow("disputa")
            << ServidorApiTeste::emDisputa()
            << "Outro computador estava abrindo o consultório neste mesmo instante. Tente de "
               "novo.";
        QTest::newRow("sem resposta")
            << Resposta::nenhuma()
            << "Sem conexão com o servidor do Orvela da Dolvek. Confira a internet e "
               "tente de novo.";
        QTest::newRow("corpo ruim") << Resposta::texto(200, "{") << QString(); // 200 takes the badge
    }
    void assumirAgoraFalha()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, motivo);
        iniciarComCracha();
        ficarSoConsulta(QStringLiteral("Sala 1"));
        servidor->quandoAbrir(resposta);
        // Only the silent server waits the take-over out.
        if (resposta.calada())
            Sessao::detalhe::prazos().assumir = 300;
        // An empty motivo marks the row that succeeds, where the 200 counts even though its body
        // is broken JSON.
        QCOMPARE(Sessao::assumirAgora(janela), motivo.isEmpty());
        const auto caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), motivo.isEmpty() ? 0 : 1);
        if (!motivo.isEmpty()) {
            QCOMPARE(caixas[0].titulo, QStringLiteral("Abrir aqui"));
            QCOMPARE(caixas[0].texto,
                QStringLiteral("Não foi possível abrir o consultório neste computador.\n\n") + motivo);
            // A failed take-over changes nothing: the mode and the other computer's name stay as
            // they were.
            QVERIFY(Sessao::somenteConsulta());
            QCOMPARE(Sessao::outroComputador(), QStringLiteral("Sala 1"));
        }
    }

    void prepararParaSenha_data()
    {
        QTest::addColumn<bool>("consulta");
        QTest::addColumn<Resposta>("abrir");
        // pergunta only marks the rows in which a question is expected; the button pressed is the
        // same in all of them.
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("consulta, não") << true << Resposta() << "No" << false << QString();
        QTest::newRow("outro computador, não")
            << false << ServidorApiTeste::emOutroComputador("") << "No" << false << QString();
        QTest::newRow("concedido") << false << ServidorApiTeste::cracha() << QString() << true << QString();
        // Start-up passes over a 404 in silence, but the user is waiting for this step, so it ends
        // with a warning and a no.
        QTest::newRow("sem serviço") << false << Resposta::json(404, {}) << QString() << false
                                     << "O servidor ainda não tem este recurso. Fale com o suporte.";
        QTest::newRow("409 desconhecido")
            << false << Resposta::json(409, { { "erro", "x" } }) << QString() << false
            << "O servidor não liberou (código 409). Tente de novo em instantes.";
    }
    void prepararParaSenha()
    {
        QFETCH(bool, consulta);
        QFETCH(Resposta, abrir);
        QFETCH(QString, pergunta);
        QFETCH(bool, resposta);
        QFETCH(QString, aviso);
        iniciarComCracha();
        // Without the badge the call can't answer from what it already has and must ask the
        // server, unless the computer is consult-only.
        estado().titular = false;
        if (consulta)
            ficarSoConsulta();
        servidor->quandoAbrir(abrir);
        if (!pergunta.isEmpty())
            Caixa::responder(QMessageBox::No);
        QCOMPARE(Sessao::prepararParaSenha(janela), resposta);
        const auto caixas = Caixa::mostradas();
        if (!pergunta.isEmpty()) {
            QCOMPARE(caixas.size(), 1);
            // Neither row with a question gives a name for the other computer, so the text falls
            // back to (outro).
            QVERIFY(caixas[0].texto.startsWith(
                QStringLiteral("O consultório está aberto no computador (outro).")));
        }
        if (!aviso.isEmpty()) {
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(caixas[0].titulo, QStringLiteral("Esqueci minha senha"));
            QCOMPARE(caixas[0].texto, aviso);
        }
        // Saying no to the question doesn't turn the computer consult-only; it only gives up this
        // step.
        QCOMPARE(Sessao::somenteConsulta(), consulta);
        QCOMPARE(avisos, resposta ? 1 : 0);
    }

    void textoHorario_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("esperado");
        // Today is taken from the program's own clock. The rows write one and the same moment in
        // UTC, with milliseconds and with a -3 h offset, and each has to come back as 09h05 local
        // time.
        const QDateTime hoje(Relogio::hoje(), QTime(9, 5));
        const QDateTime outroDia(QDate(2023, 12, 25), QTime(9, 5));
        QTest::newRow("hoje") << hoje.toUTC().toString(Qt::ISODate) << "09h05";
        QTest::newRow("hoje com fração") << hoje.toUTC().toString(Qt::ISODateWithMs) << "09h05";
        QTest::newRow("com fuso") << hoje.toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate) << "09h05";
        // Another day puts the day and month before the time, without the year: 25 December 2023
        // gives 25/12 às 09h05.
        QTest::newRow("outro dia") << outroDia.toUTC().toString(Qt::ISODate) << "25/12 às 09h05";
        // A text that can't be read gives an empty result, which lets a caller leave the time out,
        // as the renewal message does.
        QTest::newRow("ilegível") << "amanhã cedo"
                                  << "";
        QTest::newRow("vazio") << ""
                               << "";
    }
    void textoHorario()
    {
        QFETCH(QString, iso);
        QFETCH(QString, esperado);
        QCOMPARE(Sessao::textoHorario(iso), esperado);
    }
};

ORVELA_TESTE_MAIN(TesteSessao)
#include "tst_sessao.moc"
