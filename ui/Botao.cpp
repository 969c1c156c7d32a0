#include "ui/Botao.h"

#include <QPushButton>

namespace Botao {

QPushButton* semPadrao(const QString& texto, const QString& dica, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

void ateLargura(QPushButton* botao, int largura)
{
    // The button's minimum is its text's width; a stretch factor makes the
    // row give its room to the buttons, up to `largura` each, before its
    // stretches.
    botao->setMaximumWidth(qMax(largura, botao->sizeHint().width()));
    QSizePolicy politica = botao->sizePolicy();
    politica.setHorizontalPolicy(QSizePolicy::Expanding);
    politica.setHorizontalStretch(1);
    botao->setSizePolicy(politica);
}

} // namespace Botao
