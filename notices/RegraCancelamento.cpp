/*
 * Keeps one setting in the default database connection and words it for patients; reading and
 * writing share the same range check, so an odd value stored some other way still reads as no
 * rule.
 */
#include "notices/RegraCancelamento.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ApiAvisos {
namespace {

constexpr int kMaxHoras = 168;

bool dentroDoPrazo(int horas)
{
    return horas >= 1 && horas <= kMaxHoras;
}

} // namespace

int lerCancelamentoHoras()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT cancelamento_horas FROM cfg_confirmacao WHERE id = 1 LIMIT 1"))
        || !q.next())
        return 0;
    bool ok = false;
    const int horas = q.value(0).toInt(&ok);
    return ok && dentroDoPrazo(horas) ? horas : 0;
}

bool gravarCancelamentoHoras(int horas)
{
    QSqlQuery q;
    // Creates row 1 on first use and later changes this column alone, leaving the rest of the row
    // as it was.
    q.prepare(
        QStringLiteral("INSERT INTO cfg_confirmacao (id, cancelamento_horas) VALUES (1, ?) "
                       "ON CONFLICT(id) DO UPDATE SET cancelamento_horas = excluded.cancelamento_horas"));
    // 200 is stored as 0 and the call still returns true, so true means saved, not that a rule is
    // on.
    q.addBindValue(dentroDoPrazo(horas) ? horas : 0);
    if (q.exec())
        return true;
    qWarning().noquote() << "ApiAvisos: não foi possível gravar o prazo de cancelamento:"
                         << q.lastError().text();
    return false;
}

QString textoRegraCancelamento(int horas)
{
    return QStringLiteral(
        "Aviso importante: caso não possa comparecer, avise com pelo menos %1 horas de antecedência, para "
        "que o horário possa ser remanejado. O cancelamento fora desse prazo acarreta a cobrança da sessão. "
        "Agradecemos a compreensão. Estamos à disposição!")
        .arg(horas);
}

} // namespace ApiAvisos
