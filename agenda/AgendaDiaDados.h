#pragma once

#include "agenda/Agenda.h"
#include "agenda/Feriados.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// The daily agenda as its screens read and change it: the day's rows with
// their marks, the marks themselves, fit-ins, cancellations, closing and
// reopening a day, and the rescheduling list. A mark is the day's
// `agenda_realizada` row at an appointment's start; existing rows are only
// ever updated in place by (`data`, `horario`), so their `id` and the paid
// amount the ledger keeps on them survive every change. Every function runs
// on the default connection, writes in one transaction, and on false leaves
// nothing written and the reason, in Portuguese, in `erro`.
namespace AgendaDiaDados {

// The mark of one time of the day, as stored.
struct Marca {
    int id = -1; // -1: no mark
    QString horario;
    int idPaciente = 0;
    QString nomePaciente;
    int idAtendimento = 0;
    QString descricao;
    QString tempo;
    double valorAtendimento = 0;
    bool compareceu = true;
    bool cobrar = true;
    double valorCobrado = 0;
    double valorPago = 0;
    bool pago = false; // a paid amount or an application above 0,001
    bool fechado = false;
};

// What an appointment stands for: its patient, service, times and price.
struct Consulta {
    int idPaciente = 0;
    QString nomePaciente;
    int idAtendimento = 0;
    QString descricao;
    QString inicio;
    QString tempo;
    QString fim;
    double valor = 0;
};

// One row of the day view: a row of the day's agenda, or a mark left at a
// time where the agenda has no appointment of that patient (`avulsa`).
struct Linha {
    Agenda::HorarioDia horario;
    Marca marca;
    bool avulsa = false;

    bool consulta() const; // a weekly appointment or a fit-in
    bool marcada() const { return marca.id >= 0; }
    // The patient's name as the day shows it: a marked row keeps the name it
    // was recorded with (what was held is not renamed), a cancelled slot its
    // booked patient's, any other row its appointment's.
    QString nomePaciente() const;
};

struct Dia {
    QDate data;
    QList<Linha> linhas;
    bool fechado = false;
    Feriados::SemAtendimento semAtendimento;
};

enum class Marcacao {
    Compareceu, // attended and charged
    Faltou, // missed, not charged
    FaltaCobrada, // missed and charged
    SemCobrar, // not charged, attendance as it was
};

// The appointment of a weekly or fit-in row; the price is `valorDaSessao`.
Consulta consultaDe(const Agenda::HorarioDia& h);

// The day's rows from `Agenda::horariosDoDia` with the marks of one read of
// the day's `agenda_realizada`, plus the marks that belong to no row.
Dia ler(const QDate& data);

// Whether a row of `data` in `agenda_realizada` says the day was closed.
bool diaFechado(const QDate& data);

// Marks the appointment of `linha` on `data`. Refused on a closed day, for a
// row that is not an appointment, and for a mark that already carries a
// payment.
bool marcar(const QDate& data, const Linha& linha, Marcacao marcacao, QString* erro);

// The active patients (id and name) a fit-in may take, in alphabetical
// order without regard to accents. Empty when the read fails.
QList<QPair<int, QString>> pacientesAtivos();

// The price proposed for fitting `idPaciente` in with service `idAtendimento`:
// the latest agreed in the weekly agenda, else the catalogue's.
double valorProposto(int idPaciente, int idAtendimento);

// Fits the patient into the free or cancelled slot of `linha` on `data`, at
// `valor` (0 takes the service's price). Patient and service are read from
// their tables. Refused on a closed day or for a slot that is taken.
bool encaixar(
    const QDate& data, const Linha& linha, int idPaciente, int idAtendimento, double valor, QString* erro);

// Cancels the weekly appointment of `linha` on `data`, dropping its unpaid mark.
bool cancelar(const QDate& data, const Linha& linha, QString* erro);
// Gives the cancelled slot of `linha` back to its weekly appointment.
bool restaurar(const QDate& data, const Linha& linha, QString* erro);
// Removes the fit-in of `linha`: from a cancelled slot only the substitute is
// cleared (the slot stays cancelled), from a free slot the exception goes.
// Its unpaid mark goes too.
bool removerEncaixe(const QDate& data, const Linha& linha, QString* erro);

// Why `data` cannot be closed yet: the text for a date after today (the
// program's clock), whose sessions have not been held; empty otherwise.
QString recusaDeDiaFuturo(const QDate& data);

// What closing `dia` would do: how many appointments (weekly and fit-in) it
// has, and how many of its sessions it would charge above 0 (those not
// marked, at their price, and those marked as charged).
struct PreviaFechamento {
    int consultas = 0;
    int cobradas = 0;
};
PreviaFechamento previaDoFechamento(const Dia& dia);

// Closes the day: every appointment's mark is written with `fechamento_dia`
// 1 (attended and charged where nothing was marked), the day's other marks
// are closed too, then each patient with a charged amount above 0 has the
// ledger spend their credit. All or nothing. Refused for a day after today.
bool fecharDia(const QDate& data, QString* erro);
// Reopens a closed day; refused, listing the patients, while a mark of the
// day carries a payment.
bool reabrirDia(const QDate& data, QString* erro);

// Sends every appointment of `data` that is not marked to the rescheduling
// list, cancelling it on that date. Refused on a closed day.
bool enviarParaRemarcar(const QDate& data, QString* erro);

// The days from `hoje` to six days later without attendance that still have
// appointments, with how many.
struct DiaSemAtendimento {
    QDate data;
    QString motivo;
    int consultas = 0;
};
QList<DiaSemAtendimento> diasSemAtendimentoComConsultas(const QDate& hoje);

// One appointment waiting to be rescheduled.
struct Remarcacao {
    int idExcecao = 0;
    QDate data;
    QString inicio;
    int idPaciente = 0;
    QString nomePaciente;
    int idAtendimento = 0;
    QString descricao;
};
// The list, oldest first. Empty when the read fails.
QList<Remarcacao> remarcacoes();
// The free and cancelled starts of `data` a rebooked appointment may take.
QStringList horariosLivres(const QDate& data);
// Rebooks the appointment as a fit-in at `data` and `inicio`, marking it
// rescheduled there. Refused for a closed day, a day without attendance or a
// time that is not free.
bool remarcar(int idExcecao, const QDate& data, const QString& inicio, QString* erro);
// Takes the appointment off the list without rebooking it.
bool dispensar(int idExcecao, QString* erro);

} // namespace AgendaDiaDados
