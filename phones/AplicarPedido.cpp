/*
 * Applies one change asked for by a phone, a cancellation or a move, to the agenda tables.
 * aplicar() opens a transaction and conferirEEscrever() finds the appointment by its key, tests it
 * and hands over to cancelar() or remarcar(), which write through desmarcar() and encaixar(). A
 * success is passed to the caller's registrar inside that transaction, a refusal after the
 * rollback. Closing and reopening reminders must wait for the commit, so the details travel in a
 * Depois that the writing step fills and aplicar() acts on last.
 */
#include "phones/PedidoCelular.h"

#include "agenda/Agenda.h"
#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "db/Transacao.h"
#include "notices/AvisoDados.h"
#include "phones/RetratoCelular.h"
#include "reminders/Referencias.h"
#include "ui/Fmt.h"

#include <QDebug>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace CelularPedidos {
namespace {

using Agenda::HorarioDia;

const QString kFormatoData = QStringLiteral("yyyy-MM-dd");
// The phones' copy proposes free starts of one hour; the day is read the same way.
const QString kDuracao = QStringLiteral("01h00");

// What a written change leaves for after its commit: the reminders to close
// (and to reopen at a new time), and the refusal's text should the commit
// not go through.
struct Depois {
    // Describes the attempted change, since the text of a success would be wrong in a refusal.
    QString falha;
    Referencias::Consulta encerrar;
    QString motivo;
    // Set only by a move; while false, `reabrir` is unfilled and must not be used.
    bool reabre = false;
    Referencias::Consulta reabrir;
};

Resultado recusa(const char* motivo, const QString& descricao)
{
    return Resultado { false, QString::fromLatin1(motivo), descricao };
}

Resultado aplicado(const QString& descricao)
{
    return Resultado { true, QString(), descricao };
}

QString rotuloDia(const QDate& data)
{
    static const char* const kDias[] = { "seg", "ter", "qua", "qui", "sex", "sáb", "dom" };
    if (!data.isValid())
        return QString();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Tuesday is 2, index 1, "ter". An
    // invalid date gives 0 and would read before the array, hence the test above.
    return QString::fromUtf8(kDias[data.dayOfWeek() - 1]) + QLatin1Char(' ') + data.toString(QStringLiteral("dd/MM"));
}

QString comH(QString inicio)
{
    // "09:00" becomes "09h00"; the parameter is a copy, so the caller's text is unchanged.
    return inicio.replace(QLatin1Char(':'), QLatin1Char('h'));
}

bool diaFechado(const QDate& data)
{
    QSqlQuery q;
    // One row marked as closing is enough to close the whole day. The charged absences written by
    // cancelar() carry 0 here and do not close it.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM agenda_realizada WHERE data = ? AND fechamento_dia = 1"));
    q.addBindValue(data.toString(kFormatoData));
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool horarioJaPassou(const QDate& data, const QString& hhmm)
{
    const QTime hora = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    // What cannot be read counts as passed, which makes the callers refuse instead of writing.
    if (!data.isValid() || !hora.isValid())
        return true;
    // A start equal to the current minute's exact beginning has passed too: at 14:00:00 the 14:00
    // appointment can no longer be changed.
    return QDateTime(data, hora) <= Relogio::agora();
}

bool horarioRegistrado(const QDate& data, const QString& horario)
{
    QSqlQuery q;
    // `horario` is compared as stored, so callers pass the slot's own `semanal.inicio`, the same
    // form cancelar() writes, and not the converted ISO form.
    q.prepare(QStringLiteral("SELECT 1 FROM agenda_realizada WHERE data = ? AND horario = ? LIMIT 1"));
    q.addBindValue(data.toString(kFormatoData));
    q.addBindValue(horario);
    return q.exec() && q.next();
}

bool ehConsulta(const HorarioDia& h)
{
    return h.tipo() == HorarioDia::Tipo::Encaixe || h.tipo() == HorarioDia::Tipo::Consulta;
}

// What an appointment row stands for, a fit-in or a weekly appointment alike.
struct Consulta {
    int idPaciente = 0;
    QString nomePaciente;
    int idAtendimento = 0;
    QString descricao;
};

// In a fit-in the person attended is the substitute of the exception row, while the weekly fields
// may belong to someone else or to nobody. Reading those would cancel or move the wrong patient.
Consulta consultaDa(const HorarioDia& h)
{
    if (h.tipo() == HorarioDia::Tipo::Encaixe)
        return { h.excecao.idPacienteSubstituto, h.excecao.nomePacienteSubstituto, h.excecao.idAtendimentoSubstituto,
            h.excecao.descricaoAtendimentoSubstituto };
    return { h.semanal.idPaciente, h.semanal.nomePaciente, h.semanal.idAtendimento, h.semanal.descricao };
}

bool executar(QSqlQuery& q, QString* erro)
{
    if (q.exec())
        return true;
    *erro = q.lastError().text();
    return false;
}

// Frees the slot on this one date by way of agenda_excecoes; the weekly appointment itself is not
// altered. Which write is needed depends on what the slot's exception row already records.
bool desmarcar(const HorarioDia& h, const QDate& data, QString* erro)
{
    QSqlQuery q;
    const QString dia = data.toString(kFormatoData);
    // A fit-in with no original patient: the row exists only for the fit-in, so it can go
    // entirely.
    if (h.tipo() == HorarioDia::Tipo::Encaixe && h.excecao.idPacienteOriginal < 1) {
        q.prepare(QStringLiteral("DELETE FROM agenda_excecoes WHERE data = ? AND inicio_atendimento = ?"));
        q.addBindValue(dia);
        q.addBindValue(h.semanal.inicio);
    } else if (h.tipo() == HorarioDia::Tipo::Encaixe) {
        // Here the row also records that the weekly patient is off on this date. Only the
        // substitute is cleared; deleting the row would lose that cancellation.
        q.prepare(QStringLiteral(
            "UPDATE agenda_excecoes SET id_paciente_substituto = 0, nome_paciente_substituto = '', "
            "id_atendimento_substituto = 0, descricao_atendimento_substituto = '', valor_substituto = 0 "
            "WHERE data = ? AND inicio_atendimento = ?"));
        q.addBindValue(dia);
        q.addBindValue(h.semanal.inicio);
    } else {
        // A weekly appointment is taken off the date by adding an exception that names it as the
        // original and has no substitute.
        q.prepare(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original, descricao_atendimento_original) "
            "VALUES (?,?,?,?,?,?,?)"));
        q.addBindValue(dia);
        q.addBindValue(h.semanal.inicio);
        q.addBindValue(h.semanal.fim);
        q.addBindValue(h.semanal.idPaciente);
        q.addBindValue(h.semanal.nomePaciente);
        q.addBindValue(h.semanal.idAtendimento);
        q.addBindValue(h.semanal.descricao);
    }
    return executar(q, erro);
}

