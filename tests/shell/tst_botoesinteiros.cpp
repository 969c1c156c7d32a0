// On a 1024 x 768 screen, the window's default size, the buttons that were
// seen cut or with their text against their edges show whole: each at least
// as wide as its size hint, never to be squeezed below it, and wholly inside
// the window, in every theme, also after the theme changed with the page open
// (the themes bring fonts of their own).
#include "support/AmbienteTeste.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"
#include "ui/Tema.h"

#include <QLayoutItem>
#include <QPushButton>
#include <QTabWidget>

class TesteBotoesInteiros : public QObject {
    Q_OBJECT

    // Lets the page's deferred sizing run: each step of it is a zero-time
    // timer, run by one pass of the loop however slow the machine.
    static void assentar()
    {
        for (int passo = 0; passo < 4; ++passo)
            QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        QVERIFY(DbLocal::abrir());
        Caixa::limpar();
    }
    void cleanup() { AmbienteTeste::limparDados(); }

    void inteirosEmTodosOsTemas_data()
    {
        QTest::addColumn<bool>("maximizada");
        QTest::newRow("tamanho padrão") << false;
        QTest::newRow("maximizada") << true;
    }
    void inteirosEmTodosOsTemas()
    {
        QFETCH(bool, maximizada);
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 768));
        MainWindow janela;
        maximizada ? janela.showMaximized() : janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(QMetaObject::invokeMethod(&janela, "abrirMeuCadastro"));
        assentar();
        QWidget* pagina = janela.telaAtual();
        QVERIFY(pagina);
        auto* abas = pagina->findChild<QTabWidget*>();
        QVERIFY(abas);

        for (int tema = 0; tema < Tema::chaves().size(); ++tema) {
            for (const char* texto : { "Buscar pelo CEP", "Tornar padrão", "Reconectar este computador" }) {
                const QString onde = QStringLiteral("%1, tema %2").arg(QString::fromUtf8(texto)).arg(tema);
                QPushButton* b = Telas::botao(pagina, QString::fromUtf8(texto));
                QVERIFY2(b, qPrintable(onde));
                // Its tab, or for the page's own row the first one (the forms
                // with buttons of their own hide it).
                abas->setCurrentIndex(0);
                for (int i = 0; i < abas->count(); ++i)
                    if (abas->widget(i)->isAncestorOf(b))
                        abas->setCurrentIndex(i);
                assentar();
                QVERIFY2(b->isVisible(), qPrintable(onde));
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(onde));
                // Nor would a narrower window squeeze it: the least its layout
                // may give it is its size hint as it is now.
                QVERIFY2(QWidgetItem(b).minimumSize().width() >= b->sizeHint().width(), qPrintable(onde));
                // Nothing of it is hidden by what holds it, nor off the window.
                QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(onde));
                QVERIFY2(janela.rect().contains(QRect(b->mapTo(&janela, QPoint(0, 0)), b->size())),
                    qPrintable(onde));
            }
            QVERIFY(QMetaObject::invokeMethod(&janela, "alternarTema"));
            assentar();
        }
    }
};

ORVELA_TESTE_MAIN_NA_TELA(TesteBotoesInteiros, 1024, 768)
#include "tst_botoesinteiros.moc"
