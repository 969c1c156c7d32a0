/*
 * Locks the application after a period without input by running a modal password dialog over
 * covered windows. An event filter on the application restarts a single-shot timer on each
 * activity event, and the timeout leads to bloquear(), which returns only once the dialog is done.
 * m_bloqueado guards that whole stretch: input does not restart the timer and a second lock
 * request is ignored.
 */
#include "ui/BloqueioInatividade.h"

#include "ui/DialogoSenha.h"
#include "ui/DolvekAcesso.h"
#include "ui/Ofuscador.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWidget>

namespace DolvekAcesso {

BloqueioInatividade* BloqueioInatividade::instancia()
{
    static BloqueioInatividade unico;
    return &unico;
}

BloqueioInatividade::BloqueioInatividade()
{
    m_temporizador.setParent(this);
    m_temporizador.setSingleShot(true);
    connect(&m_temporizador, &QTimer::timeout, this, &BloqueioInatividade::bloquear);
}

void BloqueioInatividade::instalar(QWidget* janela)
{
    m_janela = janela;
    qApp->installEventFilter(this);
    aplicar();
}

int BloqueioInatividade::minutos() const
{
    const Configuracao& c = configuracao();
    // A missing callback or a value below 1 gives 10; 300 would give 120.
    if (!c.minutosInatividade)
        return 10;
    const int v = c.minutosInatividade();
    if (v < 1)
        return 10;
    return qMin(v, 120);
}

void BloqueioInatividade::aplicar()
{
    m_temporizador.setInterval(minutos() * 60000);
    const Configuracao& c = configuracao();
    // Without a bloqueioAtivo callback the lock counts as switched on.
    if (c.bloqueioAtivo && !c.bloqueioAtivo()) {
        m_ativo = false;
        m_temporizador.stop();
        return;
    }
    m_ativo = true;
    // While locked only the new interval is stored; bloquear() starts the timer after the unlock.
    if (!m_bloqueado)
        m_temporizador.start();
}

bool BloqueioInatividade::eventFilter(QObject* objeto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        if (m_ativo && !m_bloqueado)
            m_temporizador.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(objeto, evento);
}

void BloqueioInatividade::bloquearAgora()
{
    if (m_bloqueado)
        return;
    // bloquear() blocks until the dialog closes, so the flag holds for exactly this lock and makes
    // the dialog receive 0 instead of the period.
    m_manual = true;
    bloquear();
    m_manual = false;
}

void BloqueioInatividade::bloquear()
{
    const Configuracao& c = configuracao();
    if (m_bloqueado || !c.loginAtual || c.loginAtual().isEmpty() || !c.verificarSenha)
        return;

    // Set before the callback and the dialog, whose event loop could otherwise let a second lock
    // in.
    m_bloqueado = true;
    m_temporizador.stop();
    if (c.antesDeBloquear)
        c.antesDeBloquear();

    // The covers are created before the dialog, so the dialog itself is not covered. QPointer
    // allows for a cover destroyed while the dialog runs.
    QList<QPointer<Ofuscador>> capas;
    const auto janelas = QApplication::topLevelWidgets();
    for (QWidget* w : janelas)
        if (w->isVisible())
            capas << new Ofuscador(w);

    const auto removerCapas = [&capas] {
        for (const QPointer<Ofuscador>& capa : capas)
            if (capa)
                capa->deleteLater();
    };

    const int resultado = [&] {
        DialogoSenha dialogo(m_manual ? 0 : minutos(), m_janela);
        return dialogo.exec();
    }();

    if (resultado == DialogoSenha::kFechar) {
        // Cleared before close(), because the main window refuses to close while bloqueado() is
        // true. If it still stays open, the lock is queued again below and needs the flag cleared
        // to get past its own guard.
        m_bloqueado = false;
        // Without a main window there is nothing to keep open: the program ends.
        QPointer<QWidget> janela = m_janela;
        const bool fechou = !janela || janela->close();
        removerCapas();
        if (fechou)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        else
            QTimer::singleShot(0, this, &BloqueioInatividade::bloquear);
        return;
    }
    removerCapas();
    m_bloqueado = false;
    if (m_ativo)
        m_temporizador.start();
}

} // namespace DolvekAcesso
