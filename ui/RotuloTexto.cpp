/*
 * Answers a height already asked for at a width from a table, and lets QLabel lay the text out
 * only for a new width.
 */
#include "ui/RotuloTexto.h"

#include <QEvent>

RotuloTexto::RotuloTexto(const QString& texto, QWidget* pai)
    : QLabel(texto, pai)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int RotuloTexto::heightForWidth(int largura) const
{
    const auto guardada = m_alturas.constFind(largura);
    if (guardada != m_alturas.cend())
        return *guardada;
    const int altura = QLabel::heightForWidth(largura);
    m_alturas.insert(largura, altura);
    return altura;
}

void RotuloTexto::changeEvent(QEvent* evento)
{
    // Emptied before QLabel handles the event, so a height asked for meanwhile is measured anew.
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        m_alturas.clear();
    QLabel::changeEvent(evento);
}
