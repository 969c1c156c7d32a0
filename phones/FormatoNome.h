#pragma once

// How patient names appear on the paired phones, kept as text in the single
// row of agenda_celular_cfg and passed around as a plain int.
namespace AgendaCelular {

enum FormatoNome {
    Completo = 0, // "completo": the full name
    Inicial = 1, // "inicial": first names and the initial of the last one (default)
    Iniciais = 2, // "iniciais": initials only
};

// The stored format; Inicial for a missing row, an unknown text (compared
// exactly) or a failed query.
int lerFormatoNome();
// Upserts row 1: 0 as "completo", 2 as "iniciais", anything else as
// "inicial". False (logged, the row as it was) when the database refused.
bool salvarFormatoNome(int formato);

} // namespace AgendaCelular
