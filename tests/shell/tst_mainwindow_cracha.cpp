// The main window and the badge: asked for when the window is built, shown in
// the status bar while another computer holds it, taken over from there,
// released when the window closes.
#include "support/AmbienteTeste.h"
#include "support/ServidorApiTeste.h"

#include "db/DbLocal.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>

namespace {

// What a tooltip shows on screen, as Qt reads it.
QString naTela(const QString& dica)
{
    QTextDocument doc;
    if (Qt::mightBeRichText(dica))
        doc.setHtml(dica);
    else
        doc.setPlainText(dica);
    return doc.toPlainText();
}

} // namespace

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
        ServidorApiTeste::usarToken(QStringLiteral("token-de-teste"));
    }

    void init()
    {
        Sessao::detalhe::zerar(); // a program that just started
        servidor.limparRotas();
        servidor.limparPedidos();
        Caixa::limpar();
    }

    void abreAoConstruirEFechaAoSair()
    {
        servidor.concederCracha();
        MainWindow janela;
        QTRY_VERIFY(Sessao::detalhe::estado().titular);
        QCOMPARE(servidor.pedidosPara(ServidorApiTeste::kAbrir).size(), 1);
        QVERIFY(!indicador(janela)->isVisibleTo(&janela));

        QVERIFY(janela.close());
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
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        QCOMPARE(indicador(janela)->text(), QStringLiteral("🔒 Somente consulta"));
        QCOMPARE(naTela(indicador(janela)->toolTip()),
            QStringLiteral("O consultório está aberto %1.\nEste computador só consulta: não altera nada nem envia "
                           "avisos.\nClique para abrir aqui (o outro computador fica só para consulta).")
                .arg(lugar));
    }

    void cliqueAbreAquiEEscondeOIndicador()
    {
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        Caixa::mostradas();

        servidor.concederCracha();
        indicador(janela)->click();
        QVERIFY(!indicador(janela)->isVisibleTo(&janela));
        QCOMPARE(janela.statusBar()->currentMessage(), QStringLiteral("O consultório foi aberto neste computador."));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void tomadaRecusadaNaoMostraMensagem()
    {
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        Caixa::mostradas();

        servidor.quandoAbrir(ServidorApiTeste::erro(500, QStringLiteral("falha")));
        indicador(janela)->click();
        QVERIFY(indicador(janela)->isVisibleTo(&janela));
        QVERIFY(janela.statusBar()->currentMessage().isEmpty());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral("Não foi possível abrir o consultório neste computador.")));
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowCracha)
#include "tst_mainwindow_cracha.moc"
