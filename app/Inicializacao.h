#pragma once

// The program's start-up order, from a bare process to the event loop.
namespace Inicializacao {

// Runs the program; returns the process exit code.
int executar(int argc, char** argv);

} // namespace Inicializacao
