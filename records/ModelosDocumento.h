#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QTextDocument;
class QWidget;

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

// ---- The engine ---------------------------------------------------------------
// The engine knows templates, placeholders, the letterhead and PDF pages; the
// program tells it, through one configuration given at start-up, which fields
// exist, what they hold for a given record and what the letterhead says.

// A placeholder a template may use, written "{chave}" in its text.
struct Campo {
    QString chave;
    QString descricao; // shown in the editor's list of fields
};

// A kind of record templates are written for ("paciente", ...).
struct Contexto {
    QString chave;
    QString nome; // shown in the editor
};

// The letterhead at the top of every document; an empty `nome` and no lines
// and no logo give no letterhead.
struct Cabecalho {
    QString nome;
    QStringList linhas;
    QImage logotipo;
};

struct Configuracao {
    QString nomeProduto; // written as the PDFs' creator
    QList<Contexto> contextos;
    // The fields of a context, in the order the editor lists them.
    std::function<QList<Campo>(const QString& contexto)> campos;
    // The value of each field for one record of the context (plain text).
    std::function<QHash<QString, QString>(const QString& contexto, int id)> valores;
    std::function<Cabecalho()> cabecalho;
    // Asks for the letterhead of a document about to be issued from the
    // window `dono`: `pronto` runs once, on the GUI thread, within the
    // provider's own deadline, and never once `dono` is gone. When absent the
    // letterhead of `cabecalho` is handed over at once.
    std::function<void(QObject* dono, std::function<void(const Cabecalho&)> pronto)> pedirCabecalho;
    // Asked before an issued document is stored; answers whether changes may
    // be written now. The templates themselves never ask.
    std::function<bool(QWidget* pai)> confirmarAlteracao;
};

// Keeps the configuration and makes sure the template table exists, seeding
// the default templates into an empty one. Failures are logged; the editor
// reports them again when it opens.
void configurar(const Configuracao& configuracao);
const Configuracao& configuracao();

// The configuration's answers; an absent callback gives nothing (and a yes).
QList<Campo> campos(const QString& contexto);
QHash<QString, QString> valores(const QString& contexto, int id);
Cabecalho cabecalho();
void pedirCabecalho(QObject* dono, std::function<void(const Cabecalho&)> pronto);
bool confirmarAlteracao(QWidget* pai);

// One stored template.
struct Modelo {
    int id = -1;
    QString nome;
    QString contexto;
    QString html;
};

// Creates `documento_modelos` when missing and seeds "Declaração de
// comparecimento", "Atestado", "Recibo" and "Laudo" when it holds no template.
bool garantirTabela(QString* erro = nullptr);
// The templates of a context, by name.
bool listarModelos(const QString& contexto, QList<Modelo>* modelos, QString* erro = nullptr);
// Inserts (id below 0, which then receives the new id) or updates a template.
// A blank name is refused.
bool salvarModelo(Modelo* modelo, QString* erro = nullptr);
bool excluirModelo(int id, QString* erro = nullptr);

// A template filled for one record.
struct Preenchimento {
    QString html; // every known placeholder replaced by its escaped value
    QStringList desconhecidos; // "{x}" placeholders that no field answers to
    QStringList vazios; // descriptions of the fields used that have no value
};

// Replaces every "{chave}" of a known field by its value, escaped so that a
// value is always shown as text, never read as markup. Unknown placeholders
// are left in place and listed.
Preenchimento preencher(
    const QString& html, const QList<Campo>& campos, const QHash<QString, QString>& valores);

// The letterhead followed by `corpo` (the body of an HTML document or a
// fragment), as one HTML document.
QString documentoComCabecalho(const Cabecalho& cabecalho, const QString& corpo);

// Lays the HTML out on A4 pages and returns the PDF bytes; empty with `erro`
// when the PDF could not be written.
QByteArray gerarPdf(const QString& html, const QString& titulo, QString* erro = nullptr);

} // namespace ModelosDocumento
