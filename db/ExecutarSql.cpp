/*
 * Runs one parameterised statement on the caller's query and stops at the first step that fails,
 * so lastError() still describes that step.
 */
#include "db/ExecutarSql.h"

#include "db/EspacoEmDisco.h"

#include <QSqlError>
#include <QSqlQuery>

namespace DbLocal {

bool executar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && erro)
        *erro = EspacoEmDisco::textoDoErro(q.lastError());
    return ok;
}

} // namespace DbLocal
