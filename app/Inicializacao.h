#pragma once

// The program's start-up order, from a bare process to the event loop.
namespace Inicializacao {

// Runs the program: application set-up, the single-instance guard, the
// temporary folder and a cut-short backup send's copy, the restore swap, the
// database, the start-up services, the main window and the event loop.
// Returns the process exit code: 0 when another copy runs on this data
// folder or the login is not accepted, 1 when the data folder cannot be
// locked or the database cannot be opened, created or migrated, otherwise
// the event loop's result.
int executar(int argc, char** argv);

} // namespace Inicializacao
