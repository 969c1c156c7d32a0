#pragma once

#include <QByteArray>
#include <QString>

// The data key is never kept in clear in the database, so that neither the
// database nor any copy of it (daily copies, the folder kept before a restore,
// the cloud backup itself) carries a usable key. The column holds it wrapped
// (secretbox, as in the key ring) under a local key of this data folder. That
// key lives in the desktop's secret store, in an entry of its own beside the
// server token's, or, when the store cannot be used, in an owner-only file
// outside the data folder, one per data folder.
namespace BackupNuvem {

// The text to store in backup_chave_dados for the 32-byte `chaveDados`. Uses
// the local key found in the store, else the one in the file; only when
// neither holds one is a new key made (kept in the store, else in the file).
// An existing local key is never replaced. Empty, with "Não foi possível
// guardar a chave do backup neste computador." in `erro`, on failure.
QString selarChaveDados(const QByteArray& chaveDados, QString* erro = nullptr);

// The data key of a sealed column value: tried with the store's local key,
// then with the file's. Empty when neither opens it (or the value is not a
// sealed one).
QByteArray abrirChaveDados(const QString& selada);

// The file that keeps the local key when the secret store cannot: below the
// user's configuration folder, named after the data folder's digest.
QString arquivoChaveLocal();

} // namespace BackupNuvem
