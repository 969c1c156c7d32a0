/*
 * Counts, one query per kind, the rows that point at a record and turns the counts above zero into
 * message lines, whose presence is the answer.
 */
#include "patients/VinculosCadastro.h"

#include <QSqlQuery>
#include <QVariant>

namespace VinculosCadastro {

bool verificar(std::initializer_list<Vinculo> vinculos, int id, QString* detalhes)
{
    QStringList linhas;
    for (const Vinculo& v : vinculos) {
        QSqlQuery q;
        q.prepare(QString::fromUtf8(v.sql));
        for (int i = 0; i < v.vezes; ++i)
            q.addBindValue(id);
        const int n = q.exec() && q.next() ? q.value(0).toInt() : 0;
        if (n > 0)
            linhas << QString::fromUtf8(v.linha).arg(n);
    }
    // `detalhes` may be null when only the answer is wanted.
    if (detalhes)
        *detalhes = linhas.join(QLatin1Char('\n'));
    return !linhas.isEmpty();
}

} // namespace VinculosCadastro
