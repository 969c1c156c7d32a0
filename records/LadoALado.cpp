#include "records/LadoALado.h"

#include <system_error>
#include <thread>

namespace LadoALado {

void executar(const Tarefa& a, const Tarefa& b, Fim* fimA, Fim* fimB)
{
    Fim ra = Fim::Falhou;
    Fim rb = Fim::Falhou;
    bool paralelo = false;
    try {
        std::thread segunda([&a, &ra] { ra = a(); });
        paralelo = true;
        rb = b();
        segunda.join();
    } catch (const std::system_error&) {
        // The thread could not be started (b has not run): one after the other.
    }
    if (!paralelo) {
        ra = a();
        rb = b();
    }
    if (paralelo && ra == Fim::SemMemoria)
        ra = a();
    if (paralelo && rb == Fim::SemMemoria)
        rb = b();
    *fimA = ra;
    *fimB = rb;
}

} // namespace LadoALado
