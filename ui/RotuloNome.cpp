/*
 * Paints lines built from a fixed text, a name and another fixed text, shortening only the name
 * when room runs out. Names are cut on arrival; widths and line tops are measured on first need
 * and kept, as is the elided form of a name for the current width. A resize resets only the elided
 * names, while new lines or a new font empty both caches. Painting, size hints and the tool tip
 * read them, so medir() has to run before they are indexed.
 */
#include "ui/RotuloNome.h"

#include "ui/Fmt.h"
#include "ui/TextoRico.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {

const QChar kReticencias(0x2026);

// The width of a fixed text in a font. The same few fixed texts recur on
// many lines, and measuring a colour emoji decodes its picture each time:
// each is measured once per font. Kept small: cleared when it fills.
int larguraFixa(const QFont& fonte, const QString& texto)
{
    if (texto.isEmpty())
        return 0;
    // One table serves all instances without a lock, so calls must stay on one thread. The font is
    // part of the key: the same text in bold is a separate entry.
    static QHash<std::pair<QFont, QString>, int> larguras;
    const std::pair<QFont, QString> chave(fonte, texto);
    const auto achada = larguras.constFind(chave);
    if (achada != larguras.constEnd())
        return *achada;
    if (larguras.size() >= 4096)
        larguras.clear();
    const int largura = QFontMetrics(fonte).horizontalAdvance(texto);
    larguras.insert(chave, largura);
    return largura;
}

} // namespace

RotuloNome::RotuloNome(const QString& antes, const QString& nome, const QString& depois, QWidget* parent)
    : RotuloNome(QList<Linha> { { antes, nome, depois } }, false, parent)
{
}

RotuloNome::RotuloNome(QList<Linha> linhas, bool negrito, QWidget* parent)
    : QWidget(parent)
    , m_linhas(std::move(linhas))
    , m_negrito(negrito)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    aceitarLinhas();
}

void RotuloNome::mudar(const QString& antes, const QString& nome, const QString& depois)
{
    m_linhas = { { antes, nome, depois } };
    aceitarLinhas();
    // Both caches describe the old line. The update() below is needed besides updateGeometry(): a
    // new name of the same width may bring no resize, and so no repaint.
    m_medidas.clear();
    m_mostrados.clear();
    updateGeometry();
    update();
}

void RotuloNome::aceitarLinhas()
{
    // The lines are painted, not held by child labels, so this name is what a screen reader gets:
    // the cut names, not the elided ones.
    QString acessivel;
    for (Linha& l : m_linhas) {
        l.nome = cortar(l.nome);
        if (!acessivel.isEmpty())
            acessivel += QLatin1Char('\n');
        acessivel += l.antes + l.nome + l.depois;
    }
    setAccessibleName(acessivel);
}

// The size counts UTF-16 units, so an emoji outside the basic plane counts as two. A name of 150
// passes unchanged; one of 151 is cut with a limit of 149.
QString RotuloNome::cortar(const QString& nome)
{
    // The "…" counts among the kMaximo characters shown.
    return nome.size() <= kMaximo ? nome : Fmt::cortarTexto(nome, kMaximo - 1);
}

QFont RotuloNome::fonte(qsizetype linha) const
{
    QFont f = font();
    if (m_linhas.at(linha).pixels > 0)
        f.setPixelSize(m_linhas.at(linha).pixels);
    return f;
}

QFont RotuloNome::fonteNome(qsizetype linha) const
{
    QFont f = fonte(linha);
    if (m_negrito)
        f.setBold(true);
    return f;
}

void RotuloNome::medir() const
{
    if (!m_medidas.empty() || m_linhas.isEmpty())
        return;
    m_medidas.resize(size_t(m_linhas.size()));
    m_mostrados.assign(size_t(m_linhas.size()), QString());
    m_larguraMaxima = m_larguraMinima = m_altura = 0;
    // Most lines share one or two fonts: their metrics are made once.
    int pixelsAnteriores = -1;
    QFont f;
    QFont fn;
    std::optional<QFontMetrics> fm;
    std::optional<QFontMetrics> fmn;
    for (qsizetype i = 0; i < m_linhas.size(); ++i) {
        const Linha& l = m_linhas.at(i);
        if (l.pixels != pixelsAnteriores) {
            pixelsAnteriores = l.pixels;
            f = fonte(i);
            fn = fonteNome(i);
            fm.emplace(f);
            fmn.emplace(fn);
        }
        Medida& m = m_medidas[size_t(i)];
        m.antes = larguraFixa(f, l.antes);
        m.depois = larguraFixa(f, l.depois);
        // Names differ from line to line, so they are measured directly instead of filling the
        // table of fixed widths.
        m.nome = l.nome.isEmpty() ? 0 : fmn->horizontalAdvance(l.nome);
        m.reticencias = l.nome.isEmpty() ? 0 : larguraFixa(fn, QString(kReticencias));
        m.altura = qMax(fm->height(), fmn->height());
        m.topo = m_altura + (i > 0 ? kEspacoEntreLinhas : 0);
        m_altura = m.topo + m.altura;
        m_larguraMaxima = qMax(m_larguraMaxima, m.antes + m.nome + m.depois);
        // With 40 before, a name of 300, an ellipsis of 10 and 60 after, the preferred width is
        // 400 and the minimum 110.
        m_larguraMinima = qMax(m_larguraMinima, m.antes + m.reticencias + m.depois);
    }
}

