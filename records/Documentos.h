#pragma once

#include <QByteArray>
#include <QString>

// File helpers of the patient documents, shared by every feature that opens
// or stores files.
namespace Documentos {

// The system temporary folder + "/orvelakiv-documentos", where files being
// opened with the default program are written.
QString pastaTemporaria();

// Removes the temporary documents folder with everything in it. A missing
// folder is not an error; nothing is reported.
void limparPastaTemporaria();

// A file name safe for the file system: backslash, slash, colon, asterisk,
// question mark, double quote, less-than, greater-than, vertical bar and the
// control characters U+0000 to U+001F become "_", surrounding blanks are
// removed, and "documento" stands for a name left empty or made of dots only
// ("." and ".." name folders, not files). A name longer than a file system
// takes (255 bytes of UTF-8) keeps its extension, the text after its last
// dot, and loses the end of what comes before, cut at a whole character and
// followed by "…" (`Fmt::cortarTexto`), so that the file can be written and
// opened. Never fails.
QString nomeSeguro(const QString& nome);

// `nomeSeguro` of `antes` + `variavel` + `depois`, where, when the whole does
// not fit in 255 bytes, only `variavel` (a patient's name, a title: text of
// any length) is cut, at a whole character and followed by "…", so that the
// fixed parts around it (a number, a date, the extension) stay whole.
QString nomeSeguro(const QString& antes, const QString& variavel, const QString& depois);

// Writes `conteudo` as `nomeSeguro(nome)` into a new owner-only folder (named
// by a random 64-bit hexadecimal number) inside the temporary documents
// folder, the file owner-only too, and asks the desktop to open it with its
// default program. True when the desktop accepted; false with `erro` when the
// file could not be written or no program opens it.
// When the desktop refuses, the copy is removed at once.
bool abrirComProgramaPadrao(const QString& nome, const QByteArray& conteudo, QString* erro = nullptr);

// The same for content that came out of the record cipher: its copy lives
// only until the record locks (`CryptoProntuario::travado`), when it is
// removed; a program that already opened it keeps what it read.
bool abrirDecifradoComProgramaPadrao(
    const QString& nome, const QByteArray& conteudo, QString* erro = nullptr);

// Re-encodes an image from its content (whatever the extension says) so that
// none of the file's metadata survives: scaled to fit 2000 x 2000 when larger,
// redrawn on a clean canvas (transparent for "png", white otherwise) and
// written as PNG for "png", else as JPEG at quality 85. Empty bytes with `erro`
// when the content is not an image or cannot be encoded. `extensao` is lower
// case.
QByteArray reduzirImagem(const QByteArray& dados, const QString& extensao, QString* erro = nullptr);

} // namespace Documentos
