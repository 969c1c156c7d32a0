/*
 * Keeps a note field quick and within its cap by examining text before the base class lays it out:
 * loading chooses the wrapping afresh, while a paste or drop is measured first and can only loosen
 * it.
 */
#include "records/CampoAnotacao.h"

#include "ui/Caixa.h"

#include <QMimeData>

namespace {

// Word wrapping stays quick while every unbroken run is shorter than this.
constexpr qsizetype kTrechoSemQuebra = 2000;

// Any space or line break resets the count. A run of 2000 characters still passes; the 2001st ends
// the search.
bool temTrechoLongo(const QString& texto)
{
    qsizetype corrido = 0;
    for (const QChar c : texto) {
        corrido = c.isSpace() ? 0 : corrido + 1;
        if (corrido > kTrechoSemQuebra)
            return true;
    }
    return false;
}

} // namespace

CampoAnotacao::CampoAnotacao(QWidget* parent)
    : QPlainTextEdit(parent)
{
    // Tab leaves the note, so the keyboard reaches the buttons below it.
    setTabChangesFocus(true);
}

void CampoAnotacao::definirTexto(const QString& texto)
{
    // Restored first, since `prepararQuebra` never goes back to word wrapping and an earlier text
    // may have loosened it.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    prepararQuebra(texto);
    setPlainText(texto);
}

QString CampoAnotacao::textoLimite()
{
    return QStringLiteral("Uma anotação pode ter no máximo 1 MB de texto (cerca de um milhão de letras). "
                          "Guarde um texto maior como anexo do atendimento.");
}

void CampoAnotacao::insertFromMimeData(const QMimeData* origem)
{
    const qsizetype novo = origem && origem->hasText() ? origem->text().size() : 0;
    const qsizetype substituido = textCursor().selectedText().size();
    // `characterCount()` includes the final paragraph end, and the selection will be replaced:
    // 1048570 characters with 10 selected accept 16 more, exactly the cap, but not 17.
    if (document()->characterCount() - 1 - substituido + novo > kLimite) {
        Caixa::aviso(this, QStringLiteral("Prontuário"), textoLimite());
        return;
    }
    if (novo > 0)
        prepararQuebra(origem->text());
    QPlainTextEdit::insertFromMimeData(origem);
}

void CampoAnotacao::prepararQuebra(const QString& texto)
{
    if (wordWrapMode() != QTextOption::WrapAnywhere && temTrechoLongo(texto))
        setWordWrapMode(QTextOption::WrapAnywhere);
}
