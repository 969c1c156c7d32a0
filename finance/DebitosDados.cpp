#include "finance/DebitosDados.h"

#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "finance/Pagamentos.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace DebitosDados {
namespace {

// The appointments that still owe something. The inequality adds nothing to
// the comparison after it, but it is the condition of the index of unsettled
// rows, which SQLite reads only when the statement names it: the history of a
// practice is mostly settled.
const char* const kAberto
    = "cobrar = 1 AND fechamento_dia = 1 AND valor_cobrado <> valor_pago AND valor_pago < valor_cobrado";

// The period's condition on the column `data`, bound to the period's two
// dates. Over every date the date index would walk the whole history: the
// unary plus (the same dates, the same rows) leaves it aside, so the index
// of unsettled rows is read instead.
QString entreDatas(const Periodo& p, const QString& data = QStringLiteral("data"))
{
    const Periodo todas = periodo(QDate());
    const bool semLimite = p.de == todas.de && p.ate == todas.ate;
    return (semLimite ? QStringLiteral("+") : QString()) + data + QStringLiteral(" BETWEEN ? AND ?");
}

bool executar(QSqlQuery& q, const QString& sql, const QVariantList& valores)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec();
}

// The first column of the one row of an aggregate, in cents; 0 on failure.
qint64 somaCentavos(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    if (!executar(q, sql, valores) || !q.next())
        return 0;
    return Pagamentos::centavos(q.value(0).toDouble());
}

// "dd/MM" of a valid date.
QString diaMes(const QDate& d)
{
    const int dia = d.day();
    const int mes = d.month();
    const QChar texto[] = { QChar(u'0' + dia / 10), QChar(u'0' + dia % 10), QChar(u'/'),
        QChar(u'0' + mes / 10), QChar(u'0' + mes % 10) };
    return QString(texto, 5);
}

} // namespace

Periodo periodo(const QDate& primeiroDia)
{
    if (!primeiroDia.isValid())
        return { QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31") };
    return { primeiroDia.toString(Qt::ISODate), primeiroDia.addMonths(1).addDays(-1).toString(Qt::ISODate) };
}

bool doPaciente(int idPaciente, const Periodo& p, QList<Aberto>* out)
{
    out->clear();
    QSqlQuery q;
    if (!executar(q,
            QStringLiteral("SELECT data, horario, descricao_atendimento, valor_cobrado, valor_pago "
                           "FROM agenda_realizada WHERE id_paciente = ? AND %1 AND data BETWEEN ? AND ? "
                           "ORDER BY data, horario")
                .arg(QLatin1String(kAberto)),
            { idPaciente, p.de, p.ate }))
        return false;
    QList<Aberto> lista;
    while (q.next())
        lista.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            Pagamentos::centavos(q.value(3).toDouble() - q.value(4).toDouble()) });
    *out = lista;
    return true;
}

