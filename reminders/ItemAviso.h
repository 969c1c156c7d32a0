#pragma once

#include "notices/AvisoDados.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace RecebimentosApi {
struct Resultado;
}

// One due notice of the reminder engine, as the scan, the resends and the
// on-demand confirmation request build it and the run carries it, with the
// names under which the notice is known locally and on the server. Plain
// values and pure derivations, apart from `valorDoMes`, which reads the
// agenda's held appointments.
namespace AvisosAutomaticos {

enum class TipoItem {
    Consulta = 0, // a message before an appointment
    Cobranca = 1, // a charge of the patient's open amount
    ValorMes = 2, // the month statement
};

struct Item {
    TipoItem tipo = TipoItem::Consulta;
    int idPaciente = 0;
    QString nome; // the patient's name, as stored in the log
    QString email; // as stored
    QString celular; // as stored; normalised when used
    bool porEmail = false; // the patient accepts this kind of notice by e-mail
    bool porWhatsApp = false; // ... by WhatsApp
    QDate data; // the appointment; invalid for the other kinds
    QString horario; // the appointment's time, agenda form ("07h00")
    QString canalConfirmacao; // first message only: "email", "whatsapp", "ambos" or empty
    bool segundo = false; // the plain reminder that follows a confirmation request
    double valor = 0; // reais: the open total (charge) or the month's open amount
    QDate vencimento; // the oldest due date (overdue notice) or the month's due date
    QString competencia; // the month statement's month, "yyyy-MM"
    bool cobrancaSimples = false; // the plain charge instead of the overdue notice
    bool reenvio = false; // from the resend queue or a manual resend

    Item() = default;
    Item(TipoItem t, int paciente)
        : tipo(t)
        , idPaciente(paciente)
    {
    }
};

// The tipo sent to the server and written in the log: "lembrete", "cobranca"
// (plain charge) or "inadimplencia", "valor_mes". A kind outside the three
// counts as a charge.
QString tipoDoServidor(const Item& item);
// The tipo of the resend queue: "lembrete2" for the second message,
// "lembrete", "cobranca" for every charge, "valor_mes".
QString tipoDeReenvio(const Item& item);
// The tipo of a send key: "lembrete2" for the second message, otherwise the
// server tipo.
QString tipoDaChave(const Item& item);

// The identity texts of a notice, never null: the appointment's date
// "yyyy-MM-dd", the month of a statement, or empty for a charge; the
// appointment's time, or empty for the other kinds.
QString dataConsultaDoItem(const Item& item);
QString horarioDoItem(const Item& item);

// The appointment's local date and time; invalid without a valid date.
QDateTime dataHoraDaConsulta(const Item& item);

// The appointment (or month) the server keeps the notice under. A charge is
// filed under the current month.
ApiAvisos::ReferenciaConsulta referenciaDoItem(const Item& item);

// The data a notice shows, before its legs add the send key and the
// professional's contacts.
ApiAvisos::DadosAviso dadosDoItem(const Item& item);

// Completes a charge's or month statement's data with the bank's answer to
// its Pix charge: the charge's id on success; otherwise the failure is logged
// and `codigoEstatico` (asked only then) gives the static code, which may be
// empty (the notice then goes without Pix).
void aplicarCobrancaNoBanco(ApiAvisos::DadosAviso& dados, const RecebimentosApi::Resultado& resultado,
    const std::function<QString()>& codigoEstatico);

// The patient's open amount (reais) of the closed, charged appointments of
// the month that contains `mes`; 0 when there is none or the query fails.
double valorDoMes(int idPaciente, const QDate& mes);

// The WhatsApp number of a typed mobile: "+" and 8 to 15 digits when typed
// with a plus sign; "55" before a Brazilian number of 10 or 11 digits; 12
// digits or more unchanged; empty when the number is not usable.
QString normalizarCelular(const QString& texto);

// The legs that carry an appointment's confirmation request: "ambos",
// "whatsapp", "email" or empty (confirmation not asked, or no usable contact).
QString canalDeConfirmacao(
    bool pedirConfirmacao, bool porEmail, const QString& email, bool porWhatsApp, const QString& celular);

} // namespace AvisosAutomaticos
