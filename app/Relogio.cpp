/*
 * Answers the time from one process-wide state: the system clock, or a set moment that either
 * advances with an elapsed timer or stands still.
 */
#include "app/Relogio.h"

#include <QElapsedTimer>

namespace Relogio {
namespace {

struct Estado {
    bool fixo = false;
    bool parado = false;
    QDateTime base;
    QElapsedTimer desde;
};

Estado& estado()
{
    static Estado e;
    return e;
}

} // namespace

QDateTime agora()
{
    const Estado& e = estado();
    if (!e.fixo)
        return QDateTime::currentDateTime();
    return e.parado ? e.base : e.base.addMSecs(e.desde.elapsed());
}

QDate hoje()
{
    return agora().date();
}

void fixar(const QDateTime& momento)
{
    Estado& e = estado();
    e.fixo = true;
    e.parado = false;
    e.base = momento;
    e.desde.start();
}

void parar(const QDateTime& momento)
{
    // `fixar` clears `parado`, so the flag must be set after it.
    fixar(momento);
    estado().parado = true;
}

void liberar()
{
    estado().fixo = false;
}

} // namespace Relogio
