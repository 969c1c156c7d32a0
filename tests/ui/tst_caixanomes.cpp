// The combo of names: its width owes nothing to the names, a long one is
// cut as names are and elided, whole in the tool tip, and the short ones
// show as they are.
#include "support/AmbienteTeste.h"

#include "ui/CaixaNomes.h"
#include "ui/RotuloNome.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// Six copies of a 37-character phrase, 222 characters in all, ending in a blank.
const QString kLongo = QStringLiteral("Maria Aparecida Conceição dos Santos ").repeated(6);

// Returns the tip shown for a point inside the left edge at mid height, or an empty string when
// none is visible. sendEvent delivers before it returns, so the tip can be read straight after.
QString dicaEm(CaixaNomes& caixa)
{
    QToolTip::hideText();
    const QPoint ponto(8, caixa.height() / 2);
    QHelpEvent dica(QEvent::ToolTip, ponto, caixa.mapToGlobal(ponto));
    QCoreApplication::sendEvent(&caixa, &dica);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TesteCaixaNomes : public QObject {
    Q_OBJECT

private slots:
    void larguraNaoVemDosNomes()
    {
        CaixaNomes caixa;
        caixa.preencher({ { 1, QStringLiteral("Ana") } });
        const QSize curto = caixa.sizeHint();
        // The same box is refilled, so the names are all that differs between the two hints.
        caixa.preencher({ { 1, QStringLiteral("Ana") }, { 2, kLongo } });
        QCOMPARE(caixa.sizeHint(), curto);
        QVERIFY(caixa.minimumSizeHint().width() <= curto.width());
    }

    void nomeLongoCortadoEElidido()
    {
        CaixaNomes caixa;
        // The ids 7 and 9 differ from the positions 0 and 1, so the currentData check below cannot
        // pass on an index.
        caixa.preencher({ { 7, QStringLiteral("Ana") }, { 9, kLongo } });
        caixa.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caixa));
        QCOMPARE(caixa.currentIndex(), 0);
        QCOMPARE(caixa.textoMostrado(), QStringLiteral("Ana"));
        QCOMPARE(dicaEm(caixa), QString());

        caixa.setCurrentIndex(1);
        QCOMPARE(caixa.currentData().toInt(), 9);
        // The item itself holds the cut name; textoMostrado is that text elided further, ending in
        // the ellipsis U+2026.
        QCOMPARE(caixa.currentText(), RotuloNome::cortar(kLongo));
        QVERIFY(caixa.textoMostrado().endsWith(QChar(0x2026)));
        QVERIFY(caixa.fontMetrics().horizontalAdvance(caixa.textoMostrado()) <= caixa.width());
        QVERIFY(dicaEm(caixa).contains(RotuloNome::cortar(kLongo).left(40)));
    }

    void listaVazia()
    {
        CaixaNomes caixa;
        caixa.preencher({});
        QCOMPARE(caixa.count(), 0);
        // -1 is Qt's index for no current item.
        QCOMPARE(caixa.currentIndex(), -1);
    }
};

ORVELA_TESTE_MAIN(TesteCaixaNomes)
#include "tst_caixanomes.moc"
