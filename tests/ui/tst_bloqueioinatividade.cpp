// The inactivity lock with the real main window offscreen: the period and its
// timer, activity that postpones it, Ctrl+L, the covers, the unlock dialog's
// pauses after repeated failures, and a "Fechar" the window refuses.
#include "support/AmbienteTeste.h"
#include "support/Modal.h"
#include "support/RedefinicaoTeste.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/MainWindow.h"
#include "ui/BloqueioInatividade.h"
#include "ui/Caixa.h"
#include "ui/DialogoSenha.h"
#include "ui/DolvekAcesso.h"
#include "ui/Ofuscador.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

using DolvekAcesso::BloqueioInatividade;
using DolvekAcesso::DialogoSenha;
using DolvekAcesso::Ofuscador;
using Telas::botao;

namespace {

// Drives the inactivity lock through its timer, its shortcut and its password dialog. Every test
// starts from a configuration whose hooks are lambdas over the fixture's fields, so a test sets
// the period through a field and reads back how often the hooks ran. A lock holds its caller in a
// modal dialog until it is answered; the tests therefore register the answer with `aoAbrirModal`
// before they trigger the lock. Values seen inside that handler are kept in locals and mostly
// compared after the dialog has gone.
const QString kSenha = QStringLiteral("certa");

BloqueioInatividade* bloqueio()
{
    return BloqueioInatividade::instancia();
}

QTimer* temporizador()
{
    // Takes the first QTimer found under the lock object. A second timer among its children would
    // make this choice ambiguous.
    return bloqueio()->findChild<QTimer*>();
}

QString texto(QWidget* d, const char* nome)
{
    // `nome` must be the object name of a label that exists in `d`, since the result of the search
    // is used directly.
    return d->findChild<QLabel*>(QString::fromLatin1(nome))->text();
}

void tentar(QWidget* d, const QString& senha)
{
    // Submits with Return in the password field, as a user would, so the dialog's own key handling
    // is part of what is tested.
    auto* campo = d->findChild<QLineEdit*>(QStringLiteral("senha"));
    campo->setText(senha);
    QTest::keyClick(campo, Qt::Key_Return);
}

// A window whose close sequence can refuse, as the main window does when the
// user keeps queued invoices.
class JanelaTeimosa : public QWidget {
public:
    // While this is true every close request is turned down; `pedidos` counts the requests,
    // refused ones included.
    bool recusar = true;
    int pedidos = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        ++pedidos;
        if (recusar)
            e->ignore();
        else
            e->accept();
    }
};

} // namespace

// Holds the state that the configured hooks read and write. Tests may replace single hooks, so
// `init` resets the fields and installs the whole configuration again.
class TesteBloqueio : public QObject {
    Q_OBJECT

    QStringList ordem; // what ran, in order: "antes" and the covers it found
    // Read by the hook at the moment of the call, so a test can set it any time before the lock
    // asks for the period.
    int minutos = 10;
    int verificacoes = 0;

    void configurar()
    {
        DolvekAcesso::Configuracao c;
        c.nomePrograma = QStringLiteral("Orvela");
        c.loginAtual = [] { return QStringLiteral("ana"); };
        // Counts each password that really reaches the check, which lets a test prove that an
        // attempt was turned away earlier. Only "ana" with `kSenha` is accepted.
        c.verificarSenha = [this](const QString& login, const QString& senha, QString*) {
            ++verificacoes;
            return login == QLatin1String("ana") && senha == kSenha;
        };
        c.minutosInatividade = [this] { return minutos; };
        c.antesDeBloquear = [this] {
            // Counts the covers present when the hook runs. "antes com 0 capas" therefore proves
            // that the hook comes before any window is covered.
            int capas = 0;
            const auto janelas = QApplication::topLevelWidgets();
            for (QWidget* w : janelas)
                capas += w->findChildren<Ofuscador*>().size();
            ordem << QStringLiteral("antes com %1 capas").arg(capas);
        };
        DolvekAcesso::configurar(c);
    }

private slots:
    void init()
    {
        QVERIFY(DbLocal::abrir());
        ordem.clear();
        minutos = 10;
        verificacoes = 0;
        configurar();
        Caixa::limpar();
    }

