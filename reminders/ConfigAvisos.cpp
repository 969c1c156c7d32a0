/*
 * Reads and writes the two single-row settings tables and turns the payment rules into due dates.
 * Readers start from a struct holding its defaults and overwrite only what the database supplies,
 * so a failed query still yields a usable record. The small helpers at the top settle what a
 * damaged, null or out-of-range value becomes. Writers clamp before binding, and readers clamp
 * again because a stored row may hold anything.
 */
#include "reminders/ConfigAvisos.h"

#include "app/Relogio.h"
#include "reminders/PedirConfirmacao.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace AvisosAutomaticos {
namespace {

// The server's "not approved yet" answer is trusted for this long.
constexpr qint64 kValidadeIndisponivelS = 6 * 3600;

// A stored value that is not a whole number (null, text) reads as the
// setting's default, so a damaged row cannot switch a feature off.
bool inteiro(const QVariant& valor, int* n)
{
    // Stays false for null, in which case `*n` is left alone; callers must look at the result
    // before using `*n`.
    bool ok = false;
    if (!valor.isNull())
        *n = valor.toInt(&ok);
    return ok;
}

// One outside its range reads as the nearest end.
int faixa(const QVariant& valor, int minimo, int maximo, int padrao)
{
    int n = 0;
    // With 3..72 and a default of 48, a stored 100 gives 72, a 0 gives 3 and a null gives 48.
    return inteiro(valor, &n) ? std::clamp(n, minimo, maximo) : padrao;
}

// A stored switch: 1 is on, any other whole number off.
bool chave(const QVariant& valor, bool padrao)
{
    int n = 0;
    // A stored 2 therefore reads as off, while a null keeps `padrao`.
    return inteiro(valor, &n) ? n == 1 : padrao;
}

// Without a row the plain reminder goes exactly when the registration does
// not ask for confirmation (no registration: it goes).
bool lembreteSemLinha()
{
    QSqlQuery c;
    if (c.exec(QStringLiteral("SELECT pedir_confirmacao FROM meu_cadastro WHERE id = 1 LIMIT 1")) && c.next())
        return normalizarPedirConfirmacao(c.value(0)) == 0;
    return true;
}

} // namespace

ConfigLembretes lerConfigLembretes()
{
    QSqlQuery q;
    ConfigLembretes cfg;
    if (q.exec(QStringLiteral("SELECT confirmacao_horas, lembrete_ativo, lembrete_horas FROM cfg_lembretes "
                              "WHERE id = 1 LIMIT 1"))
        && q.next()) {
        cfg.confirmacaoHoras = faixa(q.value(0), 3, 72, cfg.confirmacaoHoras);
        int ativo = 0;
        // Unlike the switches read through `chave`, an unreadable value here falls back to the
        // registration's choice, not to the struct's `true`.
        cfg.lembreteAtivo = inteiro(q.value(1), &ativo) ? ativo == 1 : lembreteSemLinha();
        cfg.lembreteHoras = faixa(q.value(2), 2, 48, cfg.lembreteHoras);
        return cfg;
    }
    cfg.lembreteAtivo = lembreteSemLinha();
    return cfg;
}

bool gravarConfigLembretes(const ConfigLembretes& cfg)
{
    QSqlQuery q;
    // The placeholders are positional, so the binds below must keep the order of the column list;
    // the id is fixed at 1, which makes a second save update the same row.
    q.prepare(
        QStringLiteral("INSERT INTO cfg_lembretes (id, confirmacao_horas, lembrete_ativo, lembrete_horas) "
                       "VALUES (1, ?, ?, ?) "
                       "ON CONFLICT(id) DO UPDATE SET confirmacao_horas = excluded.confirmacao_horas, "
                       "lembrete_ativo = excluded.lembrete_ativo, lembrete_horas = excluded.lembrete_horas"));
    q.addBindValue(std::clamp(cfg.confirmacaoHoras, 3, 72));
    q.addBindValue(cfg.lembreteAtivo ? 1 : 0);
    q.addBindValue(std::clamp(cfg.lembreteHoras, 2, 48));
    if (q.exec())
        return true;
    qWarning().noquote() << "AvisosAutomaticos: não foi possível gravar as mensagens antes da consulta:"
                         << q.lastError().text();
    return false;
}