QSize RotuloNome::sizeHint() const
{
    medir();
    return QSize(m_larguraMaxima, m_altura);
}

QSize RotuloNome::minimumSizeHint() const
{
    medir();
    return QSize(m_larguraMinima, m_altura);
}

QString RotuloNome::mostrado(qsizetype linha) const
{
    const Linha& l = m_linhas.at(linha);
    // Until it is first placed the widget has no width of its own.
    if (!m_colocado)
        return l.nome;
    medir();
    QString& mostrado = m_mostrados[size_t(linha)];
    if (mostrado.isNull()) {
        const Medida& m = m_medidas[size_t(linha)];
        // At width 200 with 40 before and 60 after, 100 is left: a name of 100 shows whole, one of
        // 101 is elided. The result is negative when the fixed texts alone are too wide, hence the
        // floor of 0 below.
        const int livre = width() - m.antes - m.depois;
        mostrado = m.nome <= livre
            ? l.nome
            : QFontMetrics(fonteNome(linha)).elidedText(l.nome, Qt::ElideRight, qMax(0, livre));
        // Null means not worked out yet, so an empty result is stored as non-null to be kept.
        if (mostrado.isNull())
            mostrado = QLatin1String("");
    }
    return mostrado;
}

QString RotuloNome::texto(qsizetype linha) const
{
    const Linha& l = m_linhas.at(linha);
    return l.antes + mostrado(linha) + l.depois;
}

qsizetype RotuloNome::linhaEm(int y) const
{
    medir();
    const auto depois = std::upper_bound(
        m_medidas.cbegin(), m_medidas.cend(), y, [](int v, const Medida& m) { return v < m.topo; });
    const qsizetype i = qsizetype(depois - m_medidas.cbegin()) - 1;
    return i >= 0 && y < m_medidas[size_t(i)].topo + m_medidas[size_t(i)].altura ? i : -1;
}

void RotuloNome::paintEvent(QPaintEvent* evento)
{
    medir();
    QPainter p(this);
    const QRect area = evento->rect();
    for (qsizetype i = qMax<qsizetype>(0, linhaEm(area.top())); i < m_linhas.size(); ++i) {
        const Medida& m = m_medidas[size_t(i)];
        if (m.topo > area.bottom())
            break;
        if (m.topo + m.altura < area.top())
            continue;
        const Linha& l = m_linhas.at(i);
        QRect faixa(0, m.topo, width(), m.altura);
        const auto desenhar = [&](const QString& parte, const QFont& f, int largura) {
            if (parte.isEmpty())
                return;
            p.setFont(f);
            style()->drawItemText(
                &p, faixa, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), parte, foregroundRole());
            faixa.setLeft(faixa.left() + largura);
        };
        const QFont f = fonte(i);
        const QFont fn = fonteNome(i);
        const QString nome = mostrado(i);
        desenhar(l.antes, f, m.antes);
        desenhar(nome, fn, nome == l.nome ? m.nome : QFontMetrics(fn).horizontalAdvance(nome));
        desenhar(l.depois, f, m.depois);
    }
}

bool RotuloNome::event(QEvent* evento)
{
    if (evento->type() != QEvent::ToolTip)
        return QWidget::event(evento);
    auto* ajuda = static_cast<QHelpEvent*>(evento);
    const qsizetype i = linhaEm(ajuda->pos().y());
    if (i >= 0 && mostrado(i) != m_linhas.at(i).nome)
        QToolTip::showText(ajuda->globalPos(), TextoRico::dePlano(m_linhas.at(i).nome), this);
    else
        QToolTip::hideText();
    return true;
}

void RotuloNome::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    m_colocado = true;
    // Reset to null rather than cleared: medir() returns early while the widths are kept and would
    // not size this vector again.
    m_mostrados.assign(m_mostrados.size(), QString());
}

void RotuloNome::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    if (evento->type() == QEvent::FontChange) {
        m_medidas.clear();
        m_mostrados.clear();
        updateGeometry();
        update();
    }
}
