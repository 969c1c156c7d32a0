#include "agenda/Agenda.h"

#include "app/Relogio.h"
#include "db/ExecutarSql.h"

#include <QSqlQuery>

namespace Agenda {

bool renomearPaciente(int idPaciente, const QString& nome, QString* erro)
{
    // An empty substitute name is what makes an exception a plain
    // cancellation: an empty name must never reach a fit-in.
    if (nome.trimmed().isEmpty()) {
        if (erro)
            *erro = QStringLiteral("O nome do paciente é obrigatório.");
        return false;
    }
    const QString hoje = Relogio::hoje().toString(Qt::ISODate);
    QSqlQuery q;
    return DbLocal::executar(q,
               QStringLiteral("UPDATE agenda_semanal SET nome_paciente = ? WHERE id_paciente = ?"),
               { nome, idPaciente }, erro)
        && DbLocal::executar(q,
            QStringLiteral("UPDATE agenda_excecoes SET nome_paciente_original = ? WHERE "
                           "id_paciente_original = ? AND data >= ?"),
            { nome, idPaciente, hoje }, erro)
        // A row that only cancels (no substitute name) stays a cancellation.
        && DbLocal::executar(q,
            QStringLiteral("UPDATE agenda_excecoes SET nome_paciente_substituto = ? WHERE "
                           "id_paciente_substituto = ? AND data >= ? AND nome_paciente_substituto != ''"),
            { nome, idPaciente, hoje }, erro);
}

} // namespace Agenda
