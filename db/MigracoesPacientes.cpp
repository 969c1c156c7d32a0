/*
 * Reshapes the columns of meus_pacientes, one schema step per function. Each step goes by the
 * columns the table has at that moment, so one that was already applied finds nothing left to add
 * or drop. Where a step has several parts, the first failure ends it with false and the later
 * parts do not run.
 */
#include "db/Migracoes.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kPacientes = QStringLiteral("meus_pacientes");

} // namespace

namespace DbLocal {

bool migrarV5(QSqlDatabase& db, QString* erro)
{
    // SQLite's DROP COLUMN has no IF EXISTS form and fails on an absent column, hence the check
    // first.
    if (!colunas(db, kPacientes).contains(QStringLiteral("avisar_sms")))
        return true;
    QSqlQuery q(db);
    return executarComErro { q, erro }(QStringLiteral("ALTER TABLE meus_pacientes DROP COLUMN avisar_sms"));
}

bool migrarV7(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(
        db, kPacientes, QStringLiteral("data_inicio_atendimento"), QStringLiteral("DATE DEFAULT ''"), erro);
}

bool migrarV9(QSqlDatabase& db, QString* erro)
{
    // Read once, before any change: it tells both which new columns are missing and which old ones
    // still hold values to carry over.
    const QSet<QString> antes = colunas(db, kPacientes);
    QSqlQuery q(db);
    const executarComErro executar { q, erro };
    for (const char* nome : { "avisar_lembrete_email", "avisar_lembrete_whats", "avisar_cobranca_email",
             "avisar_cobranca_whats" }) {
        const QString coluna = QString::fromLatin1(nome);
        if (!antes.contains(coluna)
            && !executar(
                QStringLiteral("ALTER TABLE meus_pacientes ADD COLUMN %1 INT(1) DEFAULT 0").arg(coluna)))
            return false;
    }
    // The old single choice goes to both new columns: avisar_email 1 gives 1 and 1, NULL gives 0
    // and 0. The copy must precede the drop, which also keeps a later run from overwriting choices
    // made since.
    if (antes.contains(QStringLiteral("avisar_email"))
        && (!executar(
                QStringLiteral("UPDATE meus_pacientes SET avisar_lembrete_email = COALESCE(avisar_email, 0), "
                               "avisar_cobranca_email = COALESCE(avisar_email, 0)"))
            || !executar(QStringLiteral("ALTER TABLE meus_pacientes DROP COLUMN avisar_email"))))
        return false;
    // Same move for the other channel, independent of the first: a table with only one of the old
    // columns is converted too.
    if (antes.contains(QStringLiteral("avisar_whats"))
        && (!executar(
                QStringLiteral("UPDATE meus_pacientes SET avisar_lembrete_whats = COALESCE(avisar_whats, 0), "
                               "avisar_cobranca_whats = COALESCE(avisar_whats, 0)"))
            || !executar(QStringLiteral("ALTER TABLE meus_pacientes DROP COLUMN avisar_whats"))))
        return false;
    return true;
}

bool migrarV13(QSqlDatabase& db, QString* erro)
{
    // Patients already registered start with emitir_nf at 1, as the default also fills existing
    // rows.
    return adicionarColunaSeFaltar(
               db, kPacientes, QStringLiteral("emitir_nf"), QStringLiteral("INT(1) DEFAULT 1"), erro)
        && adicionarColunaSeFaltar(
            db, kPacientes, QStringLiteral("nf_nome"), QStringLiteral("VARCHAR DEFAULT ''"), erro)
        && adicionarColunaSeFaltar(
            db, kPacientes, QStringLiteral("nf_cpf"), QStringLiteral("CHAR(14) DEFAULT ''"), erro);
}

bool migrarV14(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(
        db, kPacientes, QStringLiteral("nf_email"), QStringLiteral("INT(1) DEFAULT 0"), erro);
}

bool migrarV17(QSqlDatabase& db, QString* erro)
{
    // Existing patients read as 'pf', with an empty nf_cnpj.
    return adicionarColunaSeFaltar(
               db, kPacientes, QStringLiteral("nf_tipo"), QStringLiteral("VARCHAR DEFAULT 'pf'"), erro)
        && adicionarColunaSeFaltar(
            db, kPacientes, QStringLiteral("nf_cnpj"), QStringLiteral("VARCHAR DEFAULT ''"), erro);
}

} // namespace DbLocal
