#include "finance/Pagamentos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Pagamentos {
namespace {

// Remaining credit of each payment that is not reversed, with its patient.
// `filtro` narrows it to one patient; it is fixed text, never user input.
bool lerSaldos(const QString& filtro, int idPaciente, QHash<int, qint64>* out, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT p.id_paciente, p.valor_pago - COALESCE((SELECT SUM(c.valor_aplicado) "
                             "FROM mp_pagamento_consulta c WHERE c.id_pagamento = p.id), 0) "
                             "FROM mp_pagamentos p WHERE p.estornado = 0%1")
                  .arg(filtro));
    if (!filtro.isEmpty())
        q.addBindValue(idPaciente);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    QHash<int, qint64> saldos;
    while (q.next()) {
        const qint64 c = centavos(q.value(1).toDouble());
        if (c >= 1)
            saldos[q.value(0).toInt()] += c;
    }
    *out = saldos;
    return true;
}

} // namespace

qint64 centavos(double reais)
{
    const double x = reais * 100.0;
    return static_cast<qint64>(x < 0 ? x - 0.5 : x + 0.5);
}

double creditoDoPaciente(int idPaciente)
{
    QHash<int, qint64> saldos;
    if (!lerSaldos(QStringLiteral(" AND p.id_paciente = ?"), idPaciente, &saldos, nullptr))
        return 0;
    return saldos.value(idPaciente) / 100.0;
}

bool creditosPorPaciente(QHash<int, qint64>* out, QString* erro)
{
    return lerSaldos(QString(), 0, out, erro);
}

} // namespace Pagamentos
