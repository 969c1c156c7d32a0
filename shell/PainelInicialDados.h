#pragma once

#include "agenda/Feriados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

// What the home panel reads: the professional's first name, today's
// consultations and the amounts receivable. Reads only, on the default
// connection; a failed read gives what "nothing to show" looks like.
namespace PainelInicialDados {

// The first word of the trimmed registration name (`meu_cadastro` row 1);
// empty when there is no row, no name or the read fails.
QString primeiroNome();

// "Bom dia" (hours 0 to 11), "Boa tarde" (12 to 17) or "Boa noite".
QString saudacao(const QTime& hora);

// One consultation of a day: a booked weekly appointment without exception,
// or the substitute of a fit-in.
struct Consulta {
    QString inicio; // "HHhMM"
    QString fim;
    int idPaciente = 0;
    QString nome;
    QString servico;
    int confirmacao = 0; // the patient's answer (Confirmacoes::Estado)
};

struct ConsultasDoDia {
    QList<Consulta> consultas; // in the agenda's order
    bool temHorarios = false; // the day's agenda has any row, free ones included
    Feriados::SemAtendimento semAtendimento;
};

// The consultations of `dia`, from the day's agenda with one-hour free slots
// (which are never listed) and cancelled slots without a substitute left out.
ConsultasDoDia consultasDoDia(const QDate& dia);

// The summary line of the card "Consultas de hoje": "3 consultas", then
// " · 2 confirmaram" and " · 1 não vai" when patients answered, with
// "🚫 <reason> · " before it on a day without attendance; with nothing listed
// "🚫 <reason>: não há atendimento hoje.", "Nenhuma consulta marcada para
// hoje." or, when the agenda has no row at all, "Hoje não há expediente na
// agenda.".
QString resumo(const ConsultasDoDia& dia);

// Patients with an open amount above 0.001 on charged appointments of closed
// days, and the sum of those amounts.
struct AReceber {
    int pacientes = 0;
    double total = 0;
};
// False, with the reason in `erro`, when the query fails.
bool aReceber(AReceber* out, QString* erro = nullptr);

// The month-close notice: "⏳ <b>O aviso do valor de março/2027 ainda não
// saiu.</b> Falta fechar 2 dias (Fechar o Dia): 03/03 e 05/03." while the
// automatic notices are on and last month's statement waits for its days to
// be closed; empty otherwise (the frame is then hidden).
QString textoFecharDias();

} // namespace PainelInicialDados
