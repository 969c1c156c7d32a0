#pragma once

#include <functional>

class QWidget;

// Cancels the issued note `idNota` after asking: at the national service
// with a reason and an explanation, or only on record when the professional
// already cancelled it on the national issuer's website. Every box opens
// over `pai`; `depois` (may be empty) runs once a cancellation or a marking
// was carried out, and never after `pai` is gone.
void cancelarNotaComDialogo(QWidget* pai, int idNota, std::function<void()> depois);
