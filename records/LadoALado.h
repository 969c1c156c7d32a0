#pragma once

#include <functional>

// Two independent key derivations run side by side, so that unlocking or
// re-keying the clinical record costs the wall time of one. Each Argon2id run
// takes its whole memory limit; when two cannot have it at once, the one that
// failed for memory runs again alone once the other is done.
namespace LadoALado {

// How a derivation ended.
enum class Fim {
    Feito,
    Recusado, // the password does not match (a check only)
    SemMemoria, // the memory it needs could not be had
    Falhou, // anything else
};

using Tarefa = std::function<Fim()>;

// Runs `a` on a second thread and `b` on the calling one, and joins before
// returning; when no thread can be started, both run one after the other.
// Either one that ended `SemMemoria` is then run again alone. Never throws.
void executar(const Tarefa& a, const Tarefa& b, Fim* fimA, Fim* fimB);

} // namespace LadoALado
