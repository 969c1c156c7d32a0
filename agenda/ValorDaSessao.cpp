#include "agenda/Agenda.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Agenda {
namespace {

// Reads one price; 0 when there is no row, the value is NULL or the read fails.
double lerValor(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning().noquote() << "[Agenda] leitura do valor da sessão falhou:" << q.lastError().text();
        return 0;
    }
    return q.next() ? q.value(0).toDouble() : 0;
}

double precoDoCatalogo(int idAtendimento)
{
    if (idAtendimento <= 0)
        return 0;
    return lerValor(
        QStringLiteral("SELECT valor FROM meus_atendimentos WHERE id = ? LIMIT 1"), { idAtendimento });
}

// The price most recently agreed with this patient for this service: the
// newest weekly appointment that has one.
double ultimoValorCombinado(int idPaciente, int idAtendimento)
{
    return lerValor(QStringLiteral("SELECT valor_atendimento FROM agenda_semanal WHERE id_paciente = ? AND "
                                   "id_atendimento = ? AND valor_atendimento > 0 ORDER BY id DESC LIMIT 1"),
        { idPaciente, idAtendimento });
}

} // namespace

double valorDaSessao(const HorarioDia& horario)
{
    if (horario.tipo() == HorarioDia::Tipo::Encaixe) {
        const Excecao& e = horario.excecao;
        if (e.valorSubstituto > 0)
            return e.valorSubstituto;
        const double combinado = ultimoValorCombinado(e.idPacienteSubstituto, e.idAtendimentoSubstituto);
        return combinado > 0 ? combinado : precoDoCatalogo(e.idAtendimentoSubstituto);
    }
    if (horario.semanal.valor > 0)
        return horario.semanal.valor;
    return precoDoCatalogo(horario.semanal.idAtendimento);
}

} // namespace Agenda
