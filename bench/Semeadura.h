#pragma once

// Seeding a benchmark's database: a statement that fails says so on stderr,
// with its text, so a broken seed never passes for a fast run.

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdio>

namespace Semeadura {

// Runs `q` as prepared and bound.
inline bool executar(QSqlQuery& q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "semeadura: %s | %s\n", qPrintable(q.lastError().text()), qPrintable(q.lastQuery()));
    return false;
}

// Prepares `sql`, binds `n` and runs it.
inline bool executar(const QString& sql, int n)
{
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(n);
    return executar(q);
}

} // namespace Semeadura
