#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// Brings home the Pix payments the bank accounts received through automatic
// settlement and books each new one, once, as a payment of its patient in the
// finance ledger. No window of its own: what it did reaches the rest of the
// program through the database and the notifier's signals.
namespace RecebimentosSync {

class Notificador : public QObject {
    Q_OBJECT
public:
    static Notificador* instancia();

signals:
    // Once per poll that settled at least one payment; one line per payment.
    void baixasFeitas(int quantidade, bool algumaDeTeste, QStringList detalhes);
    // A refund made through the bank app, as the text for the user.
    void devolucao(QString texto);
    // Money that reached the bank but could not be booked by itself (no
    // patient, or an item the program cannot read), told once, as the text
    // for the user: the payment must be registered by hand.
    void pagamentoSemBaixa(QString texto);

private:
    Notificador() = default;
};

// Starts one poll, or returns at once: no manager, a poll still running, no
// server token, a consult-only computer, or nothing that could be paid.
void sincronizar(QNetworkAccessManager* nam);

} // namespace RecebimentosSync
