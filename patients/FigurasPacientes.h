#pragma once

#include "patients/LinhaPaciente.h"

#include <QList>

// What the patient list shows: which patients, in which of the two groups, with
// each one's debt and credit and the totals. Read again at every load; nothing
// is kept between loads.
namespace FigurasPacientes {

struct Carga {
    QList<LinhaPaciente> ativos; // empty state or "Ativo"
    QList<LinhaPaciente> outros; // any other state, shown with money or on request
    double totalDebito = 0; // every patient read, shown or not
    double totalCredito = 0;
};

// Reads the register in name order (the database's binary order) with the
// debts of closed days and the ledger's credits, three queries in all whatever
// the number of patients. `mostrarTodos` also lists the other patients without
// money. A failed register query gives no rows; a failed debt or credit query
// counts 0 for everyone.
Carga carregar(bool mostrarTodos);

// An amount in reais rounded to whole cents, halves away from zero.
double arredondarCentavos(double reais);

} // namespace FigurasPacientes
