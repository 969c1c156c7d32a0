#include "ui/Cnpj.h"

namespace Cnpj {
namespace {

bool digito(char c)
{
    return c >= '0' && c <= '9';
}

// Weights start at 2 on the rightmost character and grow to the left, going
// back to 2 after 9.
char digitoVerificador(const QByteArray& base)
{
    int soma = 0;
    int peso = 2;
    for (int i = base.size() - 1; i >= 0; --i) {
        soma += (base[i] - 48) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return char('0' + (r < 2 ? 0 : 11 - r));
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
    if (texto.isEmpty())
        return false;
    const QByteArray t = normalizar(texto);
    if (t.size() != 14 || !digito(t[12]) || !digito(t[13]) || t.count(t[0]) == 14)
        return false;
    QByteArray base = t.left(12);
    const char primeiro = digitoVerificador(base);
    base += primeiro;
    return primeiro == t[12] && digitoVerificador(base) == t[13];
}

QByteArray formatar(const QByteArray& texto)
{
    const QByteArray t = normalizar(texto);
    if (t.size() != 14)
        return t;
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

} // namespace Cnpj
