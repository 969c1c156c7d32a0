#pragma once

#include <QString>

// Reading of the stored "HHhMM" times by the agenda model. The shared
// formatting helpers read leniently and give 0 for an unreadable text, which
// here would turn an empty period into one starting at midnight; the agenda
// needs to tell the two apart.
namespace HorasAgenda {

// Minutes of a stored "HHhMM" text (two-digit hours, h, two-digit minutes);
// -1 when the text is not in that form ("", "8h", "08:00", "08h75").
int minutos(const QString& texto);

} // namespace HorasAgenda
