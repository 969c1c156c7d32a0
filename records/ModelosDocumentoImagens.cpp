/*
 * Prepares the logo image, stores it as a Base64 data URI in the first row of meu_cadastro, and
 * makes such URIs drawable inside a QTextDocument. A picked file goes through abrirImagem, which
 * crops and shrinks it, then imagemParaDataUri, whose text salvarLogotipo writes; imagemDoLogotipo
 * runs the same path backwards. Encoder and decoder share one text form, so a change to the prefix
 * or the Base64 part must be made on both sides. Failures come back as null images, empty strings
 * or false.
 */
#include "records/ModelosDocumento.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace ModelosDocumento {

namespace {

const QLatin1String kPrefixoDataUri("data:image/");

// A scanned logo's background: nearly transparent, or nearly white.
bool margem(QRgb p)
{
    // Either test alone is enough: alpha 15 is margin whatever its colour, and an opaque (250,
    // 250, 250) is margin, while (250, 250, 240) is content because all three channels must reach
    // the limit.
    constexpr int kQuaseBranco = 245;
    constexpr int kQuaseTransparente = 16;
    return qAlpha(p) < kQuaseTransparente
        || (qRed(p) >= kQuaseBranco && qGreen(p) >= kQuaseBranco && qBlue(p) >= kQuaseBranco);
}

// The smallest rectangle holding every pixel that is not margin; null when
// the whole image is margin.
QRect areaUtil(const QImage& argb)
{
    // The bounds start inside out, so the first content pixel sets all four; direita still at -1
    // after the scan means that no content was found.
    int esquerda = argb.width(), direita = -1, topo = argb.height(), base = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (margem(linha[x]))
                continue;
            esquerda = std::min(esquerda, x);
            direita = std::max(direita, x);
            topo = std::min(topo, y);
            base = std::max(base, y);
        }
    }
    if (direita < 0)
        return {};
    // This QRect constructor takes both corners as inclusive, so a single content pixel at (3, 4)
    // gives a 1x1 rectangle.
    return QRect(QPoint(esquerda, topo), QPoint(direita, base));
}

// Converts to ARGB32 first so that each scan line can be read as QRgb whatever the source format,
// and stops at the first pixel whose alpha is not 255.
bool opaca(const QImage& imagem)
{
    const QImage argb = imagem.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* linha = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(linha[x]) != 255)
                return false;
        }
    }
    return true;
}

// The image of a data URI: the Base64 after the first comma; null when the
// text is not an image data URI or does not decode.
QImage decodificarDataUri(const QString& uri)
{
    const int virgula = uri.indexOf(QLatin1Char(','));
    if (!uri.startsWith(kPrefixoDataUri) || virgula < 0)
        return {};
    return QImage::fromData(QByteArray::fromBase64(uri.mid(virgula + 1).toLatin1()));
}

// A resource of another type, such as raw bytes, counts as unusable, which makes
// registrarImagensEmbutidas decode the URI and register a QImage in its place.
bool imagemUtilizavel(const QVariant& recurso)
{
    if (recurso.typeId() == QMetaType::QImage)
        return !recurso.value<QImage>().isNull();
    if (recurso.typeId() == QMetaType::QPixmap)
        return !recurso.value<QPixmap>().isNull();
    return false;
}

} // namespace