bool devedores(const Periodo& p, QList<Devedor>* out)
{
    out->clear();
    // One pass over the open appointments gives each patient's day texts, in
    // date and time order. Every open appointment of the history is a row,
    // so they are read as stored, with no value made per column, and each
    // date's text is made once for the rows of that date, which come
    // together.
    QHash<int, QStringList> dias;
    {
        DbLocal::LeituraDireta q(
            // Sorted after reading (the plus signs): ordered by the date
            // index, the read would walk every row of the period.
            QStringLiteral("SELECT id_paciente, data, compareceu FROM agenda_realizada WHERE %1 "
                           "AND %2 ORDER BY +data, +horario")
                .arg(QLatin1String(kAberto), entreDatas(p))
                .toUtf8());
        q.ligar(p.de).ligar(p.ate);
        QByteArray data;
        QString dia; // "dd/MM" of `data`; null when it is no date
        while (q.proxima()) {
            if (q.bytes(1) != data) {
                data = q.bytes(1).toByteArray();
                const QDate d = QDate::fromString(QString::fromUtf8(data), Qt::ISODate);
                dia = d.isValid() ? diaMes(d) : QString();
            }
            if (dia.isNull())
                continue;
            QString texto = dia;
            if (q.inteiro(2) != 1)
                texto += QLatin1Char('F'); // a missed appointment that is charged
            dias[q.inteiro(0)].append(texto);
        }
        if (!q.ok())
            return false;
    }
    // Totals, names and order from one grouped query. The total is what the
    // ledger owes over the period, so a row paid beyond its charge lowers it,
    // the same figure as the patient's balance in the payment dialog; a
    // settled row adds nothing to it and is not read. A patient missing from
    // the register is named from every charged row of the period, settled or
    // not (that look-up runs for such patients alone).
    DbLocal::LeituraDireta q(
        QStringLiteral("SELECT id_paciente, nome_paciente, total FROM ("
                       "SELECT ar.id_paciente AS id_paciente, "
                       "COALESCE(NULLIF(mp.nome, ''), (SELECT MAX(n.nome_paciente) FROM agenda_realizada "
                       "n WHERE n.id_paciente = ar.id_paciente AND n.cobrar = 1 AND n.fechamento_dia = 1 "
                       "AND %1)) AS nome_paciente, "
                       "SUM(ar.valor_cobrado - ar.valor_pago) AS total "
                       "FROM agenda_realizada ar LEFT JOIN meus_pacientes mp ON mp.id = ar.id_paciente "
                       "WHERE ar.cobrar = 1 AND ar.fechamento_dia = 1 AND ar.valor_cobrado <> ar.valor_pago "
                       "AND %2 GROUP BY ar.id_paciente HAVING total > 0.001) ORDER BY %3")
            .arg(entreDatas(p, QStringLiteral("n.data")), entreDatas(p, QStringLiteral("ar.data")),
                DbLocal::ordemSemAcento(QStringLiteral("nome_paciente")))
            .toUtf8());
    q.ligar(p.de).ligar(p.ate).ligar(p.de).ligar(p.ate);
    QList<Devedor> lista;
    while (q.proxima()) {
        Devedor d;
        d.id = q.inteiro(0);
        d.nome = q.texto(1);
        d.centavos = Pagamentos::centavos(q.real(2));
        d.dias = dias.value(d.id);
        lista.append(d);
    }
    if (!q.ok())
        return false;
    *out = lista;
    return true;
}

qint64 emAbertoCentavos(int idPaciente)
{
    const QString sql = QStringLiteral("SELECT COALESCE(SUM(valor_cobrado - valor_pago), 0) FROM "
                                       "agenda_realizada WHERE %1")
                            .arg(QLatin1String(kAberto));
    if (idPaciente >= 1)
        return somaCentavos(sql + QStringLiteral(" AND id_paciente = ?"), { idPaciente });
    return somaCentavos(sql, {});
}

qint64 recebidoCentavos(int idPaciente, const Periodo& p)
{
    if (idPaciente >= 1)
        return somaCentavos(
            QStringLiteral("SELECT COALESCE(SUM(valor_pago), 0) AS total FROM mp_pagamentos "
                           "WHERE id_paciente = ? AND estornado = 0 AND data BETWEEN ? AND ?"),
            { idPaciente, p.de, p.ate });
    return somaCentavos(QStringLiteral("SELECT COALESCE(SUM(valor_pago), 0) AS total FROM mp_pagamentos "
                                       "WHERE estornado = 0 AND data BETWEEN ? AND ?"),
        { p.de, p.ate });
}

bool recebidoPorConta(int idPaciente, const Periodo& p, QList<Parte>* out)
{
    out->clear();
    QVariantList valores { p.de, p.ate };
    if (idPaciente >= 1)
        valores << idPaciente;
    QSqlQuery q;
    if (!executar(q,
            QStringLiteral("SELECT id_conta_recebimento, COALESCE(SUM(valor_pago), 0) FROM mp_pagamentos "
                           "WHERE estornado = 0 AND data BETWEEN ? AND ? %1 GROUP BY id_conta_recebimento "
                           "ORDER BY 2 DESC")
                .arg(idPaciente >= 1 ? QStringLiteral("AND id_paciente = ?") : QString()),
            valores))
        return false;
    QList<Parte> lista;
    while (q.next()) {
        const qint64 c = Pagamentos::centavos(q.value(1).toDouble());
        if (c >= 1)
            lista.append({ q.value(0).toInt(), c });
    }
    *out = lista;
    return true;
}

} // namespace DebitosDados
