// The main window against the maker's API stand-in: the badge asked for when
// the window is built, shown in the status bar while another computer holds
// it, taken over from there and released last when the window closes; the
// registration resent after the start and at the day rollover.
#include "support/AmbienteTeste.h"
#include "support/ServidorApiTeste.h"

#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "records/Documentos.h"
#include "server/CadastroServidor.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "support/BancoTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDir>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>

namespace {

// What a tooltip shows on screen, as Qt reads it.
QString naTela(const QString& dica)
{
    // Qt tooltips pick rich or plain text with this same test, so a name left unescaped in a rich
    // tooltip loses its tags here: "<b>Sala</b>" would come back as "Sala" and the comparison
    // would fail.
    QTextDocument doc;
    if (Qt::mightBeRichText(dica))
        doc.setHtml(dica);
    else
        doc.setPlainText(dica);
    return doc.toPlainText();
}

} // namespace

// One server object serves the whole run. QTest calls initTestCase() once and init() before each
// test and each data row, so what a test changes outside init()'s reach it must put back itself.
class TesteMainWindowCracha : public QObject {
    Q_OBJECT

    ServidorApiTeste servidor;

    QToolButton* indicador(MainWindow& janela)
    {
        return janela.findChild<QToolButton*>(QStringLiteral("botaoSomenteConsulta"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        QVERIFY(servidor.ligar());
        // Set once for the run, not in init(): a test that clears the token has to restore it.
        ServidorApiTeste::usarToken(QStringLiteral("token-de-teste"));
    }

    void init()
    {
        Sessao::detalhe::zerar(); // a program that just started
        // Routes and recorded requests outlive a test along with the server; left in place, the
        // exact request counts below would include earlier windows.
        servidor.limparRotas();
        servidor.limparPedidos();
        Caixa::limpar();
    }

    void abreAoConstruirEFechaAoSair()
    {
        // The answer has to be in place before the window exists, since building it is what sends
        // the request.
        servidor.concederCracha();
        MainWindow janela;
        QTRY_VERIFY(Sessao::detalhe::estado().titular);
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kAbrir).size(), 1);
        // The window is not shown here, so isVisible() would be false whatever the button's state;
        // isVisibleTo() tells whether it would appear with its window.
        QVERIFY(!indicador(janela)->isVisibleTo(&janela));

        QVERIFY(janela.close());
        // Compared without waiting: the release must have reached the server by the time close()
        // returns.
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kFechar).size(), 1);
    }

    // The other computer's name comes from the server and shows as sent,
    // even when it looks like markup.
    void outroComputadorMostraSomenteConsulta_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("lugar");
        QTest::newRow("com nome") << "Recepção"
                                  << "no computador Recepção";
        QTest::newRow("nome com marcação") << "<b>Sala</b> & <i>2</i>"
                                           << "no computador <b>Sala</b> & <i>2</i>";
        QTest::newRow("sem nome") << ""
                                  << "em outro computador";
    }
    void outroComputadorMostraSomenteConsulta()
    {
        QFETCH(QString, nome);
        QFETCH(QString, lugar);
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(nome));
        // The scripted answer comes before the window, whose refused opening brings up the
        // question.
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        QCOMPARE(indicador(janela)->text(), QStringLiteral("🔒 Somente consulta"));
        QCOMPARE(naTela(indicador(janela)->toolTip()),
            QStringLiteral(
                "O consultório está aberto %1.\nEste computador só consulta: não altera nada nem envia "
                "avisos.\nClique para abrir aqui (o outro computador fica só para consulta).")
                .arg(lugar));
    }

    void cliqueAbreAquiEEscondeOIndicador()
    {
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        // Reading the list also empties it; this drops the question from the start so that the
        // check at the end sees only boxes raised by the click.
        Caixa::mostradas();

        servidor.concederCracha();
        indicador(janela)->click();
        // No QTRY here: the click is expected to finish the whole takeover, reply included, before
        // it returns.
        QVERIFY(!indicador(janela)->isVisibleTo(&janela));
        QCOMPARE(janela.statusBar()->currentMessage(),
            QStringLiteral("O consultório foi aberto neste computador."));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void tomadaRecusadaNaoMostraMensagem()
    {
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        Caixa::mostradas();

        // Only the second opening fails this way; the first was refused because another computer
        // held the badge. The indicator must stay, and the failure shows in one box with the
        // status bar left empty.
        servidor.quandoAbrir(ServidorApiTeste::erro(500, QStringLiteral("falha")));
        indicador(janela)->click();
        QVERIFY(indicador(janela)->isVisibleTo(&janela));
        QVERIFY(janela.statusBar()->currentMessage().isEmpty());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.startsWith(
            QStringLiteral("Não foi possível abrir o consultório neste computador.")));
    }

    // The badge is released last: when the server hears of it, the window's
    // place is saved, today's copy made and the temporary folder gone.
    void fechamentoSoltaOCrachaPorUltimo()
    {
        servidor.concederCracha();
        // The starting values are ones the final checks reject, so a handler that never ran cannot
        // pass for a good close.
        QRect guardadaAoSoltar;
        QStringList copiasAoSoltar;
        bool temporariaAoSoltar = true;
        // The handler writes to this test's locals by reference, so its route must not outlive the
        // test; init() clears the routes before the next one.
        servidor.quandoTratar("POST", ServidorApiTeste::kFechar, [&](const ServidorHttpTeste::Pedido&) {
            const CfgApp cfg = CfgApp::carregar();
            guardadaAoSoltar = QRect(cfg.janelaPosX, cfg.janelaPosY, cfg.janelaLargura, cfg.janelaAltura);
            copiasAoSoltar = QDir(AmbienteTeste::pastaDados() + QStringLiteral("/db-backup"))
                                 .entryList({ QStringLiteral("db-*.db") }, QDir::Files);
            temporariaAoSoltar = QFileInfo::exists(Documentos::pastaTemporaria());
            return ServidorHttpTeste::Resposta::json(200, {});
        });
        MainWindow janela;
        janela.show();
        QTRY_VERIFY(Sessao::detalhe::estado().titular);
        janela.setGeometry(QRect(15, 25, 500, 400));
        // Created on purpose: if the folder had never existed, finding it gone would prove
        // nothing.
        QDir().mkpath(Documentos::pastaTemporaria());
        QVERIFY(janela.close());
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kFechar).size(), 1);
        // setGeometry() places the area inside the frame while pos() includes the frame, so the
        // saved position is compared with pos() and not with 15, 25; the size has no such
        // difference.
        QCOMPARE(guardadaAoSoltar, QRect(janela.pos(), QSize(500, 400)));
        // Counts every copy in the folder, including one left by an earlier test's close, so a
        // second file for the same day would fail.
        QCOMPARE(copiasAoSoltar.size(), 1);
        QVERIFY(!temporariaAoSoltar);
    }

    // A registration still owed to the server goes soon after the start and
    // again at a day rollover, never without a token.
    void cadastroPendenteReenviado()
    {
        servidor.concederCracha();
        servidor.quandoEnviarCadastro(ServidorHttpTeste::Resposta::json(200, {}));
        servidor.quandoBuscarCadastro(ServidorHttpTeste::Resposta::json(200, {}));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, 'Ana')")));
        CadastroServidor::marcarPendente();
        // Late evening, so the next step to 3:00 on the 5th moves only five hours yet changes the
        // date: the resend must follow the calendar day, not 24 elapsed hours.
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        // The intervals are shared by all windows; the constructor takes the short value, and the
        // defaults return right after it.
        MainWindow::intervalos().cadastroMs = 20;
        MainWindow janela;
        MainWindow::intervalos() = MainWindow::Intervalos();
        const auto metodos = [this] {
            QList<QByteArray> m;
            for (const ServidorHttpTeste::Pedido& p : servidor.pedidosPara(ServidorApiTeste::kCadastro))
                m << p.metodo;
            // Sorted so the comparison does not depend on arrival order; repeats are kept, so an
            // extra request shows up as a longer list.
            std::sort(m.begin(), m.end());
            return m;
        };
        // Sent, and the profession read back.
        QTRY_COMPARE(metodos(), QList<QByteArray>({ "GET", "PUT" }));

        CadastroServidor::marcarPendente();
        servidor.limparPedidos();
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(3, 0)));
        // Called by name through the meta-object, which returns false if the window has no such
        // invokable method.
        QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        QTRY_COMPARE(metodos(), QList<QByteArray>({ "GET", "PUT" }));

        ServidorApiTeste::usarToken(QString());
        CadastroServidor::marcarPendente();
        servidor.limparPedidos();
        // Again a new day with a registration pending, so the missing token is the only thing left
        // to hold the request back.
        Relogio::fixar(QDateTime(QDate(2024, 3, 6), QTime(3, 0)));
        QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        // An absence cannot be polled for, so the loop simply runs for a while to give a wrong
        // request time to arrive.
        QTest::qWait(100);
        QVERIFY(servidor.pedidosPara(ServidorApiTeste::kCadastro).isEmpty());
        ServidorApiTeste::usarToken(QStringLiteral("token-de-teste"));
        Relogio::liberar();
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowCracha)
#include "tst_mainwindow_cracha.moc"
