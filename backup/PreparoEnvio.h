#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// The long, local part of a cloud backup send: a consistent copy of the
// database, the content fingerprint of the copy and, when something changed,
// the backup file written from it. It touches no widget and no connection of
// the GUI thread, so it runs on a worker thread, and it stops between its
// pieces when asked.
namespace BackupNuvem {

struct Preparo {
    enum class Fim {
        Pronto, // the backup file is written
        SemMudanca, // not forced and the fingerprint equals the last send's
        Falhou, // `erro` says why
        Parado, // stopped on request
    };
    Fim fim = Fim::Falhou;
    QString erro;
    QString impressao; // the fingerprint of this send (Pronto)
    QString sha256; // of the backup file, lower-case hexadecimal (Pronto)
    qint64 tamanho = 0; // of the backup file (Pronto)
};

// Copies the database `banco` into `copia` (created owner-only first, then
// filled by VACUUM INTO on a connection of its own), takes the copy's
// fingerprint (its file digest when the content cannot be read) and, unless
// `forcar` is false and it equals `ultimaImpressao`, runs `aoEscrever` (when
// set) and writes the backup file `envio` from the copy under `chave`. The
// copy is gone on every way out; `envio` exists only when the result is
// Pronto. `parar` becoming true stops the work within a piece.
Preparo prepararEnvio(const QString& banco, const QString& copia, const QString& envio,
    const QByteArray& chave, const QString& ultimaImpressao, bool forcar, const std::atomic<bool>& parar,
    const std::function<void()>& aoEscrever = {});

} // namespace BackupNuvem