// Puts the patient of `c` into a free slot. Where the slot already has an exception row, such as
// one left by a cancelled weekly appointment, its substitute columns are filled and the original
// ones kept.
bool encaixar(const HorarioDia& alvo, const QDate& data, const Consulta& c, double valor, QString* erro)
{
    const double guardado = valor > 0 ? valor : 0;
    QSqlQuery q;
    // A negative id means the slot has no exception row yet. The new one gets 0 as original
    // patient, which is how desmarcar() later knows it may delete it.
    if (alvo.excecao.id < 0) {
        q.prepare(QStringLiteral(
            "INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, id_paciente_original, "
            "nome_paciente_original, id_atendimento_original, descricao_atendimento_original, "
            "id_paciente_substituto, nome_paciente_substituto, id_atendimento_substituto, "
            "descricao_atendimento_substituto, valor_substituto) VALUES (?,?,?,0,'',0,'',?,?,?,?,?)"));
        q.addBindValue(data.toString(kFormatoData));
        q.addBindValue(alvo.semanal.inicio);
        q.addBindValue(alvo.semanal.fim);
        q.addBindValue(c.idPaciente);
        q.addBindValue(c.nomePaciente);
        q.addBindValue(c.idAtendimento);
        q.addBindValue(c.descricao);
        q.addBindValue(guardado);
    } else {
        q.prepare(QStringLiteral(
            "UPDATE agenda_excecoes SET id_paciente_substituto = ?, nome_paciente_substituto = ?, "
            "id_atendimento_substituto = ?, descricao_atendimento_substituto = ?, valor_substituto = ? "
            "WHERE data = ? AND inicio_atendimento = ?"));
        q.addBindValue(c.idPaciente);
        q.addBindValue(c.nomePaciente);
        q.addBindValue(c.idAtendimento);
        q.addBindValue(c.descricao);
        q.addBindValue(guardado);
        q.addBindValue(data.toString(kFormatoData));
        q.addBindValue(alvo.semanal.inicio);
    }
    return executar(q, erro);
}

