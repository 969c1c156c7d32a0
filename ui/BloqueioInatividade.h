#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace DolvekAcesso {

// The inactivity lock: after the configured minutes without mouse, keyboard
// or touch activity anywhere in the application, or at once on request
// (Ctrl+L), every visible window is hidden behind a dimmed picture of itself
// and the current login's password is asked for. Nothing locks without a
// login and a password check, nor before `instalar`. GUI thread only.
class BloqueioInatividade : public QObject {
    Q_OBJECT
public:
    // The one lock of the process, created on first use.
    static BloqueioInatividade* instancia();

    // Attaches the lock to the main window (parent of the unlock dialog and
    // the window that "Fechar" closes), starts watching activity and applies
    // the period.
    void instalar(QWidget* janela);
    // Re-reads the period and the switch and restarts the timer.
    void aplicar();
    // The period in minutes: 10 when unset or below 1, at most 120.
    int minutos() const;
    // Locks now (unless already locked); the timer's slot.
    void bloquear();
    // The manual lock; nothing while locked.
    void bloquearAgora();

    // The lock is shown now: the main window refuses to close.
    bool bloqueado() const { return m_bloqueado; }
    bool ativo() const { return m_ativo; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    BloqueioInatividade();

    QTimer m_temporizador;
    QPointer<QWidget> m_janela;
    bool m_bloqueado = false;
    bool m_ativo = false;
    bool m_manual = false;
};

} // namespace DolvekAcesso
