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

} // namespace Botao
