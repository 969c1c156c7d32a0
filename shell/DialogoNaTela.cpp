#include "shell/DialogoNaTela.h"

#include "shell/JanelaNaTela.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

const QString kGuarda = QStringLiteral("dialogoNaTela");

QMargins margens(const QWidget* janela)
{
    const QRect moldura = janela->frameGeometry();
    const QRect dentro = janela->geometry();
    return QMargins(dentro.left() - moldura.left(), dentro.top() - moldura.top(),
        moldura.right() - dentro.right(), moldura.bottom() - dentro.bottom());
}

// The frame the window system puts around `dialogo`: its own once it has
// been shown with one, before that the frame of the window it opens over
// (the window system frames both alike), else none.
QMargins moldura(const QWidget* dialogo)
{
    const QMargins propria = margens(dialogo);
    if (!propria.isNull())
        return propria;
    const QWidget* pai = dialogo->parentWidget() ? dialogo->parentWidget()->window() : nullptr;
    return pai && pai->isVisible() ? margens(pai) : QMargins();
}

QRect areaLivre(const QWidget* dialogo)
{
    const QScreen* tela = dialogo->screen();
    return tela ? tela->availableGeometry() : QRect();
}

// At each showing, before the dialog is placed over its parent, cuts its
// size to the screen; a dialog placed by hand is also moved inside.
class Guarda : public QObject {
public:
    explicit Guarda(QWidget* dialogo)
        : QObject(dialogo)
        , m_dialogo(dialogo)
    {
        setObjectName(kGuarda);
        dialogo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // A dialog embedded in a page (a form shown inside another screen)
        // is placed by its layout.
        if (objeto != m_dialogo || evento->type() != QEvent::Show || evento->spontaneous()
            || !m_dialogo->isWindow())
            return false;
        const QRect area = areaLivre(m_dialogo);
        const QMargins m = moldura(m_dialogo);
        const QSize cabe = DialogoNaTela::caber(m_dialogo->size(), area, m);
        if (cabe != m_dialogo->size())
            m_dialogo->resize(cabe);
        // A dialog not placed by hand is centred over its parent, and kept
        // inside the screen, by QDialog itself once it fits.
        if (m_dialogo->testAttribute(Qt::WA_Moved) || !qobject_cast<QDialog*>(m_dialogo)) {
            const QRect moldado(m_dialogo->pos(), m_dialogo->size().grownBy(m));
            const QRect dentro = JanelaNaTela::ajustar(moldado, area);
            if (dentro.topLeft() != moldado.topLeft())
                m_dialogo->move(dentro.topLeft());
        }
        return false;
    }

private:
    QWidget* m_dialogo;
};

} // namespace

QSize DialogoNaTela::caber(const QSize& tamanho, const QRect& disponivel, const QMargins& moldura)
{
    if (disponivel.isEmpty())
        return tamanho;
    return JanelaNaTela::ajustar(QRect(disponivel.topLeft(), tamanho.grownBy(moldura)), disponivel)
        .size()
        .shrunkBy(moldura);
}

void DialogoNaTela::dimensionar(QWidget* dialogo, const QSize& tamanho)
{
    if (!dialogo)
        return;
    dialogo->resize(caber(tamanho, areaLivre(dialogo), moldura(dialogo)));
    manterNaTela(dialogo);
}

void DialogoNaTela::manterNaTela(QWidget* dialogo)
{
    if (dialogo && !dialogo->findChild<QObject*>(kGuarda, Qt::FindDirectChildrenOnly))
        new Guarda(dialogo);
}
