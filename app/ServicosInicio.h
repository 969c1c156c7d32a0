#pragma once

#include <QString>

// The process-wide services that start once the database is open, ending with
// the login; run by the start-up order between the database opening and the
// main window.
namespace ServicosInicio {

// `restaurado` and `mensagem` come from the restore swap: a swapped-in backup
// is announced here. Returns whether start-up goes on to the main window;
// false (login not accepted) ends the program with code 0.
bool executar(bool restaurado, const QString& mensagem);

} // namespace ServicosInicio
