#pragma once

#include <QString>

namespace DbLocal {

// ORDER BY terms that list names the way a Brazilian reader expects without a
// collation extension in the database: the first letter folded through a full
// accent table, the rest through the common small accented letters, ties
// broken by the raw value. `expr` is inserted as written, so callers pass only
// fixed column names ("nome", "ar.nome_paciente"), never user input.
QString ordemSemAcento(const QString& expr);

} // namespace DbLocal
