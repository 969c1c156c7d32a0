// The main window and the badge: asked for when the window is built, shown in
// the status bar while another computer holds it, released when it closes.
#include "support/AmbienteTeste.h"
#include "support/ServidorApiTeste.h"

#include "db/DbLocal.h"
#include "server/SessaoEstado.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QLabel>

class TesteMainWindowCracha : public QObject {
    Q_OBJECT

    ServidorApiTeste servidor;

    QLabel* indicador(MainWindow& janela)
    {
        return janela.findChild<QLabel*>(QStringLiteral("somenteConsulta"));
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

    void outroComputadorMostraSomenteConsulta()
    {
        servidor.quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        Caixa::responder(QStringLiteral("Só consultar"));
        MainWindow janela;
        QTRY_VERIFY(indicador(janela)->isVisibleTo(&janela));
        QCOMPARE(indicador(janela)->text(), QStringLiteral("🔒 Somente consulta"));
    }
};

ORVELA_TESTE_MAIN(TesteMainWindowCracha)
#include "tst_mainwindow_cracha.moc"
