#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QNetworkAccessManager;
class QWidget;

// The notices that did not reach the patient, as the server's failure list
// gives them: one copy for the whole program, matched against the local
// patients, with the state of the relay's WhatsApp line. Everything runs on
// the GUI thread.
namespace AvisosFalhas {

// One failed notice: what it was and what it refers to. Keys the server left
// out or sent with another type read as empty, invalid or 0.
struct Falha {
    QString avisoId; // the server's notice id, as text; the key for discarding
    QString tipo; // "lembrete", "confirmacao", "cobranca", "inadimplencia" or "valor_mes"
    QString canal; // "whatsapp" or "email"
    QDateTime enviadoEm; // local time of the failed send; invalid when unknown
    QString destino; // the phone number or e-mail address, trimmed
    QString mensagem; // the server's reason, trimmed
    QString tentarDeNovo; // the server's retry hint
    int idPaciente = 0; // 0 or less: no patient
    QDate data; // the appointment's date
    QString horario; // the appointment's time, agenda form ("07h00")
    QString competencia; // the month statement's month, "yyyy-MM"
};

// A local patient a failure may belong to.
struct Candidato {
    int id = 0;
    QString nome;
};

// A failure with what the local data say about it.
struct FalhaConferida {
    Falha falha;
    QList<Candidato> candidatos; // in the order found
    bool podeReenviar = false;
    bool descartar = false; // stale: to be discarded on the server without asking
    QString acao; // what the user can do, as the failure window shows it
};

// Says when the list or the WhatsApp state changed; the new list is already
// in place then.
class Notificador : public QObject {
    Q_OBJECT
public:
    static Notificador* instancia();

signals:
    void mudou();

private:
    Notificador() = default;
};

// Fetches the list from the server, at most once every ten minutes unless
// `forcar`, never without a server token and never while a fetch is in
// flight. `nam` is not used: the list keeps its own network manager.
void atualizar(QNetworkAccessManager* nam, bool forcar);
// A forced fetch 3 s after the last of a burst of calls.
void agendarAtualizacao();

QList<Falha> lista();
int quantidade();

// The relay's line state as the news check read it; a change clears the
// ten-minute limit and emits `mudou`.
void definirWhatsAppDisponivel(bool disponivel, const QString& motivo);
bool whatsAppDisponivel();
// The server's text about the line, or a fixed one when it gave none.
QString mensagemWhatsApp();
// The line was down at some time since the start and is up now.
bool whatsAppVoltou();

// Matches a failure against the patient register and the engine's rules;
// reads the database, changes nothing.
FalhaConferida conferir(const Falha& falha);
// The label of a failure ("Cobrança", "Lembrete de consulta (12/03/2025 às 10h00)"...).
QString descricaoAviso(const Falha& falha);

// The style sheet of a coloured band; `rgb` as "47, 158, 68".
QString estiloFaixa(const char* rgb);
// Paints `rotulo` as a band of that colour with `texto` and shows it.
void mostrarFaixa(QLabel* rotulo, const char* rgb, const QString& texto);
// The lines that report a manual resend, each only when its count is above
// 0: how many went out, how many failed again, and how many the engine's
// checks held back (with the advice to discard them where the list can).
QStringList relatoDoReenvio(int reenviados, int falhas, int descartados, bool aconselharDescarte);
// The band colours: done, error, and waiting / partly done / line down.
inline constexpr const char* kVerde = "47, 158, 68";
inline constexpr const char* kVermelho = "214, 69, 69";
inline constexpr const char* kAmbar = "176, 137, 0";

// Reads a fetch's reply into the list: stale failures are left out and
// discarded on the server; anything but status 200 keeps the old list.
void lerFalhas(int status, const QJsonObject& corpo);

QNetworkAccessManager* gerenciadorDeRede();

// The modal window "Avisos não enviados" over `pai`; returns when it closes.
void abrirJanela(QWidget* pai);

namespace detalhe {
// For tests: the state of a fresh start (empty list, line up, no fetch yet,
// the refresh 3 s after a burst).
void reiniciar();
// For tests: a shorter delay of agendarAtualizacao, from its next call on.
void definirAtrasoAtualizacaoMs(int ms);
} // namespace detalhe

} // namespace AvisosFalhas