QImage abrirImagem(const QString& caminho, QString* erro)
{
    QImageReader leitor(caminho);
    // Applies the orientation stored in the file's metadata, so the crop and size limits below
    // work on the picture as it is meant to be seen.
    leitor.setAutoTransform(true);
    QImage imagem = leitor.read();
    if (imagem.isNull()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir esta imagem:\n") + leitor.errorString();
        return {};
    }

    const QImage argb = imagem.convertToFormat(QImage::Format_ARGB32);
    const QRect util = areaUtil(argb);
    // An image that is all margin has a null area and is kept whole instead of being cropped to
    // nothing.
    if (!util.isNull()) {
        const int menorLado = std::min(imagem.width(), imagem.height());
        // The border kept around the content depends on the uncropped size: a 1000x600 image keeps
        // 6 pixels, a 500x200 one keeps 2. The intersection below stops it at the image's edge,
        // since QImage::copy would fill the outside with blank pixels.
        const int borda = menorLado < 300 ? 2 : qRound(menorLado * 0.01);
        imagem = argb.copy(util.adjusted(-borda, -borda, borda, borda).intersected(argb.rect()));
    }
    // Only shrinks, keeping proportions: 1600x400 becomes 800x200 and 1000x1000 becomes 400x400.
    if (imagem.width() > 800 || imagem.height() > 400)
        imagem = imagem.scaled(800, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The crop comes from an ARGB32 copy, so even a fully opaque photo has an alpha channel here.
    // Dropping it lets imagemParaDataUri choose JPEG instead of PNG.
    if (imagem.hasAlphaChannel() && opaca(imagem))
        imagem = imagem.convertToFormat(QImage::Format_RGB32);
    return imagem;
}

QString filtroImagens()
{
    QStringList padroes;
    for (const QByteArray& formato : QImageReader::supportedImageFormats())
        padroes.append(QStringLiteral("*.") + QString::fromLatin1(formato).toLower());
    padroes.removeDuplicates();
    return QStringLiteral("Imagens (") + padroes.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString logotipo()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT COALESCE(logotipo, '') FROM meu_cadastro ORDER BY id LIMIT 1"))
        && q.next())
        return q.value(0).toString();
    return {};
}

QImage imagemDoLogotipo()
{
    return decodificarDataUri(logotipo());
}

QString imagemParaDataUri(const QImage& imagem)
{
    if (imagem.isNull())
        return {};
    const bool alfa = imagem.hasAlphaChannel();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!(alfa ? imagem.save(&buffer, "PNG") : imagem.save(&buffer, "JPEG", 90)))
        return {};
    return QStringLiteral("data:image/%1;base64,").arg(alfa ? QStringLiteral("png") : QStringLiteral("jpeg"))
        + QString::fromLatin1(bytes.toBase64());
}

bool salvarLogotipo(const QString& dataUri)
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "UPDATE meu_cadastro SET logotipo = ? WHERE id = (SELECT id FROM meu_cadastro ORDER BY id LIMIT 1)"));
    // A null QString would be bound as SQL NULL, so clearing the logo stores empty text.
    q.addBindValue(dataUri.isNull() ? QStringLiteral("") : dataUri);
    if (!q.exec()) {
        qWarning().noquote() << "[ModelosDocumento] logotipo não gravado:" << q.lastError().text();
        return false;
    }
    // With no row in meu_cadastro the UPDATE succeeds but touches nothing, and that is reported as
    // false.
    return q.numRowsAffected() > 0;
}

void registrarImagensEmbutidas(QTextDocument* documento)
{
    if (!documento)
        return;
    QSet<QString> vistos;
    bool adicionou = false;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next()) {
        for (auto it = bloco.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat formato = it.fragment().charFormat();
            if (!formato.isImageFormat())
                continue;
            const QString nome = formato.toImageFormat().name();
            if (!nome.startsWith(kPrefixoDataUri) || vistos.contains(nome))
                continue;
            // Marked before decoding, so an image used many times, or one that does not decode, is
            // handled once per call.
            vistos.insert(nome);
            const QUrl url(nome);
            if (imagemUtilizavel(documento->resource(QTextDocument::ImageResource, url)))
                continue;
            const QImage imagem = decodificarDataUri(nome);
            if (imagem.isNull())
                continue;
            documento->addResource(QTextDocument::ImageResource, url, imagem);
            adicionou = true;
        }
    }
    // Text laid out before the images were known has the wrong sizes for them; marking the whole
    // content dirty forces a new layout.
    if (adicionou)
        documento->markContentsDirty(0, documento->characterCount());
}

} // namespace ModelosDocumento
