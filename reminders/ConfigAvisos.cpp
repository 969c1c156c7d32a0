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

int faixa(const QVariant& valor, int minimo, int maximo)
{
    return std::clamp(valor.toInt(), minimo, maximo);
}

} // namespace

ConfigLembretes lerConfigLembretes()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT confirmacao_horas, lembrete_ativo, lembrete_horas FROM cfg_lembretes "
                              "WHERE id = 1 LIMIT 1"))
        && q.next())
        return { faixa(q.value(0), 3, 72), q.value(1).toInt() == 1, faixa(q.value(2), 2, 48) };

    ConfigLembretes cfg;
    QSqlQuery c;
    if (c.exec(QStringLiteral("SELECT pedir_confirmacao FROM meu_cadastro WHERE id = 1 LIMIT 1")) && c.next())
        cfg.lembreteAtivo = normalizarPedirConfirmacao(c.value(0)) == 0;
    return cfg;
}

bool gravarConfigLembretes(const ConfigLembretes& cfg)
{
    QSqlQuery q;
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
    if (d.exec(QStringLiteral("SELECT dia_vencimento FROM meu_cadastro WHERE id = 1 LIMIT 1")) && d.next()) {
        bool ok = false;
        const int dia = d.value(0).toInt(&ok);
        if (ok && dia >= 1 && dia <= 28)
            cfg.diaVencimento = dia;
    }
    QSqlQuery q;
    if (q.exec(
            QStringLiteral("SELECT vencimento_ultimo_dia, aviso_mes_ativo, aviso_atraso_ativo, "
                           "atraso_dias_depois, atraso_repetir_dias FROM cfg_pagamento WHERE id = 1 LIMIT 1"))
        && q.next()) {
        cfg.vencimentoUltimoDia = q.value(0).toInt() == 1;
        cfg.avisoMesAtivo = q.value(1).toInt() == 1;
        cfg.avisoAtrasoAtivo = q.value(2).toInt() == 1;
        cfg.atrasoDiasDepois = faixa(q.value(3), 1, 60);
        cfg.atrasoRepetirDias = faixa(q.value(4), 0, 60);
    }
    return cfg;
}

bool gravarConfigPagamento(const ConfigPagamento& cfg)
{
    QSqlQuery q;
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
    const QDateTime quando
        = QDateTime::fromString(q.value(0).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return quando.isValid() && quando.addSecs(kValidadeIndisponivelS) > Relogio::agora();
}

} // namespace AvisosAutomaticos
