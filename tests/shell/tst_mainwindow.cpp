// The main window frame: saved geometry, the left menu, pages in the content
// area, the status bar, the day rollover and the close sequence.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "nfse/NfseConfig.h"
#include "notices/AvisosFalhas.h"
#include "notices/HistoricoAvisosView.h"
#include "records/Documentos.h"
#include "shell/MainWindow.h"
#include "shell/PainelConfiguracoes.h"
#include "shell/PainelInicial.h"
#include "ui/AuthSistema.h"
#include "ui/Caixa.h"
#include "ui/Tema.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The tests that list finished copies and those that block the copy both build their paths from
// this folder.
QString pastaBackup()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
}

// Names come sorted, and a folder that does not exist yet gives an empty list, so a test can state
// that no copy was made. The name of a copy in progress ends in .tmp and does not match the
// filter.
QStringList copiasDiarias()
{
    return QDir(pastaBackup()).entryList({ QStringLiteral("db-*.db") }, QDir::Files, QDir::Name);
}

// The slot is looked up by name at run time, so it needs no public access, and a misspelt name
// fails with that name as the message. The call is direct within the same thread: its effects can
// be checked on return. A failed QVERIFY2 leaves only this helper, and the calling test goes on
// with the failure recorded.
void invocar(MainWindow& janela, const char* slot)
{
    QVERIFY2(QMetaObject::invokeMethod(&janela, slot), slot);
}

// With no entry checked this gives an empty string, so a comparison fails showing the expected
// text instead of reading a null pointer.
QString textoMarcado(MainWindow& janela)
{
    QPushButton* b = Telas::entradaMarcada(&janela);
    return b ? b->text() : QString();
}

} // namespace

