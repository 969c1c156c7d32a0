/*
 * Builds the page heading as a styled label.
 */
#include "ui/TituloPagina.h"

#include <QLabel>

namespace TituloPagina {

QLabel* criar(const QString& texto, QWidget* pai)
{
    auto* titulo = new QLabel(texto, pai);
    // Without this, Qt would guess the format and could render markup-like text as rich text.
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(QStringLiteral(
        "font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return titulo;
}

} // namespace TituloPagina
