#pragma once

class QComboBox;

// The patient filter of the finance page and of the notice history: "Todos
// os pacientes" (data -1), then every active patient in name order (accents
// folded), each with the id as data.
namespace FiltroPaciente {

// Fills `combo` with the choices above, the first one current, through a
// model of its own filled in one go; the combo takes its width from its
// minimum instead of measuring each name, which for a register of tens of
// thousands would cost more than reading it, and so does its popup, a list as
// wide as the combo whose cut names show whole in their tool tips. False,
// with "Todos os pacientes" alone, when the register cannot be read.
bool preencher(QComboBox* combo);

} // namespace FiltroPaciente
