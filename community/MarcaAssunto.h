#pragma once

#include <QString>

class QListWidget;

// Puts a topic list's mark back on the topic that stays open (its id in
// Qt::UserRole), or on none when the list no longer holds it, without a
// selection signal: what the user clicked on is taken back.
void marcarAssunto(QListWidget* lista, const QString& id);
