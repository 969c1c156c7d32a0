#include "shell/JanelaNaTela.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Waits for the first event at which the window is shown with its frame, and
// fits that frame once.
class VigiaMoldura : public QObject {
public:
    explicit VigiaMoldura(QWidget* janela)
        : QObject(janela)
        , m_janela(janela)
    {
        janela->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        const QEvent::Type tipo = evento->type();
        if (objeto != m_janela || !(tipo == QEvent::Show || tipo == QEvent::Move || tipo == QEvent::Resize))
            return false;
        // A window system that reparents the window into its frame reports
        // the frame a moment after the window is shown.
        const QRect moldura = m_janela->frameGeometry();
        if (!m_janela->isVisible() || moldura == m_janela->geometry() || !m_janela->screen())
            return false;
        const QRect dentro = JanelaNaTela::ajustar(moldura, m_janela->screen()->availableGeometry());
        m_janela->removeEventFilter(this);
        deleteLater();
        if (dentro != moldura) {
            m_janela->resize(m_janela->size() - (moldura.size() - dentro.size()));
            m_janela->move(dentro.topLeft());
        }
        return false;
    }

private:
    QWidget* m_janela;
};

} // namespace

QRect JanelaNaTela::ajustar(const QRect& moldura, const QRect& disponivel)
{
    if (disponivel.isEmpty())
        return moldura;
    QRect r(moldura.topLeft(),
        QSize(
            std::min(moldura.width(), disponivel.width()), std::min(moldura.height(), disponivel.height())));
    if (r.right() > disponivel.right())
        r.moveRight(disponivel.right());
    if (r.bottom() > disponivel.bottom())
        r.moveBottom(disponivel.bottom());
    if (r.left() < disponivel.left())
        r.moveLeft(disponivel.left());
    if (r.top() < disponivel.top())
        r.moveTop(disponivel.top());
    return r;
}

void JanelaNaTela::manterNaTela(QWidget* janela)
{
    if (janela)
        new VigiaMoldura(janela);
}
