#pragma once

#include "patients/LinhaPaciente.h"

#include <QList>
#include <Qt>

// The order of the patient list: by the column the user clicked, ties broken
// by name from A to Z, rows still equal keeping the order they came in.
namespace OrdemPacientes {

// Table columns that carry a key; any other column orders by name alone.
enum Coluna {
    Estado = 1,
    Apelido = 2,
    Nome = 3,
    Telefone = 4,
    Celular = 5,
    Idade = 6,
    Debito = 7,
    Credito = 8
};

// Sorts `linhas` in place (stable). Texts compare as a Brazilian reader
// expects: accents and letter case do not outrank letters, and digit runs
// compare by value ("Paciente 2" before "Paciente 10"). By "Idade" the
// youngest comes first in ascending order and patients without a birth date
// always come last.
void ordenar(QList<LinhaPaciente>* linhas, int coluna, Qt::SortOrder ordem);

} // namespace OrdemPacientes
