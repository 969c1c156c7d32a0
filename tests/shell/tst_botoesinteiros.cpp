// On a 1024 x 768 screen, the window's default size, the buttons that were
// seen cut or with their text against their edges show whole: each at least
// as wide as its size hint, never to be squeezed below it, and wholly inside
// the window, in every theme, also after the theme changed with the page open
// (the themes bring fonts of their own); and the labels set between two
// fields keep their distance from both.
#include "support/AmbienteTeste.h"
#include "support/Telas.h"

#include "db/DbLocal.h"
#include "nfse_ui/NotasFiscaisDialog.h"
#include "notices/JanelaFalhas.h"
#include "registration/MinhaEmpresaDialog.h"
#include "shell/MainWindow.h"
#include "ui/Botao.h"
#include "ui/Caixa.h"
#include "ui/Tema.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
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

    // Brings forward the tab of `pagina` that holds `w`, if any.
    static void mostrarAba(QWidget* pagina, QWidget* w)
    {
        for (QTabWidget* abas : pagina->findChildren<QTabWidget*>())
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(w))
                    abas->setCurrentIndex(i);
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

    // Buttons whose text ran against their frame keep room on both sides of
    // it, wherever their row is short of width.
    void textoLongeDasBordas_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Meu Cadastro") << "abrirMeuCadastro"
                                      << "Escolher imagem...";
        QTest::newRow("Meus Pacientes") << "abrirPacientes"
                                        << "Emitir Documento";
        QTest::newRow("Agenda do Dia") << "abrirAgendaDia"
                                       << "Compareceu";
        QTest::newRow("Financeiro") << "abrirFinanceiro"
                                    << "Todos em aberto";
        QTest::newRow("avisos não enviados") << "JanelaFalhas"
                                             << "Marcar todos";
        QTest::newRow("notas do mês") << "NotasFiscaisDialog"
                                      << "Marcar todos";
    }
    void textoLongeDasBordas()
    {
        QFETCH(QString, onde);
        QFETCH(QString, texto);
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        const QSize tamanho = janela.size();
        std::unique_ptr<QWidget> dialogo;
        if (onde == QLatin1String("JanelaFalhas"))
            dialogo = std::make_unique<JanelaFalhas>(&janela);
        else if (onde == QLatin1String("NotasFiscaisDialog"))
            dialogo = std::make_unique<NotasFiscaisDialog>(&janela, 2025, 3);
        else
            QVERIFY(QMetaObject::invokeMethod(&janela, onde.toLatin1().constData()));
        QWidget* tela = dialogo ? dialogo.get() : janela.telaAtual();
        QVERIFY(tela);
        if (dialogo)
            dialogo->show();
        assentar();
        QPushButton* b = Telas::botao(tela, texto);
        QVERIFY(b);
        mostrarAba(tela, b);

        // A theme changes a button's width only through its fonts: the
        // program's own font and that of each theme that brings one.
        const QFont base = QApplication::font();
        QList<QStringList> familias { base.families() };
        for (const QString& chave : Tema::chaves())
            if (!Tema::fontes(chave).isEmpty())
                familias << Tema::fontes(chave);
        for (const QStringList& familia : std::as_const(familias)) {
            QFont fonte = base;
            fonte.setFamilies(familia);
            QApplication::setFont(fonte);
            assentar();
            const QString qual = familia.value(0);
            QVERIFY2(b->isVisible(), qPrintable(qual));
            const int largo = b->fontMetrics().horizontalAdvance(texto);
            QVERIFY2(b->width() - largo >= 2 * Botao::kFolgaTexto,
                qPrintable(
                    QStringLiteral("%1: %2 px for a text of %3").arg(qual).arg(b->width()).arg(largo)));
            QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(qual));
            QWidget* janelaDoBotao = b->window();
            QVERIFY2(janelaDoBotao->rect().contains(QRect(b->mapTo(janelaDoBotao, QPoint(0, 0)), b->size())),
                qPrintable(qual));
            // The room is found in its row, not by widening the window.
            QCOMPARE(janela.size(), tamanho);
        }
        QApplication::setFont(base);
    }

    // "Minha Empresa" sets "Complemento:", "UF:" and "Código IBGE:" between
    // two fields of a row: each stands off the field before it and from its
    // own field at least as far as the form's labels stand from theirs.
    void rotulosEntreCampos()
    {
        MinhaEmpresaDialog dialogo;
        dialogo.show();
        assentar();
        auto* form = dialogo.findChild<QFormLayout*>();
        QVERIFY(form);
        const int distancia = form->horizontalSpacing();
        QVERIFY(distancia > 0);
        const QList<QLineEdit*> campos = dialogo.findChildren<QLineEdit*>();
        for (const char* texto : { "Complemento:", "UF:", "Código IBGE:" }) {
            const QString onde = QString::fromUtf8(texto);
            QLabel* rotulo = nullptr;
            for (QLabel* l : dialogo.findChildren<QLabel*>())
                if (l->text() == onde)
                    rotulo = l;
            QVERIFY2(rotulo && rotulo->isVisible(), qPrintable(onde));
            const QRect r(rotulo->mapTo(&dialogo, QPoint(0, 0)), rotulo->size());
            // The nearest fields on its row, before and after it.
            int antes = -1;
            int depois = -1;
            for (QLineEdit* c : campos) {
                const QRect f(c->mapTo(&dialogo, QPoint(0, 0)), c->size());
                if (!c->isVisible() || f.bottom() < r.top() || f.top() > r.bottom())
                    continue;
                if (f.right() < r.left())
                    antes = antes < 0 ? r.left() - f.right() - 1 : qMin(antes, r.left() - f.right() - 1);
                if (f.left() > r.right())
                    depois = depois < 0 ? f.left() - r.right() - 1 : qMin(depois, f.left() - r.right() - 1);
            }
            QVERIFY2(antes >= distancia, qPrintable(QStringLiteral("%1: %2 px before").arg(onde).arg(antes)));
            QVERIFY2(
                depois >= distancia, qPrintable(QStringLiteral("%1: %2 px after").arg(onde).arg(depois)));
        }
    }
};

ORVELA_TESTE_MAIN_NA_TELA(TesteBotoesInteiros, 1024, 768)
#include "tst_botoesinteiros.moc"
