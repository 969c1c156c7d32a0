#pragma once

#include <QtGlobal>

// The peak resident memory of this process as the kernel keeps it
// (/proc/self/status, VmHWM), for tests that bound what a long reply or a
// large document may cost, whatever ran in the process before.
namespace MemoriaTeste {

// Starts a new peak at the memory in use now (writes "5" to
// /proc/self/clear_refs); false when the system does not allow it.
bool zerarPico();

// The peak in bytes since the last zerarPico (or since the start); 0 when
// it cannot be read.
qint64 pico();

} // namespace MemoriaTeste
