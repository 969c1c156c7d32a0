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

// A day of a year after year zero, as its three numbers.
struct Dia {
    int ano;
    int mes;
    int dia;

    // The same, its day brought back to the last of its month.
    Dia noMes() const { return { ano, mes, qMin(dia, diasDoMes(ano, mes)) }; }
    Dia mesSeguinte() const
    {
        return (mes == 12 ? Dia { ano + 1, 1, dia } : Dia { ano, mes + 1, dia }).noMes();
    }
    bool operator<(const Dia& outro) const
    {
        return ano != outro.ano ? ano < outro.ano : mes != outro.mes ? mes < outro.mes : dia < outro.dia;
    }

    static int diasDoMes(int ano, int mes)
    {
        static const int kDias[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        return mes == 2 && QDate::isLeapYear(ano) ? 29 : kDias[mes - 1];
    }
};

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

    // The reckoning of QDate::addYears and addMonths (a day past the end of
    // the month falls to its last day) in whole numbers: a list works out
    // one age per row, and each step of QDate's goes through the calendar.
    const Dia dHoje { hoje.year(), hoje.month(), hoje.day() };
    int anos = dHoje.ano - nascimento.year();
    Dia ancora = Dia { nascimento.year() + anos, nascimento.month(), nascimento.day() }.noMes();
    if (dHoje < ancora) {
        --anos;
        ancora = Dia { nascimento.year() + anos, nascimento.month(), nascimento.day() }.noMes();
    }
    // Months step from the running anchor, so a day clamped at the end of a
    // short month stays clamped (31/01 -> 29/02 -> 29/03).
    int meses = 0;
    for (Dia proxima = ancora.mesSeguinte(); !(dHoje < proxima); proxima = ancora.mesSeguinte()) {
        ancora = proxima;
        ++meses;
    }
    const qint64 dias = QDate(ancora.ano, ancora.mes, ancora.dia).daysTo(hoje);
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
