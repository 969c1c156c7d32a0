#include "ui/Fmt.h"

#include "ui/FmtDigitos.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace Fmt {
namespace {

// The mask's own rewrite must not look like typing to the screen, so it
// emits no textChanged; the cursor goes to the end, where the next digit
// belongs.
void reescrever(QLineEdit* campo, const QString& novo)
{
    const QSignalBlocker bloqueio(campo);
    campo->setText(novo);
    campo->setCursorPosition(novo.size());
}

QString digitosDoCampo(QLineEdit* campo, int maximo)
{
    return digitos(campo->text()).left(maximo);
}

QString semZerosAEsquerda(QString d)
{
    int i = 0;
    while (i < d.size() - 1 && d[i] == QLatin1Char('0'))
        ++i;
    return d.mid(i);
}

// Points between groups of three, counted from the right.
QString agruparMilhar(const QString& d)
{
    QString r = d;
    for (int i = r.size() - 3; i > 0; i -= 3)
        r.insert(i, QLatin1Char('.'));
    return r;
}

// '#' takes the next digit, anything else is copied; the walk stops when the
// digits run out, so no separator trails the last digit.
QString preencher(const QString& modelo, const QString& d)
{
    QString r;
    int proximo = 0;
    for (int i = 0; i < modelo.size() && proximo < d.size(); ++i)
        r += modelo[i] == QLatin1Char('#') ? d[proximo++] : modelo[i];
    return r;
}

} // namespace

void mascaraValor(QLineEdit* campo, int maxDigitos)
{
    const QString d = semZerosAEsquerda(digitosDoCampo(campo, maxDigitos));
    const int n = d.size();
    QString novo;
    if (n == 0)
        novo = QStringLiteral("0,00");
    else if (n == 1)
        novo = QStringLiteral("0,0") + d;
    else if (n == 2)
        novo = QStringLiteral("0,") + d;
    else if (n <= 11)
        novo = agruparMilhar(d.left(n - 2)) + QLatin1Char(',') + d.right(2);
    else
        novo = d;
    reescrever(campo, novo);
}

void mascaraMilhar(QLineEdit* campo, int maxDigitos)
{
    const QString d = digitosDoCampo(campo, maxDigitos);
    reescrever(campo, d.size() <= 12 ? agruparMilhar(d) : d);
}

void mascaraNumero(QLineEdit* campo, int maxDigitos)
{
    reescrever(campo, semZerosAEsquerda(digitosDoCampo(campo, maxDigitos)));
}

void mascaraTelefone(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 11);
    const int n = d.size();
    const QString modelo = n <= 2 ? QStringLiteral("##")
        : n <= 6                  ? QStringLiteral("(##) ####")
        : n <= 10                 ? QStringLiteral("(##) ####-####")
                                  : QStringLiteral("(##) #####-####");
    reescrever(campo, preencher(modelo, d));
}

void mascaraCrp(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("##/#######"), digitosDoCampo(campo, 9)));
}

void mascaraCpf(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("###.###.###-##"), digitosDoCampo(campo, 11)));
}

void mascaraCep(QLineEdit* campo)
{
    reescrever(campo, preencher(QStringLiteral("##.###-###"), digitosDoCampo(campo, 8)));
}

void mascaraDiaMes(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 4);
    QString novo = preencher(QStringLiteral("##/##"), d);
    if (d.size() == 2)
        novo += QLatin1Char('/');
    reescrever(campo, novo);
}

void mascaraData(QLineEdit* campo)
{
    const QString d = digitosDoCampo(campo, 8);
    QString novo = preencher(QStringLiteral("##/##/####"), d);
    if (d.size() == 2 || d.size() == 4)
        novo += QLatin1Char('/');
    reescrever(campo, novo);
}

} // namespace Fmt