    void cleanup()
    {
        // The timer belongs to the lock object and outlives the test's window, so left running it
        // could lock in the middle of a later test.
        temporizador()->stop(); // a test may have shortened it
        // Undoes the clock that `pausasAposFalhas` freezes, even when that test stops at a failed
        // check.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void periodoEMensagem_data()
    {
        // `dado` is what the hook returns, `periodo` the minutes the lock really uses.
        QTest::addColumn<int>("dado");
        QTest::addColumn<int>("periodo");
        QTest::addColumn<QString>("mensagem");
        const QString fim = QStringLiteral(" sem uso.\nDigite a sua senha para continuar.");
        QTest::newRow("um minuto, no singular") << 1 << 1 << "Bloqueado após 1 minuto" + fim;
        QTest::newRow("dez minutos") << 10 << 10 << "Bloqueado após 10 minutos" + fim;
        // Zero and negative values fall back to 10 rather than to the nearest limit, while a value
        // above the ceiling is cut to 120.
        QTest::newRow("zero vale dez") << 0 << 10 << "Bloqueado após 10 minutos" + fim;
        QTest::newRow("negativo vale dez") << -5 << 10 << "Bloqueado após 10 minutos" + fim;
        QTest::newRow("acima do teto") << 500 << 120 << "Bloqueado após 120 minutos" + fim;
    }

    void periodoEMensagem()
    {
        QFETCH(int, dado);
        QFETCH(int, periodo);
        QFETCH(QString, mensagem);
        // Set before `instalar`, which reads the period and starts the timer.
        minutos = dado;

        QWidget janela;
        janela.resize(300, 200);
        janela.show();
        bloqueio()->instalar(&janela);
        QCOMPARE(bloqueio()->minutos(), periodo);
        // The interval is in milliseconds: 10 minutes give 600000, and 500 minutes, cut to 120,
        // give 7200000.
        QCOMPARE(temporizador()->interval(), periodo * 60000);
        QVERIFY(temporizador()->isActive());

        // The period runs out: the timer's own timeout locks.
        QString visto;
        // Filling `visto` also signals that the dialog opened. The right password has to be given
        // here, or the modal dialog would never end.
        aoAbrirModal([&](QWidget* d) {
            visto = texto(d, "mensagem");
            tentar(d, kSenha);
        });
        // Shortens the running timer to 50 ms, so the real timeout path is taken without waiting
        // for minutes.
        temporizador()->start(50);
        QVERIFY(QTest::qWaitFor([&] { return !visto.isEmpty(); }, 5000));
        QCOMPARE(visto, mensagem);
        QVERIFY(!bloqueio()->bloqueado());
        QCOMPARE(ordem, QStringList { QStringLiteral("antes com 0 capas") });
        QVERIFY(temporizador()->isActive()); // started again after the unlock
    }

    void atividadeAdiaOBloqueio()
    {
        QWidget janela;
        janela.show();
        minutos = 1;
        bloqueio()->instalar(&janela);
        // No event loop here: only the key press below can restart the timer.
        // A period this long is timed to whole seconds, hence the sleep until
        // it has run down by a few of them.
        while (temporizador()->remainingTime() > 57000)
            QThread::msleep(100);
        // At most 57000 of the 60000 ms are left at this point, so a restart shows as a clear jump
        // upwards.
        const int antes = temporizador()->remainingTime();
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&janela, &tecla);
        // Restarted: the whole period lies ahead again.
        QVERIFY2(temporizador()->remainingTime() > antes,
            qPrintable(QStringLiteral("%1 ms left before the key, %2 after")
                           .arg(antes)
                           .arg(temporizador()->remainingTime())));

        // With the automatic lock switched off, activity starts nothing.
        DolvekAcesso::Configuracao c = DolvekAcesso::configuracao();
        // Changes one hook on a copy of the current configuration, which keeps the login and
        // password hooks in place.
        c.bloqueioAtivo = [] { return false; };
        DolvekAcesso::configurar(c);
        // Makes the lock take up the new setting at once: the timer that was running is stopped.
        bloqueio()->aplicar();
        QVERIFY(!temporizador()->isActive());
        QApplication::sendEvent(&janela, &tecla);
        QVERIFY(!temporizador()->isActive());
    }

