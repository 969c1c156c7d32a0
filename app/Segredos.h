#pragma once

#include <QByteArray>
#include <QString>

// Wiping secrets (keys, passwords, tokens) held in Qt's implicitly shared
// values. Writing goes through constData: data() would first detach and wipe
// a fresh copy, leaving the original bytes where they were. Literals and raw
// data have no buffer of their own and are only emptied.
namespace Segredos {

// Overwrites the buffer itself, shared or not (zeros for bytes, blanks for
// text), and empties the value: every holder of that buffer sees the wipe.
void apagar(QByteArray& bytes);
void apagar(QString& texto);

// Lets go of a secret that may have been handed on: wiped as by `apagar`
// when this value is its only holder, else only emptied, so a copy given to
// a caller or still in use stays intact.
void soltar(QByteArray& bytes);
void soltar(QString& texto);

} // namespace Segredos
