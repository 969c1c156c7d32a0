#include "ui/Fmt.h"

#include <QLocale>
#include <QtNumeric>

namespace Fmt {
namespace {

const QLocale& localeBr()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// The number parsers accept "inf" and "nan"; no amount is either, and such a
// text must never reach a query or a screen as if it were one.
double lerFinito(double v, bool* lido)
{
    if (*lido && !qIsFinite(v))
        *lido = false;
    return v;
}

} // namespace

QString valorParaNumero(const QString& texto, bool* ok)
{
    bool lido = false;
    const double v = lerFinito(localeBr().toDouble(texto.trimmed(), &lido), &lido);
    if (ok)
        *ok = lido;
    return lido ? QString::number(v, 'f', 2) : QString();
}

QString numeroParaValor(const QString& numero, bool* ok)
{
    bool lido = false;
    const double v = lerFinito(numero.toDouble(&lido), &lido);
    if (ok)
        *ok = lido;
    return lido ? localeBr().toString(v, 'f', 2) : QString();
}

QString centavosParaValor(qint64 centavos)
{
    return localeBr().toString(centavos / 100.0, 'f', 2);
}

} // namespace Fmt
