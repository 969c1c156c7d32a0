// What a failed notice means here: the local patients it may belong to,
// whether it can still be sent again, and its label.
#include "notices/AvisosFalhas.h"

#include "app/Relogio.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/ItemAviso.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace AvisosFalhas {
namespace {

// These kinds are judged by the date and time of the appointment; conferir puts the others through
// the engine's rule.
bool eConsulta(const QString& tipo)
{
    return tipo == QLatin1String("lembrete") || tipo == QLatin1String("confirmacao");
}

// A mobile number as the relay compares it: its WhatsApp form without "+".
QString celularComparavel(const QString& numero)
{
    return AvisosAutomaticos::normalizarCelular(numero).remove(QLatin1Char('+'));
}

// A failure that carries a patient id is looked up by that id alone, giving one candidate or none.
// Without an id the whole patient table is scanned, and each patient whose e-mail or mobile
// matches the destination becomes a candidate.
QList<Candidato> candidatosDe(const Falha& f)
{
    QList<Candidato> r;
    QSqlQuery q;
    if (f.idPaciente > 0) {
        q.prepare(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"));
        q.addBindValue(f.idPaciente);
        if (q.exec() && q.next())
            r.append({ f.idPaciente, q.value(0).toString() });
        // Returns even when the id found no row, so a patient who was removed is not replaced by
        // another with the same contact.
        return r;
    }
    if (f.destino.isEmpty() || !q.exec(QStringLiteral("SELECT id, nome, celular, email FROM meus_pacientes")))
        return r;
    const bool porEmail = f.canal == QLatin1String("email");
    const QString celularDestino = porEmail ? QString() : celularComparavel(f.destino);
    while (q.next()) {
        // The empty check keeps a destination that normalises to nothing from matching each
        // patient without a usable number.
        const bool casa = porEmail
            ? q.value(3).toString().trimmed().compare(f.destino, Qt::CaseInsensitive) == 0
            : !celularDestino.isEmpty() && celularComparavel(q.value(2).toString()) == celularDestino;
        if (casa)
            r.append({ q.value(0).toInt(), q.value(1).toString() });
    }
    return r;
}

} // namespace

// The checks run in order and the first that fails sets the label and returns, so podeReenviar is
// set to true just at the end.
FalhaConferida conferir(const Falha& falha)
{
    FalhaConferida c;
    c.falha = falha;
    c.candidatos = candidatosDe(falha);
    if (c.candidatos.isEmpty()) {
        c.acao = QStringLiteral("Paciente não encontrado (o telefone ou e-mail mudou?). Só descartar.");
        return c;
    }
    if (eConsulta(falha.tipo)) {
        if (!falha.data.isValid()) {
            c.acao = QStringLiteral("Aviso antigo, sem a data da consulta. Só descartar.");
            return c;
        }
        // Text such as "14h30" gives 14:30. An empty or unreadable time becomes midnight, so that
        // appointment counts as past from the start of its own day.
        QTime hora = QTime::fromString(falha.horario, QStringLiteral("HH'h'mm"));
        if (!hora.isValid())
            hora = QTime(0, 0);
        const QDateTime momento(falha.data, hora);
        if (!momento.isValid() || momento <= Relogio::agora()) {
            c.acao = QStringLiteral("A consulta já passou. Só descartar.");
            // A date and time that do not form a valid moment get the same label but leave
            // descartar false.
            c.descartar = momento.isValid();
            return c;
        }
    } else if (c.candidatos.size() == 1) {
        // The engine's rule, for this patient, without the appointment.
        Falha pedido;
        // The request is filled with the id of the candidate found, since the failure itself may
        // have none. With several candidates the rule is not asked, as there is no single patient
        // to ask about.
        pedido.tipo = falha.tipo;
        pedido.canal = falha.canal;
        pedido.competencia = falha.competencia;
        pedido.idPaciente = c.candidatos.first().id;
        const QString motivo = AvisosAutomaticos::motivoParaNaoReenviar(pedido);
        if (!motivo.isEmpty()) {
            c.acao = motivo + QStringLiteral(". Só descartar.");
            c.descartar = true;
            return c;
        }
    }
    // Tested after the lasting reasons, so a notice that can just be discarded is not shown as
    // waiting.
    if (falha.canal == QLatin1String("whatsapp") && !whatsAppDisponivel()) {
        c.acao = QStringLiteral("Esperando o WhatsApp voltar.");
        return c;
    }
    // True with several candidates too: a caller must look at their number before it picks one, as
    // pedidosReenviaveis does.
    c.podeReenviar = true;
    c.acao = c.candidatos.size() == 1
        ? QStringLiteral("Pode reenviar.")
        : QStringLiteral("Pode reenviar (%1 pacientes com este contato: você escolhe).")
              .arg(c.candidatos.size());
    return c;
}

QString descricaoAviso(const Falha& f)
{
    if (f.tipo == QLatin1String("cobranca"))
        return QStringLiteral("Cobrança");
    if (f.tipo == QLatin1String("inadimplencia"))
        return QStringLiteral("Aviso de atraso");
    if (f.tipo == QLatin1String("valor_mes")) {
        // The added day makes the month a full date: "2024-05" is read as 2024-05-01 and shown as
        // "maio/2024". An empty or malformed month gives the label without brackets.
        const QDate mes
            = QDate::fromString(f.competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        return mes.isValid() ? QStringLiteral("Valor do mês (%1)")
                                   .arg(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                            .toString(mes, QStringLiteral("MMMM/yyyy")))
                             : QStringLiteral("Valor do mês");
    }
    // Any kind not handled above is labelled as a reminder.
    QString r = f.tipo == QLatin1String("confirmacao") ? QStringLiteral("Confirmação de presença")
                                                       : QStringLiteral("Lembrete de consulta");
    if (f.data.isValid())
        r += QStringLiteral(" (%1 às %2)").arg(f.data.toString(QStringLiteral("dd/MM/yyyy")), f.horario);
    return r;
}

QString estiloFaixa(const char* rgb)
{
    // One arg call fills both places marked %1, so the background and the border share the colour
    // and differ in opacity.
    return QStringLiteral("QLabel { background: rgba(%1, 0.14); border: 1px solid rgba(%1, 0.5); "
                          "border-radius: 8px; padding: 6px 10px; }")
        .arg(QLatin1String(rgb));
}

} // namespace AvisosFalhas