// Each test, and each row of a _data function, runs between its own init() and cleanup(): the
// database is opened, the window is built on the stack, and its destructor runs before the data is
// cleared. What a window must find at its start (saved geometry, clock, configuration) therefore
// has to be set up before the MainWindow line. Most steps go through button clicks, slots called
// by name or the fixed clock, and the results are read from the widgets, the database, the backup
// folder, the log and the message boxes recorded by Caixa.
class TesteMainWindow : public QObject {
    Q_OBJECT

private slots:
    // A failure here keeps the test itself from running, so no window is built over a database
    // that did not open. Several tests compare the exact number of boxes shown without clearing
    // them first, so none may be left from the test before.
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Caixa::limpar();
    }
    // This runs after a failed test too, so a test can fix the clock and return early without
    // passing its time on to the next one.
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Only rows marked as national are counted, so holidays of another kind would not change the
    // 14.
    void feriadosNacionaisSemeadosAoConstruir()
    {
        MainWindow janela;
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nacional = 1")).toInt(),
            14);
    }

    // A first start has no saved place: the window system puts the window.
    // Only a position with both coordinates at 0 or more is a saved one.
    void posicaoGuardada_data()
    {
        // The row 0, -1 tells "both coordinates" from "x alone": x passes, y does not, and the
        // window must stay unplaced. The row 0, 0 guards the other edge, where zero is a real
        // position and not an absent one.
        QTest::addColumn<QPoint>("guardada");
        QTest::addColumn<bool>("move");
        QTest::newRow("primeiro início") << QPoint(-1, -1) << false;
        QTest::newRow("canto 0, 0") << QPoint(0, 0) << true;
        QTest::newRow("x 0 e y -1") << QPoint(0, -1) << false;
        QTest::newRow("no meio") << QPoint(30, 40) << true;
    }
    void posicaoGuardada()
    {
        QFETCH(QPoint, guardada);
        QFETCH(bool, move);
        // The geometry is written before the window exists because the constructor is what applies
        // it. The size is the same in every row: it has to be restored even when the position is
        // not.
        CfgApp::salvarJanela(guardada.x(), guardada.y(), 500, 400);
        MainWindow janela;
        // Qt sets WA_Moved when code places a widget, so the attribute tells a window that was
        // positioned from one left to the window system. In the second case the position itself is
        // not compared.
        QCOMPARE(janela.testAttribute(Qt::WA_Moved), move);
        if (move)
            QCOMPARE(janela.pos(), guardada);
        QCOMPARE(janela.size(), QSize(500, 400));
    }

    // A saved size or place the screen cannot hold (a smaller screen than the
    // one it was saved on) is brought inside the free area; a size no window
    // can have gives the default size, itself fitted to the screen.
    void geometriaQueNaoCabeEntraNaTela_data()
    {
        // The QRect only carries four saved numbers and need not be a valid rectangle: width() and
        // height() give back the values put in, zero and negative ones included.
        QTest::addColumn<QRect>("guardada");
        QTest::newRow("banco novo") << QRect(-1, -1, 1024, 768);
        QTest::newRow("alta demais, sem posição") << QRect(-1, -1, 700, 5000);
        QTest::newRow("larga e alta demais") << QRect(0, 0, 5000, 5000);
        QTest::newRow("posição fora da tela") << QRect(3000, 2000, 400, 300);
        QTest::newRow("posição negativa") << QRect(-900, -700, 400, 300);
        QTest::newRow("tamanho zero") << QRect(10, 10, 0, 0);
        QTest::newRow("tamanho negativo") << QRect(10, 10, -300, -200);
    }
    void geometriaQueNaoCabeEntraNaTela()
    {
        QFETCH(QRect, guardada);
        CfgApp::salvarJanela(guardada.x(), guardada.y(), guardada.width(), guardada.height());
        MainWindow janela;
        const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
        // The height must stay strictly below the free area while the width may fill it. On an 800
        // x 600 screen the row 700 x 5000 has to end up lower than 600.
        QVERIFY(janela.height() < livre.height());
        QVERIFY(janela.width() <= livre.width());
        // The lower bound catches a zero or negative saved size that got through as a tiny window
        // instead of being replaced by the default.
        QVERIFY(janela.width() > 200 && janela.height() > 200);
        // Rows with a negative coordinate have no saved place, so nothing is asked of their
        // position. A place such as 3000, 2000 counts as saved and has to be moved until the whole
        // window lies inside the free area.
        if (guardada.x() >= 0 && guardada.y() >= 0)
            QVERIFY(livre.contains(QRect(janela.pos(), janela.size())));
        // A usable width is kept exactly even if another value had to change: 700 stays 700 when
        // the height of 5000 is cut. Widths of 1024 or 5000 on an 800 pixel screen skip this
        // check.
        if (guardada.width() > 0 && guardada.width() <= livre.width())
            QCOMPARE(janela.width(), guardada.width());
    }

    // The close is started through the callable that antesDeAtualizar() returns, not through
    // close(). It must return true with the window hidden, the geometry saved, the copy made and
    // the temporary folder gone, all without a message box.
    void fechamentoGuardaAJanelaECopia()
    {
        // Sizes that fit the test screen (800 x 600 offscreen).
        CfgApp::salvarJanela(30, 40, 600, 450);
        {
            MainWindow janela;
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            // The new size and place differ from the ones saved at the top, so the comparison
            // after the close cannot pass on the old values.
            janela.resize(640, 480);
            janela.move(20, 25);

            // The subfolder makes the temporary folder non-empty, so its removal has to include
            // the contents.
            QDir().mkpath(Documentos::pastaTemporaria() + QStringLiteral("/aberto"));
            // The clock is fixed just before the close so that the name of the copy is known: day
            // 05, then 18h45.
            Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(18, 45)));
            // The first pair of parentheses gets the callable, the second one runs it.
            QVERIFY(janela.antesDeAtualizar()());
            QVERIFY(!janela.isVisible());
        }
        // The configuration is read again from storage, after the window is destroyed, so it shows
        // what was really written.
        const CfgApp cfg = CfgApp::carregar();
        QCOMPARE(QRect(cfg.janelaPosX, cfg.janelaPosY, cfg.janelaLargura, cfg.janelaAltura),
            QRect(20, 25, 640, 480));
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-18h45.db") });
        QVERIFY(!QFileInfo::exists(Documentos::pastaTemporaria()));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // A failed copy must not keep the window open. close() returns true only when the close was
    // accepted, and the user gets one warning box on the way.
    void fechamentoComCopiaFalhandoAvisaEFecha()
    {
        MainWindow janela;
        janela.show();
        // Something that cannot be removed holds the name the copy is written to.
        QVERIFY(QDir().mkpath(pastaBackup() + QStringLiteral("/db-copia-em-andamento.tmp/dentro")));
        // The expected warning has to be announced before the close that logs it. It also works as
        // a check: the test fails if the message never comes.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^DbBackup::executar falhou: ")));
        QVERIFY(janela.close());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Backup"));
        // Only the fixed start of the text is compared; what follows is the cause of the failure
        // and may vary.
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral(
            "Não foi possível gerar o backup automático do banco de dados:\nFalha ao gerar backup: ")));
    }

    // The window starts at 22:00 on the 4th and the periodic slot is called by hand. The ticks at
    // 23:55, 00:00 and 02:55 make no copy, the one at 03:00 on the 5th makes it, and those at
    // 03:05 and 23:00 on the same day add nothing.
    void viradaDoDia()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        // The clock is set before the slot runs, because the slot decides by the time it reads.
        // The day is always one of March 2024.
        const auto tique = [&](int dia, int hora, int minuto) {
            Relogio::fixar(QDateTime(QDate(2024, 3, dia), QTime(hora, minuto)));
            invocar(janela, "tarefasPeriodicas");
        };
        RegistroLog log;
        tique(4, 23, 55);
        tique(5, 0, 0);
        tique(5, 2, 55); // a new date, but the small hours still belong to yesterday
        QCOMPARE(copiasDiarias(), QStringList());
        tique(5, 3, 0);
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-03h00.db") });
        tique(5, 3, 5); // once a day
        tique(5, 23, 0);
        // The name carries the time, so a second copy would not overwrite the first but appear
        // beside it, for example as db-05-23h00.db.
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-03h00.db") });
        // The whole filtered list is compared, not just searched, so a rollover logged twice would
        // fail.
        QCOMPARE(log.linhas().filter(QStringLiteral("virada do dia (sistema aberto)")),
            QStringList { QStringLiteral("[MainWindow] virada do dia (sistema aberto): 05/03/2024") });
        // The cloud backup is tried too; switched off here, it says so in the log.
        QTRY_COMPARE(log.linhas().filter(QStringLiteral("backup na nuvem")),
            QStringList {
                QStringLiteral("[MainWindow] backup na nuvem da virada do dia: O backup na nuvem não "
                               "está ativado neste computador.") });
    }

    // Started in the small hours: the construction already counts as today's
    // rollover, so 03:00 that day does nothing.
    void iniciadoDeMadrugadaSoViraNoDiaSeguinte()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(2, 0)));
        MainWindow janela;
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(3, 5)));
        invocar(janela, "tarefasPeriodicas");
        QCOMPARE(copiasDiarias(), QStringList());
        // The next rollover comes on the following date. The copy is named after the time of the
        // tick that made it, 03h01, and not after the 03:00 limit.
        Relogio::fixar(QDateTime(QDate(2024, 3, 6), QTime(3, 1)));
        invocar(janela, "tarefasPeriodicas");
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-06-03h01.db") });
    }

    // The copy is blocked in the same way as in the close test, but here the failure only goes to
    // the log: a rollover must not put a box over the open program.
    void viradaComCopiaFalhandoRegistraESegue()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        QVERIFY(QDir().mkpath(pastaBackup() + QStringLiteral("/db-copia-em-andamento.tmp/dentro")));
        RegistroLog log;
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(3, 0)));
        invocar(janela, "tarefasPeriodicas");
        QVERIFY(log.contem(
            QStringLiteral("[MainWindow] backup local da virada do dia falhou: Falha ao gerar backup")));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // Soon after the start, the tax-reform notice of the invoices is
    // considered once, over the window.
    void avisoDaReformaLogoAposAbrir()
    {
        // The date and a configuration with a certificate file are in place before the window is
        // built, because they are the conditions under which this test expects the notice.
        Relogio::fixar(QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = QStringLiteral("/tmp/a1.pfx");
        QVERIFY(c.salvar());
        // intervalos() gives a reference to values shared by all windows. The short delay has to
        // be set before the construction and is put back right after it, so windows built by later
        // tests get the normal delays. This relies on the constructor having read the value by
        // then.
        MainWindow::intervalos().avisoReformaMs = 20;
        MainWindow janela;
        MainWindow::intervalos() = MainWindow::Intervalos();
        // The answer is prepared before the event loop runs. The notice depends on a timer, so it
        // cannot open before the QTRY_VERIFY below starts processing events.
        Caixa::responder(QStringLiteral("Depois"));
        QStringList titulos;
        // Titles are added up over the calls, so each box must be handed over by mostradas() only
        // once. If it came again, the second call to olhar() would list the same title twice.
        const auto olhar = [&titulos] {
            for (const Caixa::Registro& c : Caixa::mostradas())
                titulos << c.titulo;
            return !titulos.isEmpty();
        };
        QTRY_VERIFY(olhar());
        // 60 ms is three times the shortened delay of 20 ms, enough for a timer that repeats to
        // show a second box.
        QTest::qWait(60);
        olhar();
        QCOMPARE(titulos, QStringList(QStringLiteral("Nota fiscal — reforma tributária")));
    }

    // Children are listed in the order they were added, and hidden ones are included, so "Fale
    // conosco" appears here although the user does not see it yet. The search stays inside the
    // menu panel because the home page has buttons with some of the same texts.
    void menuNaOrdemDaTabela()
    {
        MainWindow janela;
        QStringList textos;
        for (QPushButton* b :
            janela.findChild<QWidget*>(QStringLiteral("painelMenu"))->findChildren<QPushButton*>())
            textos << b->text();
        QCOMPARE(textos,
            QStringList(
                { "Início", "Agenda do Dia", "Agenda Semanal", "Pacientes", "Financeiro", "Avisos Enviados",
                    "Discussões", "Fale conosco", "Avisos da equipe", "Modelos", "Configurações", "Sair" }));
        QStringList secoes;
        // This takes all labels of the panel, so the two name lines at the top come before the
        // section headings.
        for (QLabel* l : janela.findChild<QWidget*>(QStringLiteral("painelMenu"))->findChildren<QLabel*>())
            secoes << l->text();
        QCOMPARE(secoes, QStringList({ "Orvela", "por Dolvek", "DIA A DIA", "COMUNICAÇÃO", "DOCUMENTOS" }));
        QCOMPARE(textoMarcado(janela), QStringLiteral("Início"));
    }

    // Pages not in the program yet leave their entries disabled; the support
    // entry waits hidden for the news check.
    void entradasDoMenu_data()
    {
        // "marcavel" says whether the entry can stay checked. "Modelos" and "Sair" cannot: one
        // opens a dialog over the page, the other closes the window, and neither becomes the
        // current page.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("marcavel");
        QTest::addColumn<bool>("habilitado");
        QTest::addColumn<bool>("visivel");
        QTest::addColumn<QString>("dica");
        QTest::newRow("início") << "Início" << true << true << true << "";
        QTest::newRow("agenda do dia") << "Agenda do Dia" << true << true << true << "";
        QTest::newRow("agenda semanal") << "Agenda Semanal" << true << true << true << "";
        QTest::newRow("pacientes") << "Pacientes" << true << true << true << "";
        QTest::newRow("financeiro") << "Financeiro" << true << true << true << "";
        QTest::newRow("avisos enviados")
            << "Avisos Enviados" << true << true << true
            << "Avisos enviados para os pacientes - lembrete de consultas e débitos";
        QTest::newRow("discussões") << "Discussões" << true << true << true
                                    << "Grupo de Discussões: troca de experiências entre os profissionais";
        QTest::newRow("fale conosco") << "Fale conosco" << true << true << false
                                      << "Fale com a equipe do Orvela: dúvidas, problemas, sugestões";
        QTest::newRow("avisos da equipe") << "Avisos da equipe" << false << true << true
                                          << "Avisos da equipe do Orvela: manutenções, novidades...";
        QTest::newRow("configurações")
            << "Configurações" << true << true << true
            << "Meu Cadastro, tipos de atendimento, expediente, login e senha, tema...";
        QTest::newRow("modelos") << "Modelos" << false << true << true
                                 << "Modelos de documentos: declaração, atestado, recibo, laudo...";
        QTest::newRow("sair") << "Sair" << false << true << true << "";
    }
    void entradasDoMenu()
    {
        QFETCH(QString, texto);
        QFETCH(bool, marcavel);
        QFETCH(bool, habilitado);
        QFETCH(bool, visivel);
        QFETCH(QString, dica);
        MainWindow janela;
        QPushButton* b = Telas::botao(&janela, texto);
        QVERIFY(b);
        QCOMPARE(b->isCheckable(), marcavel);
        QCOMPARE(b->isEnabled(), habilitado);
        // isVisibleTo() tells whether the entry would be seen if the window were shown. The window
        // is not shown in this test, so isVisible() would be false for every row.
        QCOMPARE(b->isVisibleTo(&janela), visivel);
        QCOMPARE(b->toolTip(), dica);
        QCOMPARE(b->iconSize(), QSize(20, 20));
        QVERIFY(!b->icon().isNull());
    }

    // The page asked for is built while the old one is still shown; the old
    // one is hidden at once and deleted when control returns to the loop.
    void paginaTrocadaSomeNaHoraESaiDepois()
    {
        MainWindow janela;
        janela.show();
        // A QPointer turns null when its widget is deleted, which lets the test tell a page that
        // is only hidden from one that is gone.
        QPointer<QWidget> inicio = janela.telaAtual();
        QVERIFY(qobject_cast<PainelInicial*>(inicio.data()));
        Telas::botao(&janela, QStringLiteral("Agenda Semanal"))->click();
        QPointer<QWidget> primeira = janela.telaAtual();
        // Comparing addresses is reliable here because the old page still exists, so the new one
        // cannot have been given the same memory.
        QVERIFY(primeira && primeira != inicio);
        // The late deletion matters when the click comes from a button inside the old page: the
        // button has to outlive its own click handler.
        QVERIFY(!inicio.isNull() && !inicio->isVisible());

        // The same entry again builds a new page.
        Telas::botao(&janela, QStringLiteral("Agenda Semanal"))->click();
        QVERIFY(janela.telaAtual() != primeira);
        QVERIFY(!primeira->isVisible());
        QCOMPARE(textoMarcado(janela), QStringLiteral("Agenda Semanal"));

        // The test function does not return to an event loop here, so the pending deletions are
        // carried out by hand. A null receiver means those of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(inicio.isNull());
        QVERIFY(primeira.isNull());
        // Only direct children are counted, since the page has widgets of its own. One left means
        // that no replaced page stays behind in the area.
        QCOMPARE(janela.findChild<QWidget*>(QStringLiteral("areaConteudo"))
                     ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                     .size(),
            1);
    }

    // The content area only holds the page: a click on the page's
    // background keeps the focus in the field being typed in.
    void cliqueNoFundoDaPaginaMantemOFoco()
    {
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QWidget* pagina = janela.telaAtual();
        QVERIFY(pagina);
        auto* campo = new QLineEdit(pagina);
        // A child added to a parent that is already shown stays hidden until show() is called, and
        // a hidden field cannot take the focus.
        campo->show();
        campo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), campo);
        QWidget* fundo = janela.findChild<QWidget*>(QStringLiteral("areaConteudo"));
        // The point lies 2 pixels inside the bottom right corner, and the click is sent straight
        // to the content area. If that widget accepted focus by click, the field would lose it
        // here.
        QTest::mouseClick(fundo, Qt::LeftButton, {}, QPoint(fundo->width() - 2, fundo->height() - 2));
        QCOMPARE(QApplication::focusWidget(), campo);
    }

    // The settings' pages keep "Configurações" checked; leaving them brings
    // the home panel back with "Início" checked.
    void paginasDasConfiguracoes_data()
    {
        // These pages have no menu entry of their own, so the slots are called by name.
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("serviços") << QByteArray("abrirAtendimentos");
        QTest::newRow("expediente") << QByteArray("abrirCfgAgenda");
        QTest::newRow("meu cadastro") << QByteArray("abrirMeuCadastro");
    }
    void paginasDasConfiguracoes()
    {
        QFETCH(QByteArray, slot);
        MainWindow janela;
        invocar(janela, slot.constData());
        QCOMPARE(textoMarcado(janela), QStringLiteral("Configurações"));
        // Invoking the signal by name makes the page ask to be closed, whatever its class. The
        // home panel is already the current page when the call returns.
        QVERIFY(QMetaObject::invokeMethod(janela.telaAtual(), "solicitarFechar"));
        QVERIFY(qobject_cast<PainelInicial*>(janela.telaAtual()));
        QCOMPARE(textoMarcado(janela), QStringLiteral("Início"));
    }

    // The reminder history comes from the menu and goes back home.
    void avisosEnviados()
    {
        MainWindow janela;
        Telas::botao(&janela, QStringLiteral("Avisos Enviados"))->click();
        QVERIFY(qobject_cast<HistoricoAvisosView*>(janela.telaAtual()));
        QCOMPARE(textoMarcado(janela), QStringLiteral("Avisos Enviados"));
        Telas::botao(janela.telaAtual(), QStringLiteral("Voltar"))->click();
        QVERIFY(qobject_cast<PainelInicial*>(janela.telaAtual()));
        QCOMPARE(textoMarcado(janela), QStringLiteral("Início"));
    }

    // Leaving the registration page shows the ID Sistema its first save drew.
    void meuCadastroAtualizaOIdAoSair()
    {
        MainWindow janela;
        auto* rotulo = janela.findChild<QLabel*>(QStringLiteral("labelIdSistema"));
        QCOMPARE(rotulo->text(), QStringLiteral("ID Sistema: (cadastro pendente)"));
        invocar(janela, "abrirMeuCadastro");
        // The row is written straight to the database while the page is open, in place of a save.
        // The label was filled when the window was built, so only a refresh on leaving the page
        // can show the new ID.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, id_sistema) VALUES (1, 'K7M2Q9X4B1ZP')")));
        QVERIFY(QMetaObject::invokeMethod(janela.telaAtual(), "solicitarFechar"));
        QCOMPARE(rotulo->text(), QStringLiteral("ID Sistema: K7M2Q9X4B1ZP"));
        // The copy button appears together with the ID; with a pending registration there is
        // nothing to copy.
        QVERIFY(janela.findChild<QToolButton*>(QStringLiteral("botaoCopiarId"))->isVisibleTo(&janela));
    }

    // A page opened takes the keyboard at once: the focus is in its first
    // field, not left on the menu button.
    void paginaAbreComOFocoNoPrimeiroCampo_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::newRow("pacientes") << QByteArray("abrirPacientes");
        QTest::newRow("serviços") << QByteArray("abrirAtendimentos");
        QTest::newRow("agenda semanal") << QByteArray("abrirAgendaSemanal");
        QTest::newRow("agenda do dia") << QByteArray("abrirAgendaDia");
        QTest::newRow("financeiro") << QByteArray("abrirFinanceiro");
        QTest::newRow("expediente") << QByteArray("abrirCfgAgenda");
        QTest::newRow("meu cadastro") << QByteArray("abrirMeuCadastro");
    }
    void paginaAbreComOFocoNoPrimeiroCampo()
    {
        QFETCH(QByteArray, slot);
        MainWindow janela;
        janela.show();
        // Qt reports no focus widget while no window of the program is active, so the check would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        invocar(janela, slot.constData());
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco);
        // The focus is checked right after the slot, without waiting. On failure the message names
        // the class of the widget that holds it.
        QVERIFY2(janela.telaAtual()->isAncestorOf(foco), foco->metaObject()->className());
    }

    // Dialogs open over the page shown and never stay checked.
    void modelosAbreOEditorSemMudarDePagina()
    {
        MainWindow janela;
        Telas::botao(&janela, QStringLiteral("Pacientes"))->click();
        QWidget* pagina = janela.telaAtual();
        QString titulo;
        // The closer is prepared before the click because a modal dialog runs its own loop inside
        // click(), which returns only after the dialog is closed. The text kept is the class name,
        // not the window title.
        Telas::fecharModal([&titulo](QWidget* w) { titulo = w->metaObject()->className(); });
        Telas::botao(&janela, QStringLiteral("Modelos"))->click();
        QCOMPARE(titulo, QStringLiteral("ModelosDocumentoDialog"));
        QCOMPARE(textoMarcado(janela), QStringLiteral("Pacientes"));
        // The same pointer is required: the page under the dialog must not be rebuilt, even as an
        // equal one.
        QCOMPARE(janela.telaAtual(), pagina);
    }

    // A changed login is confirmed; a refused change says only why.
    void alterarLoginESenha_data()
    {
        QTest::addColumn<QString>("senhaDigitada");
        QTest::addColumn<QString>("loginFinal");
        QTest::addColumn<QString>("titulo");
        // Every password field gets the same text, so in this row the new password equals the old
        // one and only the login changes, from "ana" to "bia". In the other row the current
        // password does not match and the login stays "ana".
        QTest::newRow("senha atual certa") << "s3nha-antiga"
                                           << "bia"
                                           << "Sucesso";
        QTest::newRow("senha atual errada") << "errada"
                                            << "ana"
                                            << "Senha atual incorreta";
    }
    void alterarLoginESenha()
    {
        QFETCH(QString, senhaDigitada);
        QFETCH(QString, loginFinal);
        QFETCH(QString, titulo);
        QVERIFY(AuthSistema::definirLoginSenha(QStringLiteral("ana"), QStringLiteral("s3nha-antiga")));
        MainWindow janela;
        // The dialog types the new login, and the same text in every password field.
        qputenv("ORVELA_CAIXAS_AUTOMATICAS", "1");
        qputenv("ORVELA_LOGIN_AUTOMATICO", "bia");
        qputenv("ORVELA_SENHA_AUTOMATICA", senhaDigitada.toUtf8());
        invocar(janela, "abrirAlterarLoginSenha");
        // The variables are removed before anything is checked, so a failed check cannot leave
        // them set for the dialogs of later tests.
        qunsetenv("ORVELA_CAIXAS_AUTOMATICAS");
        qunsetenv("ORVELA_LOGIN_AUTOMATICO");
        qunsetenv("ORVELA_SENHA_AUTOMATICA");
        QCOMPARE(AuthSistema::loginAtual(), loginFinal);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, titulo);
        if (titulo == QLatin1String("Sucesso"))
            QCOMPARE(caixas.first().texto, QStringLiteral("Login e senha atualizados com sucesso!"));
    }

    void sairFechaAJanela()
    {
        MainWindow janela;
        janela.show();
        Telas::botao(&janela, QStringLiteral("Sair"))->click();
        QVERIFY(!janela.isVisible());
        // The clock is not fixed here, so the name of the copy is unknown and only the number of
        // files is compared.
        QVERIFY(copiasDiarias().size() == 1);
    }

    void barraDeStatusNaOrdem()
    {
        MainWindow janela;
        janela.show();
        const QStringList ordem { "labelLembreteBackup", "botaoConvites", "botaoForum", "botaoSuporte",
            "botaoAvisosEquipe", "botaoNotasPendentes", "botaoFalhas", "labelIdSistema", "botaoCopiarId",
            "botaoSomenteConsulta", "botaoAlteracoesCelular" };
        // Hidden widgets have no place on screen yet: the order is that of their addition.
        QStringList naBarra;
        // The bar may have other direct children, so only the names in the list are kept, in the
        // order they are found.
        for (QWidget* w : janela.statusBar()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (ordem.contains(w->objectName()))
                naBarra << w->objectName();
        QCOMPARE(naBarra, ordem);
        for (const QString& nome : ordem) {
            // The lookup is by type as well as name: it gives null for the two labels, which skips
            // them. isHidden() looks at the state of the button itself, so it is meaningful
            // although the window is shown.
            if (auto* b = janela.findChild<QToolButton*>(nome)) {
                QVERIFY2(b->isHidden(), qPrintable(nome));
                QVERIFY(b->autoRaise());
                QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            }
        }
        auto* lembrete = janela.findChild<QLabel*>(QStringLiteral("labelLembreteBackup"));
        // The tooltip is HTML, so the folder has to be compared in its escaped form, with the
        // separators of the platform. A folder name with an ampersand would not be found
        // otherwise.
        QVERIFY(
            lembrete->toolTip().contains(QDir::toNativeSeparators(DbLocal::pastaDados()).toHtmlEscaped()));
    }

    void idSistema_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("copiado");
        // An invalid QVariant means that no row is inserted at all. The next row of the table
        // holds a valid QVariant with a null string, which inserts a registration without an ID.
        // Both must look the same to the user.
        QTest::newRow("sem cadastro") << QVariant() << "ID Sistema: (cadastro pendente)"
                                      << "";
        QTest::newRow("cadastro sem id") << QVariant(QString()) << "ID Sistema: (cadastro pendente)"
                                         << "";
        QTest::newRow("com espaços") << QVariant(QStringLiteral("  AB12CD34EF56 "))
                                     << "ID Sistema: AB12CD34EF56"
                                     << "AB12CD34EF56";
    }
    void idSistema()
    {
        QFETCH(QVariant, guardado);
        QFETCH(QString, texto);
        QFETCH(QString, copiado);
        if (guardado.isValid())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meu_cadastro (id, id_sistema) VALUES (1, ?)"), { guardado }));
        // A known text is put on the clipboard first, so the test can see that a click with no ID
        // leaves it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        MainWindow janela;
        auto* rotulo = janela.findChild<QLabel*>(QStringLiteral("labelIdSistema"));
        auto* copiar = janela.findChild<QToolButton*>(QStringLiteral("botaoCopiarId"));
        QCOMPARE(rotulo->text(), texto);
        QCOMPARE(copiar->isVisibleTo(&janela), !copiado.isEmpty());
        // click() works on a hidden button too, as long as it is enabled. The rows without an ID
        // therefore reach the handler and check that it copies nothing. With an ID, the copied
        // text is the trimmed one, without the label's prefix.
        copiar->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), copiado.isEmpty() ? QStringLiteral("antes") : copiado);
    }

    void agendaDoDiaPeloMenu()
    {
        MainWindow janela;
        QPushButton* agenda = Telas::botao(&janela, QStringLiteral("Agenda do Dia"));
        QVERIFY(agenda);
        agenda->click();
        QCOMPARE(QString::fromLatin1(janela.telaAtual()->metaObject()->className()),
            QStringLiteral("AgendaDiaView"));
        QVERIFY(agenda->isChecked());
        // The button is searched for inside the page, not the whole window. Closing the page this
        // way must move the check mark back to "Início".
        Telas::botao(janela.telaAtual(), QStringLiteral("Fechar"))->click();
        QVERIFY(Telas::botao(&janela, QStringLiteral("Início"))->isChecked());
    }
    // The question about failed notices comes on a tick at least 5 minutes
    // after this session's reminder run, over the active window only.
    void perguntaDosAvisosNoTique()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
        QSettings().remove(QStringLiteral("avisos/checagem_dia"));
        MainWindow janela;
        janela.show();
        janela.activateWindow();
        // The question needs an active window, so without this wait its absence on a tick would
        // prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // One entry in the reply is what makes the text read "1 aviso falhou." further down.
        AvisosFalhas::lerFalhas(200,
            QJsonObject { { QStringLiteral("falhas"),
                QJsonArray { QJsonObject { { QStringLiteral("aviso_id"), QStringLiteral("1") } } } } });
        // The result is dropped on purpose: boxes recorded so far are taken out, so the next check
        // sees only what the tick shows.
        Caixa::mostradas();
        // The two times lie just on either side of the limit. Counted from 09:00:00, this tick is
        // at 4 min 59 s and must ask nothing; the next one, at 5 min 1 s, must ask.
        Relogio::parar(QDateTime(QDate(2024, 3, 4), QTime(9, 4, 59)));
        invocar(janela, "tarefasPeriodicas");
        QVERIFY(Caixa::mostradas().isEmpty());
        Relogio::parar(QDateTime(QDate(2024, 3, 4), QTime(9, 5, 1)));
        invocar(janela, "tarefasPeriodicas");
        const QList<Caixa::Registro> vistas = Caixa::mostradas();
        QCOMPARE(vistas.size(), 1);
        QCOMPARE(vistas.first().titulo, QStringLiteral("Avisos aos pacientes"));
        QCOMPARE(vistas.first().texto, QStringLiteral("1 aviso falhou."));
        // The failures were given to AvisosFalhas directly, not to the window, so they do not go
        // away with it and are reset here.
        AvisosFalhas::detalhe::reiniciar();
    }

    // The rollover refreshes a home panel that is shown: its date moves on.
    void viradaDoDiaAtualizaOInicio()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        // The panel is taken once, before the rollover, and read again after it: the same object
        // has to be updated.
        auto* inicio = qobject_cast<PainelInicial*>(janela.telaAtual());
        QVERIFY(inicio);
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(3, 0)));
        QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        const QString cabecalho
            = Telas::textoSimples(inicio->findChild<QLabel*>(QStringLiteral("cabecalho"))->text());
        // Only the end of the heading is compared, so the text before the date is free to change.
        QVERIFY2(
            cabecalho.endsWith(QStringLiteral("terça-feira, 5 de março de 2024")), qPrintable(cabecalho));
    }

    // The settings panel's buttons open their pages with "Configurações"
    // still checked, or a dialog over it; a page that closes brings back a
    // home panel.
    void configuracoesAbremSuasPaginas_data()
    {
        // The button texts hold a title and a description joined by a line break, and buttons are
        // looked up by that text. A change to either line in the panel has to be repeated in these
        // rows.
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("pagina"); // the page shown after the click
        QTest::addColumn<QString>("dialogo"); // the modal dialog opened, if any
        QTest::newRow("registration") << "Meu Cadastro\nSeus dados, avisos aos pacientes, PIX e backup"
                                      << "MeuCadastro"
                                      << "";
        QTest::newRow("services")
            << "Tipos de atendimento\nSessões e serviços que você oferece, com duração e valor"
            << "MeusAtendimentos"
            << "";
        QTest::newRow("working hours") << "Expediente da agenda\nDias e horários de atendimento"
                                       << "CfgAgenda"
                                       << "";
        QTest::newRow("about") << "Sobre\nVersão do sistema e licenças"
                               << "PainelConfiguracoes"
                               << "SobreDialog";
        QTest::newRow("templates") << "Modelos de documentos\nDeclaração, atestado, recibo, laudo..."
                                   << "PainelConfiguracoes"
                                   << "ModelosDocumentoDialog";
        QTest::newRow("login") << "Login e senha\nTrocar o login e a senha de entrada no sistema"
                               << "PainelConfiguracoes"
                               << "LoginDialog";
        QTest::newRow("theme") << "Tema\nAlternar entre as cores do sistema"
                               << "PainelConfiguracoes"
                               << "";
        QTest::newRow("back home") << "Voltar ao início"
                                   << "PainelInicial"
                                   << "";
    }
    void configuracoesAbremSuasPaginas()
    {
        QFETCH(QString, botao);
        QFETCH(QString, pagina);
        QFETCH(QString, dialogo);
        MainWindow janela;
        QPushButton* configuracoes = Telas::botao(&janela, QStringLiteral("Configurações"));
        QVERIFY(configuracoes);
        configuracoes->click();
        QVERIFY(qobject_cast<PainelConfiguracoes*>(janela.telaAtual()));
        QVERIFY(configuracoes->isChecked());

        QString aberto;
        // The closer is prepared only for rows that expect a dialog. In the others "aberto" stays
        // empty and equals the empty expected name.
        if (!dialogo.isEmpty())
            Telas::fecharModal([&aberto](QWidget* w) { aberto = w->metaObject()->className(); });
        Telas::botao(janela.telaAtual(), botao)->click();
        QCOMPARE(aberto, dialogo);
        // One click from the initial theme must give the second of 15. The display name is asked
        // from Tema, so the test depends on the theme's key and not on its wording.
        if (QTest::currentDataTag() == QByteArray("theme"))
            QCOMPARE(janela.statusBar()->currentMessage(),
                QStringLiteral("Tema: %1 (2 de 15)").arg(Tema::nome(QStringLiteral("terracota"))));
        QCOMPARE(QString::fromLatin1(janela.telaAtual()->metaObject()->className()), pagina);
        // Only the row "back home" ends on the home panel, with "Início" checked. The others keep
        // "Configurações" checked, including those that never leave the settings panel.
        const bool inicio = pagina == QLatin1String("PainelInicial");
        QCOMPARE(configuracoes->isChecked(), !inicio);
        QCOMPARE(Telas::botao(&janela, QStringLiteral("Início"))->isChecked(), inicio);
        QVERIFY(Caixa::mostradas().isEmpty());

        // indexOfSignal() gives -1 for a class without this signal, so panels that cannot ask to
        // be closed skip the last step.
        if (janela.telaAtual()->metaObject()->indexOfSignal("solicitarFechar()") >= 0) {
            QVERIFY(QMetaObject::invokeMethod(janela.telaAtual(), "solicitarFechar"));
            QVERIFY(qobject_cast<PainelInicial*>(janela.telaAtual()));
            QVERIFY(Telas::botao(&janela, QStringLiteral("Início"))->isChecked());
        }
    }

    void atalhosDoInicio_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("menu"); // the menu entry checked with it
        QTest::newRow("daily agenda") << "Abrir a Agenda do Dia"
                                      << "AgendaDiaView"
                                      << "Agenda do Dia";
        QTest::newRow("patients") << "Pacientes"
                                  << "MeusPacientes"
                                  << "Pacientes";
        QTest::newRow("finance") << "Abrir o Financeiro"
                                 << "DebitosView"
                                 << "Financeiro";
        QTest::newRow("weekly agenda") << "Agenda Semanal"
                                       << "AgendaSemanalView"
                                       << "Agenda Semanal";
    }
    void atalhosDoInicio()
    {
        QFETCH(QString, botao);
        QFETCH(QString, pagina);
        QFETCH(QString, menu);
        MainWindow janela;
        // This plain pointer is still valid after the click, because a replaced page is deleted
        // only when control returns to the event loop. The loop below depends on it.
        QWidget* inicio = janela.telaAtual();
        // The search starts at the home panel because "Pacientes" and "Agenda Semanal" are also
        // the texts of menu entries.
        Telas::botao(inicio, botao)->click();
        QCOMPARE(QString::fromLatin1(janela.telaAtual()->metaObject()->className()), pagina);
        QPushButton* entrada = nullptr;
        for (QPushButton* b : janela.findChildren<QPushButton*>()) {
            // Three buttons can share a text: one in the old page, which is hidden but still a
            // child of the window, one in the new page and the menu entry. Leaving out both pages
            // leaves the menu entry.
            if (b->text() == menu && !inicio->isAncestorOf(b) && !janela.telaAtual()->isAncestorOf(b))
                entrada = b;
        }
        QVERIFY(entrada && entrada->isChecked());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// after the complete class; without it the program would not link.
ORVELA_TESTE_MAIN(TesteMainWindow)
#include "tst_mainwindow.moc"
