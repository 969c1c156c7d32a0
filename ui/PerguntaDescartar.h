#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The one question every form asks before typed work is thrown away:
// "Descartar as alterações?" (Sim / Não, default Não).
namespace PerguntaDescartar {

// True when the form may close: nothing was changed, or the user answered
// Sim. With `alterado` false nothing is asked.
bool podeFechar(QWidget* pai, const QString& titulo, bool alterado);

// What the editable fields under `raiz` hold (line and text edits, choice
// lists, check and radio buttons, spin and date boxes), in a fixed order, so
// that two pictures taken before and after differ exactly when something
// was changed. Hidden and disabled fields count as well: hiding a field does
// not undo what was typed in it.
QStringList retrato(const QWidget* raiz);

} // namespace PerguntaDescartar
