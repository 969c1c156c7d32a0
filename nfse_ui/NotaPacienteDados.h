#pragma once

#include "nfse/NfseConfig.h"
#include "nfse/NfseResumo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the one-patient invoice screens work out from the stored notes and
// the charged appointments of a month; nothing here writes.

// The appointments of `sessoes` (the patient's charged appointments of the
// month, in their order) that an issued note of the month in the configured
// environment already covers, as index -> "nº " + the note's DPS number.
// A note that lists its appointments covers exactly those; an older note
// without the list covers the free appointments whose values add up to its
// own, but only when exactly one combination of at most 20 of them does.
// With `notasDoMes`, one line "nº N (R$ V)" per issued note is appended.
QHash<int, QString> sessoesEmNotas(int idPaciente, int ano, int mes, const Nfse::Config& config,
    const QList<Nfse::SessaoCobrada>& sessoes, QStringList* notasDoMes);

// An amount in reais as the invoice screens write it: "1.234,50".
QString dinheiroBr(double valor);
