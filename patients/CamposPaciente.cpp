#include "patients/CamposPaciente.h"

#include "ui/FmtDigitos.h"

namespace CamposPaciente {

namespace {

// The key of a plain ASCII text in one pass: white space trimmed and inner
// runs made one space (the blanks of QString::simplified), A to Z in lower
// case. Such a text has nothing to decompose and no marks. Empty when the
// text is not plain ASCII.
QString chaveAscii(const QString& apelido)
{
    QString r;
    r.reserve(apelido.size());
    bool espaco = false;
    for (const QChar c : apelido) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return QString();
        if (u == ' ' || (u >= '\t' && u <= '\r')) {
            espaco = !r.isEmpty();
            continue;
        }
        if (espaco)
            r += QLatin1Char(' ');
        espaco = false;
        r += QChar(u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    return r;
}

} // namespace

QString chaveDoApelido(const QString& apelido)
{
    // The patient form folds every nickname of the register at once.
    if (QString ascii = chaveAscii(apelido); !ascii.isEmpty())
        return ascii;
    const QString decomposto = apelido.simplified().toCaseFolded().normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r;
}

bool enderecoEmailAceito(const QString& email)
{
    const int arroba = email.indexOf(QLatin1Char('@'));
    if (arroba < 1)
        return false;
    const int ponto = email.indexOf(QLatin1Char('.'), arroba + 1);
    if (ponto < arroba + 2)
        return false;
    for (const QChar c : email)
        if (c.isSpace())
            return false;
    return !email.endsWith(QLatin1Char('.'));
}

Telefone lerTelefone(const QString& guardado)
{
    Telefone t { QStringLiteral("55"), guardado };
    const QString limpo = guardado.trimmed();
    if (!limpo.startsWith(QLatin1Char('+')))
        return t;
    const QString resto = limpo.mid(1);
    const int p = resto.indexOf(QLatin1Char(' '));
    QString candidato;
    if (p >= 1)
        candidato = resto.left(p);
    else if (resto.size() >= 4)
        candidato = resto.left(3);
    else
        candidato = resto;
    t.codigo = Fmt::digitos(candidato);
    t.numero = p >= 1 ? resto.mid(p + 1) : resto.mid(t.codigo.size());
    if (t.codigo.isEmpty())
        t.codigo = QStringLiteral("55");
    return t;
}

QString telefoneEstrangeiro(const QString& codigo, const QString& numero)
{
    QString digitos = Fmt::digitos(numero);
    int zeros = 0;
    while (zeros < digitos.size() && digitos.at(zeros) == QLatin1Char('0'))
        ++zeros;
    digitos.remove(0, zeros);
    if (digitos.isEmpty())
        return QString();
    return QStringLiteral("+%1 %2").arg(codigo, digitos);
}

} // namespace CamposPaciente
