#pragma once

#include "agenda/AgendaDiaDados.h"

// What the daily agenda's reading and writing files share; not for other callers.
namespace AgendaDiaDados::interno {

// The slot length the daily agenda proposes free slots with.
inline QString duracao()
{
    return QStringLiteral("01h00");
}

inline QString iso(const QDate& data)
{
    return data.toString(Qt::ISODate);
}

inline void falhar(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// The stored mark at `horario` of `data` (its id, patient and whether it
// carries a payment), or none (`id` -1); `*ok` false when it cannot be read.
Marca marcaNoHorario(const QDate& data, const QString& horario, bool* ok, QString* erro);

} // namespace AgendaDiaDados::interno
