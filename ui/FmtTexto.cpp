#include "ui/Fmt.h"

#include <QTextBoundaryFinder>

namespace Fmt {
namespace {

// Between two code points below U+0300 (Latin letters, digits, punctuation,
// controls) there is always a character boundary, except inside CR LF: the
// accents, joiners, flags and emoji that join code points all lie above.
bool limiteSimples(QChar antes, QChar depois)
{
    return antes.unicode() < 0x300 && depois.unicode() < 0x300
        && !(antes == QLatin1Char('\r') && depois == QLatin1Char('\n'));
}

} // namespace

QString cortarTexto(QStringView texto, int limite)
{
    const qsizetype corte = qMax(limite, 0);
    if (texto.size() <= corte)
        return texto.toString();
    qsizetype fim = corte;
    if (corte > 0 && !limiteSimples(texto.at(corte - 1), texto.at(corte))) {
        // Whether the cut falls between two characters is decided by what
        // comes before it and by the one code point after it (two units at
        // most): the rest of the text, which may be megabytes, is never read.
        QTextBoundaryFinder caracteres(QTextBoundaryFinder::Grapheme, texto.left(corte + 2));
        caracteres.setPosition(corte);
        if (!caracteres.isAtBoundary())
            caracteres.toPreviousBoundary();
        fim = qMax<qsizetype>(caracteres.position(), 0);
    }
    return texto.left(fim).toString() + QChar(0x2026);
}

} // namespace Fmt
