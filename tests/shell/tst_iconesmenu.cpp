// The two menu pictures the program draws itself: the size asked for, and a
// drawing that scales with it.
#include "support/AmbienteTeste.h"

#include "shell/IconesMenu.h"

namespace {

QImage imagem(const QIcon& icone, int tamanho)
{
    return icone.pixmap(QSize(tamanho, tamanho)).toImage();
}

// The colour at a point of the 100 x 100 drawing canvas.
QColor em(const QImage& img, double x, double y)
{
    return img.pixelColor(int(x * img.width() / 100), int(y * img.height() / 100));
}

} // namespace

class TesteIconesMenu : public QObject {
    Q_OBJECT

private slots:
    void desenhos_data()
    {
        QTest::addColumn<int>("tamanho");
        QTest::newRow("grande") << 100;
        QTest::newRow("enorme") << 256;
    }
    void desenhos()
    {
        QFETCH(int, tamanho);
        const QImage semanal = imagem(IconesMenu::iconeAgendaSemanal(tamanho), tamanho);
        QCOMPARE(semanal.size(), QSize(tamanho, tamanho));
        QCOMPARE(em(semanal, 50, 30), QColor(66, 133, 244)); // the body
        QCOMPARE(em(semanal, 50, 54), QColor(255, 179, 0)); // the fourth day
        QCOMPARE(em(semanal, 20, 54), QColor(Qt::white)); // the first day
        QCOMPARE(em(semanal, 2, 95).alpha(), 0); // outside, transparent

        const QImage dia = imagem(IconesMenu::iconeAgendaDia(tamanho), tamanho);
        QCOMPARE(dia.size(), QSize(tamanho, tamanho));
        QCOMPARE(em(dia, 42, 18), QColor(220, 62, 62)); // the red header
        QCOMPARE(em(dia, 15, 65), QColor(Qt::white)); // the front sheet
        QCOMPARE(em(dia, 95, 5).alpha(), 0);
    }

    // At the menu's size the details blur together, but the size holds.
    void tamanhoDoMenu()
    {
        QCOMPARE(imagem(IconesMenu::iconeAgendaSemanal(20), 20).size(), QSize(20, 20));
        QCOMPARE(imagem(IconesMenu::iconeAgendaDia(20), 20).size(), QSize(20, 20));
        QCOMPARE(imagem(IconesMenu::iconeEmoji(QStringLiteral("🏠"), 20), 20).size(), QSize(20, 20));
    }
};

ORVELA_TESTE_MAIN(TesteIconesMenu)
#include "tst_iconesmenu.moc"