// The amount a charged cancellation asks for: the price unless `valor` is a
// number or a text with a dot as decimal separator. False for a negative one
// and for one that is not a finite number ("nan", "inf", "1e999").
bool lerValor(const QJsonValue& valor, double preco, double* quanto)
{
    // With a price of 150, an absent or null value gives 150, "80.50" gives 80.5 and the number 0
    // gives 0. "80,50" does not parse and is refused.
    double lido = preco;
    if (valor.isString()) {
        bool ok = false;
        lido = valor.toString().trimmed().toDouble(&ok);
        if (!ok)
            return false;
    } else if (valor.isDouble()) {
        lido = valor.toDouble();
    }
    if (!std::isfinite(lido) || lido < 0)
        return false;
    *quanto = lido;
    return true;
}

// Reads the version as a whole number, or 0 when it is not one: 1 gives 1, while 1.5 and the text
// "1" give 0. The 1e9 limit keeps the conversion to int in range.
int versaoDoDocumento(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e9)
        return 0;
    return int(d);
}

Referencias::Consulta referencia(int idPaciente, const QDate& data, const QString& horario)
{
    Referencias::Consulta r;
    r.idPaciente = idPaciente;
    r.data = data;
    r.horario = horario;
    return r;
}

// Without charge the slot is freed through desmarcar(). With charge the agenda is left as it is
// and an absence is recorded in agenda_realizada instead, which also makes horarioRegistrado()
// true for that start.
Resultado cancelar(
    const QJsonObject& pedido, const HorarioDia& h, const QDate& data, const QString& base, Depois* depois)
{
    const Consulta c = consultaDa(h);
    depois->encerrar = referencia(c.idPaciente, data, h.semanal.inicio);
    depois->motivo = QStringLiteral("desmarcado");
    // A missing or non-boolean "cobrar" reads as false, so nothing is charged unless the phone
    // says so plainly.
    const bool cobrar = pedido.value(QStringLiteral("cobrar")).toBool(false);
    if (!cobrar) {
        depois->falha = QStringLiteral("Cancelar ") + base;
        QString erro;
        if (!desmarcar(h, data, &erro)) {
            qWarning().noquote() << "[CelularPedidos] desmarcar:" << erro;
            return recusa(kOutro, depois->falha);
        }
        return aplicado(QStringLiteral("Cancelada (sem cobrar): ") + base);
    }

    const double preco = Agenda::valorDaSessao(h);
    double valor = preco;
    if (!lerValor(pedido.value(QStringLiteral("valor")), preco, &valor))
        return recusa(kInvalido, base);
    depois->falha = QStringLiteral("Falta cobrada: ") + base;
    QSqlQuery q;
    // The price and the amount charged are kept apart: a 150 session charged at 80 stores 150 in
    // valor_atendimento and 80 in valor_cobrado. compareceu is 0, cobrar 1.
    q.prepare(QStringLiteral(
        "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, tempo_atendimento, "
        "valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, valor_cobrado, fechamento_dia) "
        "VALUES (?,?,?,?,?,?,?,?,0,1,?,0)"));
    q.addBindValue(data.toString(kFormatoData));
    q.addBindValue(h.semanal.inicio);
    q.addBindValue(c.idAtendimento);
    q.addBindValue(c.descricao);
    q.addBindValue(h.semanal.tempo);
    q.addBindValue(preco);
    q.addBindValue(c.idPaciente);
    q.addBindValue(c.nomePaciente);
    q.addBindValue(valor);
    QString erro;
    if (!executar(q, &erro)) {
        qWarning().noquote() << "[CelularPedidos] falta:" << erro;
        return recusa(kOutro, depois->falha);
    }
    return aplicado(QStringLiteral("Falta cobrada (R$ %1): %2")
                        .arg(Fmt::centavosParaValor(ApiAvisos::centavos(valor)), base));
}

