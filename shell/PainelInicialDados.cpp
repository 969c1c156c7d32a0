/*
 * Turns database rows and the agenda's slots into the values and finished Portuguese texts of the
 * home panel. consultasDoDia joins the day's slots, the patients' answers and the holiday state
 * into one struct, and resumo words that struct without reading anything more. The other functions
 * stand alone. Nothing is kept between calls, so each refresh reads again.
 */
#include "shell/PainelInicialDados.h"

#include "agenda/Agenda.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/Confirmacoes.h"

#include <QLocale>
#include <QStringList>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace PainelInicialDados {

QString primeiroNome()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT nome FROM meu_cadastro WHERE id = 1 LIMIT 1")) || !q.next())
        return {};
    // Trimming comes first, since a leading space would make the first section empty: "  Ana Maria
    // " gives "Ana".
    return q.value(0).toString().trimmed().section(QLatin1Char(' '), 0, 0);
}

QString saudacao(const QTime& hora)
{
    if (hora.hour() < 12)
        return QStringLiteral("Bom dia");
    if (hora.hour() < 18)
        return QStringLiteral("Boa tarde");
    return QStringLiteral("Boa noite");
}

ConsultasDoDia consultasDoDia(const QDate& dia)
{
    ConsultasDoDia d;
    const QList<Agenda::HorarioDia> horarios = Agenda::horariosDoDia(dia, QStringLiteral("01h00"));
    // Taken before the filter below: an agenda holding only free or cancelled slots still counts
    // as a working day, which resumo words differently from a day with no agenda.
    d.temHorarios = !horarios.isEmpty();
    for (const Agenda::HorarioDia& h : horarios) {
        switch (h.tipo()) {
        case Agenda::HorarioDia::Tipo::Consulta:
            d.consultas.append({ h.semanal.inicio, h.semanal.fim, h.semanal.idPaciente,
                h.semanal.nomePaciente, h.semanal.descricao });
            break;
        case Agenda::HorarioDia::Tipo::Encaixe:
            // A fit-in keeps the weekly slot's times but takes patient and service from the
            // exception. The values must follow the field order of Consulta; confirmacao stays 0
            // until the answers are looked up.
            d.consultas.append({ h.semanal.inicio, h.semanal.fim, h.excecao.idPacienteSubstituto,
                h.excecao.nomePacienteSubstituto, h.excecao.descricaoAtendimentoSubstituto });
            break;
        case Agenda::HorarioDia::Tipo::Cancelado:
        case Agenda::HorarioDia::Tipo::Livre:
            break;
        }
    }
    // The day's answers in two reads, not two per consultation.
    const Confirmacoes::EstadosDoPeriodo estados(dia, dia);
    const QString data = dia.toString(Qt::ISODate);
    for (Consulta& c : d.consultas)
        c.confirmacao = estados.estado(c.idPaciente, data, c.inicio);
    d.semAtendimento = Feriados::semAtendimento(dia);
    return d;
}

QString resumo(const ConsultasDoDia& dia)
{
    const int n = int(dia.consultas.size());
    const QString motivo = QStringLiteral("🚫 ") + dia.semAtendimento.motivo;
    // The reason for no attendance wins over the other two texts, even when the agenda has free
    // slots.
    if (n == 0) {
        if (dia.semAtendimento.sim)
            return motivo + QStringLiteral(": não há atendimento hoje.");
        return dia.temHorarios ? QStringLiteral("Nenhuma consulta marcada para hoje.")
                               : QStringLiteral("Hoje não há expediente na agenda.");
    }
    int confirmaram = 0;
    int naoVao = 0;
    for (const Consulta& c : dia.consultas) {
        // A comparison adds 1 or 0. Patients who have not answered enter only the total: 3
        // consultations with 1 confirmed and 2 waiting give "3 consultas · 1 confirmou".
        confirmaram += c.confirmacao == Confirmacoes::Confirmou;
        naoVao += c.confirmacao == Confirmacoes::NaoVai;
    }
    QString contagem = QStringLiteral("%1 %2").arg(n).arg(
        n == 1 ? QStringLiteral("consulta") : QStringLiteral("consultas"));
    if (confirmaram > 0)
        contagem += QStringLiteral(" · %1 %2")
                        .arg(confirmaram)
                        .arg(confirmaram == 1 ? QStringLiteral("confirmou") : QStringLiteral("confirmaram"));
    if (naoVao > 0)
        contagem += QStringLiteral(" · %1 não %2")
                        .arg(naoVao)
                        .arg(naoVao == 1 ? QStringLiteral("vai") : QStringLiteral("vão"));
    return dia.semAtendimento.sim ? motivo + QStringLiteral(" · ") + contagem : contagem;
}

bool aReceber(AReceber* out, QString* erro)
{
    // A settled appointment adds nothing to its patient's total: only the
    // others are read (the index of open amounts holds just them), and a
    // patient with nothing open is left out as before.
    QSqlQuery q;
    // The inner query sums per patient, the outer one counts and adds those sums. A patient
    // charged 150 and paid 100 adds 50; one charged 20 and paid 30 comes to -10 and is dropped by
    // HAVING, not deducted from the others. The 0.001 also drops rounding residue, and COALESCE
    // turns the null sum of no patients into 0.
    if (!q.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(total), 0) FROM (  SELECT SUM(valor_cobrado - "
                               "valor_pago) AS total FROM agenda_realizada  WHERE cobrar = 1 AND "
                               "fechamento_dia = 1 AND valor_cobrado <> valor_pago  GROUP BY id_paciente "
                               "HAVING total > 0.001)"))) {
        // `out` is left untouched on failure, so the caller's starting values stand. `erro` may be
        // null, `out` may not.
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    *out = {};
    if (q.next())
        *out = { q.value(0).toInt(), q.value(1).toDouble() };
    return true;
}

QString textoFecharDias()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT avisos_automaticos_ativo FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next() || q.value(0).toInt() != 1)
        return QString();
    const AvisosAutomaticos::FechamentoPendente pendente = AvisosAutomaticos::diasSemFechamento();
    if (pendente.dias.isEmpty())
        return QString();
    QStringList dias;
    for (const QDate& d : pendente.dias)
        dias << d.toString(QStringLiteral("dd/MM"));
    // The last day is split off to be joined with " e ": three days give "03/03, 05/03 e 09/03", a
    // single one just "03/03".
    QString textoDias = dias.takeLast();
    if (!dias.isEmpty())
        textoDias = dias.join(QStringLiteral(", ")) + QStringLiteral(" e ") + textoDias;
    // Counted from the original list, since `dias` has lost its last entry by now.
    const int n = int(pendente.dias.size());
    const QString contagem = n == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(n);
    return QStringLiteral(
        "⏳ <b>O aviso do valor de %1 ainda não saiu.</b> Falta fechar %2 (Fechar o Dia): %3.")
        .arg(
            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(pendente.mes, QStringLiteral("MMMM/yyyy")),
            contagem, textoDias);
}

} // namespace PainelInicialDados
