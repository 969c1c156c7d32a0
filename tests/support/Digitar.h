#pragma once

#include <QString>

class QWidget;

// Types `texto` into `alvo` one character at a time, as a user would, so
// every keystroke goes through the widget's own key handling and signals.
// Unlike QTest::keyClicks it accepts accented and other non-ASCII text
// (keyClicks aborts on any character outside ASCII).
void digitar(QWidget* alvo, const QString& texto);