bool pacienteExiste(int idPaciente)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT 1 FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(idPaciente);
    return q.exec() && q.next();
}

// Checks the new place before writing anything, then frees the old slot and fills the new one. The
// day is read before the old slot is freed, so that slot still counts as taken.
Resultado remarcar(const QJsonObject& pedido, const HorarioDia& h, const QDate& data, const QString& inicio,
    const QString& base, Depois* depois)
{
    const QJsonObject nova = pedido.value(QStringLiteral("nova")).toObject();
    const QDate novaData = QDate::fromString(nova.value(QStringLiteral("data")).toString(), kFormatoData);
    const QString novoInicio = nova.value(QStringLiteral("inicio")).toString();
    // Moving to the same date and start is no change and is refused as invalid.
    if (!novaData.isValid() || novoInicio.isEmpty() || (novaData == data && novoInicio == inicio))
        return recusa(kInvalido, base);

    const QString movida
        = QStringLiteral("Remarcada: %1 → %2").arg(base, rotuloDia(novaData) + QLatin1Char(' ') + comH(novoInicio));
    const Consulta c = consultaDa(h);
    // The agenda row may still name a patient whose record is gone; a move would carry that id to
    // a new date.
    if (!pacienteExiste(c.idPaciente))
        return recusa(kPacienteInexistente, movida);
    // A start that does not read as "HH:mm" ("9:00", "24:00") is no free
    // start of the day: it is refused as taken below, not as passed.
    const bool horaLida = QTime::fromString(novoInicio, QStringLiteral("HH:mm")).isValid();
    if (diaFechado(novaData) || (horaLida && horarioJaPassou(novaData, novoInicio)))
        return recusa(kDataPassou, movida);
    // A day without attendance shares the "taken" reason, whose text in the log mentions holidays
    // too.
    if (Feriados::semAtendimento(novaData).sim)
        return recusa(kHorarioOcupado, movida);

    const QList<HorarioDia> dia = Agenda::horariosDoDia(novaData, kDuracao);
    // Points into `dia`, which therefore has to live until the writes are done.
    const HorarioDia* alvo = nullptr;
    for (const HorarioDia& linha : dia) {
        if (ApiAvisos::horarioIso(linha.semanal.inicio) == novoInicio) {
            alvo = &linha;
            break;
        }
    }
    // Three ways to be unavailable: the start is not among the day's slots, an appointment is in
    // it, or something was already recorded for it.
    if (!alvo || ehConsulta(*alvo) || horarioRegistrado(novaData, alvo->semanal.inicio))
        return recusa(kHorarioOcupado, movida);

    // Both writes belong to the request's one transaction: a failed second
    // one takes the first back with it.
    depois->falha = movida;
    depois->encerrar = referencia(c.idPaciente, data, h.semanal.inicio);
    depois->motivo = QStringLiteral("remarcado");
    depois->reabre = true;
    depois->reabrir = referencia(c.idPaciente, novaData, alvo->semanal.inicio);
    QString erro;
    if (!desmarcar(h, data, &erro) || !encaixar(*alvo, novaData, c, Agenda::valorDaSessao(h), &erro)) {
        qWarning().noquote() << "[CelularPedidos] remarcar:" << erro;
        return recusa(kOutro, movida);
    }
    return aplicado(movida);
}

