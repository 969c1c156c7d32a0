#pragma once

// Rows read through SQLite's C API and put in the order in which a Brazilian
// reader lists names (accents folded) by keys made once per name, where the
// database's own sort would evaluate the terms of that order anew for every
// comparison. Names equal in every term keep the order in which they were
// read.
#include "SqliteNu.h"

#include "db/OrdemSemAcento.h"

#include <vector>

namespace OrdemNua {

// Binds `valores` to `comando`, hands each row to `linha` as it is read, and
// gives the positions of the rows read (0 for the first) in the order of the
// names in column `coluna`.
template <typename Linha>
std::vector<int> ler(sqlite3_stmt* comando, const std::vector<QVariant>& valores, int coluna, Linha linha)
{
    DbLocal::OrdenacaoSemAcento ordenacao;
    SqliteNu::executar(comando, valores, [&](sqlite3_stmt* st) {
        linha(st);
        const auto* nome = reinterpret_cast<const char*>(sqlite3_column_text(st, coluna));
        ordenacao.acrescentar(
            nome ? QByteArrayView(nome, sqlite3_column_bytes(st, coluna)) : QByteArrayView());
    });
    return ordenacao.ordem();
}

} // namespace OrdemNua
