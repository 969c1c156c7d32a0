#pragma once

#include <QDate>

// The reminder engine's two settings records: when the messages before an
// appointment go, and the payment rules (due dates, the month statement, the
// overdue notices). Each lives in a single-row table (id 1); the due day is
// the `dia_vencimento` column of the registration. Nothing is cached: every
// reader asks the default connection again, and a failed read gives the
// defaults below. The writers clamp every value to its range.
namespace AvisosAutomaticos {

struct ConfigLembretes {
    int confirmacaoHoras = 48; // 3..72: when the confirmation request goes
    bool lembreteAtivo = true; // the plain reminder goes
    int lembreteHoras = 24; // 2..48: when the plain reminder goes
};

struct ConfigPagamento {
    int diaVencimento = 10; // 1..28, read from the registration, never written here
    bool vencimentoUltimoDia = false; // due on the last day of the following month
    bool avisoMesAtivo = false; // the month statement goes
    bool avisoAtrasoAtivo = true; // overdue notices go
    int atrasoDiasDepois = 1; // 1..60 days after the due date
    int atrasoRepetirDias = 7; // 0..60, 0 = not repeated
};

// Row 1 of cfg_lembretes, clamped; a value that is not a whole number reads
// as the default. Without a row (or on error): 48 and 24
// hours, and the plain reminder on exactly when the registration does not ask
// for confirmation (no registration: on).
ConfigLembretes lerConfigLembretes();
// Upserts row 1 of cfg_lembretes; false (the failure logged, the row as it
// was) when the database refused.
bool gravarConfigLembretes(const ConfigLembretes& cfg);

// The due day from the registration (10 outside 1..28) and the rest from row 1
// of cfg_pagamento; the defaults without a row or for a value that is not a
// whole number.
ConfigPagamento lerConfigPagamento();
// Upserts row 1 of cfg_pagamento without the due day and without touching the
// server's month-statement mark; false (logged, unchanged) on failure.
bool gravarConfigPagamento(const ConfigPagamento& cfg);

// The due date of the appointments of the month that contains `mes`: the
// last day of the following month, or its day `diaVencimento` (taken as 1..28
// whatever the record holds). Invalid for an invalid `mes`.
QDate vencimentoDoMes(const QDate& mes, const ConfigPagamento& cfg);

// True while the server's answer that the month statement has no WhatsApp
// message yet is less than six hours old.
bool valorMesIndisponivelRecente();

} // namespace AvisosAutomaticos
