#pragma once

#include <QFrame>

class QVBoxLayout;

// The notice of the coming week's days without attendance that still have
// appointments booked (today and the next six days), each with the action of
// sending that day's appointments to the rescheduling list. Hidden when there
// is no such day.
class FeriadosProximosPainel : public QFrame {
    Q_OBJECT
public:
    explicit FeriadosProximosPainel(QWidget* parent = nullptr);

public slots:
    void atualizar();

signals:
    // A day's appointments were sent to the rescheduling list (the panel has
    // already refreshed itself).
    void mudou();

private:
    void enviar(const QDate& data, int consultas);

    QVBoxLayout* m_linhas = nullptr;
};
