#pragma once

#include "ui/ModeloEscolhas.h"

#include <QComboBox>

// A combo box of names (the patients of a register), however many and
// however long: filled through ModeloEscolhas in one go, each name cut as
// RotuloNome cuts them, and as wide as kLetras letters whatever the names,
// so a register of tens of thousands opens at once and a long name never
// widens its dialog past the screen. The chosen name is elided to the
// combo's width and the lines of its list to theirs, each whole in its
// tool tip.
class CaixaNomes : public QComboBox {
public:
    static constexpr int kLetras = 40;

    explicit CaixaNomes(QWidget* pai = nullptr);

    // What this combo does to its list, for any combo of names: the list
    // drops below the combo, as wide as it, its lines all of one height, a
    // name it cuts whole in its tool tip; and the combo's own width comes
    // from its minimum. The style's own pop-up first measures every name to
    // be as wide as the longest (wider than the screen for a long one) and
    // the list every line, a third of a second at each opening for a
    // register of tens of thousands; the combo would measure every name for
    // its own width.
    static void prepararLista(QComboBox* combo);

    // Puts `escolhas` in place of what the combo held, the first one
    // current (none when the list is empty).
    void preencher(QList<ModeloEscolhas::Escolha> escolhas);

    // The chosen name as it fits the combo now.
    QString textoMostrado() const;

protected:
    bool event(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    QRect areaDoTexto() const;
};
