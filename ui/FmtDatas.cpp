#include "ui/Fmt.h"

#include "app/Relogio.h"

#include <QDate>

#include <cstdio>

namespace Fmt {
namespace {

const QString kIso = QStringLiteral("yyyy-MM-dd");
const QString kBr = QStringLiteral("dd/MM/yyyy");

int digito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

// Exactly "yyyy-MM-dd", read by hand: lists read one date per row, and the
// general format parser costs several times more than the rest of the row.
QDate lerIso(const QString& t)
{
    if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return QDate();
    int v[8];
    const int pos[8] = { 0, 1, 2, 3, 5, 6, 8, 9 };
    for (int i = 0; i < 8; ++i)
        if ((v[i] = digito(t[pos[i]])) < 0)
            return QDate();
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

} // namespace

QString idade(const QString& dataIso)
{
    return idade(dataIso, Relogio::hoje());
}

QString idade(const QString& dataIso, const QDate& hoje)
{
    if (dataIso.isEmpty())
        return QString();
    const QDate nascimento = lerIso(dataIso);
    if (!nascimento.isValid() || nascimento > hoje)
        return QString();

    int anos = hoje.year() - nascimento.year();
    if (nascimento.addYears(anos) > hoje)
        --anos;
    // Months step from the running anchor, so a day clamped at the end of a
    // short month stays clamped (31/01 -> 29/02 -> 29/03).
    QDate ancora = nascimento.addYears(anos);
    int meses = 0;
    for (QDate proxima = ancora.addMonths(1); proxima <= hoje; proxima = ancora.addMonths(1)) {
        ancora = proxima;
        ++meses;
    }
    const qint64 dias = ancora.daysTo(hoje);
    // Written at once: a list shows one age per row, and three passes of
    // arg() cost more than the rest of the reckoning.
    char texto[64];
    const int tamanho
        = std::snprintf(texto, sizeof texto, "%da, %dm e %lldd", anos, meses, static_cast<long long>(dias));
    return QString::fromLatin1(texto, tamanho);
}

QString dataIso(const QDate& data)
{
    int ano = 0;
    int mes = 0;
    int dia = 0;
    data.getDate(&ano, &mes, &dia);
    if (!data.isValid() || ano < 0 || ano > 9999)
        return QString();
    const QChar texto[] = { QChar(u'0' + ano / 1000), QChar(u'0' + ano / 100 % 10),
        QChar(u'0' + ano / 10 % 10), QChar(u'0' + ano % 10), QChar(u'-'), QChar(u'0' + mes / 10),
        QChar(u'0' + mes % 10), QChar(u'-'), QChar(u'0' + dia / 10), QChar(u'0' + dia % 10) };
    return QString(texto, 10);
}

QString dataParaIso(const QString& dataBr)
{
    const QDate d = QDate::fromString(dataBr, kBr);
    return d.isValid() ? d.toString(kIso) : QString();
}

QString dataParaBr(const QString& dataIso)
{
    const QDate d = lerIso(dataIso);
    return d.isValid() ? d.toString(kBr) : QString();
}

QString mesDiaParaBr(const QString& mesDia)
{
    // Without a year the date falls in 1900, a common year.
    const QDate d = QDate::fromString(mesDia, QStringLiteral("MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM")) : QString();
}

} // namespace Fmt
