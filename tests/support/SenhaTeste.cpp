/*
 * A repeating 5 ms timer looks for an active modal input dialog, since timers still fire in the
 * nested event loop of an open prompt; the "respondida" property keeps one dialog from using up
 * two answers.
 */
#include "support/SenhaTeste.h"

#include <QApplication>
#include <QInputDialog>

SenhaTeste::SenhaTeste(const QStringList& respostas)
    : m_respostas(respostas)
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &SenhaTeste::olhar);
    m_timer.start();
}

void SenhaTeste::olhar()
{
    auto* pergunta = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!pergunta || !pergunta->isVisible() || pergunta->property("respondida").toBool())
        return;
    pergunta->setProperty("respondida", true);
    m_textos << pergunta->labelText();
    const QString resposta = m_respostas.isEmpty() ? QString() : m_respostas.takeFirst();
    // Only a null string cancels; an empty but non-null one is typed and accepted.
    if (resposta.isNull()) {
        pergunta->reject();
        return;
    }
    pergunta->setTextValue(resposta);
    pergunta->accept();
}
