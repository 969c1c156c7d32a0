// The colour themes on screen: the palette mixes as numbers, disabled
// controls that look disabled in every theme, the style sheets, the fonts and
// the cycle through all themes from the main window.
#include "support/AmbienteTeste.h"

#include "db/CfgApp.h"
#include "db/DbLocal.h"
#include "shell/MainWindow.h"
#include "shell/PaletaTema.h"
#include "ui/Tema.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QStatusBar>

namespace {

// An unparsable theme entry gives an invalid QColor here, which then fails the comparisons with
// the palette instead of stopping the run.
QColor cor(const QString& chave, const char* papel)
{
    return QColor::fromString(Tema::cor(chave, QString::fromLatin1(papel)));
}

// Relative luminance and contrast as the accessibility guidelines define them.
double luminancia(const QColor& c)
{
    // Undoes the sRGB curve of one channel before the weighting. The three weights add up to 1, so
    // white has luminance 1 and black 0.
    const auto linear
        = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contraste(const QColor& a, const QColor& b)
{
    const double la = luminancia(a);
    const double lb = luminancia(b);
    // Taking the larger luminance as numerator makes the argument order irrelevant. Black against
    // white gives 1.05 / 0.05 = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Channels are stored in 16 bits: equal within one step.
bool mesmaCor(const QColor& a, const QColor& b)
{
    // A mix computed in floating point may land on either neighbouring 16-bit value, so exact
    // equality would fail on rounding alone. Alpha gets no such tolerance and must be exactly 1.
    const double passo = 1.0 / 65535;
    return std::abs(a.redF() - b.redF()) <= passo && std::abs(a.greenF() - b.greenF()) <= passo
        && std::abs(a.blueF() - b.blueF()) <= passo && a.alphaF() == 1.0;
}

// Failure text for mesmaCor. It prints the channels as fractions, because the #rrggbb form keeps
// only 8 bits and could show two differing colours as the same.
QString nomeDe(const QColor& c)
{
    return QStringLiteral("%1,%2,%3").arg(c.redF()).arg(c.greenF()).arg(c.blueF());
}

// Shared by the _data slots that run once per theme. The key is both the row's name and its only
// value, so a failure names its theme and a new key in Tema::chaves() is covered without touching
// the tests.
void temasComoLinhas()
{
    QTest::addColumn<QString>("chave");
    for (const QString& chave : Tema::chaves())
        QTest::newRow(qPrintable(chave)) << chave;
}

} // namespace

// Palette tests call PaletaTema directly; window tests save a theme, build a MainWindow and read
// what it applied. The palette, font and style sheet belong to the whole application and are not
// put back between rows, so a test that reads them has to build its own window first.
class TesteTemas : public QObject {
    Q_OBJECT

    QFont fonteInicial;

private slots:
    // Must be taken before the first MainWindow exists, because building one can replace the
    // application font. fonteDoTemaEVolta compares against this copy.
    void initTestCase() { fonteInicial = QApplication::font(); }

    // Runs before every data row, not just every test. If the database does not open, the row
    // fails here and its body is skipped.
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
    }
    // Also runs after a failed row, so the theme one row saved is not carried into the next.
    void cleanup() { AmbienteTeste::limparDados(); }

    void misturaPorCanal_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<QColor>("x");
        QTest::addColumn<double>("b");
        QTest::addColumn<QColor>("y");
        QTest::addColumn<QColor>("esperada");
        // Each channel is 0.6 * 0 + 0.4 * 1 = 0.4.
        QTest::newRow("preto e branco")
            << 0.6 << QColor(Qt::black) << 0.4 << QColor(Qt::white) << QColor::fromRgbF(0.4f, 0.4f, 0.4f);
        // Every channel gets a different sum, so swapped channels would show: red 0.5 * 1 + 0,
        // green 0 + 0.5 * 1, blue 0.5 * 102 / 255 = 0.2.
        QTest::newRow("por canal") << 0.5 << QColor(255, 0, 102) << 0.5 << QColor(0, 255, 0)
                                   << QColor::fromRgbF(0.5f, 0.5f, 0.2f);
        // The nearly and fully transparent inputs must neither weigh on the channels nor lower the
        // result's alpha: 0.35 * 1 + 0.65 * 0 = 0.35, opaque.
        QTest::newRow("alfa sempre 1") << 0.35 << QColor(255, 255, 255, 10) << 0.65 << QColor(0, 0, 0, 0)
                                       << QColor::fromRgbF(0.35f, 0.35f, 0.35f);
    }
    void misturaPorCanal()
    {
        QFETCH(double, a);
        QFETCH(QColor, x);
        QFETCH(double, b);
        QFETCH(QColor, y);
        QFETCH(QColor, esperada);
        const QColor mistura = PaletaTema::misturar(a, x, b, y);
        QVERIFY2(mesmaCor(mistura, esperada), qPrintable(nomeDe(mistura)));
    }

