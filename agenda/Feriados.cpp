#include "agenda/Feriados.h"

#include <QList>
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

namespace {

struct Periodo {
    QString inicio; // "yyyy-MM-dd"
    QString fim;
    QString motivo;
};

struct Feriado {
    QString codigo;
    QString nome;
    int dia = 0;
    int mes = 0;
};

// The periods without attendance `q` selects (start, end, reason), in its order.
QList<Periodo> lerPeriodos(QSqlQuery& q)
{
    QList<Periodo> lista;
    if (!q.exec()) {
        avisarFalha(q);
        return lista;
    }
    while (q.next())
        lista.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString() });
    return lista;
}

// The active holidays `q` selects (key, name, day, month), in its order.
QList<Feriado> lerFeriados(QSqlQuery& q)
{
    QList<Feriado> lista;
    if (!q.exec()) {
        avisarFalha(q);
        return lista;
    }
    while (q.next())
        lista.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt() });
    return lista;
}

// The rule for `dia`: the first period covering it (periods in order of
// start, then id), else the first active holiday (by id) that falls on it.
SemAtendimento regra(const QDate& dia, const QList<Periodo>& periodos, const QList<Feriado>& feriados)
{
    SemAtendimento r;
    // Dates are stored as "yyyy-MM-dd", so text order is date order.
    const QString data = dia.toString(Qt::ISODate);
    for (const Periodo& p : periodos) {
        if (p.inicio <= data && p.fim >= data) {
            const QString motivo = p.motivo.trimmed();
            r.sim = true;
            r.motivo = motivo.isEmpty() ? QStringLiteral("Sem atendimento")
                                        : QStringLiteral("Sem atendimento: ") + motivo;
            return r;
        }
    }
    for (const Feriado& f : feriados) {
        if (((f.dia == dia.day() && f.mes == dia.month()) || (f.dia == 0 && f.mes == 0))
            && dataNoAno(f.codigo, f.dia, f.mes, dia.year()) == dia) {
            r.sim = true;
            r.motivo = QStringLiteral("Feriado: ") + f.nome;
            return r;
        }
    }
    return r;
}

const QString kPeriodos = QStringLiteral("SELECT data_inicio, data_fim, motivo FROM dias_sem_atendimento ");
const QString kFeriados = QStringLiteral("SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 ");

} // namespace

SemAtendimento semAtendimento(const QDate& dia)
{
    if (!dia.isValid())
        return {};
    const QString data = dia.toString(Qt::ISODate);
    QSqlQuery periodo;
    periodo.setForwardOnly(true);
    periodo.prepare(kPeriodos + QStringLiteral("WHERE data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id LIMIT 1"));
    periodo.addBindValue(data);
    periodo.addBindValue(data);
    const QList<Periodo> periodos = lerPeriodos(periodo);
    if (!periodos.isEmpty())
        return regra(dia, periodos, {});
    QSqlQuery feriado;
    feriado.setForwardOnly(true);
    feriado.prepare(kFeriados + QStringLiteral("AND ((dia = ? AND mes = ?) OR (dia = 0 AND mes = 0)) ORDER BY id"));
    feriado.addBindValue(dia.day());
    feriado.addBindValue(dia.month());
    return regra(dia, {}, lerFeriados(feriado));
}

QList<SemAtendimento> semAtendimentoNoPeriodo(const QDate& de, int dias)
{
    QList<SemAtendimento> lista;
    if (!de.isValid() || dias <= 0)
        return lista;
    QSqlQuery periodo;
    periodo.setForwardOnly(true);
    periodo.prepare(kPeriodos + QStringLiteral("WHERE data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id"));
    periodo.addBindValue(de.addDays(dias - 1).toString(Qt::ISODate));
    periodo.addBindValue(de.toString(Qt::ISODate));
    QSqlQuery feriado;
    feriado.setForwardOnly(true);
    feriado.prepare(kFeriados + QStringLiteral("ORDER BY id"));
    const QList<Periodo> periodos = lerPeriodos(periodo);
    const QList<Feriado> feriados = lerFeriados(feriado);
    for (int i = 0; i < dias; ++i)
        lista.append(regra(de.addDays(i), periodos, feriados));
    return lista;
}

} // namespace Feriados
