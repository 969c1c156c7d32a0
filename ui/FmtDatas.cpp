#include "ui/Fmt.h"

#include "app/Relogio.h"

#include <QDate>

namespace Fmt {
namespace {

const QString kIso = QStringLiteral("yyyy-MM-dd");
const QString kBr = QStringLiteral("dd/MM/yyyy");

} // namespace

QString idade(const QString& dataIso)
{
    if (dataIso.isEmpty())
        return QString();
    const QDate nascimento = QDate::fromString(dataIso, kIso);
    const QDate hoje = Relogio::hoje();
    if (!nascimento.isValid() || nascimento > hoje)
        return QString();

    int anos = hoje.year() - nascimento.year();
    if (nascimento.addYears(anos) > hoje)
        --anos;
    // Months step from the running anchor, so a day clamped at the end of a
    // short month stays clamped (31/01 -> 29/02 -> 29/03).
    QDate ancora = nascimento.addYears(anos);
    int meses = 0;
    while (ancora.addMonths(1) <= hoje) {
        ancora = ancora.addMonths(1);
        ++meses;
    }
    const qint64 dias = ancora.daysTo(hoje);
    return QStringLiteral("%1a, %2m e %3d").arg(anos).arg(meses).arg(dias);
}

QString dataParaIso(const QString& dataBr)
{
    const QDate d = QDate::fromString(dataBr, kBr);
    return d.isValid() ? d.toString(kIso) : QString();
}

QString dataParaBr(const QString& dataIso)
{
    const QDate d = QDate::fromString(dataIso, kIso);
    return d.isValid() ? d.toString(kBr) : QString();
}

QString mesDiaParaBr(const QString& mesDia)
{
    // Without a year the date falls in 1900, a common year.
    const QDate d = QDate::fromString(mesDia, QStringLiteral("MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM")) : QString();
}

} // namespace Fmt
