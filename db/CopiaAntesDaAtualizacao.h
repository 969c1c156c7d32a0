#pragma once

#include <QString>

class QSqlDatabase;

namespace DbLocal {

// The whole file, as found, written to the safety folder before an upgrade
// touches it. The copy is written under a temporary name, checked, and only
// then renamed to "antes-da-atualizacao-v<versao>-<time>.db" (`versao` is the
// one the upgrade starts from, 1 for a file without one; with "-2", "-3"
// ... when that name is taken), so a copy under its final name is always
// complete. `db` may be a read-only connection. Returns the copy's path, or
// an empty text with `erro` filled (the Portuguese message for the user).
QString copiarAntesDaAtualizacao(QSqlDatabase& db, int versao, QString* erro);

// Removes what an interrupted copy left in the safety folder.
void removerCopiaInterrompida();

} // namespace DbLocal
