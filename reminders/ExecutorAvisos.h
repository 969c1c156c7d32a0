#pragma once

#include "notices/AvisoDados.h"
#include "notices/AvisoResultado.h"
#include "reminders/ItemAviso.h"
#include "reminders/RegistroEnvios.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// One run of the reminder engine: the due notices go one after another, each
// e-mail leg before its WhatsApp leg, with the bookkeeping of every leg, and
// the application stays responsive between items. A run ends when its queue
// is empty or the program is closing; it then reports and deletes itself.
namespace AvisosAutomaticos {

using AoConcluir = std::function<void(int enviados, int falhas)>;

class Executor : public QObject {
public:
    // Takes the queue; sends nothing until `proximo` runs.
    Executor(const QString& token, const QString& telefone, const QString& whatsapp, QList<Item> itens,
        QWidget* janela, bool silencioso);
    ~Executor() override;

    // One step: the next item, or the end of the run. Called only through
    // zero-delay timers with the executor as context.
    void proximo();

    AoConcluir aoConcluir;

private:
    void processarItem(const Item& item);
    void prepararPix(const Item& item, ApiAvisos::DadosAviso dados,
        std::function<void(const ApiAvisos::DadosAviso&)> seguir);
    void enviarEmailDoItem(const Item& item, const ApiAvisos::DadosAviso& dados);
    void enviarWhatsAppDoItem(
        const Item& item, ApiAvisos::DadosAviso dados, bool okEmail, bool confirmacaoPorEmail);
    void respostaWhatsApp(const Item& item, const ApiAvisos::DadosAviso& dados, const QString& tipo,
        bool okEmail, bool confirmacaoPorEmail, const ApiAvisos::ResultadoAviso& r);
    void falhaDaPerna(const Item& item, const QString& canal, const QString& tentarDeNovo);
    void concluirItem(const Item& item, bool okEmail, bool okWhatsApp, bool comConfirmacao);
    void encerrar();

    bool silencioso = false;
    QString token;
    QString telefone;
    QString whatsapp;
    QList<Item> itens;
    QPointer<QWidget> janela;
    QNetworkAccessManager rede;
    // Counts of the run and this item's month-statement hold; the bookkeeping
    // of each item's end updates them.
    Execucao execucao;
    bool inadimplenciaSemModelo = false;
    // Items that failed with a resend actually queued, and this item's part
    // of it: only those are promised another try.
    int falhasComReenvio = 0;
    bool reenvioAgendado = false;
};

// Starts a run with the creator's end handler: marks the run in progress,
// creates the executor and schedules its first step. The caller has checked
// `emAndamento` and `fechando`.
void iniciarExecucao(const QString& token, const QString& telefone, const QString& whatsapp,
    QList<Item> itens, QWidget* janela, bool silencioso, AoConcluir aoConcluir);

// True once the close-time wait has begun; never cleared. No run starts then.
bool fechando();

// The close sequence's wait for a run in progress: shows nothing under
// 500 ms, offers "Fechar agora", and gives up after `limiteMs` (40 s).
void aguardarAoFechar(QWidget* janela, int limiteMs = 40000);

namespace detalhe {
// For tests: forgets the closing, as at the program's start.
void esquecerFechamento();
} // namespace detalhe

} // namespace AvisosAutomaticos
