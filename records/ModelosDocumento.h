#pragma once

#include <QImage>
#include <QString>

class QTextDocument;

// The document-template engine. The professional's logo lives in
// `meu_cadastro.logotipo` as an image data URI, so that templates and the
// invoice document can embed it without any file beside the database.
namespace ModelosDocumento {

// Reads an image file for use as a logo: its stored orientation applied, the
// transparent or near-white margins cut away (keeping a border of 1% of the
// smaller side, 2 px under 300 px), scaled down to fit 800 x 400 and without
// an alpha channel when it is opaque. A null image with `erro` when the file
// cannot be read as an image.
QImage abrirImagem(const QString& caminho, QString* erro = nullptr);

// The file-dialog filter "Imagens (*.png *.jpg ...)" of the formats the
// program reads.
QString filtroImagens();

// The saved logo as a data URI; empty when there is none (or no registration).
QString logotipo();

// The saved logo decoded; a null image when nothing usable is stored.
QImage imagemDoLogotipo();

// "data:image/png;base64,..." for an image with alpha channel, else
// "data:image/jpeg;base64,..." at quality 90; empty for a null image.
QString imagemParaDataUri(const QImage& imagem);

// Stores the logo (an empty text removes it). True only when the
// registration row exists and was changed.
bool salvarLogotipo(const QString& dataUri);

// Makes every "data:image/" image of `documento` available as an image
// resource under its own name, so that it is drawn wherever the document is
// painted or printed; the document is laid out again when any was added. A
// null document is ignored.
void registrarImagensEmbutidas(QTextDocument* documento);

} // namespace ModelosDocumento
