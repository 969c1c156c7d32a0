#pragma once

#include <QImage>
#include <QString>

// The QR image of any text (payment codes, invoice links, phone pairing):
// `escala` pixels per module, the symbol's n modules plus a white quiet zone
// of 4 modules on every side, so scale × (n + 8) pixels square, RGB32, black
// on white. A null image when the text does not fit the largest symbol or
// the scale is not positive.
QImage imagemQrCode(const QString& texto, int escala);
