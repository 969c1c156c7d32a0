#pragma once

// Seeding a benchmark's database: a statement that fails says so on stderr,
// with its text, so a broken seed never passes for a fast run.

#include "db/DbLocal.h"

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

// Prepares `sql`, binds `valores` in order and runs it.
inline bool executar(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return executar(q);
}

// Prepares `sql`, binds `n` and runs it.
inline bool executar(const QString& sql, int n)
{
    return executar(sql, QVariantList { n });
}

// The series s(i) of 1 to the statement's first bound value, to put before
// an INSERT ... SELECT ... FROM s.
inline QString serie()
{
    return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < ?) ");
}

// Opens the program's database in the benchmark's data folder; says why on
// stderr when it cannot.
inline bool abrirBanco()
{
    QString erro;
    if (DbLocal::abrir(&erro))
        return true;
    std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
    return false;
}

} // namespace Semeadura