// The tests of a request and, when they pass, its agenda writes, within the
// caller's transaction.
Resultado conferirEEscrever(const QJsonObject& pedido, Depois* depois)
{
    const QString tipo = pedido.value(QStringLiteral("tipo")).toString();
    const QJsonObject sessao = pedido.value(QStringLiteral("sessao")).toObject();
    const QString chave = sessao.value(QStringLiteral("id")).toString();
    const QString versao = sessao.value(QStringLiteral("v")).toString();
    const QString inicio = sessao.value(QStringLiteral("inicio")).toString();
    const QDate data = QDate::fromString(sessao.value(QStringLiteral("data")).toString(), kFormatoData);
    // Only version 1 of the request format is understood. All the fields are needed before the
    // agenda is read, so the refusal has no description to give.
    if (versaoDoDocumento(pedido.value(QStringLiteral("v"))) != 1 || chave.isEmpty() || versao.isEmpty()
        || !data.isValid() || inicio.isEmpty()
        || (tipo != QLatin1String("cancelar") && tipo != QLatin1String("remarcar")))
        return recusa(kInvalido, QString());

    const QList<HorarioDia> dia = Agenda::horariosDoDia(data, kDuracao);
    const HorarioDia* achado = nullptr;
    for (const HorarioDia& linha : dia) {
        // The key is worked out again for each appointment and compared with the phone's; the
        // start sent by the phone plays no part in the match.
        if (ehConsulta(linha) && AgendaCelular::chaveDoItem(linha, data) == chave) {
            achado = &linha;
            break;
        }
    }
    if (!achado)
        return recusa(kSessaoMudou,
            QStringLiteral("%1 %2 (a sessão não existe mais)").arg(rotuloDia(data), comH(inicio)));
    const HorarioDia h = *achado;

    const QString base
        = QStringLiteral("%1, %2 %3").arg(consultaDa(h).nomePaciente, rotuloDia(data), comH(inicio));
    // Same key but another version means the appointment was changed after the phone got its copy,
    // so the request rests on old data.
    if (AgendaCelular::versaoDoItem(h, data) != versao)
        return recusa(kSessaoMudou, base);
    // Whether the appointment is still ahead is its own start's question: a
    // wrong start sent by a phone must not touch one that has begun.
    if (diaFechado(data) || horarioJaPassou(data, ApiAvisos::horarioIso(h.semanal.inicio)))
        return recusa(kDataPassou, base);
    // Catches, among others, a second request for a session already recorded as a charged absence.
    if (horarioRegistrado(data, h.semanal.inicio))
        return recusa(kSessaoMudou, base);

    if (tipo == QLatin1String("cancelar"))
        return cancelar(pedido, h, data, base, depois);
    // Only "remarcar" is left here, since any other type was refused at the top.
    return remarcar(pedido, h, data, inicio, base, depois);
}

} // namespace

// Gives the request one outcome and has it registered. An empty `registrar` is allowed; one that
// returns false for a success turns it into a refusal and is then called again with that refusal.
Resultado aplicar(const QJsonObject& pedido, const Registro& registrar)
{
    Depois depois;
    Resultado r;
    {
        Transacao t;
        if (!t.ativa()) {
            qWarning().noquote() << "[CelularPedidos] transação:" << t.erro();
            r = recusa(kOutro, QString());
        } else {
            r = conferirEEscrever(pedido, &depois);
            // The order matters: registering comes before the commit, so the log entry and the
            // agenda change are saved together or not at all.
            if (r.aplicado && ((registrar && !registrar(r)) || !t.confirmar()))
                r = recusa(kOutro, depois.falha);
        }
    } // a refusal's writes, if any, are rolled back here
    if (!r.aplicado) {
        // Outside the block on purpose: registered within the transaction, the refusal would be
        // rolled back with the writes.
        if (registrar)
            registrar(r);
        return r;
    }
    // Reached only after a successful commit, so no reminder is closed for a change that did not
    // happen.
    Referencias::encerrar({ depois.encerrar }, depois.motivo);
    if (depois.reabre)
        Referencias::reabrir({ depois.reabrir });
    return r;
}

} // namespace CelularPedidos