    void ctrlLBloqueiaNaHora()
    {
        // There is no `instalar` call here, unlike in the tests that use a plain widget: the
        // shortcut has to work through the main window itself.
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));

        QString mensagem;
        // The starting values are ones that the checks below reject, so the test fails if the
        // handler never runs.
        int capasDurante = -1;
        bool fechouDurante = true;
        int dialogosDurante = 0;
        aoAbrirModal([&](QWidget* d) {
            mensagem = texto(d, "mensagem");
            capasDurante = janela.findChildren<Ofuscador*>().size();
            // Closing the main window must be refused while the lock is up.
            fechouDurante = janela.close();
            // Escape, the close button and a second Ctrl+L all leave it as it is.
            QTest::keyClick(d, Qt::Key_Escape);
            d->close();
            QTest::keyClick(d, Qt::Key_L, Qt::ControlModifier);
            const auto janelas = QApplication::topLevelWidgets();
            // Counts the password dialogs on screen; 1 means that the second Ctrl+L did not stack
            // another on top.
            dialogosDurante = int(std::count_if(janelas.begin(), janelas.end(),
                [](QWidget* w) { return qobject_cast<DialogoSenha*>(w) && w->isVisible(); }));
            QVERIFY(d->isVisible());
            tentar(d, kSenha);
        });
        QTest::keyClick(&janela, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return !mensagem.isEmpty(); }, 5000));

        QCOMPARE(mensagem, QStringLiteral("Programa bloqueado.\nDigite a sua senha para continuar."));
        QCOMPARE(ordem, QStringList { QStringLiteral("antes com 0 capas") }); // the hook ran first, once
        QVERIFY(capasDurante >= 1);
        QVERIFY(!fechouDurante);
        QCOMPARE(dialogosDurante, 1);
        QVERIFY(!bloqueio()->bloqueado());
        // The covers may go a little after the dialog is accepted, hence a wait instead of an
        // immediate check.
        QVERIFY(QTest::qWaitFor([&] { return janela.findChildren<Ofuscador*>().isEmpty(); }, 2000));
    }

    // Over a modal dialog Ctrl+L does nothing: the dialog's work is not
    // hidden half-way. Once it is closed, Ctrl+L locks again.
    void ctrlLNadaFazSobreDialogoModal()
    {
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));

        // Should the lock open anyway, it is answered instead of hanging the test.
        QTimer guarda;
        // Looks every 200 ms for a visible password dialog and answers it; it runs inside the
        // nested event loop of `exec` as well.
        connect(&guarda, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<DialogoSenha*>(w) && w->isVisible())
                    tentar(w, kSenha);
        });
        guarda.start(200);
        bool viuDialogo = false;
        aoAbrirModal([&](QWidget* d) {
            viuDialogo = true;
            QTest::keyClick(d, Qt::Key_L, Qt::ControlModifier);
            // Gives a lock that was merely queued by the key time to appear before the dialog
            // closes.
            QTest::qWait(50);
            d->close();
        });
        QDialog dialogo(&janela);
        // Blocks until the handler above closes the dialog.
        dialogo.exec();
        guarda.stop();
        QVERIFY(viuDialogo);
        // The hook runs at the start of every lock, so an empty list shows that none was begun.
        QVERIFY(ordem.isEmpty());

        // The shortcut needs an active window, and the dialog that has just closed held the
        // activation.
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        aoAbrirModal([](QWidget* senha) { tentar(senha, kSenha); });
        QTest::keyClick(&janela, Qt::Key_L, Qt::ControlModifier);
        // Exactly one entry: it comes from this second Ctrl+L, not from the one pressed over the
        // dialog.
        QCOMPARE(ordem, QStringList { QStringLiteral("antes com 0 capas") });
    }

    void semLoginNaoBloqueia()
    {
        DolvekAcesso::Configuracao c = DolvekAcesso::configuracao();
        // An empty login means there is nobody whose password could unlock the program. No answer
        // is registered in this test, because `bloquearAgora` must return without opening a
        // dialog.
        c.loginAtual = [] { return QString(); };
        DolvekAcesso::configurar(c);
        QWidget janela;
        janela.show();
        bloqueio()->instalar(&janela);
        bloqueio()->bloquearAgora();
        QVERIFY(!bloqueio()->bloqueado());
        QVERIFY(ordem.isEmpty());
    }

    void pausasAposFalhas()
    {
        // Freezes the program's clock, so the 30-second pauses are crossed by moving the time
        // instead of waiting.
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        DialogoSenha d(0, nullptr);
        // Shown rather than executed, so control comes back and the test can type one attempt
        // after another.
        d.show();
        const auto errar = [&] {
            tentar(&d, QStringLiteral("errada"));
            return texto(&d, "falha");
        };
        const QString incorreta = QStringLiteral("Senha incorreta.");
        const QString pausa = QStringLiteral("Senha incorreta. Muitas tentativas: aguarde 30 segundos.");

        // Misses 1 to 4 only say that the password is wrong; the fifth starts the pause. All five
        // were really checked.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(errar(), incorreta);
        QCOMPARE(errar(), pausa);
        QCOMPARE(verificacoes, 5);

        // Within the pause nothing is checked or counted, even the right one.
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(9, 0, 10)));
        auto* campo = d.findChild<QLineEdit*>(QStringLiteral("senha"));
        campo->setText(kSenha);
        QTest::keyClick(campo, Qt::Key_Return);
        // The pause began at 09:00:00 and lasts 30 seconds, so at 09:00:10 there are 20 left.
        QCOMPARE(texto(&d, "falha"), QStringLiteral("Muitas tentativas. Aguarde 20 segundos."));
        // An attempt made during the pause leaves the typed password in the field.
        QCOMPARE(campo->text(), kSenha);
        QCOMPARE(verificacoes, 5);
        QVERIFY(d.isVisible());

        // One second past the end of the pause. The count goes on from 5 instead of starting over,
        // so misses 6 to 9 are plain and the tenth brings the next pause.
        Relogio::parar(QDateTime(QDate(2025, 3, 10), QTime(9, 0, 31)));
        for (int i = 6; i <= 9; ++i)
            QCOMPARE(errar(), incorreta);
        QCOMPARE(errar(), pausa);
        QCOMPARE(verificacoes, 10);
    }

    void outroLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("falha");
        QTest::addColumn<bool>("aceito");
        // Both rows type the right password, so the login alone decides the result.
        QTest::newRow("o login de quem estava usando") << "ana"
                                                       << "" << true;
        QTest::newRow("outra pessoa") << "beto"
                                      << "Só quem estava usando desbloqueia (ana). Outra pessoa: feche o "
                                         "Orvela e entre com o seu login."
                                      << false;
    }

    void outroLogin()
    {
        QFETCH(QString, login);
        QFETCH(QString, falha);
        QFETCH(bool, aceito);
        DialogoSenha d(0, nullptr);
        d.show();
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(login);
        tentar(&d, kSenha);
        QCOMPARE(d.result() == QDialog::Accepted, aceito);
        QCOMPARE(texto(&d, "falha"), falha);
    }

    // Walks through a close that is first declined by the user and then refused by the window.
    // `recusar` stays true throughout, so the program never gets away from the lock.
    void fecharRecusadoBloqueiaDeNovo()
    {
        JanelaTeimosa janela;
        janela.resize(300, 200);
        janela.show();
        bloqueio()->instalar(&janela);

        bool ficouAposNao = false;
        aoAbrirModal([&](QWidget* d) {
            // The answer to the confirmation box is set before the click that opens it. "No" must
            // leave the password dialog on screen; "Yes" passes the close request on to the
            // window.
            Caixa::responder(QMessageBox::No);
            botao(d, QStringLiteral("Fechar o Orvela"))->click();
            ficouAposNao = d->isVisible();
            Caixa::responder(QMessageBox::Yes);
            botao(d, QStringLiteral("Fechar o Orvela"))->click();
        });
        bloqueio()->bloquearAgora();

        // The window refused: the lock comes straight back.
        QVERIFY(ficouAposNao);
        // Two clicks but a single request: the one answered "No" never reached the window.
        QCOMPARE(janela.pedidos, 1);
        bool voltou = false;
        // Registered only now, because the new lock opens later from the event loop, which
        // `qWaitFor` keeps running.
        aoAbrirModal([&](QWidget* d) {
            voltou = true;
            tentar(d, kSenha);
        });
        QVERIFY(QTest::qWaitFor([&] { return voltou; }, 5000));
        QVERIFY(!bloqueio()->bloqueado());
        const auto caixas = Caixa::mostradas();
        // One box for each click, "No" and then "Yes"; the second lock shows none.
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Fechar o Orvela"));
        QCOMPARE(caixas.first().texto,
            QStringLiteral(
                "Fechar o Orvela agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido."));
    }

    // Back from a cancelled "Esqueci minha senha", the keyboard is in the
    // password field again, not on the button.
    void esqueciCanceladoVoltaASenha()
    {
        // Builds on the configuration from `init`, so the usual login and password hooks remain.
        DolvekAcesso::configurar(redefinicaoSemResposta(DolvekAcesso::configuracao(), true));
        DialogoSenha d(0, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(esqueciSemRedefinir(&d, true));
        QVERIFY(d.isVisible());
        QCOMPARE(d.focusWidget(), d.findChild<QLineEdit*>(QStringLiteral("senha")));
    }

    void capas_data()
    {
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<bool>("imagem");
        // A window 10 pixels wide gets a cover without a picture, while 60 by 50 is still enough
        // for one.
        QTest::newRow("janela comum") << QSize(400, 300) << true;
        QTest::newRow("estreita demais") << QSize(10, 300) << false;
        QTest::newRow("menor que 80 pixels") << QSize(60, 50) << true;
    }

    void capas()
    {
        QFETCH(QSize, tamanho);
        QFETCH(bool, imagem);
        QWidget janela;
        // Lets the window shrink to the narrow sizes in the table.
        janela.setMinimumSize(1, 1);
        janela.resize(tamanho);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Declared after its parent window, so it is destroyed first and the window never tries to
        // delete an object on the stack.
        Ofuscador capa(&janela);
        QCOMPARE(capa.temImagem(), imagem);
        // Compared with the window's actual size rather than `tamanho`, so the check holds even if
        // the platform adjusts the request.
        QCOMPARE(capa.geometry(), QRect(QPoint(0, 0), janela.size()));

        // The cover must follow its window: 400 by 300 becomes 450 by 340. The short wait lets
        // pending resize events arrive.
        janela.resize(tamanho + QSize(50, 40));
        QTest::qWait(20);
        QCOMPARE(capa.geometry(), QRect(QPoint(0, 0), janela.size()));
    }
};

ORVELA_TESTE_MAIN(TesteBloqueio)
#include "tst_bloqueioinatividade.moc"
