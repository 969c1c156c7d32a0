#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The backup file: the magic "QTRVBK01", a 24-byte secret-stream header and
// the sealed pieces of the compressed database (qCompress at level 9), each
// piece 65536 plaintext bytes (65553 in the file) but the last, which alone
// carries the final tag. Both the writer and the reader go piece by piece,
// so memory stays the same whatever the database's size, and both report
// every failure as false with one Portuguese message.
namespace BackupNuvem {

// Called between the blocks of a long write with the bytes of the source
// done and their total; false stops the write there.
using Andamento = std::function<bool(qint64 feito, qint64 total)>;

// Writes the backup file `destino` from the file `origem` under the 32-byte
// data key, reading, compressing and sealing it a block at a time. The file
// is written owner-only under a temporary name, every write checked, and
// renamed into place only when whole; on failure (a stop by `andamento`
// included) no file is left at `destino` (an earlier one there stays as it
// was). An empty source, or one whose size changes while it is read, is
// refused like one that cannot be read. A write that fails gives the
// system's reason, told as the disk being full when that disk has no room.
// On success `sha256` (when given)
// receives the SHA-256 of the file written, in lower-case hexadecimal.
bool cifrarArquivo(const QString& origem, const QString& destino, const QByteArray& chave,
    QString* erro = nullptr, QString* sha256 = nullptr, const Andamento& andamento = {});

// Reads the backup file `origem` and writes the database it holds to
// `destino`, owner-only and whole (temporary name, checked writes, rename); on
// failure there is no file at `destino`. Each piece is opened and inflated
// straight to the disk, so memory stays the same whatever the database's
// size; a fault of the file's pieces is reported before one of the
// compressed data, and that before one of the destination.
bool decifrarArquivo(
    const QString& origem, const QString& destino, const QByteArray& chave, QString* erro = nullptr);

// SHA-256 of the file's bytes in lower-case hexadecimal, or empty when it
// cannot be read.
QString sha256DoArquivo(const QString& caminho);

} // namespace BackupNuvem
