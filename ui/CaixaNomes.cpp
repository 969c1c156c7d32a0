/*
 * Fills, measures and paints a combo of names whose width does not follow its contents.
 * prepararLista sets up sizing and the list, and preencher replaces the whole model at once.
 * Painting and the tool tip both go through textoMostrado, so the tip appears just when the drawn
 * name was shortened.
 */
#include "ui/CaixaNomes.h"

#include "ui/DicaTextoCortado.h"
#include "ui/RotuloNome.h"
#include "ui/TextoRico.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <utility>

CaixaNomes::CaixaNomes(QWidget* pai)
    : QComboBox(pai)
{
    prepararLista(this);
    setMinimumContentsLength(kLetras);
}

void CaixaNomes::prepararLista(QComboBox* combo)
{
    // The width now counts only the minimum length, which is zero by default: the constructor sets
    // kLetras, and another caller has to set its own.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    if (auto* lista = qobject_cast<QListView*>(combo->view()))
        lista->setUniformItemSizes(true);
    combo->view()->setTextElideMode(Qt::ElideRight);
    DicaTextoCortado::instalar(combo->view());
}

void CaixaNomes::preencher(QList<ModeloEscolhas::Escolha> escolhas)
{
    for (ModeloEscolhas::Escolha& e : escolhas)
        e.nome = RotuloNome::cortar(e.nome);
    // The combo deletes the model it had when it owns it; this one goes with
    // the combo.
    setModel(new ModeloEscolhas(std::move(escolhas), this));
    // With no choices the index is -1, which empties currentText and lets paintEvent draw a
    // placeholder if there is one.
    setCurrentIndex(count() > 0 ? 0 : -1);
}

// Asks the style for the field left beside the arrow and frame, so the room follows theme and
// size: a field 200 pixels wide gives 198 for the name.
QRect CaixaNomes::areaDoTexto() const
{
    QStyleOptionComboBox opcao;
    initStyleOption(&opcao);
    // The style draws the text one pixel inside each side of the field.
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

QString CaixaNomes::textoMostrado() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, areaDoTexto().width());
}

void CaixaNomes::paintEvent(QPaintEvent*)
{
    // What QComboBox draws, with the name elided instead of cut at the edge.
    QStylePainter pintor(this);
    pintor.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opcao;
    initStyleOption(&opcao);
    pintor.drawComplexControl(QStyle::CC_ComboBox, opcao);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        opcao.palette.setBrush(QPalette::ButtonText, opcao.palette.placeholderText());
        opcao.currentText = placeholderText();
    } else {
        // Replaces the full name that initStyleOption put in the option.
        opcao.currentText = textoMostrado();
    }
    pintor.drawControl(QStyle::CE_ComboBoxLabel, opcao);
}

bool CaixaNomes::event(QEvent* evento)
{
    if (evento->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* ajuda = static_cast<QHelpEvent*>(evento);
        if (textoMostrado() != currentText())
            QToolTip::showText(ajuda->globalPos(), TextoRico::dePlano(currentText()), this);
        else
            QToolTip::hideText();
        // Handled even when no tip is shown; passed on, the event could bring up the parent's tip.
        return true;
    }
    return QComboBox::event(evento);
}