    // Black text on a white window: the fades of the disabled text and of
    // the secondary colour are plain greys.
    void misturasDoAltoContraste()
    {
        // With black and white as the ends, the expected grey is simply the share of white in the
        // mix, so 0.4 stands for 0.6 of text and 0.4 of window.
        const QPalette p = PaletaTema::paleta(QStringLiteral("alto_contraste"));
        const auto cinza = [](double v) { return QColor::fromRgbF(float(v), float(v), float(v)); };
        QVERIFY(mesmaCor(p.color(QPalette::Disabled, QPalette::Text), cinza(0.4)));
        QVERIFY(mesmaCor(p.color(QPalette::Disabled, QPalette::WindowText), cinza(0.4)));
        QVERIFY(mesmaCor(p.color(QPalette::Active, QPalette::Mid), cinza(0.45)));
        // The fields are #F2F2F2: half of it.
        QVERIFY(mesmaCor(p.color(QPalette::Active, QPalette::PlaceholderText), cinza(0.5 * 0xF2 / 255.0)));
    }

    void paletaDeCadaTema_data() { temasComoLinhas(); }
    void paletaDeCadaTema()
    {
        QFETCH(QString, chave);
        const QPalette p = PaletaTema::paleta(chave);
        const QColor fundo = cor(chave, "fundo_principal");
        // These roles keep their colour when a control is disabled, so all three groups are
        // checked. The tooltip background is one fixed colour in every theme.
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            QCOMPARE(p.color(g, QPalette::Window), fundo);
            QCOMPARE(p.color(g, QPalette::Base), cor(chave, "fundo_widget"));
            QCOMPARE(p.color(g, QPalette::Highlight), cor(chave, "botao_secundario"));
            QCOMPARE(p.color(g, QPalette::Link), cor(chave, "link"));
            QCOMPARE(p.color(g, QPalette::ToolTipBase), QColor(QStringLiteral("#2b2b2b")));
        }
        // Disabled is left out because its text and button colours are mixes, checked separately.
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive }) {
            QCOMPARE(p.color(g, QPalette::Text), cor(chave, "texto"));
            QCOMPARE(p.color(g, QPalette::Button), cor(chave, "botao_primario"));
            QCOMPARE(p.color(g, QPalette::ButtonText), cor(chave, "botao_primario_letra"));
        }
        // Mixes are compared with mesmaCor, since rounding may move them by one step; the colours
        // above come straight from the theme and must match exactly.
        QVERIFY(mesmaCor(p.color(QPalette::Disabled, QPalette::Button),
            PaletaTema::misturar(0.35, cor(chave, "botao_primario"), 0.65, fundo)));
        QVERIFY(mesmaCor(p.color(QPalette::Disabled, QPalette::ButtonText),
            PaletaTema::misturar(0.45, cor(chave, "botao_primario_letra"), 0.55, fundo)));
    }

    // A disabled button must not look usable: its text stands out from its
    // background clearly less than an enabled button's, and disabled text is
    // not the normal text colour.
    void desabilitadoPareceDesabilitado_data() { temasComoLinhas(); }
    void desabilitadoPareceDesabilitado()
    {
        QFETCH(QString, chave);
        const QPalette p = PaletaTema::paleta(chave);
        // Each text is measured against the button background of its own group, because disabling
        // changes both colours.
        const double habilitado = contraste(
            p.color(QPalette::Active, QPalette::ButtonText), p.color(QPalette::Active, QPalette::Button));
        const double desabilitado = contraste(
            p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Disabled, QPalette::Button));
        // The limit is relative, so a theme with modest contrast must lose some too: an enabled
        // contrast of 8 requires a disabled one below 6.
        QVERIFY2(desabilitado < 0.75 * habilitado,
            qPrintable(QStringLiteral("habilitado %1, desabilitado %2").arg(habilitado).arg(desabilitado)));
        QVERIFY(p.color(QPalette::Disabled, QPalette::Text) != p.color(QPalette::Active, QPalette::Text));
        QVERIFY(p.color(QPalette::Disabled, QPalette::WindowText)
            != p.color(QPalette::Active, QPalette::WindowText));
    }

    void janelaAplicaOTemaGuardado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("aplicado");
        QTest::newRow("tema escolhido") << "grafite"
                                        << "grafite";
        // A stored value that selects no theme of its own shows verde_agua.
        QTest::newRow("banco novo") << "claro"
                                    << "verde_agua";
        // The quotes and the SQL must travel as plain data: the same text is read back at the end
        // of the test.
        QTest::newRow("lixo") << "'; DROP TABLE cfg_app; --"
                              << "verde_agua";
        // Keys are matched with their case, so GRAFITE is not grafite.
        QTest::newRow("maiúsculas") << "GRAFITE"
                                    << "verde_agua";
    }
    void janelaAplicaOTemaGuardado()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, aplicado);
        // Saved before the window is built, because the window applies the stored theme during
        // construction.
        CfgApp::salvarTema(guardado);
        MainWindow janela;
        QCOMPARE(QApplication::palette().color(QPalette::Window), cor(aplicado, "fundo_principal"));
        // The status bar's buttons read like text, the others like filled buttons.
        QCOMPARE(janela.statusBar()->palette().color(QPalette::ButtonText), cor(aplicado, "texto"));
        QCOMPARE(QApplication::palette().color(QPalette::ButtonText), cor(aplicado, "botao_primario_letra"));
        // The status bar has a palette of its own, so its disabled buttons are compared with the
        // application's disabled text, not with its disabled button text.
        QVERIFY(mesmaCor(janela.statusBar()->palette().color(QPalette::Disabled, QPalette::ButtonText),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text)));

        // Found by object name, so renaming the frame in the window breaks this lookup.
        auto* area = janela.findChild<QFrame*>(QStringLiteral("areaConteudo"));
        // Style sheets are compared as text. Here the colour appears as the theme spells it, while
        // the application's sheet further down carries the form given by QColor::name().
        QVERIFY(area->styleSheet().contains(
            QStringLiteral("background-color: %1;").arg(Tema::cor(aplicado, "fundo_widget"))));
        QVERIFY(area->styleSheet().contains(QStringLiteral("url(:/images/logo_marca_dagua.png)")));
        // A style sheet that names a missing image draws nothing and reports no error, so the
        // resource is loaded on its own as well.
        QVERIFY(!QImage(QStringLiteral(":/images/logo_marca_dagua.png")).isNull());
        QPushButton* inicio = nullptr;
        for (QPushButton* b : janela.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Início"))
                inicio = b;
        QVERIFY(
            inicio->styleSheet().contains(QStringLiteral("color: %1;").arg(Tema::cor(aplicado, "texto"))));
        const QColor desabilitado = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        QVERIFY(qApp->styleSheet().contains(
            QStringLiteral("QComboBox:disabled { background: palette(window); color: %1; }")
                .arg(desabilitado.name())));
        QVERIFY(qApp->styleSheet().contains(
            QStringLiteral("QStatusBar QToolButton { color: %1; }").arg(cor(aplicado, "texto").name())));
        // A value that was not recognised stays stored too: after "claro" the window shows
        // verde_agua, but the setting still reads "claro".
        QCOMPARE(CfgApp::carregar().tema, guardado); // only the cycle saves
    }

    // Fifteen steps from any theme come back to it; each step saves what it
    // applied and says where in the cycle it is.
    void cicloCompleto_data() { temasComoLinhas(); }
    void cicloCompleto()
    {
        QFETCH(QString, chave);
        CfgApp::salvarTema(chave);
        MainWindow janela;
        const QStringList chaves = Tema::chaves();
        // Follows the expected place in the list independently of the window, starting from the
        // saved theme.
        int posicao = int(chaves.indexOf(chave));
        for (int passo = 0; passo < chaves.size(); ++passo) {
            // The slot is called by name. The call is direct, as window and test share a thread,
            // so its effects can be checked on the next line; an unknown name returns false and
            // fails here.
            QVERIFY(QMetaObject::invokeMethod(&janela, "alternarTema"));
            // The remainder wraps the end of the list: with 15 themes, position 14 goes to 15 % 15
            // = 0.
            posicao = (posicao + 1) % int(chaves.size());
            const QString atual = chaves.at(posicao);
            QCOMPARE(CfgApp::carregar().tema, atual);
            // The message counts from 1, so position 0 reads "1 de 15". The total is written out,
            // so adding a theme means changing this text as well.
            QCOMPARE(janela.statusBar()->currentMessage(),
                QStringLiteral("Tema: %1 (%2 de 15)").arg(Tema::nome(atual)).arg(posicao + 1));
            QCOMPARE(QApplication::palette().color(QPalette::Window), cor(atual, "fundo_principal"));
        }
        // As many steps as there are themes end on the starting key, in the database as well as on
        // screen.
        QCOMPARE(CfgApp::carregar().tema, chave);
    }

    // From the last theme the cycle wraps to the first.
    void ultimoVoltaAoPrimeiro()
    {
        // Taken from the list rather than named, so reordering the themes does not affect this
        // test.
        CfgApp::salvarTema(Tema::chaves().constLast());
        MainWindow janela;
        QVERIFY(QMetaObject::invokeMethod(&janela, "alternarTema"));
        QCOMPARE(CfgApp::carregar().tema, Tema::chaves().constFirst());
        QCOMPARE(janela.statusBar()->currentMessage(),
            QStringLiteral("Tema: %1 (1 de 15)").arg(Tema::nome(Tema::chaves().constFirst())));
    }

    // A theme with fonts of its own, followed by one without, gives the
    // program its first font back.
    void fonteDoTemaEVolta()
    {
        CfgApp::salvarTema(QStringLiteral("terminal"));
        MainWindow janela;
        QCOMPARE(QApplication::font().families(), Tema::fontes(QStringLiteral("terminal")));
        // Depends on terminal, festa_junina and praia being neighbours in that order in
        // Tema::chaves().
        QVERIFY(QMetaObject::invokeMethod(&janela, "alternarTema")); // festa_junina, fonts of its own
        QCOMPARE(QApplication::font().families(), Tema::fontes(QStringLiteral("festa_junina")));
        QVERIFY(QMetaObject::invokeMethod(&janela, "alternarTema")); // praia, none
        // Compares the whole font and not just its families, so size and weight must return as
        // well.
        QCOMPARE(QApplication::font(), fonteInicial);
    }
};

ORVELA_TESTE_MAIN(TesteTemas)
#include "tst_temas.moc"
