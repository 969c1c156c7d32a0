#include "agenda/Feriados.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Feriados {
namespace {

void avisarFalha(const QSqlQuery& q)
{
    qWarning().noquote() << "[Feriados] leitura dos dias sem atendimento falhou:" << q.lastError().text();
}

} // namespace

SemAtendimento semAtendimento(const QDate& dia)
{
    SemAtendimento r;
    if (!dia.isValid())
        return r;
    const QString data = dia.toString(Qt::ISODate);

    // Dates are stored as "yyyy-MM-dd", so text order is date order.
    QSqlQuery periodo;
    periodo.prepare(
        QStringLiteral("SELECT motivo FROM dias_sem_atendimento WHERE data_inicio <= ? AND data_fim >= ? "
                       "ORDER BY data_inicio, id LIMIT 1"));
    periodo.addBindValue(data);
    periodo.addBindValue(data);
    if (!periodo.exec()) {
        avisarFalha(periodo);
    } else if (periodo.next()) {
        const QString motivo = periodo.value(0).toString().trimmed();
        r.sim = true;
        r.motivo = motivo.isEmpty() ? QStringLiteral("Sem atendimento")
                                    : QStringLiteral("Sem atendimento: ") + motivo;
        return r;
    }

    QSqlQuery feriado;
    feriado.setForwardOnly(true);
    feriado.prepare(QStringLiteral("SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 "
                                   "AND ((dia = ? AND mes = ?) OR (dia = 0 AND mes = 0)) ORDER BY id"));
    feriado.addBindValue(dia.day());
    feriado.addBindValue(dia.month());
    if (!feriado.exec()) {
        avisarFalha(feriado);
        return r;
    }
    while (feriado.next()) {
        if (dataNoAno(
                feriado.value(0).toString(), feriado.value(2).toInt(), feriado.value(3).toInt(), dia.year())
            == dia) {
            r.sim = true;
            r.motivo = QStringLiteral("Feriado: ") + feriado.value(1).toString();
            return r;
        }
    }
    return r;
}

} // namespace Feriados
