#pragma once

#include <QString>

// The agenda stores times of day and durations as two-digit hours, the letter
// h and two-digit minutes ("07h00", "00h50"). These two conversions are the
// agenda's only reading and writing of that form; they belong with the
// program's shared formatting helpers once those offer the same.
namespace HorasAgenda {

// Minutes since midnight (or of duration) of a stored "HHhMM" text; -1 when
// the text is not in that form or names no time of day (hours above 23,
// minutes above 59).
int minutos(const QString& texto);

// The "HHhMM" text of `minutos` (0 to 1439).
QString texto(int minutos);

} // namespace HorasAgenda
