#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <vector>

// Lines that each show a name from outside between fixed words, as "🎉 Hoje:
// <b>Ana</b> — qui. 13/03 (35 anos)": the fixed words always show whole, the
// name is elided at its end to the width left between them. A name is cut to
// kMaximo characters as it comes in, so however long it was stored (a name
// written by another program may be megabytes) it costs what a short one
// does and never widens its page. Everything is drawn as plain text: nothing
// in a name is read as markup. A long list is one widget that draws only the
// lines in sight, so a thousand lines cost little more than one. The tool tip
// of a line whose name is elided holds the name.
class RotuloNome : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximo = 150;
    static constexpr int kEspacoEntreLinhas = 2;

    struct Linha {
        QString antes;
        QString nome;
        QString depois;
        int pixels = 0; // the line's font size in pixels; 0 keeps the widget's
    };

    // One line in the widget's font.
    RotuloNome(const QString& antes, const QString& nome, const QString& depois, QWidget* parent = nullptr);
    // Many lines, the names in bold when `negrito`.
    RotuloNome(QList<Linha> linhas, bool negrito, QWidget* parent = nullptr);

    // Shows one line in place of what the widget showed (a header that
    // follows what is open), the name cut as in the constructor.
    void mudar(const QString& antes, const QString& nome, const QString& depois);

    qsizetype quantidade() const { return m_linhas.size(); }
    // A line as it shows at the current width.
    QString texto(qsizetype linha = 0) const;
    // The font a line is drawn in (the name in its bold form when asked).
    QFont fonte(qsizetype linha) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // `nome` with at most kMaximo characters, the last of them "…" when it
    // was longer; a character outside the basic plane is never split.
    static QString cortar(const QString& nome);

protected:
    bool event(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    // A line's widths in its fonts and its place, measured once per font.
    struct Medida {
        int antes = 0;
        int nome = 0;
        int depois = 0;
        int reticencias = 0;
        int altura = 0;
        int topo = 0;
    };
    void medir() const;
    QFont fonteNome(qsizetype linha) const;
    // The name of a line as it fits the current width.
    QString mostrado(qsizetype linha) const;
    qsizetype linhaEm(int y) const;

    void aceitarLinhas();

    QList<Linha> m_linhas;
    bool m_negrito = false;
    mutable std::vector<Medida> m_medidas; // empty until measured
    mutable std::vector<QString> m_mostrados; // elided names; null until needed
    mutable int m_larguraMaxima = 0;
    mutable int m_larguraMinima = 0;
    mutable int m_altura = 0;
    bool m_colocado = false; // given a width by its layout at least once
};