ConfigPagamento lerConfigPagamento()
{
    ConfigPagamento cfg;
    QSqlQuery d;
    // The registration and cfg_pagamento are read independently: if one query fails or has no row,
    // the values from the other still count.
    if (d.exec(QStringLiteral("SELECT dia_vencimento FROM meu_cadastro WHERE id = 1 LIMIT 1")) && d.next()) {
        bool ok = false;
        const int dia = d.value(0).toInt(&ok);
        // An out-of-range day is dropped, not moved to the nearest end: a stored 31 leaves the
        // default 10, not 28.
        if (ok && dia >= 1 && dia <= 28)
            cfg.diaVencimento = dia;
    }
    QSqlQuery q;
    if (q.exec(
            QStringLiteral("SELECT vencimento_ultimo_dia, aviso_mes_ativo, aviso_atraso_ativo, "
                           "atraso_dias_depois, atraso_repetir_dias FROM cfg_pagamento WHERE id = 1 LIMIT 1"))
        && q.next()) {
        cfg.vencimentoUltimoDia = chave(q.value(0), cfg.vencimentoUltimoDia);
        cfg.avisoMesAtivo = chave(q.value(1), cfg.avisoMesAtivo);
        cfg.avisoAtrasoAtivo = chave(q.value(2), cfg.avisoAtrasoAtivo);
        cfg.atrasoDiasDepois = faixa(q.value(3), 1, 60, cfg.atrasoDiasDepois);
        cfg.atrasoRepetirDias = faixa(q.value(4), 0, 60, cfg.atrasoRepetirDias);
    }
    return cfg;
}

bool gravarConfigPagamento(const ConfigPagamento& cfg)
{
    QSqlQuery q;
    // The conflict branch updates only the columns named here, so `valor_mes_indisponivel_em` in
    // the same row survives a save; replacing the whole row would lose it.
    q.prepare(QStringLiteral(
        "INSERT INTO cfg_pagamento (id, vencimento_ultimo_dia, aviso_mes_ativo, aviso_atraso_ativo, "
        "atraso_dias_depois, atraso_repetir_dias) VALUES (1, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
        "vencimento_ultimo_dia = excluded.vencimento_ultimo_dia, aviso_mes_ativo = excluded.aviso_mes_ativo, "
        "aviso_atraso_ativo = excluded.aviso_atraso_ativo, atraso_dias_depois = excluded.atraso_dias_depois, "
        "atraso_repetir_dias = excluded.atraso_repetir_dias"));
    q.addBindValue(cfg.vencimentoUltimoDia ? 1 : 0);
    q.addBindValue(cfg.avisoMesAtivo ? 1 : 0);
    q.addBindValue(cfg.avisoAtrasoAtivo ? 1 : 0);
    q.addBindValue(std::clamp(cfg.atrasoDiasDepois, 1, 60));
    q.addBindValue(std::clamp(cfg.atrasoRepetirDias, 0, 60));
    if (q.exec())
        return true;
    qWarning().noquote() << "AvisosAutomaticos: não foi possível gravar as regras de pagamento:"
                         << q.lastError().text();
    return false;
}

bool valorMesIndisponivelRecente()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT valor_mes_indisponivel_em FROM cfg_pagamento WHERE id = 1 LIMIT 1"))
        || !q.next())
        return false;
    // A null or differently written time parses as invalid and so counts as no mark.
    const QDateTime quando
        = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A mark made at 08:00 holds until just before 14:00; at exactly 14:00 it has expired.
    return quando.isValid() && quando.addSecs(kValidadeIndisponivelS) > Relogio::agora();
}

QDate vencimentoDoMes(const QDate& mes, const ConfigPagamento& cfg)
{
    if (!mes.isValid())
        return QDate();
    // Going to day 1 first keeps the month arithmetic independent of the day in `mes`: 2025-01-31
    // gives 2025-02-01.
    const QDate seguinte = QDate(mes.year(), mes.month(), 1).addMonths(1);
    // The last day is found by stepping back from the first of the month after, which copes with
    // any month length: 2025-02-01 goes to 2025-03-01, then 2025-02-28.
    if (cfg.vencimentoUltimoDia)
        return seguinte.addMonths(1).addDays(-1);
    // Day 1 is already in `seguinte`, hence the minus one: day 10 adds 9 and gives 2025-02-10. The
    // limit of 28 keeps the result inside the month, even in February.
    return seguinte.addDays(std::clamp(cfg.diaVencimento, 1, 28) - 1);
}

} // namespace AvisosAutomaticos
