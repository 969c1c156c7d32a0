/*
 * Checks the payment ledger by running one query per rule, each selecting the rows that break it,
 * and returns the names of the rules that fail. Amounts are rounded to cents before they are
 * summed, so applications of 0.1 and 0.2 against a paid value of 0.3 compare as 10 + 20 = 30, with
 * no floating-point remainder.
 */
#include "support/InvariantesRazao.h"

#include <QSqlQuery>

namespace InvariantesRazao {
namespace {

// Each rule as a query listing what breaks it.
const char* const kRegras[][2] = {
    { "valor_pago equals the sum of the row's applications",
        "SELECT ar.id FROM agenda_realizada ar WHERE ROUND(ar.valor_pago * 100) <> COALESCE((SELECT "
        "SUM(ROUND(c.valor_aplicado * 100)) FROM mp_pagamento_consulta c WHERE c.id_agenda_realizada = "
        "ar.id), 0)" },
    { "a payment's applications never exceed its amount",
        "SELECT p.id FROM mp_pagamentos p WHERE (SELECT COALESCE(SUM(ROUND(c.valor_aplicado * 100)), 0) "
        "FROM mp_pagamento_consulta c WHERE c.id_pagamento = p.id) > ROUND(p.valor_pago * 100)" },
    { "a reversed payment has no applications",
        "SELECT c.id FROM mp_pagamento_consulta c JOIN mp_pagamentos p ON p.id = c.id_pagamento "
        "WHERE p.estornado = 1" },
    { "every application is at least one cent",
        "SELECT id FROM mp_pagamento_consulta WHERE ROUND(valor_aplicado * 100) < 1" },
    { "0 <= valor_pago <= valor_cobrado",
        "SELECT id FROM agenda_realizada WHERE ROUND(valor_pago * 100) < 0 OR ROUND(valor_pago * 100) > "
        "ROUND(valor_cobrado * 100)" },
    { "every application points at an existing appointment row",
        "SELECT c.id FROM mp_pagamento_consulta c WHERE NOT EXISTS (SELECT 1 FROM agenda_realizada ar "
        "WHERE ar.id = c.id_agenda_realizada)" },
};

} // namespace

QStringList violadas()
{
    QStringList r;
    for (const auto& regra : kRegras) {
        // Constructing the query with its text runs it at once on the default connection.
        QSqlQuery q(QString::fromLatin1(regra[1]));
        // A query that could not run, for want of a table for instance, counts as a broken rule
        // and not as one that holds. The first row is enough to decide.
        if (!q.isActive() || q.next())
            r << QString::fromLatin1(regra[0]);
    }
    return r;
}

} // namespace InvariantesRazao
