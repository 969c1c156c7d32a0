#pragma once

#include "ui/ModeloEscolhas.h"

#include <QList>
#include <QString>

class QWidget;

// A question answered by choosing one name of a list (the patient for a
// free slot, the patient a notice was meant for), however many names there
// are and however long they are: the names go into a CaixaNomes, so the
// dialog opens at once and stays inside the screen.
namespace EscolhaNome {

// Asks `pergunta` (plain text) in a modal dialog titled `titulo` over
// `pai`, with `escolhas` offered in their order and the first one current.
// The index in `escolhas` of the one chosen ("OK"), or -1 when the dialog
// is cancelled or there is nothing to choose. The answer is a position,
// never a name: names are cut for the list, and two long ones may read
// alike there.
int escolher(
    QWidget* pai, const QString& titulo, const QString& pergunta, QList<ModeloEscolhas::Escolha> escolhas);

} // namespace EscolhaNome
