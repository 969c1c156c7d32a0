/*
 * Brings an existing database to the form the receiving accounts need, one schema step per
 * function. migrarV10 makes the table and then hands over to the seeding, which reads the register
 * in meu_cadastro and writes the first accounts. migrarV11 alters that same table, so it has to
 * come later. A step stops at the first failed statement it checks and returns false, with `erro`
 * passed along for the reason.
 */
#include "db/Migracoes.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace DbLocal {

bool migrarV2(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(db, QStringLiteral("avisos_log"), QStringLiteral("aviso_id"),
        QStringLiteral("VARCHAR(20) DEFAULT ''"), erro);
}

bool migrarV10(QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    const executarComErro executar { q, erro };
    // The form the table had at this version; the schema creation has normally
    // made it already, in its newest form.
    if (!executar(
            QStringLiteral("CREATE TABLE IF NOT EXISTS contas_recebimento ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT, nome VARCHAR DEFAULT '', "
                           "tipo VARCHAR DEFAULT 'pessoal', banco VARCHAR DEFAULT '', "
                           "pix_tipo_chave VARCHAR DEFAULT '', pix_chave VARCHAR DEFAULT '', "
                           "recebedor VARCHAR DEFAULT '', cidade VARCHAR DEFAULT '', api VARCHAR DEFAULT '', "
                           "padrao INT(1) DEFAULT 0, ativo INT(1) DEFAULT 1)")))
        return false;
    if (!adicionarColunaSeFaltar(db, QStringLiteral("meus_pacientes"), QStringLiteral("id_conta_recebimento"),
            QStringLiteral("INT DEFAULT 0"), erro))
        return false;
    // Comes last because the seeding inserts into the table made above.
    return semearContasRecebimento(db, erro);
}

bool semearContasRecebimento(QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    // One existing row is enough to end the seeding, so a repeated run adds no second set of
    // accounts. A count that fails does not stop here: the inserts below then decide the result.
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM contas_recebimento")) && q.next()
        && q.value(0).toInt() > 0)
        return true;

    QString nome, cidade, tipoChave, chave;
    // Without a register row the four texts stay empty, and only the cash account is made.
    if (q.exec(QStringLiteral(
            "SELECT nome, cidade, pix_tipo_chave, pix_chave FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next()) {
        nome = q.value(0).toString().trimmed();
        cidade = q.value(1).toString().trimmed();
        tipoChave = q.value(2).toString();
        chave = q.value(3).toString().trimmed();
    }
    q.finish();

    // The key was trimmed, so one made of spaces counts as no key.
    const bool comChave = !chave.isEmpty();
    if (comChave) {
        q.prepare(QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, pix_tipo_chave, pix_chave, recebedor, "
            "cidade, padrao, ativo) VALUES (?, ?, ?, ?, ?, ?, 1, 1)"));
        q.addBindValue(QStringLiteral("Minha chave PIX"));
        // Only the exact text "cnpj" gives 'empresa'; "cpf", an e-mail type or an empty type gives
        // 'pessoal'.
        q.addBindValue(
            tipoChave == QLatin1String("cnpj") ? QStringLiteral("empresa") : QStringLiteral("pessoal"));
        q.addBindValue(tipoChave);
        q.addBindValue(chave);
        q.addBindValue(nome);
        q.addBindValue(cidade);
        if (!q.exec()) {
            if (erro)
                *erro = q.lastError().text();
            return false;
        }
    }
    q.prepare(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) "
                             "VALUES ('Caixa do consultório', 'caixa', ?, 1)"));
    // Exactly one seeded account is the default: with a PIX key that account has padrao 1 and the
    // cash account 0; without a key the cash account gets 1.
    q.addBindValue(comChave ? 0 : 1);
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    return true;
}

bool migrarV11(QSqlDatabase& db, QString* erro)
{
    if (!adicionarColunaSeFaltar(db, QStringLiteral("contas_recebimento"), QStringLiteral("conta_id"),
            QStringLiteral("VARCHAR DEFAULT ''"), erro))
        return false;
    QSqlQuery q(db);
    // Blanks `api` in every row, even when conta_id was already there.
    return executarComErro { q, erro }(QStringLiteral("UPDATE contas_recebimento SET api = ''"));
}

bool migrarV12(QSqlDatabase& db, QString* erro)
{
    return adicionarColunaSeFaltar(db, QStringLiteral("mp_pagamentos"),
        QStringLiteral("id_conta_recebimento"), QStringLiteral("INT DEFAULT 0"), erro);
}

} // namespace DbLocal
