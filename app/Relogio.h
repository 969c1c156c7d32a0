#pragma once

#include <QDate>
#include <QDateTime>

// The program's clock. Everything that depends on the time of day (day
// rollover, reminders, badge renewal, certificate expiry...) asks here, so a
// test can move the clock instead of sleeping.
namespace Relogio {

QDateTime agora();
QDate hoje();

// For tests: from now on `agora` answers `momento` plus the time elapsed since
// this call. `liberar` goes back to the system clock.
void fixar(const QDateTime& momento);
// For tests that name things after the second: `agora` answers `momento`
// itself, however long the test takes, until the next `fixar`, `parar` or
// `liberar`.
void parar(const QDateTime& momento);
void liberar();

} // namespace Relogio
