#include "ui/Cnpj.h"

#include "ui/Fmt.h"

#include <QString>

namespace Cnpj {
namespace {

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QByteArray normalizar(const QByteArray& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (const char c : texto) {
        if (digito(c) || (c >= 'A' && c <= 'Z'))
            r += c;
        else if (c >= 'a' && c <= 'z')
            r += char(c - 'a' + 'A');
    }
    return r;
}

bool valido(const QByteArray& texto)
{
    // What is left is plain ASCII 0-9 and A-Z, on which the text rule's own
    // upper-casing and filtering change nothing: one check-digit rule for both.
    return Fmt::cnpjValido(QString::fromLatin1(normalizar(texto)));
}

QByteArray formatar(const QByteArray& texto)
{
    const QByteArray t = normalizar(texto);
    if (t.size() != 14)
        return t;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

} // namespace Cnpj
