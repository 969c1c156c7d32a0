#pragma once

#include <QByteArray>
#include <QString>

// The recovery key as printed on the recovery sheet and typed back on another
// computer: Crockford's base32 ("0123456789ABCDEFGHJKMNPQRSTVWXYZ"), 5 bits
// per symbol, most significant first, a hyphen after every fourth symbol.
namespace BackupNuvem {

// Any number of bytes; 32 bytes give 52 symbols in 13 groups, 64 characters.
// No bytes give an empty text.
QString codificarChaveRecuperacao(const QByteArray& chave);

// Lenient about what people type: case, "I"/"L" for "1", "O" for "0", and
// every other character that is not a symbol (hyphens, blanks, "U",
// punctuation, anything beyond ASCII) is dropped. Exactly 52 symbols must
// remain; they give the 32-byte key, else the result is empty.
QByteArray decodificarChaveRecuperacao(const QString& texto);

} // namespace BackupNuvem
