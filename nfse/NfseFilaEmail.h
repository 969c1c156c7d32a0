#pragma once

#include <QObject>

namespace Nfse {

// The queue of invoice e-mails. For now it only receives the notes that the
// issue queue sees emitted; sending them comes with the e-mail feature.
class FilaEmail : public QObject {
    Q_OBJECT
public:
    // The process-wide queue, created on first use and parented to the
    // application object.
    static FilaEmail* instancia();
    // Offers an emitted note for its automatic e-mail, with the deadline of
    // its retries in minutes; the queue decides whether it is sent.
    void enfileirarAutomatico(int idNota, int prazoMinutos);

private:
    using QObject::QObject;
};

} // namespace Nfse
