#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace DbLocal {

// Prepares `sql` anew on `q`, binds `valores` in order and runs it. On false
// `erro` (when not null) gets the database's text of the step that failed: a
// statement that does not prepare (a missing table) says so, not a later
// "parameter count" mismatch; a write that failed for want of space is told
// as a full disk, with the database's text in parentheses.
bool executar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro);

} // namespace DbLocal
