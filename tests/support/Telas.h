#pragma once

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// Reaching into screens the way a user would: by what a button says, and by
// whatever dialog a click has just opened.
namespace Telas {

// What a rich-text label showing `html` reads as, in plain text (line
// breaks as "\n", entities decoded).
QString textoSimples(const QString& html);

// The first push button inside `tela` whose text is exactly `texto`; null
// when there is none.
QPushButton* botao(QWidget* tela, const QString& texto);

// The checked entry of the main window's left menu ("painelMenu"); null
// when none is.
QPushButton* entradaMarcada(QWidget* janela);

// Once the event loop next runs (inside the modal loop of the dialog the
// caller is about to open), hands the active modal widget to `ver` and closes
// it; does nothing when no modal widget is open by then.
void fecharModal(std::function<void(QWidget*)> ver);

} // namespace Telas
