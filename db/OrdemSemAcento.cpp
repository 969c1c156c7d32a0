#include "db/OrdemSemAcento.h"

#include <QHash>

namespace DbLocal {
namespace {

// Accented letters and the plain small letter they fold to.
struct Grupo {
    const char* acentuadas;
    const char* simples;
};
// SQLite's LOWER only folds A to Z, so a name's first letter gets every
// accented form, capitals too.
const Grupo kPrimeiras[] = {
    { "áàâãÁÀÂÃ", "a" },
    { "éèêÉÈÊ", "e" },
    { "íÍ", "i" },
    { "óòôõÓÒÔÕ", "o" },
    { "úüÚÜ", "u" },
    { "çÇ", "c" },
};
// After the first letter only the small accented letters of everyday
// Portuguese are folded.
const Grupo kRestantes[] = {
    { "áâã", "a" },
    { "éê", "e" },
    { "í", "i" },
    { "óôõ", "o" },
    { "ú", "u" },
    { "ç", "c" },
};

template <size_t N> QHash<QChar, QChar> dobras(const Grupo (&grupos)[N])
{
    QHash<QChar, QChar> r;
    for (const Grupo& g : grupos)
        for (const QChar letra : QString::fromUtf8(g.acentuadas))
            r.insert(letra, QLatin1Char(g.simples[0]));
    return r;
}

// What SQLite's LOWER does to a character: A to Z only.
QChar minusculaAscii(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
}

} // namespace

QString ordemSemAcento(const QString& expr)
{
    const QString aparado = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(expr);

    QString primeira = QStringLiteral("CASE SUBSTR(%1, 1, 1)").arg(aparado);
    for (const auto& grupo : kPrimeiras)
        for (const QChar letra : QString::fromUtf8(grupo.acentuadas))
            primeira += QStringLiteral(" WHEN '%1' THEN '%2'").arg(letra).arg(QLatin1String(grupo.simples));
    primeira += QStringLiteral(" ELSE LOWER(SUBSTR(%1, 1, 1)) END").arg(aparado);

    QString resto = QStringLiteral("LOWER(SUBSTR(%1, 2))").arg(aparado);
    for (const auto& grupo : kRestantes)
        for (const QChar letra : QString::fromUtf8(grupo.acentuadas))
            resto = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(resto, letra, QLatin1String(grupo.simples));

    return QStringLiteral("%1, %2, %3").arg(primeira, resto, expr);
}

ChaveSemAcento chaveSemAcento(const QString& texto)
{
    static const QHash<QChar, QChar> primeiras = dobras(kPrimeiras);
    static const QHash<QChar, QChar> restantes = dobras(kRestantes);
    ChaveSemAcento chave;
    chave.nulo = texto.isNull();
    chave.texto = texto.toUtf8();
    // TRIM takes away spaces only.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio] == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto[fim - 1] == QLatin1Char(' '))
        --fim;
    if (inicio == fim)
        return chave;
    // SUBSTR counts characters: a letter outside the basic plane is one.
    const qsizetype primeira
        = texto[inicio].isHighSurrogate() && inicio + 1 < fim && texto[inicio + 1].isLowSurrogate() ? 2 : 1;
    QString dobrada;
    dobrada.reserve(fim - inicio);
    if (primeira == 1 && primeiras.contains(texto[inicio]))
        dobrada += primeiras.value(texto[inicio]);
    else
        for (qsizetype i = inicio; i < inicio + primeira; ++i)
            dobrada += minusculaAscii(texto[i]);
    chave.primeira = dobrada.toUtf8();
    dobrada.clear();
    for (qsizetype i = inicio + primeira; i < fim; ++i) {
        const QChar c = minusculaAscii(texto[i]);
        dobrada += restantes.value(c, c);
    }
    chave.resto = dobrada.toUtf8();
    return chave;
}

bool ChaveSemAcento::operator<(const ChaveSemAcento& outra) const
{
    if (primeira != outra.primeira)
        return primeira < outra.primeira;
    if (resto != outra.resto)
        return resto < outra.resto;
    // NULL comes before any text.
    if (nulo != outra.nulo)
        return nulo;
    return texto < outra.texto;
}

} // namespace DbLocal
