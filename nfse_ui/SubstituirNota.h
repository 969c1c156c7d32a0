#pragma once

#include <functional>

class QWidget;

// Replaces the issued note `idNota` by a new one after asking for the
// reason, the explanation, the value and the description: the new note goes
// to the issue queue, and the old one turns "substituida" once the national
// service accepts it. Every box opens over `pai`; `depois` (may be empty)
// runs once the new note was queued.
void substituirNotaComDialogo(QWidget* pai, int idNota, std::function<void()> depois);
