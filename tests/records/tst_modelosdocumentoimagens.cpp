/*
 * Checks how images get into document templates: a picture file is opened, trimmed, reduced and
 * turned into a data URI, which is then kept as the logo in the professional's register or
 * embedded in a text document. The pictures are drawn in memory with known sizes and colours, so
 * the expected results can be worked out by hand. Tests that read files write them under the test
 * root first, and the logo tests start from a new database, with or without a register row. The
 * last test follows an embedded image down to the pixels drawn on a page.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "records/ModelosDocumento.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// A canvas of `fundo` with one solid `conteudo` rectangle drawn on it.
QImage desenho(QSize tamanho, QColor fundo, QRect conteudo, QColor cor = Qt::black)
{
    // This format has an alpha channel even when each pixel is opaque. A row of abrirImagem_data()
    // that expects no alpha therefore also checks that an unused channel is dropped.
    QImage i(tamanho, QImage::Format_ARGB32);
    i.fill(fundo);
    QPainter p(&i);
    p.fillRect(conteudo, cor);
    return i;
}

// A failed write is only logged and the path is returned all the same, so the test then fails on
// opening the file, with the reason in the log.
QString gravar(const QImage& imagem, const QString& nome, const char* formato = "PNG")
{
    const QString caminho = AmbienteTeste::raiz() + QLatin1Char('/') + nome;
    QImageWriter escritor(caminho, formato);
    if (!escritor.write(imagem))
        qWarning() << escritor.errorString();
    return caminho;
}

// Takes what follows the first comma of the URI. Data that is not an image gives a null QImage.
QImage decodificar(const QString& dataUri)
{
    return QImage::fromData(QByteArray::fromBase64(dataUri.section(QLatin1Char(','), 1).toLatin1()));
}

// The logo is kept in the meu_cadastro row, so `comCadastro` decides whether there is anywhere to
// save it.
void bancoNovo(bool comCadastro)
{
    QVERIFY(BancoTeste::abrirNovo());
    if (comCadastro)
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO meu_cadastro (nome) VALUES ('Dra. Ana')")));
}

} // namespace

class TesteModelosDocumentoImagens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void abrirImagem_data()
    {
        QTest::addColumn<QImage>("original");
        // The size after trimming and reducing. In the first row, content of 50 x 30 plus 2 px on
        // each side gives 54 x 34.
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<bool>("alfa");
        // Under 300 px the border kept is 2 px.
        QTest::newRow("margem branca")
            << desenho({ 400, 200 }, Qt::white, { 100, 50, 50, 30 }) << QSize(54, 34) << false;
        // Near-white counts as margin too, so a slightly tinted background is trimmed like a pure
        // white one.
        QTest::newRow("margem quase branca")
            << desenho({ 400, 200 }, QColor(250, 248, 252), { 100, 50, 50, 30 }) << QSize(54, 34) << false;
        // 20 x 20 plus the border gives 24 x 24. The border that is kept is transparent, so the
        // alpha channel has to stay.
        QTest::newRow("margem transparente")
            << desenho({ 400, 200 }, Qt::transparent, { 10, 10, 20, 20 }) << QSize(24, 24) << true;
        // 1% of the smaller side (600) is 6 px.
        QTest::newRow("borda de 1%") << desenho({ 1000, 600 }, Qt::white, { 400, 250, 100, 100 })
                                     << QSize(112, 112) << false;
        // There is no margin to keep at the left and top, so the border is added on two sides
        // alone: 10 + 2 = 12.
        QTest::newRow("conteúdo no canto")
            << desenho({ 100, 100 }, Qt::white, { 0, 0, 10, 10 }) << QSize(12, 12) << false;
        // With no content to trim around, the image is left whole instead of shrinking to nothing.
        QTest::newRow("toda branca fica inteira")
            << desenho({ 40, 30 }, Qt::white, {}) << QSize(40, 30) << false;
        // Red is not margin, so nothing is trimmed and the width limit of 800 applies: 200 x 800 /
        // 2000 = 80. Trimming comes before this step, or the 1000 px wide row above would be
        // reduced first and not end at 112.
        QTest::newRow("larga demais")
            << desenho({ 2000, 200 }, Qt::red, { 0, 0, 1, 1 }) << QSize(800, 80) << false;
        // Here the height limit of 400 decides: 300 x 400 / 1200 = 100.
        QTest::newRow("alta demais") << desenho({ 300, 1200 }, Qt::red, { 0, 0, 1, 1 }) << QSize(100, 400)
                                     << false;
    }
    void abrirImagem()
    {
        QFETCH(QImage, original);
        QFETCH(QSize, tamanho);
        QFETCH(bool, alfa);
        QString erro;
        const QImage lida
            = ModelosDocumento::abrirImagem(gravar(original, QStringLiteral("logo.png")), &erro);
        QVERIFY2(!lida.isNull(), qPrintable(erro));
        QCOMPARE(lida.size(), tamanho);
        QCOMPARE(lida.hasAlphaChannel(), alfa);
    }

    void abrirImagemAplicaOrientacao()
    {
        const QString caminho = AmbienteTeste::raiz() + QStringLiteral("/deitada.jpg");
        QImageWriter escritor(caminho, "JPEG");
        // Writing the orientation depends on the JPEG plugin in use, so without that support the
        // test is skipped, not failed.
        if (!escritor.supportsOption(QImageIOHandler::ImageTransformation))
            QSKIP("this JPEG writer cannot store an orientation");
        escritor.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(escritor.write(desenho({ 60, 20 }, Qt::red, { 0, 0, 1, 1 })));
        const QImage lida = ModelosDocumento::abrirImagem(caminho);
        // The file holds 60 x 20 pixels and a note to turn them by 90 degrees. Width and height
        // swap only if the reader obeys it.
        QCOMPARE(lida.size(), QSize(20, 60));
    }

    void abrirImagemIlegivel_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("inexistente") << AmbienteTeste::raiz() + QStringLiteral("/nao-existe.png");
        const QString falsa = AmbienteTeste::raiz() + QStringLiteral("/falsa.png");
        QFile f(falsa);
        // The file is closed when this function returns, before any row runs, so the text is on
        // disk by the time it is opened.
        if (f.open(QIODevice::WriteOnly))
            f.write("isto não é uma imagem");
        QTest::newRow("texto com extensão png") << falsa;
        QTest::newRow("pasta") << AmbienteTeste::raiz();
    }
    void abrirImagemIlegivel()
    {
        QFETCH(QString, caminho);
        QString erro;
        QVERIFY(ModelosDocumento::abrirImagem(caminho, &erro).isNull());
        const QString prefixo = QStringLiteral("Não foi possível abrir esta imagem:\n");
        // The length is compared as well because the fixed heading alone would not tell the user
        // why the image failed.
        QVERIFY2(erro.startsWith(prefixo) && erro.size() > prefixo.size(), qPrintable(erro));
    }

    void filtroImagens()
    {
        const QString filtro = ModelosDocumento::filtroImagens();
        QVERIFY2(filtro.startsWith(QStringLiteral("Imagens (*.")) && filtro.endsWith(QLatin1Char(')')),
            qPrintable(filtro));
        // The full list depends on the image plugins installed, so only these two formats are
        // required.
        QVERIFY(filtro.contains(QStringLiteral("*.png")) && filtro.contains(QStringLiteral("*.jpg")));
    }

    void imagemParaDataUri_data()
    {
        QTest::addColumn<QImage>("imagem");
        QTest::addColumn<QString>("prefixo");
        QTest::newRow("com alfa") << desenho({ 6, 4 }, Qt::transparent, { 1, 1, 2, 2 }, Qt::red)
                                  << "data:image/png;base64,";
        // Built by hand because desenho() returns a format with alpha, and this row needs one
        // without it to get a JPEG.
        QImage opaca(6, 4, QImage::Format_RGB32);
        opaca.fill(Qt::blue);
        QTest::newRow("opaca") << opaca << "data:image/jpeg;base64,";
        QTest::newRow("nula") << QImage() << "";
    }
    void imagemParaDataUri()
    {
        QFETCH(QImage, imagem);
        QFETCH(QString, prefixo);
        const QString uri = ModelosDocumento::imagemParaDataUri(imagem);
        // A null image gives an empty string, which leaves nothing to decode below.
        if (prefixo.isEmpty()) {
            QVERIFY(uri.isEmpty());
            return;
        }
        QVERIFY2(uri.startsWith(prefixo), qPrintable(uri.left(40)));
        const QImage volta = decodificar(uri);
        QCOMPARE(volta.size(), imagem.size());
        // JPEG changes pixels, so an opaque image is compared by size alone. Both sides are
        // converted because QImage also compares the format, and the decoded one may differ.
        if (imagem.hasAlphaChannel()) // PNG is lossless
            QCOMPARE(
                volta.convertToFormat(QImage::Format_ARGB32), imagem.convertToFormat(QImage::Format_ARGB32));
    }

    void logotipo()
    {
        bancoNovo(false);
        const QString uri
            = ModelosDocumento::imagemParaDataUri(desenho({ 8, 5 }, Qt::transparent, { 0, 0, 3, 3 }));
        // No registration yet: nothing to store it in.
        QVERIFY(!ModelosDocumento::salvarLogotipo(uri));
        QVERIFY(ModelosDocumento::logotipo().isEmpty());
        QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());

        bancoNovo(true);
        QVERIFY(ModelosDocumento::logotipo().isEmpty());
        QVERIFY(ModelosDocumento::salvarLogotipo(uri));
        QCOMPARE(ModelosDocumento::logotipo(), uri);
        QCOMPARE(ModelosDocumento::imagemDoLogotipo().size(), QSize(8, 5));
        // Saving an empty string is how the logo is removed, and it counts as a success.
        QVERIFY(ModelosDocumento::salvarLogotipo(QString()));
        QVERIFY(ModelosDocumento::logotipo().isEmpty());
        QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());
    }

    void logotipoInutilizavel_data()
    {
        // Each row is unusable for a different reason: no data prefix, no comma and so no data, a
        // type that is not an image, contents that are not an image, and characters outside
        // base64.
        QTest::addColumn<QString>("guardado");
        QTest::newRow("sem prefixo") << "iVBORw0KGgo=";
        QTest::newRow("sem vírgula") << "data:image/png;base64";
        QTest::newRow("outro tipo") << "data:text/plain;base64,aGVsbG8=";
        QTest::newRow("base64 que não é imagem") << "data:image/png;base64,aGVsbG8=";
        QTest::newRow("lixo") << "data:image/png;base64,@@@###";
    }
    void logotipoInutilizavel()
    {
        QFETCH(QString, guardado);
        bancoNovo(true);
        // Saving accepts the text as it is. It is the reading in imagemDoLogotipo() that must cope
        // with it and give a null image.
        QVERIFY(ModelosDocumento::salvarLogotipo(guardado));
        QVERIFY(ModelosDocumento::imagemDoLogotipo().isNull());
    }

    void registrarImagensEmbutidas()
    {
        // A null document must be accepted and do nothing.
        ModelosDocumento::registrarImagensEmbutidas(nullptr);

        const QImage vermelha = desenho({ 7, 3 }, Qt::red, {});
        const QString base64 = ModelosDocumento::imagemParaDataUri(vermelha).section(QLatin1Char(','), 1);
        // Without the ";base64" marker the text layout alone cannot draw it.
        const QString semMarcador = QStringLiteral("data:image/png,") + base64;
        const QString comum = QStringLiteral("data:image/png;base64,") + base64;
        const QString arquivo = QStringLiteral("logo.png");
        const QString quebrada = QStringLiteral("data:image/png;base64,AAAA");

        QTextDocument documento;
        QTextCursor cursor(&documento);
        // One name appears twice to cover a repeated image, and the broken one is there to show
        // that it does not stop the others from being registered.
        for (const QString& nome : { semMarcador, comum, arquivo, quebrada, semMarcador }) {
            QTextImageFormat f;
            f.setName(nome);
            cursor.insertImage(f);
        }
        ModelosDocumento::registrarImagensEmbutidas(&documento);

        // The resource is looked up by the same URL as the image's name in the text, since that is
        // the key the layout uses when drawing.
        const QVariant registrada = documento.resource(QTextDocument::ImageResource, QUrl(semMarcador));
        QCOMPARE(registrada.typeId(), int(QMetaType::QImage));
        QCOMPARE(registrada.value<QImage>().size(), QSize(7, 3));
        const QVariant daPropria = documento.resource(QTextDocument::ImageResource, QUrl(comum));
        // Qt can load this form by itself, so the resource may come back as either type and both
        // are accepted.
        QVERIFY(daPropria.value<QImage>().size() == QSize(7, 3)
            || daPropria.value<QPixmap>().size() == QSize(7, 3));
        // An ordinary file name is not embedded data and must be left unregistered.
        QVERIFY(!documento.resource(QTextDocument::ImageResource, QUrl(arquivo)).isValid());

        // Drawing it does not fall back to a broken-image placeholder.
        QImage pagina(200, 50, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        QPainter pintor(&pagina);
        documento.drawContents(&pintor);
        pintor.end();
        bool temVermelho = false;
        // The page began all white, so a single pure red pixel is enough to show that the image
        // was drawn. The search stops at the first one.
        for (int x = 0; x < pagina.width() && !temVermelho; ++x)
            for (int y = 0; y < pagina.height() && !temVermelho; ++y)
                temVermelho = pagina.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(temVermelho);
    }
};

ORVELA_TESTE_MAIN(TesteModelosDocumentoImagens)
#include "tst_modelosdocumentoimagens.moc"
