#include "Digitar.h"

#include <QTest>
#include <QWidget>

void digitar(QWidget* alvo, const QString& texto)
{
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(alvo, char(c.unicode()));
            continue;
        }
        // A character outside the basic plane travels as its surrogate pair
        // in one key event, as a keyboard would send it.
        QString letra(c);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            letra += texto[++i];
        QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key_unknown, letra, Qt::NoModifier);
    }
}
