// The main window frame: saved look and geometry, pages in the content area,
// the day rollover and the close sequence.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "records/Documentos.h"
#include "shell/MainWindow.h"
#include "shell/PainelConfiguracoes.h"
#include "shell/PainelInicial.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

QString pastaBackup()
{
    return AmbienteTeste::pastaDados() + QStringLiteral("/db-backup");
}

QStringList copiasDiarias()
{
    return QDir(pastaBackup()).entryList({ QStringLiteral("db-*.db") }, QDir::Files, QDir::Name);
}

} // namespace

class TesteMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Caixa::limpar();
    }
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void temaGuardado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("fundo");
        QTest::newRow("tema escolhido") << "grafite"
                                        << "#1F2326";
        QTest::newRow("padrão do banco novo") << "claro"
                                              << "#EAF6F3";
    }

    void temaGuardado()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, fundo);
        CfgApp::salvarTema(guardado);
        MainWindow janela;
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(fundo));
    }

    void feriadosNacionaisSemeadosAoConstruir()
    {
        MainWindow janela;
        QCOMPARE(
            BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM feriados WHERE nacional = 1")).toInt(),
            14);
    }

    void geometriaGuardadaEFechamento()
    {
        // Sizes that fit the test screen (800 x 600 offscreen).
        CfgApp::salvarJanela(30, 40, 600, 450);
        {
            MainWindow janela;
            QCOMPARE(janela.size(), QSize(600, 450));
            QCOMPARE(janela.pos(), QPoint(30, 40));
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            janela.resize(640, 480);

            QDir().mkpath(Documentos::pastaTemporaria() + QStringLiteral("/aberto"));
            Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(18, 45)));
            QVERIFY(janela.antesDeAtualizar()());
            QVERIFY(!janela.isVisible());
        }
        const CfgApp cfg = CfgApp::carregar();
        QCOMPARE(cfg.janelaLargura, 640);
        QCOMPARE(cfg.janelaAltura, 480);
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-18h45.db") });
        QVERIFY(!QFileInfo::exists(Documentos::pastaTemporaria()));
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    // A saved size or place the screen cannot hold (a smaller screen than the
    // one it was saved on) is brought inside the free area, not reset.
    void geometriaQueNaoCabeEntraNaTela_data()
    {
        QTest::addColumn<QRect>("guardada");
        QTest::newRow("alta demais, sem posição") << QRect(-1, -1, 700, 5000);
        QTest::newRow("larga e alta demais") << QRect(0, 0, 5000, 5000);
        QTest::newRow("posição fora da tela") << QRect(3000, 2000, 400, 300);
        QTest::newRow("posição negativa") << QRect(-900, -700, 400, 300);
    }

    void geometriaQueNaoCabeEntraNaTela()
    {
        QFETCH(QRect, guardada);
        CfgApp::salvarJanela(guardada.x(), guardada.y(), guardada.width(), guardada.height());
        MainWindow janela;
        const QRect livre = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(janela.height() < livre.height());
        QVERIFY(janela.width() <= livre.width());
        if (guardada.x() != -1)
            QVERIFY(livre.contains(QRect(janela.pos(), janela.size())));
        if (guardada.width() <= livre.width())
            QCOMPARE(janela.width(), guardada.width());
    }

    void fechamentoComCopiaFalhandoAvisaEFecha()
    {
        MainWindow janela;
        janela.show();
        // Something that cannot be removed holds the name the copy is written to.
        QVERIFY(QDir().mkpath(pastaBackup() + QStringLiteral("/db-copia-em-andamento.tmp/dentro")));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^DbBackup::executar falhou: ")));
        QVERIFY(janela.close());
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Backup"));
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral("Falha ao gerar backup: ")));
    }

    void viradaDoDiaFazACopia()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        const auto tique = [&](int dia, int hora, int minuto) {
            Relogio::fixar(QDateTime(QDate(2024, 3, dia), QTime(hora, minuto)));
            QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        };
        tique(4, 23, 55);
        tique(5, 2, 55); // a new date, but the small hours still belong to yesterday
        QCOMPARE(copiasDiarias(), QStringList());
        QTest::ignoreMessage(QtInfoMsg, "[MainWindow] virada do dia: 2024-03-05");
        tique(5, 3, 0);
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-03h00.db") });
        tique(5, 3, 5); // once a day
        QCOMPARE(copiasDiarias(), QStringList { QStringLiteral("db-05-03h00.db") });
    }

    // Every page shown replaces the one before, which is hidden at once and
    // deleted later; the home panel too, since each showing starts fresh.
    void paginasNoConteudo()
    {
        MainWindow janela;
        QPointer<QWidget> inicio = janela.telaAtual();
        QVERIFY(qobject_cast<PainelInicial*>(inicio.data()));

        QPointer<QWidget> primeira = new QWidget;
        janela.mostrarTela(primeira);
        QCOMPARE(janela.telaAtual(), primeira.data());
        QVERIFY(inicio && !inicio->isVisibleTo(&janela));
        QPointer<QWidget> segunda = new QWidget;
        janela.mostrarTela(segunda);
        QCOMPARE(janela.telaAtual(), segunda.data());
        janela.fecharTelaAtual();
        QPointer<QWidget> outroInicio = janela.telaAtual();
        QVERIFY(qobject_cast<PainelInicial*>(outroInicio.data()));

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(inicio.isNull());
        QVERIFY(primeira.isNull());
        QVERIFY(segunda.isNull());
        QCOMPARE(janela.telaAtual(), outroInicio.data());
    }

    // A page opened from the menu takes the keyboard at once: the focus is in
    // its first field, not left on the menu button.
    void paginaAbreComOFocoNoPrimeiroCampo_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("pacientes") << "Pacientes";
        QTest::newRow("serviços") << "Meus Atendimentos";
        QTest::newRow("agenda semanal") << "Agenda Semanal";
        QTest::newRow("expediente") << "Expediente da agenda";
    }
    void paginaAbreComOFocoNoPrimeiroCampo()
    {
        QFETCH(QString, menu);
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QPushButton* botao = Telas::botao(&janela, menu);
        QVERIFY(botao);
        botao->click();
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco);
        QVERIFY2(janela.telaAtual()->isAncestorOf(foco), foco->metaObject()->className());
    }

    void modelosAbreOEditorSemMudarDePagina()
    {
        MainWindow janela;
        QPushButton* inicio = Telas::botao(&janela, QStringLiteral("Início"));
        QPushButton* modelos = Telas::botao(&janela, QStringLiteral("Modelos"));
        QVERIFY(inicio && modelos);
        QString titulo;
        Telas::fecharModal([&titulo](QWidget* w) { titulo = w->metaObject()->className(); });
        modelos->click();
        QCOMPARE(titulo, QStringLiteral("ModelosDocumentoDialog"));
        QVERIFY(!modelos->isChecked());
        QVERIFY(inicio->isChecked());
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
        Telas::botao(janela.telaAtual(), QStringLiteral("Fechar"))->click();
        QVERIFY(Telas::botao(&janela, QStringLiteral("Início"))->isChecked());
    }

    // The rollover refreshes a home panel that is shown: its date moves on.
    void viradaDoDiaAtualizaOInicio()
    {
        Relogio::fixar(QDateTime(QDate(2024, 3, 4), QTime(22, 0)));
        MainWindow janela;
        auto* inicio = qobject_cast<PainelInicial*>(janela.telaAtual());
        QVERIFY(inicio);
        Relogio::fixar(QDateTime(QDate(2024, 3, 5), QTime(3, 0)));
        QTest::ignoreMessage(QtInfoMsg, "[MainWindow] virada do dia: 2024-03-05");
        QVERIFY(QMetaObject::invokeMethod(&janela, "tarefasPeriodicas"));
        const QString cabecalho
            = Telas::textoSimples(inicio->findChild<QLabel*>(QStringLiteral("cabecalho"))->text());
        QVERIFY2(
            cabecalho.endsWith(QStringLiteral("terça-feira, 5 de março de 2024")), qPrintable(cabecalho));
    }

    // The settings panel's buttons open their pages with "Configurações"
    // still checked, or a dialog over it; a page that closes brings back a
    // home panel.
    void configuracoesAbremSuasPaginas_data()
    {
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
        if (!dialogo.isEmpty())
            Telas::fecharModal([&aberto](QWidget* w) { aberto = w->metaObject()->className(); });
        Telas::botao(janela.telaAtual(), botao)->click();
        QCOMPARE(aberto, dialogo);
        QCOMPARE(QString::fromLatin1(janela.telaAtual()->metaObject()->className()), pagina);
        const bool inicio = pagina == QLatin1String("PainelInicial");
        QCOMPARE(configuracoes->isChecked(), !inicio);
        QCOMPARE(Telas::botao(&janela, QStringLiteral("Início"))->isChecked(), inicio);
        QVERIFY(Caixa::mostradas().isEmpty());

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
        QWidget* inicio = janela.telaAtual();
        Telas::botao(inicio, botao)->click();
        QCOMPARE(QString::fromLatin1(janela.telaAtual()->metaObject()->className()), pagina);
        QPushButton* entrada = nullptr;
        for (QPushButton* b : janela.findChildren<QPushButton*>()) {
            if (b->text() == menu && !inicio->isAncestorOf(b) && !janela.telaAtual()->isAncestorOf(b))
                entrada = b;
        }
        QVERIFY(entrada && entrada->isChecked());
    }
};

ORVELA_TESTE_MAIN(TesteMainWindow)
#include "tst_mainwindow.moc"
