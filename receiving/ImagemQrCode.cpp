#include "receiving/ImagemQrCode.h"

#include <QPainter>

#include <qrcodegen.hpp>

#include <algorithm>
#include <exception>

namespace {

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

QrCode codificar(const QString& texto)
{
    const QByteArray utf8 = texto.toUtf8();
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return quint8(c) < 0x80; });
    if (ascii && !utf8.contains('\0'))
        return QrCode::encodeText(utf8.constData(), QrCode::Ecc::MEDIUM);
    // Without an ECI a reader takes the bytes as Latin-1 and shows "São" as
    // mojibake; the ECI for UTF-8 (26) says what they are.
    const std::vector<std::uint8_t> bytes(utf8.cbegin(), utf8.cend());
    return QrCode::encodeSegments(
        { QrSegment::makeEci(26), QrSegment::makeBytes(bytes) }, QrCode::Ecc::MEDIUM);
}

} // namespace

QImage imagemQrCode(const QString& texto, int escala)
{
    if (escala <= 0)
        return QImage();
    try {
        const QrCode qr = codificar(texto);
        const int n = qr.getSize();
        QImage imagem(escala * (n + 8), escala * (n + 8), QImage::Format_RGB32);
        if (imagem.isNull())
            return QImage(); // too large to allocate
        imagem.fill(Qt::white);
        QPainter p(&imagem);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (qr.getModule(x, y))
                    p.drawRect(escala * (x + 4), escala * (y + 4), escala, escala);
        return imagem;
    } catch (const std::exception&) {
        // qrcodegen::data_too_long: the text needs more than a version-40 symbol.
        return QImage();
    }
}
