#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Nfse {

// The queue of invoice e-mails: each issued note goes to its patient with the
// printable invoice as PDF, one e-mail at a time, retried until the note's
// deadline. The state of every note is also stored in `nfse_notas`, so the
// screens can show it and a queued note survives a restart; every outcome is
// written to the notices history.
class FilaEmail : public QObject {
    Q_OBJECT
public:
    // The process-wide queue, created on first use and parented to the
    // application object.
    static FilaEmail* instancia();

    // Queues the note, with its retries allowed for `minutos` from now.
    // Ignored for an id of 0 or less and for a note already queued.
    void enfileirar(int idNota, int minutos);
    // A note the issue queue has just issued: queued when its patient wants
    // notes by e-mail and it was never queued before; a missing or invalid
    // address is stored as the failure.
    void enfileirarAutomatico(int idNota, int prazoMinutos);
    // Puts back the notes still stored as queued, with a day to go.
    void retomar();

    bool contem(int idNota) const;
    int indiceDe(int idNota) const;
    // The note's e-mail state as the invoice screens show it; empty when it
    // was never tried.
    QString textoSituacao(int idNota) const;

Q_SIGNALS:
    // The queue or a note's stored e-mail state changed.
    void mudou();
    // One line for the user about a final outcome.
    void aviso(const QString& texto);

private Q_SLOTS:
    // One tick: sends the first due note, or waits for the earliest.
    void processar();

private:
    struct Item {
        int idNota = 0;
        qint64 prazo = 0; // ms since the epoch
        qint64 proximaTentativa = 0; // 0: at once
        QString status;
    };

    explicit FilaEmail(QObject* pai);
    void tratarResposta(int idNota, const QString& numero, bool ok, const QString& mensagem,
        const QString& avisoId, const QString& tentarDeNovo);
    void falhar(int idNota, const QString& mensagem);
    void gravarSituacao(int idNota, const QString& situacao, const QString& mensagem, const QString& avisoId);
    void registrarHistorico(int idNota, bool sucesso, const QString& detalhe, const QString& avisoId);
    static QString horaMinuto(qint64 ms);

    QList<Item> itens_;
    QNetworkAccessManager rede_;
    QTimer timer_;
    bool ocupado_ = false;
};

// The patient's e-mail address when it looks usable; false with the reason
// otherwise. Either pointer may be null.
bool emailDoPaciente(int idPaciente, QString* email, QString* erro);
// True when the patient wants issued notes by e-mail and has notes issued.
bool pacienteQuerNotaPorEmail(int idPaciente);

} // namespace Nfse
