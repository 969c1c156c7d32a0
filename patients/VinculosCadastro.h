#pragma once

#include <QStringList>

#include <initializer_list>

// What keeps a row of a register from being deleted: the other tables whose
// rows point at it, counted kind by kind for the message that refuses it.
namespace VinculosCadastro {

// One kind of row that points at the record: a COUNT(*) query with the id
// bound `vezes` times, and the line to show with "%1" for the count.
struct Vinculo {
    const char* sql;
    const char* linha;
    int vezes;
};

// True when some kind has rows pointing at `id`; `detalhes` gets one line per
// such kind with its count. A query that fails counts 0.
bool verificar(std::initializer_list<Vinculo> vinculos, int id, QString* detalhes);

} // namespace VinculosCadastro
