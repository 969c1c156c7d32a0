#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

// The system's own command-line tools (openssl, xmlsec1, gzip, poppler's,
// zbarimg, ImageMagick's) as independent judges of what the program writes.
// scripts/instalar-dependencias.sh installs every one of them.
namespace FerramentasTeste {

// Runs `programa` with `argumentos`, feeding `entrada` on its standard input,
// and gives its exit code; -1 when it does not start or does not end within
// `prazoMs`. Standard output and error go to `saida` and `erros` when given.
// A tool that does not start or does not end is named in a warning (and in
// `erros`), so the failing check that follows says which tool is missing.
int rodar(const QString& programa, const QStringList& argumentos, const QByteArray& entrada = {},
    QByteArray* saida = nullptr, QByteArray* erros = nullptr, int prazoMs = 30000);

// What zbarimg reads from the image, saved as PNG in `pasta`; null when it
// read nothing.
QString lerQrCode(const QImage& imagem, const QString& pasta);

// Writes `bytes` to `caminho`, replacing it; false when it cannot.
bool gravar(const QString& caminho, const QByteArray& bytes);

} // namespace FerramentasTeste
