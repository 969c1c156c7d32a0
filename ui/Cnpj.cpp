/*
 * Adapts the DigitosVerificadores rules to QByteArray; valido and formatar both normalise first,
 * so punctuation and lower case make no difference.
 */
#include "ui/Cnpj.h"

#include "ui/DigitosVerificadores.h"

namespace Cnpj {

QByteArray normalizar(const QByteArray& texto)
{
    return QByteArray::fromStdString(DigitosVerificadores::normalizarCnpj(texto.toStdString()));
}

bool valido(const QByteArray& texto)
{
    return DigitosVerificadores::cnpjConfere(DigitosVerificadores::normalizarCnpj(texto.toStdString()));
}

QByteArray formatar(const QByteArray& texto)
{
    const QByteArray t = normalizar(texto);
    if (t.size() != 14)
        return t;
    // Cut 2-3-3-4-2: "12abc34501de35" becomes "12.ABC.345/01DE-35".
    return t.left(2) + '.' + t.mid(2, 3) + '.' + t.mid(5, 3) + '/' + t.mid(8, 4) + '-' + t.mid(12, 2);
}

} // namespace Cnpj
