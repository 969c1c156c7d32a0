#pragma once

#include <QString>

// The rolling month of local safety copies: one compacted copy of the open
// database per day of the month, in data folder + "/db-backup", named
// "db-<day>-<hour>h<minute>.db".
namespace DbBackup {

// Copies the default connection's database. The new copy is written under a
// temporary name first; only once it is complete does it take its place and
// the older copies of the same day number go. A failed copy leaves them as
// they were. On false `erro` says why ("Banco de dados não está aberto." or
// "Falha ao gerar backup: ...").
bool executar(QString* erro = nullptr);

// Removes what a copy cut short left in the folder (its working file and the
// journal of it).
void removerCopiaInterrompida();

// The newest daily copy in the folder (by its time of writing), or an empty
// text when there is none.
QString copiaDiariaMaisRecente();

} // namespace DbBackup
