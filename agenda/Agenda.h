#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The agenda of one day as every reader sees it: the daily agenda screens, the
// home panel, the reminder engine and the phone agenda all build their view of
// a date from `horariosDoDia`, so they agree on what is booked and what is free.
namespace Agenda {

// The weekly part of a day's row: an `agenda_semanal` appointment, or a free
// slot proposed by the day's list (`id` -1, no patient, no service).
struct HorarioSemanal {
    int id = -1; // -1 for a free slot, 0 or more for a booked weekly appointment
    int diaDaSemana = 0; // 1 Sunday to 7 Saturday
    int idAtendimento = 0; // the service in `meus_atendimentos`, 0 when none
    QString descricao; // the service's description as booked
    QString tempo; // duration, "HHhMM"
    QString inicio; // start, "HHhMM" as stored
    QString fim; // end, "HHhMM"; a free proposal ends one slot length after its start
    double valor = 0; // price agreed for this appointment, 0 when none
    QString dataReferencia; // "yyyy-MM-dd" that fixes the weeks of a fortnightly appointment
    int idPaciente = 0;
    QString nomePaciente;
};

// The exception part of a day's row: the `agenda_excecoes` row of the date
// with the row's start, or none (`id` -1). With a first-booked patient and no
// substitute it cancels that appointment on the date; with a substitute it is
// a fit-in, in a cancelled slot or in a free one (original patient 0).
struct Excecao {
    int id = -1;
    QDate data;
    QString inicio;
    QString fim;
    int idPacienteOriginal = 0;
    QString nomePacienteOriginal;
    int idAtendimentoOriginal = 0;
    QString descricaoAtendimentoOriginal;
    int idPacienteSubstituto = 0;
    QString nomePacienteSubstituto;
    int idAtendimentoSubstituto = 0;
    QString descricaoAtendimentoSubstituto;
    double valorSubstituto = 0; // 0 takes the price of the service
    int remarcar = 0; // 0 not listed, 1 to reschedule, 2 rescheduled, 3 will not be rescheduled
    QString remarcadaPara;
};

// One row of a day's agenda.
struct HorarioDia {
    HorarioSemanal semanal;
    Excecao excecao;

    enum class Tipo {
        Encaixe, // a patient fitted in: exception with a substitute name
        Consulta, // the booked weekly appointment, no exception
        Cancelado, // an exception without a substitute: nobody comes
        Livre, // a free proposal, no exception
    };
    // What the row stands for, decided from the two `id`s and the substitute name.
    Tipo tipo() const;
    // Whether the row keeps `idPaciente` at `inicio` on its date: it starts
    // exactly then and is that patient's booked weekly appointment with no
    // exception, or that patient's fit-in.
    bool mantem(int idPaciente, const QString& inicio) const;
};

// Weekday number of `dia` as the agenda tables keep it: 1 Sunday to 7 Saturday.
int nrDiaSemana(const QDate& dia);

// The rows of `dia` in order of start: the weekday's booked weekly
// appointments and free proposals of length `duracao` ("HHhMM") starting at
// each working period's start and then every 15 minutes while they end within
// the period. A proposal overlapping a booked appointment or a fit-in is left
// out; a fortnightly appointment in its off week, and on a closed day a booked
// appointment that was not recorded at closing and has no exception, become
// free slots with their own times. Each row carries the date's exception with
// the same start; an exception that matches no row gets a free row of its own.
// Reads only, with a fixed number of queries; a failed query gives fewer rows.
QList<HorarioDia> horariosDoDia(const QDate& dia, const QString& duracao);

// `horariosDoDia` of each of the `dias` dates from `de` on, in date order,
// by the same rule, with a few queries for the whole period instead of a
// few per day (for readers that go through many days at once).
QList<QList<HorarioDia>> horariosDoPeriodo(const QDate& de, int dias, const QString& duracao);

// The price of the appointment of `horario`: for a fit-in its own price when
// above 0, else the latest price above 0 agreed in the weekly agenda for that
// patient and service, else the service's catalogue price; for any other row
// the weekly price when above 0, else the catalogue price. 0 when none is
// known or a read fails. Reads only.
double valorDaSessao(const HorarioDia& horario);

// Writes `nome` as patient `idPaciente`'s name where the agenda keeps a copy
// of it for what is still to come: every weekly appointment of the patient,
// and the exceptions dated from today (the program's clock) on where the
// patient is the booked or the fitted-in one. Earlier exceptions and the
// recorded rows of held days keep the name they were made with. Runs inside
// the caller's transaction, which it neither opens nor ends; false with the
// database's text in `erro` at the first statement that fails.
bool renomearPaciente(int idPaciente, const QString& nome, QString* erro);

} // namespace Agenda
