/*
 * Resets and reads the kernel's own record of peak memory, so a test calls zerarPico, does its
 * work, then calls pico.
 */
#include "MemoriaTeste.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace MemoriaTeste {

bool zerarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

qint64 pico()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives kB: "VmHWM: 2048 kB" becomes 2048 * 1024 = 2097152 bytes.
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

} // namespace MemoriaTeste
