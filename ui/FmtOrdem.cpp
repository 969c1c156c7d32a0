#include "ui/Fmt.h"

#include <QCollator>

namespace Fmt {

const QCollator& colador()
{
    static const QCollator c = [] {
        QCollator r(QLocale(QLocale::Portuguese, QLocale::Brazil));
        r.setCaseSensitivity(Qt::CaseInsensitive);
        r.setNumericMode(true);
        return r;
    }();
    return c;
}

} // namespace Fmt
