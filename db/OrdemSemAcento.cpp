#include "db/OrdemSemAcento.h"

#include <algorithm>
#include <cstring>
#include <numeric>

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

// One accented letter as the database's text functions see it: its UTF-8
// bytes, and the plain letter it folds to.
struct Dobra {
    QByteArray letra;
    char simples;
};

template <size_t N> std::vector<Dobra> dobras(const Grupo (&grupos)[N])
{
    std::vector<Dobra> r;
    for (const Grupo& g : grupos)
        for (const QChar letra : QString::fromUtf8(g.acentuadas))
            r.push_back({ QString(letra).toUtf8(), g.simples[0] });
    return r;
}

const std::vector<Dobra>& dobrasDaPrimeira()
{
    static const std::vector<Dobra> d = dobras(kPrimeiras);
    return d;
}

const std::vector<Dobra>& dobrasDoResto()
{
    static const std::vector<Dobra> d = dobras(kRestantes);
    return d;
}

// The fold of `d` that starts `texto` at `i`, or null.
const Dobra* dobraEm(const std::vector<Dobra>& d, QByteArrayView texto, qsizetype i)
{
    const QByteArrayView resto = texto.sliced(i);
    for (const Dobra& dobra : d)
        if (resto.startsWith(dobra.letra))
            return &dobra;
    return nullptr;
}

char minuscula(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The BINARY collation: bytes first, then the shorter text first.
int comparar(const char* a, int tamanhoA, const char* b, int tamanhoB)
{
    const int c = std::memcmp(a, b, size_t(std::min(tamanhoA, tamanhoB)));
    return c != 0 ? c : (tamanhoA > tamanhoB) - (tamanhoA < tamanhoB);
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

void OrdenacaoSemAcento::acrescentar(QByteArrayView utf8)
{
    Chaves c;
    c.inicio = m_bytes.size();
    c.nulo = utf8.isNull();

    // TRIM(COALESCE(nome, '')), then SUBSTR's view of it: up to a NUL byte.
    qsizetype de = 0;
    qsizetype ate = utf8.size();
    while (de < ate && utf8[de] == ' ')
        ++de;
    while (ate > de && utf8[ate - 1] == ' ')
        --ate;
    QByteArrayView texto = utf8.sliced(de, ate - de);
    const void* nul = texto.isEmpty() ? nullptr : std::memchr(texto.data(), '\0', size_t(texto.size()));
    if (nul)
        texto.truncate(static_cast<const char*>(nul) - texto.data());

    // The first character as SUBSTR counts one: a lead byte and every
    // continuation byte after it.
    qsizetype n = texto.isEmpty() ? 0 : 1;
    if (n == 1 && uchar(texto[0]) >= 0xC0)
        while (n < texto.size() && (uchar(texto[n]) & 0xC0) == 0x80)
            ++n;
    const Dobra* dobra = dobraEm(dobrasDaPrimeira(), texto, 0);
    if (dobra && dobra->letra.size() == n)
        m_bytes += dobra->simples;
    else
        for (qsizetype i = 0; i < n; ++i)
            m_bytes += minuscula(texto[i]);
    c.primeira = int(m_bytes.size() - c.inicio);

    // LOWER then the nested REPLACEs, in one pass: each accented letter is a
    // whole UTF-8 sequence that folds to a letter of A to Z, so no fold can
    // make or break the match of another.
    for (qsizetype i = n; i < texto.size();) {
        const Dobra* d = uchar(texto[i]) >= 0x80 ? dobraEm(dobrasDoResto(), texto, i) : nullptr;
        if (d) {
            m_bytes += d->simples;
            i += d->letra.size();
        } else {
            m_bytes += minuscula(texto[i]);
            ++i;
        }
    }
    c.resto = int(m_bytes.size() - c.inicio) - c.primeira;

    m_bytes.append(utf8);
    c.bruto = int(utf8.size());
    m_nomes.push_back(c);
}

std::vector<int> OrdenacaoSemAcento::ordem() const
{
    std::vector<int> r(m_nomes.size());
    std::iota(r.begin(), r.end(), 0);
    const char* bytes = m_bytes.constData();
    std::sort(r.begin(), r.end(), [this, bytes](int ia, int ib) {
        const Chaves& a = m_nomes[size_t(ia)];
        const Chaves& b = m_nomes[size_t(ib)];
        const char* pa = bytes + a.inicio;
        const char* pb = bytes + b.inicio;
        if (const int c = comparar(pa, a.primeira, pb, b.primeira))
            return c < 0;
        pa += a.primeira;
        pb += b.primeira;
        if (const int c = comparar(pa, a.resto, pb, b.resto))
            return c < 0;
        if (a.nulo != b.nulo)
            return a.nulo;
        if (const int c = comparar(pa + a.resto, a.bruto, pb + b.resto, b.bruto))
            return c < 0;
        return ia < ib;
    });
    return r;
}

} // namespace DbLocal
