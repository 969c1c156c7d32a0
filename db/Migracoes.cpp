/*
 * Holds the ordered table of schema steps and the helpers for writing them. Each entry pairs a
 * version number with the function that brings a file to it. The helpers report failure by
 * returning false and filling the caller's error text, so a step can stop at the first statement
 * that fails.
 */
#include "db/Migracoes.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace DbLocal {

const QVector<Migracao>& migracoes()
{
    static const QVector<Migracao> tabela = {
        { 2, "número do aviso no servidor (avisos_log.aviso_id)", migrarV2 },
        { 3, "valor do encaixe (agenda_excecoes.valor_substituto)", migrarV3 },
        { 4, "tabela de feriados nova (nacionais, locais e móveis)", migrarV4 },
        { 5, "sai o \"Avisar por SMS\" do paciente (meus_pacientes.avisar_sms)", migrarV5 },
        { 6, "tipos de atendimento podem repetir a descrição", migrarV6 },
        { 7, "início do atendimento do paciente (meus_pacientes.data_inicio_atendimento)", migrarV7 },
        { 8, "quatorzenais alternados no mesmo horário (agenda_semanal)", migrarV8 },
        { 9, "avisos do paciente separados: lembrete e cobrança, cada um com e-mail e WhatsApp", migrarV9 },
        { 10, "contas de recebimento (empresa, pessoais, caixa) e a conta de cada paciente", migrarV10 },
        { 11, "contas com baixa automática ligadas pelo número no servidor (contas_recebimento.conta_id)",
            migrarV11 },
        { 12, "em que conta cada pagamento entrou (mp_pagamentos.id_conta_recebimento)", migrarV12 },
        { 13, "nota fiscal no cadastro do paciente (emitir_nf, nf_nome, nf_cpf)", migrarV13 },
        { 14, "enviar a nota fiscal por e-mail (meus_pacientes.nf_email)", migrarV14 },
        { 15, "logotipo do profissional no Meu Cadastro (meu_cadastro.logotipo)", migrarV15 },
        { 16, "complemento do endereço no Meu Cadastro (meu_cadastro.complemento)", migrarV16 },
        { 17, "nota fiscal em nome de empresa (meus_pacientes.nf_tipo, nf_cnpj)", migrarV17 },
        { 18, "sessões a remarcar (agenda_excecoes.remarcar, remarcada_para)", migrarV18 },
        { 19, "a profissão do consultório (meu_cadastro.profissao, conselho)", migrarV19 },
    };
    return tabela;
}

bool executarComErro::operator()(const QString& sql) const
{
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = q.lastError().text();
    return false;
}

QSet<QString> colunas(QSqlDatabase& db, const QString& tabela)
{
    QSet<QString> nomes;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela)))
        return nomes;
    while (q.next())
        nomes.insert(q.value(1).toString());
    return nomes;
}

bool adicionarColunaSeFaltar(
    QSqlDatabase& db, const QString& tabela, const QString& coluna, const QString& definicao, QString* erro)
{
    // A table just created in its newest form already has the column, and SQLite refuses to add it
    // twice. If the columns could not be read the set is empty, so the ALTER is tried and its own
    // error is reported.
    if (colunas(db, tabela).contains(coluna))
        return true;
    QSqlQuery q(db);
    // The three-argument arg() replaces all markers in one pass, so a percent sign inside a value
    // is not expanded again.
    return executarComErro { q, erro }(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabela, coluna, definicao));
}

} // namespace DbLocal
