/*
 * Finds the messages that are due now: appointment messages, overdue charges, last month's amounts
 * and failed messages waiting for another try. enviarPendentes checks that sending is possible,
 * puts the time and the settings in a Contexto, lets each scan add to one list of items and hands
 * that list to iniciarExecucao. The scans decide by the tables of earlier notices, so a message
 * already recorded there is not picked again before its rules allow it. The functions after it
 * answer related questions: how much is overdue, which days lack a closing, whether a failed
 * message is still worth sending and whether the agenda still holds an appointment.
 */
#include "reminders/AvisosPendentes.h"

#include "agenda/Agenda.h"
#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "db/LeituraDireta.h"
#include "notices/ApiAvisos.h"
#include "notices/AvisosFalhas.h"
#include "reminders/Confirmacoes.h"
#include "reminders/PedirConfirmacao.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace AvisosAutomaticos {
namespace {

using DiasDeAtendimento = QHash<QDate, bool>;

constexpr qint64 kAntecedenciaMinimaS = 2 * 3600; // no message less than this before the appointment
constexpr qint64 kIntervaloSegundoS = 6 * 3600; // between the first message and the second
constexpr int kDiasExaminados = 21; // after today
constexpr int kDiasOlharAtras = 14; // for a working day before a send moment

QString dataSql(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// Fixed width with the largest unit first, so SQL can compare these texts in time order:
// "2024-05-09 23:59:59" sorts before "2024-05-10 00:00:00".
QString momentoSql(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Reads times written like "09h30". A bad day or time gives an invalid QDateTime, which the
// callers must test for.
QDateTime naHora(const QDate& dia, const QString& horario)
{
    const QTime hora = QTime::fromString(horario, QStringLiteral("HH'h'mm"));
    return dia.isValid() && hora.isValid() ? QDateTime(dia, hora) : QDateTime();
}

// The patient a row of the day keeps at its time: the booked weekly patient,
// or the fit-in's; 0 for a free or cancelled slot.
int pacienteDaLinha(const Agenda::HorarioDia& h)
{
    switch (h.tipo()) {
    case Agenda::HorarioDia::Tipo::Consulta:
        return h.semanal.idPaciente;
    case Agenda::HorarioDia::Tipo::Encaixe:
        return h.excecao.idPacienteSubstituto;
    default:
        return 0;
    }
}

// A working day is one that is not blocked by Feriados and has the morning or the afternoon active
// in the weekly settings; a weekday without a row counts as closed. The cache belongs to one scan,
// so a change in the settings is seen by the next one.
bool diaDeAtendimento(const QDate& d, DiasDeAtendimento& cache)
{
    const auto achado = cache.constFind(d);
    if (achado != cache.constEnd())
        return *achado;
    bool trabalha = false;
    if (!Feriados::semAtendimento(d).sim) {
        DbLocal::LeituraDireta q(
            "SELECT ativo_manha, ativo_tarde FROM cfg_agenda WHERE nr_dia_semana = ? LIMIT 1");
        q.ligar(Agenda::nrDiaSemana(d));
        trabalha = q.proxima() && (q.inteiro(0) != 0 || q.inteiro(1) != 0);
    }
    cache.insert(d, trabalha);
    return trabalha;
}

// Moves a send moment that falls on a closed day back to the start of the nearest earlier working
// day. With 24 hours, an appointment on Monday at 09:00 gives Sunday at 09:00; if the weekend is
// closed, the result is Friday at 00:00, so any scan on Friday finds it due. With no working day
// in the days looked at, the plain moment stands.
QDateTime momentoDeEnvio(const QDateTime& consulta, int horas, DiasDeAtendimento& cache)
{
    const QDateTime t = consulta.addSecs(-qint64(horas) * 3600);
    if (diaDeAtendimento(t.date(), cache))
        return t;
    for (int k = 1; k <= kDiasOlharAtras; ++k) {
        const QDate d = t.date().addDays(-k);
        if (diaDeAtendimento(d, cache))
            return QDateTime(d, QTime(0, 0));
    }
    return t;
}

// SQLite date modifiers that lead from the first day of a month to its due date, in the next
// month. For January 2024 and day 10: 2024-02-01, then +9 days, 2024-02-10. For the last day:
// 2024-03-01, then -1 day, 2024-02-29. There are two in either case, because the queries have a
// fixed number of parameters for them.
QStringList modificadoresDeVencimento(const ConfigPagamento& cp)
{
    if (cp.vencimentoUltimoDia)
        return { QStringLiteral("+2 months"), QStringLiteral("-1 day") };
    return { QStringLiteral("+1 month"), QStringLiteral("+%1 days").arg(cp.diaVencimento - 1) };
}

QString diasDepois(const ConfigPagamento& cp)
{
    return QStringLiteral("+%1 days").arg(cp.atrasoDiasDepois);
}

// Binds by position, so the list must follow the order of the question marks in the SQL.
void vincular(QSqlQuery& q, const QVariantList& valores)
{
    for (const QVariant& v : valores)
        q.addBindValue(v);
}

// The patient and the flags of the kind of notice: appointment messages or
// charges. False when the patient is not there.
bool lerPaciente(QSqlQuery& q, int idPaciente, Item& item, bool* avisarEmail, bool* avisarWhats)
{
    // The columns are read by position and must keep the order of sqlPaciente. `item` is not
    // touched until the patient has been found.
    q.addBindValue(idPaciente);
    if (!q.exec() || !q.next())
        return false;
    item.idPaciente = idPaciente;
    item.nome = q.value(0).toString();
    item.email = q.value(1).toString();
    item.celular = q.value(2).toString();
    *avisarEmail = q.value(3).toInt() == 1;
    *avisarWhats = q.value(4).toInt() == 1;
    return true;
}

// Both forms give the same five columns in the same order, so lerPaciente need not know which kind
// of notice it reads for.
QString sqlPaciente(bool lembrete)
{
    return lembrete
        ? QStringLiteral("SELECT nome, email, celular, avisar_lembrete_email AS avisar_email, "
                         "avisar_lembrete_whats AS avisar_whats FROM meus_pacientes WHERE id = ?")
        : QStringLiteral("SELECT nome, email, celular, avisar_cobranca_email AS avisar_email, "
                         "avisar_cobranca_whats AS avisar_whats FROM meus_pacientes WHERE id = ?");
}

// The time and settings of one run, read once so that the scans do not disagree if the clock
// passes midnight or a setting changes between them.
struct Contexto {
    QDateTime agora;
    QDateTime primeiraConsulta; // `agora` plus the least notice: an appointment before it gets no message
    QDate hoje;
    bool pedirConfirmacao = false;
    ConfigLembretes cl;
    ConfigPagamento cp;
};

// Whether `sql` finds a row for the appointment of `idPaciente` on `data` at
// `horario` (its three parameters, in that order).
bool achou(const QByteArray& sql, const QString& data, const QString& horario, int idPaciente)
{
    DbLocal::LeituraDireta q(sql);
    q.ligar(data).ligar(horario).ligar(idPaciente);
    return q.proxima();
}

// The message of one appointment that is due now, if any. The look-ups run
// for every booked slot of the examined days, through statements kept
// prepared between scans.
void examinarConsulta(const Contexto& c, DiasDeAtendimento& cache, const QDate& dia, const QString& horario,
    int idPaciente, int horas, QList<Item>& itens)
{
    const QDateTime consulta = naHora(dia, horario);
    // An appointment exactly at the limit still gets its message: at 10:00 one at 12:00 passes and
    // one at 11:50 does not.
    if (!consulta.isValid() || c.primeiraConsulta > consulta)
        return;
    const QString data = dataSql(dia);
    bool segundo = false;
    {
        // The row in avisos_lembrete decides the path: without one this is the first message, with
        // one only a second message can still be due. The block ends this read before the patient
        // is looked up.
        DbLocal::LeituraDireta lembrete(
            "SELECT com_confirmacao, enviado_em FROM avisos_lembrete WHERE data = ? "
            "AND horario = ? AND id_paciente = ? LIMIT 1");
        lembrete.ligar(data).ligar(horario).ligar(idPaciente);
        if (!lembrete.proxima()) {
            // A failed read also ends here. Taken for "no row", it could send the first message
            // again.
            if (!lembrete.ok() || c.agora < momentoDeEnvio(consulta, horas, cache))
                return;
        } else {
            const bool comConfirmacao = lembrete.inteiro(0) == 1;
            const QDateTime enviadoEm
                = QDateTime::fromString(lembrete.texto(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // A second message exists only when the first one asked for confirmation and both
            // settings are still on; otherwise the first was the reminder itself.
            if (!c.pedirConfirmacao || !comConfirmacao || !c.cl.lembreteAtivo)
                return;
            const QDateTime segundoMomento = momentoDeEnvio(consulta, c.cl.lembreteHoras, cache);
            if (c.agora < segundoMomento)
                return;
            // Compares with the planned moment of the second message, not with the present time.
            // For a moment at 14:00, a first message sent at 10:00 reaches 16:00 and rules the
            // second out; one sent at 08:00 reaches exactly 14:00 and lets it go.
            if (enviadoEm.isValid() && enviadoEm.addSecs(kIntervaloSegundoS) > segundoMomento)
                return;
            if (achou("SELECT 1 FROM avisos_lembrete_segundo WHERE data = ? AND horario = ? "
                      "AND id_paciente = ? LIMIT 1",
                    data, horario, idPaciente))
                return;
            // A patient who has answered that they will not come gets no reminder.
            if (Confirmacoes::estadoDaConsulta(idPaciente, dia, horario) == Confirmacoes::NaoVai)
                return;
            segundo = true;
        }
    }
    // An absence already recorded for this slot also stops the message, whether it is the first or
    // the second.
    if (achou("SELECT 1 FROM agenda_realizada WHERE data = ? AND horario = ? AND id_paciente = ? AND "
              "compareceu = 0 LIMIT 1",
            data, horario, idPaciente))
        return;
    // The condition on the flags drops patients who want neither channel, so an item made here has
    // at least one channel on.
    DbLocal::LeituraDireta paciente("SELECT nome, email, celular, avisar_lembrete_email, "
                                    "avisar_lembrete_whats FROM meus_pacientes WHERE id = ? "
                                    "AND (avisar_lembrete_email = 1 OR avisar_lembrete_whats = 1)");
    paciente.ligar(idPaciente);
    if (!paciente.proxima())
        return;
    Item item(TipoItem::Consulta, idPaciente);
    item.nome = paciente.texto(0);
    item.email = paciente.texto(1);
    item.celular = paciente.texto(2);
    item.porEmail = paciente.inteiro(3) == 1;
    item.porWhatsApp = paciente.inteiro(4) == 1;
    item.data = dia;
    item.horario = horario;
    item.segundo = segundo;
    // Only the first message asks for confirmation, so only it needs a channel for the answer.
    if (!segundo)
        item.canalConfirmacao = canalDeConfirmacao(
            c.pedirConfirmacao, item.porEmail, item.email, item.porWhatsApp, item.celular);
    itens << item;
}

void mensagensDeConsulta(const Contexto& c, QList<Item>& itens)
{
    // When confirmation is asked for, the first message goes by its own lead time and
    // lembreteHoras is left for the second. Without confirmation, the reminder is the first and
    // only message.
    const int horas = c.pedirConfirmacao ? c.cl.confirmacaoHoras : c.cl.lembreteHoras;
    if (!c.pedirConfirmacao && !c.cl.lembreteAtivo)
        return;
    DiasDeAtendimento cache;
    for (int k = 0; k <= kDiasExaminados; ++k) {
        const QDate dia = c.hoje.addDays(k);
        // The date on which the earliest possible appointment of `dia` would have its send moment.
        // Today being Monday with 48 hours, Thursday gives Tuesday: if Tuesday is a working day,
        // nothing on Thursday is due yet. The date only grows with `dia`, so the whole scan can
        // stop there and not just skip the day.
        const QDate limite = QDateTime(dia, QTime(0, 0)).addSecs(-qint64(horas) * 3600).date();
        // A later working day before this one's send moment sends it then.
        for (QDate d = c.hoje.addDays(1); d <= limite; d = d.addDays(1))
            if (diaDeAtendimento(d, cache))
                return;
        if (!diaDeAtendimento(dia, cache))
            continue;
        const QList<Agenda::HorarioDia> linhas = Agenda::horariosDoDia(dia, QStringLiteral("01h00"));
        for (const Agenda::HorarioDia& h : linhas) {
            const int idPaciente = pacienteDaLinha(h);
            if (idPaciente > 0)
                examinarConsulta(c, cache, dia, h.semanal.inicio, idPaciente, horas, itens);
        }
    }
}

// A charge row of the overdue and month queries as an item.
Item itemDeCobranca(const DbLocal::LeituraDireta& q, TipoItem tipo)
{
    // Both charge queries must keep these seven columns first and in this order; anything more,
    // such as the oldest due date, comes after them.
    Item item(tipo, q.inteiro(0));
    item.nome = q.texto(1);
    item.email = q.texto(2);
    item.celular = q.texto(3);
    item.porEmail = q.inteiro(4) == 1;
    item.porWhatsApp = q.inteiro(5) == 1;
    item.valor = q.real(6);
    return item;
}

// The latest month (its first day) whose appointments are overdue on
// `hoje`: a month's due date, and the day its debt becomes overdue, grow
// with the month.
QDate ultimoMesEmAtraso(const QDate& hoje, const ConfigPagamento& cp)
{
    // Starts at the current month and steps back until one is overdue. With due day 10 and 5 days
    // of grace, on 12 March the February debt becomes overdue only on 15 March, so the answer is
    // January.
    QDate mes(hoje.year(), hoje.month(), 1);
    while (vencimentoDoMes(mes, cp).addDays(cp.atrasoDiasDepois) > hoje)
        mes = mes.addMonths(-1);
    return mes;
}

// A settled appointment adds nothing to the total and is never open: only
// the others are read, through the index that holds just them, so the scan
// reads a patient's open history instead of all of it. Since a due date
// grows with its month, each row gives only its month: whether it is
// overdue is a comparison with the latest overdue month, and a patient's
// earliest and latest due dates are those of the earliest and latest open
// months, the modifiers running once per patient, as does the resend check.
void cobrancasEmAtraso(const Contexto& c, QList<Item>& itens)
{
    const QStringList mods = modificadoresDeVencimento(c.cp);
    const QString dias = diasDepois(c.cp);
    // A patient is due for a notice in three cases: none was sent before, the repeat interval has
    // passed (0 turns repeating off), or a newer month has become overdue since the last one. A
    // row waiting in avisos_reenvio keeps the patient out, so that filaDeReenvio alone handles
    // them. The 0.001 keeps rounding remains from passing for debt.
    DbLocal::LeituraDireta q(
        "SELECT ar.id_paciente, mp.nome, mp.email, mp.celular, mp.avisar_cobranca_email, "
        "mp.avisar_cobranca_whats, SUM(ar.valor_cobrado - ar.valor_pago) AS total, "
        "date(MIN(CASE WHEN ar.valor_cobrado - ar.valor_pago > 0.001 THEN date(ar.data, 'start of month') "
        "END), ?, ?) AS venc_antigo "
        "FROM agenda_realizada ar JOIN meus_pacientes mp ON mp.id = ar.id_paciente "
        "LEFT JOIN avisos_cobranca ac ON ac.id_paciente = ar.id_paciente "
        "WHERE ar.cobrar = 1 AND ar.fechamento_dia = 1 AND ar.valor_cobrado <> ar.valor_pago "
        "AND date(ar.data, 'start of month') <= ? "
        "AND (mp.avisar_cobranca_email = 1 OR mp.avisar_cobranca_whats = 1) "
        "GROUP BY ar.id_paciente "
        "HAVING total > 0.001 "
        "AND NOT EXISTS (SELECT 1 FROM avisos_reenvio r WHERE r.tipo = 'cobranca' AND r.id_paciente = "
        "ar.id_paciente) "
        "AND (ac.data_ultimo_aviso IS NULL OR ac.data_ultimo_aviso = '' "
        "OR (? > 0 AND date(ac.data_ultimo_aviso) <= ?) "
        "OR date(MAX(CASE WHEN ar.valor_cobrado - ar.valor_pago > 0.001 THEN date(ar.data, 'start of month') "
        "END), ?, ?, ?) > date(ac.data_ultimo_aviso))");
    // The parameters go in the order of the text: the oldest due date and the month limit, the
    // repeat rule, then the newest month with the days of grace added.
    q.ligar(mods[0]).ligar(mods[1]).ligar(dataSql(ultimoMesEmAtraso(c.hoje, c.cp)));
    q.ligar(c.cp.atrasoRepetirDias).ligar(dataSql(c.hoje.addDays(-c.cp.atrasoRepetirDias)));
    q.ligar(mods[0]).ligar(mods[1]).ligar(dias);
    // Rows are gathered apart, so a read that breaks off midway adds nothing instead of a partial
    // list.
    QList<Item> lidos;
    while (q.proxima()) {
        Item item = itemDeCobranca(q, TipoItem::Cobranca);
        item.vencimento = QDate::fromString(q.texto(7), Qt::ISODate);
        lidos << item;
    }
    if (!q.ok()) {
        qWarning().noquote() << "AvisosAutomaticos: falha na consulta dos atrasos:" << q.erro();
        return;
    }
    itens << lidos;
}

// Runs only while last month's due date has not passed; the due day itself still counts. After
// that the overdue notice takes over.
void valorDoMesPassado(const Contexto& c, QList<Item>& itens)
{
    // The query below sums only rows recorded by a day's closing. With a day still open the amount
    // could be too low, so nobody is told a value yet.
    if (!diasSemFechamento().dias.isEmpty())
        return;
    const QDate inicioDoMes(c.hoje.year(), c.hoje.month(), 1);
    // On 2024-03-05 this is 2024-02-01, the competência is "2024-02" and the query covers
    // 2024-02-01 to 2024-02-29.
    const QDate mes = inicioDoMes.addMonths(-1);
    const QDate vencimento = vencimentoDoMes(mes, c.cp);
    const QString competencia = mes.toString(QStringLiteral("yyyy-MM"));
    const bool indisponivel = valorMesIndisponivelRecente();
    if (c.hoje > vencimento)
        return;
    DbLocal::LeituraDireta q(
        "SELECT ar.id_paciente, mp.nome, mp.email, mp.celular, mp.avisar_cobranca_email, "
        "mp.avisar_cobranca_whats, SUM(ar.valor_cobrado - ar.valor_pago) AS total "
        "FROM agenda_realizada ar JOIN meus_pacientes mp ON mp.id = ar.id_paciente "
        "WHERE ar.cobrar = 1 AND ar.fechamento_dia = 1 AND ar.data BETWEEN ? AND ? "
        "AND (mp.avisar_cobranca_email = 1 OR mp.avisar_cobranca_whats = 1) "
        "AND NOT EXISTS (SELECT 1 FROM avisos_valor_mes v WHERE v.id_paciente = ar.id_paciente AND "
        "v.competencia = ?) "
        "AND NOT EXISTS (SELECT 1 FROM avisos_reenvio r WHERE r.tipo = 'valor_mes' AND r.id_paciente = "
        "ar.id_paciente) "
        "GROUP BY ar.id_paciente HAVING total > 0.001");
    q.ligar(dataSql(mes)).ligar(dataSql(inicioDoMes.addDays(-1))).ligar(competencia);
    QList<Item> lidos;
    while (q.proxima()) {
        Item item = itemDeCobranca(q, TipoItem::ValorMes);
        item.competencia = competencia;
        item.vencimento = vencimento;
        // While the WhatsApp message is missing, only who can get the e-mail goes now.
        if (indisponivel && !(item.porEmail && !item.email.trimmed().isEmpty()))
            continue;
        lidos << item;
    }
    if (!q.ok()) {
        qWarning().noquote() << "AvisosAutomaticos: falha na consulta do valor do mês:" << q.erro();
        return;
    }
    itens << lidos;
}

// One due resend row re-checked: the item to send, or false when the row
// can no longer be sent (then it is deleted).
bool itemDeReenvio(const Contexto& c, const QSqlQuery& linha, Item& item)
{
    const QString tipo = linha.value(1).toString();
    const QString canal = linha.value(2).toString();
    const int idPaciente = linha.value(3).toInt();
    const QString dataConsulta = linha.value(4).toString();
    const bool lembrete = tipo == QLatin1String("lembrete") || tipo == QLatin1String("lembrete2");
    QSqlQuery q;
    q.prepare(sqlPaciente(lembrete));
    bool avisarEmail = false;
    bool avisarWhats = false;
    if (!lerPaciente(q, idPaciente, item, &avisarEmail, &avisarWhats))
        return false;
    item.reenvio = true;
    // A resend repeats only the channel that failed, and only if the patient still accepts it. If
    // not, the row is given up.
    item.porEmail = canal == QLatin1String("email") && avisarEmail;
    item.porWhatsApp = canal == QLatin1String("whatsapp") && avisarWhats;
    if (!item.porEmail && !item.porWhatsApp)
        return false;

    if (lembrete) {
        item.tipo = TipoItem::Consulta;
        item.segundo = tipo == QLatin1String("lembrete2");
        item.data = QDate::fromString(dataConsulta, Qt::ISODate);
        item.horario = linha.value(5).toString();
        if (item.segundo) {
            if (Confirmacoes::estadoDaConsulta(idPaciente, item.data, item.horario) == Confirmacoes::NaoVai)
                return false;
        } else {
            // Takes the patient's flags and not the item's, which has just one channel on. The
            // channel for the answer is thus chosen as for a normal first message.
            item.canalConfirmacao
                = canalDeConfirmacao(c.pedirConfirmacao, avisarEmail, item.email, avisarWhats, item.celular);
        }
        const QDateTime consulta = dataHoraDaConsulta(item);
        // Time has passed since the first try, so the appointment must again be far enough ahead,
        // on a day that is not blocked, and still in the agenda for this patient at this time.
        return consulta.isValid() && c.agora.addSecs(kAntecedenciaMinimaS) <= consulta
            && !Feriados::semAtendimento(item.data).sim && agendaMantem(item.data, item.horario, idPaciente);
    }
    if (tipo == QLatin1String("valor_mes")) {
        item.tipo = TipoItem::ValorMes;
        // For this kind the appointment date column holds a month such as "2024-02", which is
        // completed with "-01" to make a date.
        item.competencia = dataConsulta;
        const QDate mes = QDate::fromString(dataConsulta + QStringLiteral("-01"), Qt::ISODate);
        if (!mes.isValid())
            return false;
        item.vencimento = vencimentoDoMes(mes, c.cp);
        item.valor = valorDoMes(idPaciente, mes);
        return item.valor > 0.001 && c.hoje <= item.vencimento;
    }
    item.tipo = TipoItem::Cobranca;
    item.cobrancaSimples = false;
    // The amount is worked out again and not taken from the failed message, so a payment made in
    // between lowers it or drops the resend.
    const Divida divida = dividaEmAtraso(idPaciente, c.cp);
    item.valor = divida.total;
    item.vencimento = divida.vencimentoAntigo;
    return item.valor > 0.001 && c.cp.avisoAtrasoAtivo;
}

void filaDeReenvio(const Contexto& c, QList<Item>& itens)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, tipo, canal, id_paciente, data_consulta, horario_consulta FROM "
                             "avisos_reenvio WHERE reenviar_a_partir <= ?"));
    q.addBindValue(momentoSql(c.agora));
    if (!q.exec())
        return;
    // The ids are kept until the reading query is finished, so that no row is deleted from the
    // table while it is being read.
    QList<int> apagar;
    while (q.next()) {
        Item item;
        if (itemDeReenvio(c, q, item))
            itens << item;
        else
            apagar << q.value(0).toInt();
    }
    q.finish();
    for (int id : std::as_const(apagar))
        removerReenvioPorId(id);
}

// Lets each early return of enviarPendentes still report to the caller, which may be waiting for
// its callback; an empty callback is allowed.
void semEnvio(const AoConcluir& aoConcluir)
{
    if (aoConcluir)
        aoConcluir(0, 0);
}

} // namespace

// Each check that fails ends the run through semEnvio. The callback is therefore called there or
// handed on to iniciarExecucao, but not both.
void enviarPendentes(QWidget* janela, bool silencioso, AoConcluir aoConcluir)
{
    if (emAndamento() || fechando()) {
        semEnvio(aoConcluir);
        return;
    }
    {
        // Drops keys older than one day: at 09:00 on the 10th, those created before 09:00 on the
        // 9th. A failure here is only logged and does not stop the run.
        QSqlQuery purga;
        purga.prepare(QStringLiteral("DELETE FROM avisos_enviando WHERE criado_em < ?"));
        purga.addBindValue(momentoSql(Relogio::agora().addDays(-1)));
        if (!purga.exec())
            qWarning().noquote() << "AvisosAutomaticos: não foi possível limpar as chaves antigas:"
                                 << purga.lastError().text();
    }
    if (Sessao::somenteConsulta()) {
        semEnvio(aoConcluir);
        return;
    }
    QSqlQuery cad;
    if (!cad.exec(QStringLiteral("SELECT avisos_automaticos_ativo, dia_vencimento, telefone, celular, "
                                 "pedir_confirmacao FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !cad.next() || cad.value(0).toInt() != 1) {
        semEnvio(aoConcluir);
        return;
    }
    // Without a server account nothing can go, and booking the legs as failed
    // would mark appointments as reminded that never were.
    const QString token = tokenApi();
    if (token.isEmpty()) {
        semEnvio(aoConcluir);
        return;
    }
    // The contact phone may be either number, the first one filled in, while WhatsApp uses only
    // the mobile.
    const QString telefone = ApiAvisos::primeiroPreenchido(cad.value(2).toString(), cad.value(3).toString());
    const QString whatsapp = cad.value(3).toString().trimmed();
    Contexto c;
    c.pedirConfirmacao = normalizarPedirConfirmacao(cad.value(4)) != 0;
    // Ends the open read before the scans and their own queries begin.
    cad.finish();
    c.cp = lerConfigPagamento();
    c.cl = lerConfigLembretes();
    // Taken once: the minimum notice and today's date both derive from this same instant.
    c.agora = Relogio::agora();
    c.primeiraConsulta = c.agora.addSecs(kAntecedenciaMinimaS);
    c.hoje = c.agora.date();

    QList<Item> itens;
    mensagensDeConsulta(c, itens);
    if (c.cp.avisoAtrasoAtivo)
        cobrancasEmAtraso(c, itens);
    if (c.cp.avisoMesAtivo)
        valorDoMesPassado(c, itens);
    // Not tied to the settings tested above: itemDeReenvio judges each waiting row by itself.
    filaDeReenvio(c, itens);
    if (itens.isEmpty()) {
        semEnvio(aoConcluir);
        return;
    }
    iniciarExecucao(token, telefone, whatsapp, std::move(itens), janela, silencioso, std::move(aoConcluir));
}

// Computes one patient's debt directly, by the same rule as cobrancasEmAtraso, for when a single
// case must be checked again. The total is 0 and the date invalid when nothing is overdue.
Divida dividaEmAtraso(int idPaciente, const ConfigPagamento& cp)
{
    const QStringList mods = modificadoresDeVencimento(cp);
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT SUM(valor_cobrado - valor_pago), MIN(CASE WHEN valor_cobrado - valor_pago > 0.001 THEN "
        "date(data, 'start of month', ?, ?) END) FROM agenda_realizada WHERE id_paciente = ? AND cobrar = 1 "
        "AND fechamento_dia = 1 AND date(data, 'start of month', ?, ?, ?) <= ?"));
    // Seven values for seven question marks: the two modifiers for the due date, the patient, then
    // the modifiers again with the days of grace and today for the limit.
    vincular(q, { mods[0], mods[1], idPaciente, mods[0], mods[1], diasDepois(cp), dataSql(Relogio::hoje()) });
    Divida d;
    // A sum without GROUP BY gives one row even when no appointment matches; its NULLs become 0
    // and an invalid date.
    if (!q.exec() || !q.next())
        return d;
    d.total = q.value(0).toDouble();
    d.vencimentoAntigo = QDate::fromString(q.value(1).toString(), Qt::ISODate);
    return d;
}

namespace {

// The days of the month of `mes` (its first day) without a row recorded at
// their closing, in order, found with one read (one closing row is enough
// to tell a closed day). Should the read fail, every day of the month.
QList<QDate> diasSemLinhaDeFechamento(const QDate& mes)
{
    QList<QDate> dias;
    DbLocal::LeituraDireta q(
        "WITH RECURSIVE dias(dia) AS (SELECT ? UNION ALL SELECT date(dia, '+1 day') FROM dias WHERE dia < ?) "
        "SELECT dia FROM dias WHERE NOT EXISTS (SELECT 1 FROM agenda_realizada WHERE data = dia AND "
        "fechamento_dia = 1)");
    // The first and last day of the month. The recursion stops once it has produced the second
    // one, so both ends are included.
    q.ligar(dataSql(mes)).ligar(dataSql(mes.addMonths(1).addDays(-1)));
    while (q.proxima())
        dias << QDate::fromString(q.texto(0), Qt::ISODate);
    if (q.ok())
        return dias;
    // Throws away what was read before the failure. Returning every day makes the caller examine
    // them all, instead of taking the month for closed.
    dias.clear();
    for (QDate d = mes; d.month() == mes.month(); d = d.addDays(1))
        dias << d;
    return dias;
}

} // namespace

// An empty list has two meanings: there is no day left to close, or the question does not matter
// because the month's notice is off or its due date has passed. `mes` is set only when the days
// were really examined.
FechamentoPendente diasSemFechamento()
{
    FechamentoPendente p;
    const ConfigPagamento cp = lerConfigPagamento();
    if (!cp.avisoMesAtivo)
        return p;
    const QDate hoje = Relogio::hoje();
    const QDate mesPassado = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    if (hoje > vencimentoDoMes(mesPassado, cp))
        return p;
    p.mes = mesPassado;
    for (const QDate& d : diasSemLinhaDeFechamento(mesPassado)) {
        const QString data = dataSql(d);
        // Any row recorded on a day without a closing row makes it pending at once, even on a
        // blocked day, since something did happen then.
        DbLocal::LeituraDireta registrados("SELECT 1 FROM agenda_realizada WHERE data = ? LIMIT 1");
        if (registrados.ligar(data).proxima()) {
            p.dias << d;
            continue;
        }
        if (Feriados::semAtendimento(d).sim)
            continue;
        const QList<Agenda::HorarioDia> linhas = Agenda::horariosDoDia(d, QStringLiteral("01h00"));
        // A day without records is pending only if the agenda has an appointment or a fit-in on
        // it; one is enough, so the loop stops there.
        for (const Agenda::HorarioDia& h : linhas)
            if (h.tipo() == Agenda::HorarioDia::Tipo::Consulta
                || h.tipo() == Agenda::HorarioDia::Tipo::Encaixe) {
                p.dias << d;
                break;
            }
    }
    return p;
}

// Returns the reason to show the user, or an empty text when nothing speaks against sending again.
// Incomplete data, such as a missing patient or an unreadable date, gives no reason either.
QString motivoParaNaoReenviar(const AvisosFalhas::Falha& falha)
{
    if (falha.idPaciente <= 0)
        return QString();
    if (falha.tipo == QLatin1String("lembrete") || falha.tipo == QLatin1String("confirmacao")) {
        const QDateTime consulta = naHora(falha.data, falha.horario);
        return consulta.isValid() && consulta <= Relogio::agora() ? QStringLiteral("A consulta já passou")
                                                                  : QString();
    }
    if (falha.tipo == QLatin1String("valor_mes")) {
        const QDate mes = QDate::fromString(falha.competencia + QStringLiteral("-01"), Qt::ISODate);
        if (!mes.isValid())
            return QString();
        // Payment is tested before the due date, so a month that is both paid and past due is
        // reported as paid.
        if (valorDoMes(falha.idPaciente, mes) <= 0.001)
            return QStringLiteral("Já está pago");
        if (Relogio::hoje() > vencimentoDoMes(mes, lerConfigPagamento()))
            return QStringLiteral("O mês já venceu (vale o aviso de atraso)");
        return QString();
    }
    if (falha.tipo == QLatin1String("cobranca") || falha.tipo == QLatin1String("inadimplencia"))
        return dividaEmAtraso(falha.idPaciente, lerConfigPagamento()).total <= 0.001
            ? QStringLiteral("Já está pago (nada em atraso agora)")
            : QString();
    return QString();
}

// Reads the day's agenda afresh, so a patient moved, cancelled or replaced since the message was
// queued is noticed. An id of 0 is refused first, because pacienteDaLinha uses 0 for a slot
// without a patient.
bool agendaMantem(const QDate& dia, const QString& horario, int idPaciente)
{
    if (idPaciente <= 0)
        return false;
    const QList<Agenda::HorarioDia> linhas = Agenda::horariosDoDia(dia, QStringLiteral("01h00"));
    return std::any_of(linhas.begin(), linhas.end(),
        [&](const Agenda::HorarioDia& h) { return h.mantem(idPaciente, horario); });
}

} // namespace AvisosAutomaticos
