#include "agenda/CfgAgendaDados.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CfgAgendaDados {

Expediente lerExpediente(int nrDiaSemana)
{
    Expediente e;
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT ativo_manha, inicio_manha, fim_manha, ativo_tarde, inicio_tarde, fim_tarde "
                       "FROM cfg_agenda WHERE nr_dia_semana = ? LIMIT 1"));
    q.addBindValue(nrDiaSemana);
    if (!q.exec()) {
        qWarning().noquote() << "[CfgAgendaDados] leitura do expediente falhou:" << q.lastError().text();
        return e;
    }
    if (!q.next())
        return e;
    e.manha = { q.value(0).toInt() != 0, q.value(1).toString(), q.value(2).toString() };
    e.tarde = { q.value(3).toInt() != 0, q.value(4).toString(), q.value(5).toString() };
    return e;
}

} // namespace CfgAgendaDados
