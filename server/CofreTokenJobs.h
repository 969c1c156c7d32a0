#pragma once

#include <QString>

namespace QKeychain {
class Job;
}

// The three secret-store jobs the vault uses, each run to its end
// synchronously. The store library's plain-file fallback is always off.
namespace CofreToken {

// Runs `job` in a local event loop. True when it finished (the caller reads
// its error and deletes it); false after the time-out, and the job then
// deletes itself whenever it ends (the caller must not touch it again).
bool executarJob(QKeychain::Job* job);

// True when the store accepted the text.
bool gravarNoCofre(const QString& servico, const QString& chave, const QString& texto);

enum class Leitura { Encontrado = 0, NaoEncontrado = 1, Falhou = 2 };
// `saida` receives the text only when it is found (and not empty).
Leitura lerDoCofre(const QString& servico, const QString& chave, QString* saida);

// Removes the entry; a missing entry is not an error.
void apagarDoCofre(const QString& servico, const QString& chave);

} // namespace CofreToken
