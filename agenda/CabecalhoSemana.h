#pragma once

#include <QHeaderView>

// The day titles of the weekly grid. Every day takes an equal share of the
// width; a long title (a closed day's reason, "Feriado: Confraternização
// Universal") wraps within its share, and the header grows as tall as the
// longest title needs at the widths it has. No day is made narrower than the
// longest line of a title without a reason ("segunda-feira", "28/12"): when
// the grid has less room, it scrolls sideways inside itself.
class CabecalhoSemana : public QHeaderView {
public:
    explicit CabecalhoSemana(QWidget* pai);

    // After the titles change: no day is narrower than the widest title of
    // the days whose `comMotivo` is false (a closed day's reason wraps).
    void medirTitulos(const QList<bool>& comMotivo);

protected:
    QSize sectionSizeFromContents(int secao) const override;

private:
    // The title of `secao` and the font it is drawn in.
    QString titulo(int secao) const;
    QFontMetrics medidas(int secao) const;
};
