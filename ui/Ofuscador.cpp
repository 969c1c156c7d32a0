#include "ui/Ofuscador.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace DolvekAcesso {
namespace {

// Shrinking to a fortieth and stretching back blurs the content enough that
// nothing on the screen can be read behind the lock.
QImage borrar(const QImage& original)
{
    const int w = original.width();
    const int h = original.height();
    const int pw = w < 80 ? 1 : w / 40;
    const int ph = h < 80 ? 1 : h / 40;
    QImage img = original.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(0, 0, 0, 140));
    return img;
}

} // namespace

Ofuscador::Ofuscador(QWidget* janela)
    : QWidget(janela)
    , m_janela(janela)
{
    const QImage foto = janela->grab().toImage();
    if (!foto.isNull() && foto.width() > 10)
        m_imagem = borrar(foto);
    setGeometry(0, 0, janela->width(), janela->height());
    janela->installEventFilter(this);
    raise();
    show();
}

bool Ofuscador::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_janela && (evento->type() == QEvent::Resize || evento->type() == QEvent::LayoutRequest)) {
        setGeometry(0, 0, m_janela->width(), m_janela->height());
        raise();
    }
    return QWidget::eventFilter(objeto, evento);
}

void Ofuscador::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_imagem.isNull())
        p.fillRect(rect(), QColor(25, 28, 33));
    else
        p.drawImage(rect(), m_imagem);
}

} // namespace DolvekAcesso
