#pragma once

#include "nfse/NfseCertificado.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace Nfse {

class Emissor;

// Issues notes in the background, one queued item (a patient's note of one
// month) at a time, all with the same A1 certificate. An item left without
// a final answer goes back to the end and is tried again until its deadline;
// each emitted note is offered to the invoice e-mail queue. GUI thread only.
class Fila : public QObject {
    Q_OBJECT
public:
    struct Item {
        int idPaciente = 0;
        int ano = 0;
        int mes = 0;
        int competenciaAno = 0;
        int competenciaMes = 0;
        double valor = 0;
        qint64 prazo = 0; // ms since the epoch
        qint64 proximaTentativa = 0; // ms since the epoch; 0 = at once
        QString status;
        QString ultimaSituacao;
        bool sessoesEscolhidas = false;
        QString descricao;
        QStringList sessoes;
        int substituiId = 0;
        QString motivo;
        QString xMotivo;
    };
    // Where an emitted note goes for its automatic e-mail: the note's id and
    // the deadline setting in minutes.
    using EntregaEmail = std::function<void(int idNota, int prazoMinutos)>;

    static Fila* instancia();

    // Adds the patients of one month; a patient already queued for that
    // month takes the new value, competência and the later deadline.
    void enfileirar(const std::shared_ptr<NfseCore::Certificado>& certificado, int ano, int mes,
        int competenciaAno, int competenciaMes, const QList<int>& idsPacientes,
        const QHash<int, double>& valores, int prazoMinutos);
    // Adds one patient's note of chosen appointments; nothing when queued.
    void enfileirarSessoes(const std::shared_ptr<NfseCore::Certificado>& certificado, int ano, int mes,
        int competenciaAno, int competenciaMes, double valor, int idPaciente, const QString& descricao,
        const QStringList& sessoes, int prazoMinutos);
    // Adds a note that replaces the emitted note `idNotaSubstituida`.
    void enfileirarSubstituicao(const std::shared_ptr<NfseCore::Certificado>& certificado, int ano, int mes,
        int competenciaAno, int competenciaMes, double valor, int idPaciente, const QString& descricao,
        const QStringList& sessoes, int idNotaSubstituida, const QString& motivo, const QString& xMotivo,
        int prazoMinutos);

    bool contem(int idPaciente, int ano, int mes) const;
    // The item's status text; empty when it is not queued.
    QString status(int idPaciente, int ano, int mes) const;
    // The first item's month; false (outputs untouched) when empty.
    bool primeiroMes(int* ano, int* mes) const;
    // The status-bar summary; empty when the queue is empty.
    QString textoBarra() const;
    int quantidade() const { return itens.size(); }
    std::shared_ptr<NfseCore::Certificado> certificadoAtual() const { return certificado; }

    // The retry deadline in minutes ("nfse/prazo_tentativas", 60 by default).
    static int prazoTentativas();
    static void definirPrazoTentativas(int minutos);

    // Replaces the hand-off to the invoice e-mail queue (for tests); an
    // empty function restores it.
    void definirEntregaEmail(EntregaEmail entrega);

Q_SIGNALS:
    void mudou();
    void terminou(int emitidas, int comProblema);

private:
    explicit Fila(QObject* parent);
    int localizar(int idPaciente, int ano, int mes) const;
    void processar();
    void emissorProgresso(int idPaciente, int ano, int mes, const QString& situacao, const QString& mensagem);
    void emissorTerminou(int idPaciente, int ano, int mes);
    static QString formatarHora(qint64 ms);

    QList<Item> itens;
    std::shared_ptr<NfseCore::Certificado> certificado;
    QPointer<Emissor> emissor;
    QTimer timer;
    int emitidas = 0;
    int comProblema = 0;
    int total = 0;
    QString inicioEmissao;
    EntregaEmail entregaEmail;
};

} // namespace Nfse
