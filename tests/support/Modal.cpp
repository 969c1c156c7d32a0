/*
 * Watches for a modal widget from a timer, since the code that opens one blocks in the dialog's
 * event loop; the watch therefore has to be set before the action that opens the dialog.
 */
#include "Modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

void aoAbrirModal(std::function<void(QWidget*)> acao, int ms, QWidget* exceto)
{
    QPointer<QWidget> ignorar(exceto);
    auto* timer = new QTimer(qApp);
    auto* relogio = new QElapsedTimer;
    relogio->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, relogio, acao, ms, ignorar] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == ignorar.data())
            modal = nullptr;
        const bool vencido = relogio->elapsed() > ms;
        if (!modal && !vencido)
            return;
        // Stopped before acao runs: an event loop inside acao could otherwise tick again and call
        // it twice.
        timer->stop();
        timer->deleteLater();
        delete relogio;
        if (modal)
            acao(modal);
    });
    timer->start();
}
