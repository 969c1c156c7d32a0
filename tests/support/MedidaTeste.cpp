/*
 * Measures peak memory through Linux's /proc and the longest pause of an event loop through a fast
 * timer.
 */
#include "MedidaTeste.h"

#include <QFile>

namespace MedidaTeste {

qint64 picoMemoria()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives the value in kB: "VmHWM: 2048 kB" becomes 2048 * 1024 = 2097152 bytes.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool zerarPicoMemoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

qint64 crescimentoDoPico(const std::function<void()>& trabalho)
{
    const bool zerado = zerarPicoMemoria();
    const qint64 antes = picoMemoria();
    trabalho();
    // Without the reset, an older and higher peak could hide the growth, so no figure is given.
    return zerado ? picoMemoria() - antes : 0;
}

Laco::Laco()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    // restart gives the time since the last tick, so work that blocks the loop for 80 ms shows as
    // a gap of about 80.
    connect(&m_timer, &QTimer::timeout, this, [this] { m_maior = qMax(m_maior, m_relogio.restart()); });
    m_relogio.start();
    m_timer.start();
}

} // namespace MedidaTeste
