/*
 * Passes the command line to Inicializacao::executar, whose result becomes the exit code.
 */
#include "app/Inicializacao.h"

int main(int argc, char** argv)
{
    return Inicializacao::executar(argc, argv);
}
