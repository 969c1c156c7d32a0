#pragma once

#include <QPlainTextEdit>

// The text field of a record note. A note is capped at `kLimite` characters
// (1 MiB of text, far beyond any real note): a paste or drop that would pass
// it is refused with a message. A line with no place to break (a pasted
// blob) is wrapped anywhere, since breaking it at words makes the layout
// take minutes.
class CampoAnotacao : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kLimite = 1024 * 1024;

    explicit CampoAnotacao(QWidget* parent = nullptr);

    // Replaces the text, choosing how to wrap it before it is laid out.
    void definirTexto(const QString& texto);

    // The message for a note over the cap.
    static QString textoLimite();

protected:
    void insertFromMimeData(const QMimeData* origem) override;

private:
    // Wraps anywhere from now on when `texto` has an unbroken run too long
    // for word wrapping; called before text goes in, since laying it out
    // first is the slow part.
    void prepararQuebra(const QString& texto);
};
