// Names from outside between fixed words: cut as they come in, elided to the
// width their line has, the fixed words always whole, a long list drawn as
// one widget.
#include "support/AmbienteTeste.h"

#include "ui/RotuloNome.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A window of `largura` pixels holding `rotulo`, shown.
struct Janela {
    QWidget janela;
    explicit Janela(RotuloNome* rotulo, int largura)
    {
        auto* layout = new QVBoxLayout(&janela);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(rotulo);
        layout->addStretch();
        janela.resize(largura, 400);
        janela.show();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

class TesteRotuloNome : public QObject {
    Q_OBJECT

private slots:
    void cortar_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        const QString c150(RotuloNome::kMaximo, QLatin1Char('a'));
        QTest::newRow("short") << "Ana Lúcia"
                               << "Ana Lúcia";
        QTest::newRow("exactly the most") << c150 << c150;
        QTest::newRow("one more") << c150 + QLatin1Char('b')
                                  << QString(RotuloNome::kMaximo - 1, QLatin1Char('a')) + QChar(0x2026);
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('x'))
                                    << QString(RotuloNome::kMaximo - 1, QLatin1Char('x')) + QChar(0x2026);
        // An emoji whose two halves would straddle the cut goes whole.
        const QString emoji = QStringLiteral("🎉");
        QTest::newRow("pair at the cut") << QString(RotuloNome::kMaximo - 2, QLatin1Char('a')) + emoji
                + QStringLiteral("zz") << QString(RotuloNome::kMaximo - 2, QLatin1Char('a')) + QChar(0x2026);
        QTest::newRow("empty") << ""
                               << "";
    }
    void cortar()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        QCOMPARE(RotuloNome::cortar(nome), esperado);
        QVERIFY(RotuloNome::cortar(nome).size() <= RotuloNome::kMaximo);
    }

    // At any width the fixed words show whole and the name takes what is
    // left; the widget asks for no more than its words and an ellipsis.
    void elideAoQueCabe_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("largura");
        QTest::addColumn<bool>("inteiro");
        QTest::newRow("fits") << "Ana" << 600 << true;
        QTest::newRow("too long for the width") << QString(120, QLatin1Char('W')) << 400 << false;
        QTest::newRow("a megabyte without blanks") << QString(1 << 20, QLatin1Char('W')) << 600 << false;
    }
    void elideAoQueCabe()
    {
        QFETCH(QString, nome);
        QFETCH(int, largura);
        QFETCH(bool, inteiro);
        const QString antes = QStringLiteral("📅 Em breve: ");
        const QString depois = QStringLiteral(" — qui. 13/03 (35 anos)");
        auto* rotulo = new RotuloNome({ { antes, nome, depois } }, true);
        Janela j(rotulo, largura);
        const QString texto = rotulo->texto();
        QVERIFY(texto.startsWith(antes));
        QVERIFY(texto.endsWith(depois));
        const QString mostrado = texto.mid(antes.size(), texto.size() - antes.size() - depois.size());
        QCOMPARE(mostrado == nome, inteiro);
        QVERIFY(mostrado.size() <= RotuloNome::kMaximo);
        if (!inteiro)
            QVERIFY(mostrado.endsWith(QChar(0x2026)));
        const QFontMetrics fm(rotulo->fonte(0));
        QFont negrito = rotulo->fonte(0);
        negrito.setBold(true);
        QVERIFY(fm.horizontalAdvance(antes) + QFontMetrics(negrito).horizontalAdvance(mostrado)
                + fm.horizontalAdvance(depois)
            <= rotulo->width());
        QVERIFY(rotulo->minimumSizeHint().width() < largura);

        // The name the line could not show whole is in its tool tip.
        if (!inteiro) {
            QHelpEvent dica(QEvent::ToolTip, QPoint(5, 5), rotulo->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(rotulo, &dica);
            QVERIFY(QToolTip::text().contains(nome.left(40)));
            QToolTip::hideText();
        }
    }

    // A header that follows what is open shows the line it was given last,
    // the name cut as in the constructor and elided to the width.
    void mudarTrocaALinha()
    {
        auto* rotulo = new RotuloNome(QStringLiteral("Escolha um assunto"), QString(), QString());
        Janela j(rotulo, 400);
        const int larguraVazia = rotulo->sizeHint().width();
        rotulo->mudar(
            QStringLiteral("Aberto por "), QString(1 << 20, QLatin1Char('N')), QStringLiteral(" em 05/03"));
        QCOMPARE(rotulo->quantidade(), qsizetype(1));
        QCOMPARE(rotulo->accessibleName(),
            QStringLiteral("Aberto por ") + QString(RotuloNome::kMaximo - 1, QLatin1Char('N')) + QChar(0x2026)
                + QStringLiteral(" em 05/03"));
        QVERIFY(rotulo->sizeHint().width() > larguraVazia);
        const QString texto = rotulo->texto();
        QVERIFY(texto.startsWith(QStringLiteral("Aberto por ")));
        QVERIFY(texto.endsWith(QChar(0x2026) + QStringLiteral(" em 05/03")));
        QVERIFY(rotulo->minimumSizeHint().width() < 400);
    }

    // A list of lines is one widget as tall as its lines, each in its own
    // font, the lines named as given.
    void muitasLinhas()
    {
        QList<RotuloNome::Linha> linhas;
        for (int i = 0; i < 1000; ++i)
            linhas.append({ QStringLiteral("%1: ").arg(i), QStringLiteral("Paciente %1").arg(i),
                QStringLiteral(" (fim)"), i == 0 ? 20 : 0 });
        auto* rotulo = new RotuloNome(linhas, false);
        Janela j(rotulo, 600);
        QCOMPARE(rotulo->quantidade(), qsizetype(1000));
        QCOMPARE(rotulo->texto(999), QStringLiteral("999: Paciente 999 (fim)"));
        QCOMPARE(rotulo->fonte(0).pixelSize(), 20);
        QCOMPARE(rotulo->fonte(1), rotulo->font());
        const int altura = QFontMetrics(rotulo->fonte(0)).height()
            + 999 * (QFontMetrics(rotulo->font()).height() + RotuloNome::kEspacoEntreLinhas);
        QCOMPARE(rotulo->sizeHint().height(), altura);
        QVERIFY(!rotulo->grab(QRect(0, altura - 40, 600, 40)).isNull());
    }
};

ORVELA_TESTE_MAIN(TesteRotuloNome)
#include "tst_rotulonome.moc"
