#pragma once

#include "nfse/NfseResumo.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

// The rows of the month invoice list, read from the month summary and the
// patients' notes; nothing here writes.
namespace NotasFiscaisDados {

struct Mes {
    // One row per issued, cancelled or replaced note of the month (comNota
    // true), then the patient's open row when something is left to issue.
    QList<Nfse::ResumoMes> linhas;
    int pacientes = 0; // patients with charged appointments
    QSet<int> comNotaEmitida; // patients with at least one issued note
};

// The rows of the appointments month (ano, mes) for notes of `ambiente`.
Mes lerMes(int ano, int mes, const QString& ambiente);

// The appointments month a list opens on: (ano, mes) when it is a month
// (year above 0), else today's previous month up to the 10th and the current
// one after it. The first day of that month.
QDate mesInicial(int ano, int mes);

} // namespace NotasFiscaisDados

// The "Situação" text of a row, by its note's situation; for a row without
// note, whether the holder can go into one.
QString textoSituacaoLinha(const Nfse::ResumoMes& linha, bool tomadorValido);

// A CPF (11 characters) or CNPJ (14) with its points, slash and hyphen, the
// characters kept as they are; any other text unchanged, "—" for none.
QString formatarDocumento(const QString& digitos);
