/*
 * Draws QR codes with imagemQrCode and checks them from two sides: the pixels, module by module,
 * and the text that FerramentasTeste::lerQrCode reads back from the image. Each test takes its
 * rows from the _data slot of the same name. The sizes follow from side = (modules + 8) × scale,
 * where the 8 is a quiet zone of 4 modules on each edge. Text that doesn't fit and a scale below 1
 * must give a null image.
 */
#include "support/AmbienteTeste.h"
#include "support/FerramentasTeste.h"

#include "receiving/ImagemQrCode.h"
#include "receiving/Pix.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

// The quiet zone is white, and each module is one flat square of black or white.
bool modulosInteiros(const QImage& img, int escala, QString* porque)
{
    // Needs escala above zero and a square image, which the caller checks first. The top left
    // pixel of a module then stands for the whole module.
    const int lado = img.width() / escala;
    for (int my = 0; my < lado; ++my) {
        for (int mx = 0; mx < lado; ++mx) {
            const QRgb cor = img.pixel(mx * escala, my * escala);
            if (cor != qRgb(0, 0, 0) && cor != qRgb(255, 255, 255)) {
                *porque = QStringLiteral("cor %1 no módulo %2,%3").arg(cor, 0, 16).arg(mx).arg(my);
                return false;
            }
            // With 33 modules on a side, 0 to 3 and 29 to 32 are quiet zone.
            const bool borda = mx < 4 || my < 4 || mx >= lado - 4 || my >= lado - 4;
            if (borda && cor != qRgb(255, 255, 255)) {
                *porque = QStringLiteral("zona de silêncio escura em %1,%2").arg(mx).arg(my);
                return false;
            }
            for (int y = 0; y < escala; ++y)
                for (int x = 0; x < escala; ++x)
                    if (img.pixel(mx * escala + x, my * escala + y) != cor) {
                        *porque = QStringLiteral("módulo %1,%2 não é uniforme").arg(mx).arg(my);
                        return false;
                    }
        }
    }
    return true;
}

} // namespace

class TesteImagemQrCode : public QObject {
    Q_OBJECT

    QTemporaryDir pasta;

private Q_SLOTS:
    void legivelPorOutroLeitor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("escala");
        QTest::newRow("código pix") << Pix::montarCopiaECola(QStringLiteral("52998224725"),
            QStringLiteral("Dra. Ana Conceição"), QStringLiteral("Chapecó"), 15000,
            QStringLiteral("P000042M202605"))
                                    << 4;
        QTest::newRow("endereço na escala 6") << "https://exemplo.com.br/celular#c=ABC123&k=xyz-_" << 6;
        QTest::newRow("só dígitos") << "00020126360014" << 3;
        QTest::newRow("texto acentuado") << QStringLiteral("São José — Conceição") << 4;
    }
    void legivelPorOutroLeitor()
    {
        QFETCH(QString, texto);
        QFETCH(int, escala);
        const QImage img = imagemQrCode(texto, escala);
        QVERIFY(!img.isNull());
        QCOMPARE(img.format(), QImage::Format_RGB32);
        QCOMPARE(img.width(), img.height());
        // Must come before the division below, which would otherwise round a partial module away.
        QCOMPARE(img.width() % escala, 0);
        // n + 8 modules on a side, n = 17 + 4 × version.
        const int modulos = img.width() / escala - 8;
        QVERIFY2(
            modulos >= 21 && modulos <= 177 && (modulos - 17) % 4 == 0, qPrintable(QString::number(modulos)));
        QString porque;
        QVERIFY2(modulosInteiros(img, escala, &porque), qPrintable(porque));
        // The exact text must come back, accents included, so the encoding of the bytes is tested
        // as well as the drawing.
        QCOMPARE(FerramentasTeste::lerQrCode(img, pasta.path()), texto);
    }

    void tamanho_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("escala");
        QTest::addColumn<int>("lado");
        // 20 bytes need version 2 (25 modules).
        QTest::newRow("versão 2 na escala 6") << QString(20, QLatin1Char('x')) << 6 << 198;
        // (21 + 8) × 1 = 29.
        QTest::newRow("versão 1 na escala 1") << "abc" << 1 << 29;
        // Empty text is not refused: it gives a version 1 image, (21 + 8) × 2 = 58.
        QTest::newRow("texto vazio") << "" << 2 << 58;
    }
    void tamanho()
    {
        QFETCH(QString, texto);
        QFETCH(int, escala);
        QFETCH(int, lado);
        const QImage img = imagemQrCode(texto, escala);
        QCOMPARE(img.size(), QSize(lado, lado));
    }

    void semImagem_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("escala");
        // Version 40 at level M holds 2331 bytes.
        QTest::newRow("não cabe") << QString(2400, QLatin1Char('x')) << 4;
        // The limit counts bytes, not characters: 1200 letters of two UTF-8 bytes each make 2400,
        // above 2331.
        QTest::newRow("acentuado que não cabe") << QString(1200, QChar(0xE9)) << 4;
        QTest::newRow("escala zero") << "abc" << 0;
        QTest::newRow("escala negativa") << "abc" << -3;
    }
    void semImagem()
    {
        QFETCH(QString, texto);
        QFETCH(int, escala);
        QVERIFY(imagemQrCode(texto, escala).isNull());
    }
};

ORVELA_TESTE_MAIN(TesteImagemQrCode)
#include "tst_imagemqrcode.moc"
