#pragma once

#include <QString>

class QNetworkAccessManager;
class QWidget;

// Opening and saving an attachment of a message, for every page that shows
// them: the bytes come through ForumApi::baixarAnexo (verified against their
// digest), failures show in a box "Anexo" over the page, and nothing shows
// once the page is gone before the download ends.
namespace AnexoBaixado {

// Where a page's attachments are downloaded from, and the name of its save
// button, which the refusal of a type that may not be opened points to.
struct Origem {
    QNetworkAccessManager* rede = nullptr;
    QString caminhoBase; // "/v1/forum/anexos" or "/v1/suporte/anexos"
    QString botaoSalvar;
};

// Opens attachment `id` named `nome` with the desktop's default program.
// Only the accepted types (ForumApi::tipoDeAnexoAceito) are downloaded for
// that; another name is refused with a pointer to the save button.
void abrir(QWidget* pagina, const Origem& origem, const QString& id, const QString& nome);

// Asks where to save (the desktop and the file's safe name suggested), then
// downloads and writes the file whole; the saved path or the failure is shown.
void salvar(QWidget* pagina, const Origem& origem, const QString& id, const QString& nome);

} // namespace AnexoBaixado
