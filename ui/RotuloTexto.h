#pragma once

#include <QHash>
#include <QLabel>

// A plain-text label that wraps its words and remembers the height it needs
// at each width. The layouts of a long conversation ask every label for its
// height at the same few widths many times over, and a label answers each
// time by laying its whole text out again; for a column of long messages
// that is most of the time the window spends. The text is set once, here;
// a change of font or style forgets the heights.
class RotuloTexto : public QLabel {
public:
    explicit RotuloTexto(const QString& texto, QWidget* pai = nullptr);

    int heightForWidth(int largura) const override;

protected:
    void changeEvent(QEvent* evento) override;

private:
    mutable QHash<int, int> m_alturas;
};
