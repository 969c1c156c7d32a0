#pragma once

#include "agenda/Agenda.h"
#include "agenda/Feriados.h"

#include <QDate>
#include <QList>
#include <QString>

// The weekly recurring appointments as the weekly agenda screens read and
// change them. Every change also keeps the two marks other screens rely on:
// `meus_pacientes.pode_excluir` (2 while the patient has weekly appointments)
// and `meus_atendimentos.em_uso` (1 while a weekly appointment uses the
// service).
namespace AgendaSemanalDados {

// A service of the catalogue, as offered when booking.
struct Servico {
    int id = 0;
    QString descricao;
    QString tempo; // duration, "HHhMM"
    double valor = 0;
    QString periodico; // "Eventual", "Semanal" or "Quatorzenal"

    bool quatorzenal() const { return periodico == QLatin1String("Quatorzenal"); }
};

// The active services, by description. Empty when the read fails.
QList<Servico> servicosAtivos();

// The weekly appointments of one patient, by weekday and start. Empty when
// the read fails.
QList<Agenda::HorarioSemanal> listar(int idPaciente);

// Whether `h` is a fortnightly appointment (it has a valid reference date).
bool quatorzenal(const Agenda::HorarioSemanal& h);

// The first date on or after `desde` on which `h` takes place: its weekday,
// and for a fortnightly appointment one of its on-weeks.
QDate proximaData(const Agenda::HorarioSemanal& h, const QDate& desde);

// "Semanal", or "Quatorzenal (próxima: dd/MM/yyyy)" with the next session
// on or after `hoje`, as the lists show how often an appointment happens.
QString textoFrequencia(const Agenda::HorarioSemanal& h, const QDate& hoje);

// The reference date of a fortnightly appointment booked on `hoje` for
// weekday `diaDaSemana`: the first such weekday on or after `hoje`, or the
// one a week later when `proximaSemana`.
QDate referenciaQuatorzenal(int diaDaSemana, const QDate& hoje, bool proximaSemana);

// Books `h` (its `id` below 0) or alters the appointment `h.id`, for the
// patient `h.idPaciente` with the service `h.idAtendimento`, on weekday
// `h.diaDaSemana` from `h.inicio`, at price `h.valor`, with the reference date
// `h.dataReferencia` (empty for a weekly one). The patient's name and the
// service's description and duration are copied from their tables and the end
// follows from the duration. Refused, with nothing written and the reason in
// `erro`, when the patient or the service no longer exists, the start cannot
// be read, the time falls outside the weekday's working hours, or it overlaps
// another weekly appointment of that weekday (two fortnightly appointments of
// alternate weeks may share a time). On success `h` holds what was stored.
bool salvar(Agenda::HorarioSemanal& h, QString* erro);

// ---- The week grid ------------------------------------------------------------

// One day (a column) of the week grid.
struct DiaDaSemana {
    QDate data;
    Feriados::SemAtendimento semAtendimento;
    // The day as the daily agenda shows it (cancellations, fit-ins, a
    // fortnightly appointment only in its on-weeks, a closed day's rows).
    QList<Agenda::HorarioDia> horarios;
    // The open working periods, in minutes from midnight: [inicio, fim).
    QList<QPair<int, int>> periodos;
};

// One week, Monday to Sunday, as the grid shows it.
struct Semana {
    QDate segunda;
    // The columns in order: every weekday with working hours or an
    // appointment that week (Saturday and Sunday only then); Monday to Friday
    // when no day has either.
    QList<DiaDaSemana> dias;
    // The rows span these minutes from midnight: the earliest start and the
    // latest end of the shown days' periods and appointments, on quarter hours.
    int primeiroMinuto = 0;
    int ultimoMinuto = 0;
};

// The week that holds `dia`. Reads with a fixed number of queries per day,
// however many appointments there are; a failed read gives fewer rows.
Semana semana(const QDate& dia);

// A patient that may be booked.
struct PacienteAtivo {
    int id = 0;
    QString nome;
};

// The active patients (state "Ativo" or empty), in accent-insensitive order
// of name. Empty when the read fails.
QList<PacienteAtivo> pacientesAtivos();

// Deletes the weekly appointment `id`; false with the reason in `erro` when
// it no longer exists or the write fails.
bool excluir(int id, QString* erro);

} // namespace AgendaSemanalDados
