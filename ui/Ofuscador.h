#pragma once

#include <QImage>
#include <QWidget>

namespace DolvekAcesso {

// The cover laid over one window while the program is locked: a blurred,
// darkened picture of the window taken at lock time, or a plain dark colour
// when none could be taken. As a child of the window it also stops mouse
// input to it, and it follows the window's size.
class Ofuscador : public QWidget {
    Q_OBJECT
public:
    explicit Ofuscador(QWidget* janela);

    bool temImagem() const { return !m_imagem.isNull(); }

protected:
    void paintEvent(QPaintEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* m_janela;
    QImage m_imagem;
};

} // namespace DolvekAcesso
