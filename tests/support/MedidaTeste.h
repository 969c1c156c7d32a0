#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// What a test of a bound measures in its own process: the peak of resident
// memory, and the longest stretch in which the GUI thread's event loop ran
// nothing else.
namespace MedidaTeste {

// The peak resident memory of this process (VmHWM), in bytes; 0 when /proc
// does not tell.
qint64 picoMemoria();

// Brings the peak back down to the memory resident now (/proc/self/clear_refs),
// so that a later picoMemoria shows what came after. False where the system
// does not allow it: the peak then stays the earlier one, which only hides
// growth below it.
bool zerarPicoMemoria();

// How far the peak resident memory rose over what was resident just before
// `trabalho` ran, in bytes (0 where the peak cannot be brought down first).
qint64 crescimentoDoPico(const std::function<void()>& trabalho);

// While it lives, a timer on the event loop notes the longest time between
// two of its turns.
class Laco : public QObject {
public:
    Laco();
    qint64 maiorIntervaloMs() const { return m_maior; }

private:
    QTimer m_timer;
    QElapsedTimer m_relogio;
    qint64 m_maior = 0;
};

} // namespace MedidaTeste
