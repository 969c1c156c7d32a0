#include "ui/Botao.h"

#include <QPushButton>

namespace Botao {

namespace {

class BotaoComFolga : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Asked again by the layout whenever the text, the font or the style
    // changes, so the room follows them.
    QSize sizeHint() const override
    {
        QSize tamanho = QPushButton::sizeHint();
        int conteudo = fontMetrics().size(Qt::TextShowMnemonic, text()).width();
        if (!icon().isNull())
            conteudo += iconSize().width() + 4; // the style's gap between icon and text
        tamanho.setWidth(qMax(tamanho.width(), conteudo + 2 * kFolgaTexto));
        return tamanho;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

QPushButton* comFolga(const QString& texto, QWidget* pai)
{
    return new BotaoComFolga(texto, pai);
}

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
