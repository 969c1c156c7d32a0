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

// A page of the main window that may hold typed, unsaved work. The window
// asks it before it shows another page or closes; the page's own way out
// ("Fechar", "Voltar") asks the same before it requests to be closed.
class Pagina {
public:
    virtual ~Pagina() = default;
    // True when the page may go now: it holds nothing typed and unsaved, or
    // the user answered Sim to the question above.
    virtual bool podeSair() = 0;
};

// True when `pagina` may be replaced or closed: it is not a Pagina, or its
// podeSair answers true.
bool podeSair(QWidget* pagina);

} // namespace PerguntaDescartar
