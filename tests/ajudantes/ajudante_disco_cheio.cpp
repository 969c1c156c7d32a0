// The program's start on a full disk, as a separate process:
//   ajudante_disco_cheio <bytes>
// no file of the process may grow past <bytes> (a write past them fails, as
// it does on a full disk) and every disk is seen with no space left; then
// the program starts as it always does, with its boxes answered as the
// environment says.
#include "support/LimiteDeArquivo.h"

#include "app/Inicializacao.h"
#include "db/EspacoEmDisco.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const LimiteDeArquivo limite(rlim_t(std::strtoull(argv[1], nullptr, 10)));
    EspacoEmDisco::definirMedida([](const QString&) { return qint64(0); });
    return Inicializacao::executar(argc, argv);
}
