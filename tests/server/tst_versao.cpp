/*
 * Drives the new-version button from the fetch of the version file to the click that starts the
 * updater, with a local HTTP server in place of the download site. The server's address is stored
 * in the preferences once, and routes, requests, recorded boxes and the updater folder are cleared
 * before each row. Tests of the check register a route first and then build the button, whose own
 * timers send the request. Tests of the question and the click skip the network and hand the
 * version over through mostrarVersao(). The click test runs a real event loop and tells the
 * outcome by its exit code.
 */
#include "support/AmbienteTeste.h"
#include "support/PrazosTeste.h"
#include "support/ServidorHttpTeste.h"
#include "support/TerminaisTeste.h"

#include "app/Preferencias.h"
#include "server/BotaoVersaoNova.h"
#include "server/VersaoNova.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using DolvekVersao::BotaoVersaoNova;
using DolvekVersao::Configuracao;

namespace {

// The routes are registered under this path and pedidoDoArquivo() compares the request with it, so
// it has to agree with the program name in configuracao().
const QString kRota = QStringLiteral("/baixar/orvela-kiv/ultima-linux.json");

// The parameters are QJsonValue so that a row can put in the wrong type, such as the number 7 for
// the program. The defaults match configuracao(), so a row spells out only what it wants to
// differ.
QByteArray arquivoVersao(const QJsonValue& versao, const QJsonValue& programa = QStringLiteral("orvela-kiv"),
    const QJsonValue& sistema = QStringLiteral("linux"))
{
    // toJson() writes the indented form, which ends in a closing brace and a line break;
    // respostaHostil() counts on those last two bytes.
    return QJsonDocument(QJsonObject { { QStringLiteral("programa"), programa },
                             { QStringLiteral("sistema"), sistema }, { QStringLiteral("versao"), versao },
                             { QStringLiteral("notas"), QStringLiteral("Agenda mais rápida.") } })
        .toJson();
}

// Counts the style sheets set on a widget.
class ContadorEstilo : public QObject {
public:
    int vezes = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt sends StyleChange to a widget when its style sheet is set. Returning false lets the
        // event go on to the widget, so counting doesn't alter its behaviour.
        if (e->type() == QEvent::StyleChange)
            ++vezes;
        return false;
    }
};

// Text and background are set separately so that corDoTexto() can change the palette while the
// text colour stays the same.
void pintarTexto(QWidget* w, const QColor& texto, const QColor& fundo = Qt::white)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Window, fundo);
    w->setPalette(p);
}

} // namespace

class TesteVersao : public QObject {
    Q_OBJECT

    ServidorHttpTeste m_servidor;
    QTemporaryDir m_pasta; // the program folder

    // The base for every test: 0.3.0 is the installed version that the rows are measured against.
    // Tests that need other delays or limits change their own copy.
    Configuracao configuracao() const
    {
        Configuracao c;
        c.programa = QStringLiteral("orvela-kiv");
        c.nome = QStringLiteral("Orvela");
        c.versao = QStringLiteral("0.3.0");
        c.pasta = m_pasta.path();
        // With no first delay the check starts as soon as events run; calendario() sets its own.
        c.primeiraVerificacaoMs = 0;
        return c;
    }

