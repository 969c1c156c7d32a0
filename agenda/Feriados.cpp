/*
 * Decides whether a date has no attendance, from the registered periods and the active holidays.
 * One entry point answers for a single date with narrow queries, the other for a run of dates with
 * two wider ones. Both hand the rows to the same rule, so they agree on precedence and wording. A
 * failed read is logged and the rows obtained so far are used.
 */
#include "agenda/Feriados.h"

#include "db/LeituraDireta.h"

#include <QDebug>
#include <QList>

namespace Feriados {
namespace {

void avisarFalha(const DbLocal::LeituraDireta& q)
{
    qWarning().noquote() << "[Feriados] leitura dos dias sem atendimento falhou:" << q.erro();
}

} // namespace

namespace {

// Dates stay as the stored text, since regra compares them as text without parsing.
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
QList<Periodo> lerPeriodos(DbLocal::LeituraDireta& q)
{
    QList<Periodo> lista;
    while (q.proxima())
        lista.append({ q.texto(0), q.texto(1), q.texto(2) });
    if (!q.ok())
        avisarFalha(q);
    return lista;
}

// The active holidays `q` selects (key, name, day, month), in its order.
QList<Feriado> lerFeriados(DbLocal::LeituraDireta& q)
{
    QList<Feriado> lista;
    while (q.proxima())
        lista.append({ q.texto(0), q.texto(1), q.inteiro(2), q.inteiro(3) });
    if (!q.ok())
        avisarFalha(q);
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
        // Both ends are included, so a period of one day has the same start and end.
        if (p.inicio <= data && p.fim >= data) {
            const QString motivo = p.motivo.trimmed();
            r.sim = true;
            r.motivo = motivo.isEmpty() ? QStringLiteral("Sem atendimento")
                                        : QStringLiteral("Sem atendimento: ") + motivo;
            return r;
        }
    }
    for (const Feriado& f : feriados) {
        // The test on day and month comes first to avoid working out a date for holidays that
        // cannot match. A movable one, stored as 0/0, always goes on to dataNoAno; an invalid
        // result never equals `dia`, so an unknown key is passed over.
        if (((f.dia == dia.day() && f.mes == dia.month()) || (f.dia == 0 && f.mes == 0))
            && dataNoAno(f.codigo, f.dia, f.mes, dia.year()) == dia) {
            r.sim = true;
            r.motivo = QStringLiteral("Feriado: ") + f.nome;
            return r;
        }
    }
    return r;
}

constexpr char kPeriodos[] = "SELECT data_inicio, data_fim, motivo FROM dias_sem_atendimento ";
constexpr char kFeriados[] = "SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 ";

} // namespace

SemAtendimento semAtendimento(const QDate& dia)
{
    // An invalid date counts as a day with attendance, without touching the database.
    if (!dia.isValid())
        return {};
    const QString data = dia.toString(Qt::ISODate);
    DbLocal::LeituraDireta periodo(
        kPeriodos + QByteArrayLiteral("WHERE data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id LIMIT 1"));
    periodo.ligar(data).ligar(data);
    const QList<Periodo> periodos = lerPeriodos(periodo);
    // A period takes precedence over a holiday, so the holidays are not even queried.
    if (!periodos.isEmpty())
        return regra(dia, periodos, {});
    // Movable holidays are fetched for every date, because SQL cannot tell where they fall; regra
    // places them in the year.
    DbLocal::LeituraDireta feriado(
        kFeriados + QByteArrayLiteral("AND ((dia = ? AND mes = ?) OR (dia = 0 AND mes = 0)) ORDER BY id"));
    feriado.ligar(dia.day()).ligar(dia.month());
    return regra(dia, {}, lerFeriados(feriado));
}

QList<SemAtendimento> semAtendimentoNoPeriodo(const QDate& de, int dias)
{
    QList<SemAtendimento> lista;
    if (!de.isValid() || dias <= 0)
        return lista;
    DbLocal::LeituraDireta periodo(
        kPeriodos + QByteArrayLiteral("WHERE data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id"));
    // The bounds are crossed to find overlaps: start up to the last date, end from the first date
    // on. For 7 dates from 2024-03-01 the last is 2024-03-07, so a period from 2024-02-28 to
    // 2024-03-02 is kept.
    periodo.ligar(de.addDays(dias - 1).toString(Qt::ISODate)).ligar(de.toString(Qt::ISODate));
    // Not narrowed by date, since the run may cross months or years; regra picks the right ones
    // for each date.
    DbLocal::LeituraDireta feriado(kFeriados + QByteArrayLiteral("ORDER BY id"));
    const QList<Periodo> periodos = lerPeriodos(periodo);
    const QList<Feriado> feriados = lerFeriados(feriado);
    for (int i = 0; i < dias; ++i)
        lista.append(regra(de.addDays(i), periodos, feriados));
    return lista;
}

} // namespace Feriados
