#pragma once

#include <QString>

// The plain copy of the practice that a send to the cloud backup makes
// before encrypting it: the whole database, unencrypted, in the database
// folder, which lives only while that send runs.
namespace BackupNuvem {

// Database folder + "/.backup-copia.db".
QString caminhoCopiaDeTrabalho();

// Removes a working file; false when something still stands at its place
// (a folder, a file this user may not delete).
bool apagarTrabalho(const QString& caminho);

// Removes the copy a send cut short (a kill, a power cut) left behind, with
// its journal and write-ahead files, and says so in the log; a copy that
// stays (a folder there, a file this user may not delete) is logged as a
// failure. Only for a process that holds the data folder: it is the one
// that could be sending.
void removerCopiaDeixada();

} // namespace BackupNuvem