    // Puts a small script where the updater is expected. The folder is made first because QFile
    // doesn't create folders, and the script is flushed when f goes out of scope. A failed QVERIFY
    // leaves only this helper: the row is marked as failed, but the caller carries on.
    void instalarAtualizador()
    {
        QDir(m_pasta.path()).mkpath(QStringLiteral("instalador"));
        QFile f(m_pasta.path() + QStringLiteral("/instalador/instalador"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_servidor.iniciar());
        // Set once the server has started, and before any button is built, so that the checks go
        // to the local server.
        Preferencias::loja().setValue(QStringLiteral("servidor/url_download"), m_servidor.url());
    }

    void init()
    {
        m_servidor.limparRotas();
        m_servidor.limparPedidos();
        Caixa::limpar();
        // Rows of clique() install the updater in the folder that all tests share; without this
        // the "no updater" row would find the one left by an earlier row.
        QDir(m_pasta.path() + QStringLiteral("/instalador")).removeRecursively();
    }

    // What the version file says decides whether the button appears.
    void anuncio_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("texto"); // empty: the button stays hidden

        const QString v031 = QStringLiteral("⬆ Versão 0.3.1 disponível");
        QTest::newRow("same version") << 200 << arquivoVersao(QStringLiteral("0.3.0")) << QString();
        QTest::newRow("newer") << 200 << arquivoVersao(QStringLiteral("0.3.1")) << v031;
        QTest::newRow("older") << 200 << arquivoVersao(QStringLiteral("0.2.9")) << QString();
        QTest::newRow("fewer segments") << 200 << arquivoVersao(QStringLiteral("0.3")) << QString();
        QTest::newRow("more segments") << 200 << arquivoVersao(QStringLiteral("0.3.0.1"))
                                       << QStringLiteral("⬆ Versão 0.3.0.1 disponível");
        // Segments compare as numbers: 10 is above 3, though as text "0.10.0" sorts before
        // "0.3.0".
        QTest::newRow("numbers not letters")
            << 200 << arquivoVersao(QStringLiteral("0.10.0")) << QStringLiteral("⬆ Versão 0.10.0 disponível");
        QTest::newRow("suffix kept for display") << 200 << arquivoVersao(QStringLiteral("0.4.0-beta.2"))
                                                 << QStringLiteral("⬆ Versão 0.4.0-beta.2 disponível");
        QTest::newRow("text not a number") << 200 << arquivoVersao(QStringLiteral("v1.0")) << QString();
        QTest::newRow("empty version") << 200 << arquivoVersao(QString()) << QString();
        QTest::newRow("version as a JSON number") << 200 << arquivoVersao(1.0) << QString();
        // The rows to be refused for another reason announce 9.0, far above 0.3.0, so the version
        // itself can't be what keeps the button hidden.
        QTest::newRow("another program")
            << 200 << arquivoVersao(QStringLiteral("9.0"), QStringLiteral("outro")) << QString();
        QTest::newRow("program of another case")
            << 200 << arquivoVersao(QStringLiteral("9.0"), QStringLiteral("Orvela-Kiv")) << QString();
        QTest::newRow("program as a number") << 200 << arquivoVersao(QStringLiteral("9.0"), 7) << QString();
        QTest::newRow("another system")
            << 200
            << arquivoVersao(QStringLiteral("9.0"), QStringLiteral("orvela-kiv"), QStringLiteral("windows"))
            << QString();
        // Written by hand because arquivoVersao() puts the system in every file.
        QTest::newRow("no system") << 200 << QByteArray(R"({"programa":"orvela-kiv","versao":"9.0"})")
                                   << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>versão 9.0</html>") << QString();
        QTest::newRow("JSON list") << 200 << QByteArray(R"([{"programa":"orvela-kiv"}])") << QString();
        // The body is a valid announcement; only the status makes the check refuse it.
        QTest::newRow("HTTP error") << 500 << arquivoVersao(QStringLiteral("9.0")) << QString();
    }
    void anuncio()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, texto);
        m_servidor.quando("GET", kRota, ServidorHttpTeste::Resposta::texto(status, corpo));

        QNetworkAccessManager rede;
        // The spy exists before the button, so the end of the request can't be missed.
        QSignalSpy fim(&rede, &QNetworkAccessManager::finished);
        BotaoVersaoNova botao(&rede, configuracao(), {});
        QVERIFY(fim.wait());
        // The spy may see the end of the request before the button has dealt with the answer; this
        // pass delivers what is still queued.
        QCoreApplication::processEvents();

        QCOMPARE(botao.isHidden(), texto.isEmpty());
        if (!texto.isEmpty())
            QCOMPARE(botao.text(), texto);
        // Neither an announcement nor a failed check may open a box; the button is the only sign.
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // A good file that comes too slowly or too big is no announcement: the
    // check ends within its deadline and reads no more than its cap. The
    // dripped file would take 80 s whole, far past the wait here, so only the
    // deadline can end the check in time, however loaded the machine.
    void respostaHostil_data()
    {
        QTest::addColumn<bool>("gotejar");
        QTest::newRow("gota a gota") << true;
        QTest::newRow("grande demais") << false;
    }
    void respostaHostil()
    {
        QFETCH(bool, gotejar);
        QByteArray corpo = arquivoVersao(QStringLiteral("9.0"));
        ServidorHttpTeste::Resposta r = ServidorHttpTeste::Resposta::texto(200, corpo);
        if (gotejar) {
            // The spaces go in before the closing brace, so the whole body is still valid JSON
            // announcing 9.0. If the check waited for all of it, the button would appear and the
            // test would fail. At 40 ms for each of the 2000 spaces it takes 80 s.
            r.corpo = corpo.chopped(2) + QByteArray(2000, ' ') + "}\n";
            r.gotejarMs = 40;
        } else
            r.corpo = corpo.chopped(2) + QByteArray(int(DolvekVersao::kMaxArquivoVersao), ' ') + "}\n";
        m_servidor.quando("GET", kRota, r);
        Configuracao cfg = configuracao();
        // Short against the 80 s of the dripped file, so the two can't be confused.
        cfg.tempoLimiteMs = 600;
        QNetworkAccessManager rede;
        QSignalSpy fim(&rede, &QNetworkAccessManager::finished);
        BotaoVersaoNova botao(&rede, cfg, {});
        // The wait is for the request to end, whichever limit ended it; the hidden button then
        // shows that the file wasn't accepted.
        QVERIFY(fim.wait(PrazosTeste::kLongoMs));
        QCoreApplication::processEvents();
        QVERIFY(botao.isHidden());
    }

    void pedidoDoArquivo()
    {
        m_servidor.quando(
            "GET", kRota, ServidorHttpTeste::Resposta::texto(200, arquivoVersao(QStringLiteral("0.3.0"))));
        QNetworkAccessManager rede;
        BotaoVersaoNova botao(&rede, configuracao(), {});
        // Returns once the request has reached the server, which is enough here: the test looks at
        // what was sent and not at what the button does with the answer.
        QVERIFY(m_servidor.esperarPedidos(1));

        const ServidorHttpTeste::Pedido p = m_servidor.pedidos().first();
        QCOMPARE(p.metodo, QByteArray("GET"));
        QCOMPARE(p.caminho, kRota);
        // The file is asked for without credentials.
        QVERIFY(p.cabecalho("authorization").isEmpty());
        // Makes caches on the way check with the server before they answer, so a stored older file
        // doesn't hide a new version.
        QCOMPARE(p.cabecalho("cache-control"), QByteArray("no-cache"));
    }

    // When each request reached the stand-in, in ms from the call; the
    // connection goes with `contexto`.
    void anotarChegadas(QObject* contexto, const QElapsedTimer& relogio, QList<qint64>* chegadas)
    {
        // The server outlives each test function, while the clock and the list are locals of the
        // caller. With the context object the connection ends when the test does; otherwise a
        // request in a later test would write to variables that are gone.
        connect(&m_servidor, &ServidorHttpTeste::pedidoRecebido, contexto,
            [&relogio, chegadas] { *chegadas << relogio.elapsed(); });
    }

    // The first check comes after its delay and the others at every interval.
    // A request can come late on a loaded machine, never early (timers may
    // fire up to 5% early), so only the earliest moments are checked.
    void calendario_data()
    {
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<QList<int>>("nuncaAntes"); // of each request, in ms
        // An interval no run reaches: only the first check can come.
        QTest::newRow("first check") << 300 << 600000 << QList<int> { 285 };
        // The first check is put out of reach, so all three requests come from the interval: 300,
        // 600 and 900 ms less 5% give 285, 570 and 855.
        QTest::newRow("every interval") << 600000 << 300 << QList<int> { 285, 570, 855 };
    }
    void calendario()
    {
        QFETCH(int, primeira);
        QFETCH(int, intervalo);
        QFETCH(QList<int>, nuncaAntes);
        m_servidor.quando(
            "GET", kRota, ServidorHttpTeste::Resposta::texto(200, arquivoVersao(QStringLiteral("0.3.0"))));
        Configuracao cfg = configuracao();
        cfg.primeiraVerificacaoMs = primeira;
        cfg.intervaloMs = intervalo;
        QNetworkAccessManager rede;
        QObject contexto;
        QList<qint64> chegadas;
        QElapsedTimer relogio;
        // Started before the button creates its timers, so a measured time can come out longer
        // than the timer's own but not shorter.
        relogio.start();
        anotarChegadas(&contexto, relogio, &chegadas);
        BotaoVersaoNova botao(&rede, cfg, {});

        // The 60 s is only a ceiling for slow machines; the wait ends when the expected number of
        // requests is in.
        QVERIFY(m_servidor.esperarPedidos(nuncaAntes.size(), 60000));
        // Checks only as many arrivals as the row lists; further requests are ignored.
        for (int i = 0; i < nuncaAntes.size(); ++i)
            QVERIFY2(chegadas.at(i) >= nuncaAntes.at(i), qPrintable(QString::number(chegadas.at(i))));
    }

    // A server that never answers: ticks during the hanging check are skipped,
    // and the time-out frees the next tick, so the second request never comes
    // before the first one's time-out (less 5% for early timers).
    void servidorMudo()
    {
        m_servidor.quando("GET", kRota, ServidorHttpTeste::Resposta::nenhuma());
        Configuracao cfg = configuracao();
        // The first check leaves at about 0 ms and hangs. Ticks at about 300, 600 and 900 ms find
        // it still running and send nothing; it is given up at 1200 ms, and a later tick sends the
        // second request. A button that didn't skip ticks would send it at about 300 ms, well
        // under the 1140 checked below.
        cfg.intervaloMs = 300;
        cfg.tempoLimiteMs = 1200;
        QNetworkAccessManager rede;
        QObject contexto;
        QList<qint64> chegadas;
        QElapsedTimer relogio;
        relogio.start();
        anotarChegadas(&contexto, relogio, &chegadas);
        BotaoVersaoNova botao(&rede, cfg, {});

        QVERIFY(m_servidor.esperarPedidos(2, 60000));
        QVERIFY2(chegadas.at(1) >= 1140, qPrintable(QString::number(chegadas.at(1))));
        QVERIFY(botao.isHidden());
    }

    void avisoEPergunta_data()
    {
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<QString>("informativo");

        // Ends the question in both rows; the notes, if there are some, go in front of it with a
        // blank line between.
        const QString final = QStringLiteral(
            "Para atualizar, o Orvela fecha e o atualizador abre. Antes de trocar os arquivos, ele guarda "
            "uma cópia dos seus dados (db e db-backup) na pasta copias.\n\nAtualizar agora?");
        QTest::newRow("no notes") << QString()
                                  << QStringLiteral("Você está na versão 0.3.0.\nClique para atualizar.")
                                  << final;
        QTest::newRow("with notes")
            << QStringLiteral("Agenda mais rápida.")
            << QStringLiteral(
                   "Você está na versão 0.3.0.\nNovidades: Agenda mais rápida.\nClique para atualizar.")
            << QStringLiteral("Novidades: Agenda mais rápida.\n\n") + final;
    }
    void avisoEPergunta()
    {
        QFETCH(QString, notas);
        QFETCH(QString, dica);
        QFETCH(QString, informativo);
        BotaoVersaoNova botao(nullptr, configuracao(), {});
        // Feeds in the version directly, so the texts are tested without a server answer.
        botao.mostrarVersao(QStringLiteral("0.3.1"), notas);
        QCOMPARE(botao.toolTip(), dica);

        // The answer has to be set before the click, because click() runs the whole question
        // before it returns. "Depois" keeps the test from going on to the update.
        Caixa::responder(QStringLiteral("Depois"));
        botao.click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].icone, QMessageBox::Information);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Versão nova"));
        QCOMPARE(
            caixas[0].texto, QStringLiteral("Há uma versão nova do Orvela: 0.3.1 (você está na 0.3.0)."));
        QCOMPARE(caixas[0].informativo, informativo);
        // The order of the buttons is checked as well as their labels.
        QCOMPARE(
            caixas[0].botoes, (QStringList { QStringLiteral("Atualizar agora"), QStringLiteral("Depois") }));
    }

    // A click runs inside the event loop; the loop ends (code 0) only when the
    // update went ahead, else the test's own timer ends it with code 7.
    void clique_data()
    {
        QTest::addColumn<bool>("anunciada");
        QTest::addColumn<QString>("resposta"); // empty: the box is closed
        QTest::addColumn<bool>("atualizador");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("gancho"); // -1 none, 0 the window refuses to close, 1 it closes
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<bool>("fechou");
        QTest::addColumn<int>("codigo");

        const QString agora = QStringLiteral("Atualizar agora");
        const QString pergunta = QStringLiteral("Versão nova");
        const QString atualizar = QStringLiteral("Atualizar");
        // Everything needed for an update is in place except the announcement, so the click must
        // do nothing at all.
        QTest::newRow("nothing announced")
            << false << agora << true << true << 1 << QStringList() << false << 7;
        QTest::newRow("later") << true << QStringLiteral("Depois") << true << true << 1
                               << QStringList { pergunta } << false << 7;
        QTest::newRow("box closed") << true << QString() << true << true << 1 << QStringList { pergunta }
                                    << false << 7;
        // The missing updater is noticed before the window is asked to close: a second box
        // appears, but the hook isn't called.
        QTest::newRow("no updater") << true << agora << false << true << 1
                                    << QStringList { pergunta, atualizar } << false << 7;
        // The expected "true" means that the hook was asked, not that the window closed. Its
        // refusal stops the update without another box, and the loop runs on to code 7.
        QTest::newRow("window stays open")
            << true << agora << true << true << 0 << QStringList { pergunta } << true << 7;
        QTest::newRow("updates") << true << agora << true << true << 1 << QStringList { pergunta } << true
                                 << 0;
        // With no hook there is nobody to ask, so the update goes ahead, and the flag stays false
        // because only the hook sets it.
        QTest::newRow("updates without a hook")
            << true << agora << true << true << -1 << QStringList { pergunta } << false << 0;
        // By the time the terminal turns out to be missing the window has already agreed to close,
        // so the program ends with code 0 after telling the user.
        QTest::newRow("no terminal still ends")
            << true << agora << true << false << 1 << QStringList { pergunta, atualizar } << true << 0;
    }
    void clique()
    {
        QFETCH(bool, anunciada);
        QFETCH(QString, resposta);
        QFETCH(bool, atualizador);
        QFETCH(bool, terminal);
        QFETCH(int, gancho);
        QFETCH(QStringList, titulos);
        QFETCH(bool, fechou);
        QFETCH(int, codigo);

        if (atualizador)
            instalarAtualizador();
        TerminaisTeste terminais;
        if (terminal)
            terminais.instalar(QStringLiteral("xterm"));
        bool pediuFechar = false;
        std::function<bool()> antes;
        // For -1 the function stays empty, which the button must take as no objection. Otherwise
        // it notes the call and agrees only for 1.
        if (gancho >= 0)
            antes = [&pediuFechar, gancho] {
                pediuFechar = true;
                return gancho == 1;
            };

        BotaoVersaoNova botao(nullptr, configuracao(), antes);
        if (anunciada)
            botao.mostrarVersao(QStringLiteral("0.3.1"), QString());
        if (!resposta.isEmpty())
            Caixa::responder(resposta);
        // Queued so that the click happens inside exec(); an exit requested before the loop starts
        // has no effect, and the update's own exit would be lost.
        QTimer::singleShot(0, &botao, &QPushButton::click);
        QTimer limite; // owned here, so it cannot end a later row's loop
        limite.setSingleShot(true);
        // Seven stands apart from the 0 of a finished update, so the code alone tells which of the
        // two ended the loop.
        connect(&limite, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        limite.start(1000);
        QCOMPARE(QCoreApplication::exec(), codigo);

        QStringList mostradas;
        for (const Caixa::Registro& r : Caixa::mostradas())
            mostradas << r.titulo;
        // Compares the titles in order, so a missing, extra or swapped box fails the row.
        QCOMPARE(mostradas, titulos);
        QCOMPARE(pediuFechar, fechou);
        // The terminal is started only if the update went ahead and there is one. In "no terminal
        // still ends" the code is 0 but nothing is started.
        const bool iniciou = codigo == 0 && terminal;
        QString pasta;
        QStringList argumentos;
        // An expected call gets up to 5 s, since the other process needs time to start; where none
        // is expected the test looks once and doesn't wait.
        QCOMPARE(terminais.esperarChamada(QStringLiteral("xterm"), &pasta, &argumentos, iniciou ? 5000 : 0),
            iniciou);
    }

    // The text takes the status bar's text colour and follows its changes.
    void corDoTexto()
    {
        // Both parents are declared before the button so that it is destroyed first; a parent that
        // went first would try to delete a child living on the stack.
        QWidget barra, outra;
        pintarTexto(&barra, QColor(0x12, 0x34, 0x56));
        pintarTexto(&outra, QColor(0xab, 0xcd, 0xef));
        BotaoVersaoNova botao(nullptr, configuracao(), {}, &barra);
        QVERIFY(botao.styleSheet().contains(QLatin1String("color: #123456;")));
        // The next check follows with no event loop in between, so the button has to react to the
        // palette change at once.
        pintarTexto(&barra, QColor(0x65, 0x43, 0x21));
        QVERIFY(botao.styleSheet().contains(QLatin1String("color: #654321;")));

        // Moving to another parent must bring in that parent's colour without any palette being
        // set.
        botao.setParent(&outra);
        QVERIFY(botao.styleSheet().contains(QLatin1String("color: #abcdef;")));

        // After the move it is the new parent that has to be followed, not the one given to the
        // constructor.
        pintarTexto(&outra, QColor(0x00, 0x80, 0x00));
        QVERIFY(botao.styleSheet().contains(QLatin1String("color: #008000;")));

        // Only the background changes here, from white to black, and the text stays #008000. The
        // button must notice that its colour is the same and not set the style sheet again, since
        // each setting makes Qt restyle the widget.
        ContadorEstilo contador;
        botao.installEventFilter(&contador);
        pintarTexto(&outra, QColor(0x00, 0x80, 0x00), Qt::black);
        QCOMPARE(contador.vezes, 0);
        botao.removeEventFilter(&contador);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated moc code has to be included
// after it, as the next line does.
ORVELA_TESTE_MAIN(TesteVersao)
#include "tst_versao.moc"
