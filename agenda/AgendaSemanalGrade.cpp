/*
 * Gathers what the weekly grid shows: the seven days from Monday on with their bookings and open
 * periods, and the list of active patients. The week is read whole first, then days with neither
 * an open period nor a booking are dropped, and the range of minutes is taken from the days that
 * remain. Nothing is kept between calls.
 */
#include "agenda/AgendaSemanalDados.h"

#include "agenda/CfgAgendaDados.h"
#include "agenda/HorasAgenda.h"
#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"

#include <algorithm>
#include <utility>

namespace AgendaSemanalDados {
namespace {

constexpr int kQuarto = 15;
// What an empty week shows: a usual working day.
constexpr int kInicioPadrao = 8 * 60;
constexpr int kFimPadrao = 18 * 60;

// The open periods of a weekday in minutes. One switched off, or whose end is not after its start,
// is left out, so each pair holds 0 <= start < end.
QList<QPair<int, int>> periodosAbertos(int nrDiaSemana)
{
    const CfgAgendaDados::Expediente e = CfgAgendaDados::lerExpediente(nrDiaSemana);
    QList<QPair<int, int>> periodos;
    for (const CfgAgendaDados::Periodo& p : { e.manha, e.tarde }) {
        const int de = HorasAgenda::minutos(p.inicio);
        const int ate = HorasAgenda::minutos(p.fim);
        if (p.ativo && de >= 0 && ate > de)
            periodos.append({ de, ate });
    }
    return periodos;
}

bool temAtendimento(const QList<Agenda::HorarioDia>& horarios)
{
    return std::any_of(horarios.cbegin(), horarios.cend(),
        [](const Agenda::HorarioDia& h) { return h.tipo() != Agenda::HorarioDia::Tipo::Livre; });
}

} // namespace

Semana semana(const QDate& dia)
{
    Semana s;
    // Qt counts Monday as 1 and Sunday as 7: a Wednesday goes back 2 days, a Sunday 6.
    s.segunda = dia.addDays(1 - dia.dayOfWeek());
    QList<DiaDaSemana> todos;
    for (int i = 0; i < 7; ++i) {
        DiaDaSemana d;
        d.data = s.segunda.addDays(i);
        d.semAtendimento = Feriados::semAtendimento(d.data);
        // Quarter-hour proposals: the grid's rows are quarter hours.
        d.horarios = Agenda::horariosDoDia(d.data, QStringLiteral("00h15"));
        d.periodos = periodosAbertos(Agenda::nrDiaSemana(d.data));
        todos.append(d);
    }
    for (const DiaDaSemana& d : std::as_const(todos)) {
        if (!d.periodos.isEmpty() || temAtendimento(d.horarios))
            s.dias.append(d);
    }
    // With no open day and no booking, Monday to Friday still give the grid its columns.
    if (s.dias.isEmpty())
        s.dias = todos.mid(0, 5);

    int primeiro = -1;
    int ultimo = -1;
    const auto incluir = [&](int de, int ate) {
        if (de < 0 || ate <= de)
            return;
        primeiro = primeiro < 0 ? de : std::min(primeiro, de);
        ultimo = std::max(ultimo, ate);
    };
    for (const DiaDaSemana& d : std::as_const(s.dias)) {
        for (const QPair<int, int>& p : d.periodos)
            incluir(p.first, p.second);
        for (const Agenda::HorarioDia& h : d.horarios) {
            if (h.tipo() != Agenda::HorarioDia::Tipo::Livre)
                incluir(HorasAgenda::minutos(h.semanal.inicio), HorasAgenda::minutos(h.semanal.fim));
        }
    }
    if (primeiro < 0) {
        primeiro = kInicioPadrao;
        ultimo = kFimPadrao;
    }
    // Widened to whole quarter hours, so the range divides evenly into rows: 490 to 1070 (8h10 to
    // 17h50) becomes 480 to 1080.
    s.primeiroMinuto = primeiro - primeiro % kQuarto;
    s.ultimoMinuto = ultimo % kQuarto ? ultimo + kQuarto - ultimo % kQuarto : ultimo;
    return s;
}

QList<PacienteAtivo> pacientesAtivos()
{
    // A register of tens of thousands: read as stored, without a value made
    // per column, and sorted here, far faster than SQLite folds and sorts.
    DbLocal::LeituraDireta q(
        "SELECT id, nome FROM meus_pacientes WHERE TRIM(COALESCE(estado, '')) IN ('Ativo', '')");
    QList<PacienteAtivo> lidos;
    DbLocal::OrdenacaoSemAcento ordenacao;
    while (q.proxima()) {
        // One sort key per row, added in the same order as the rows.
        lidos.append({ q.inteiro(0), q.texto(1) });
        ordenacao.acrescentar(q.bytes(1));
    }
    // A read that fails midway returns no list rather than part of one; to the caller it looks
    // like a register without active patients.
    if (!q.ok()) {
        qWarning().noquote() << "[AgendaSemanal] leitura dos pacientes falhou:" << q.erro();
        return {};
    }
    return ordenacao.emOrdem(std::move(lidos));
}

} // namespace AgendaSemanalDados
