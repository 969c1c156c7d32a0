#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the password prompts (text input dialogs) the code under test
// opens, one answer per prompt in order, as a user would: a null QString
// cancels, any other text is typed and accepted. Once the answers run out,
// further prompts are cancelled. Every prompt's text is recorded.
class SenhaTeste : public QObject {
public:
    explicit SenhaTeste(const QStringList& respostas);

    QStringList textos() const { return m_textos; }

private:
    void olhar();

    QStringList m_respostas;
    QStringList m_textos;
    QTimer m_timer;
};
