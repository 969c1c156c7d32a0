/*
 * Checks, writes and reads the weekly appointments in SQL, and works out on which dates a
 * fortnightly one falls. salvar and excluir follow the same path: open a Transacao, look up what
 * the change depends on, write the row, let atualizarMarcas recompute the marks from the rows that
 * remain, and confirm last, so an early return leaves without confirming. Before writing, salvar
 * also passes the time through dentroDoExpediente and sobreposto, which compare minutes from
 * midnight. No column says that an appointment is fortnightly: a valid data_referencia does, and
 * its on-weeks lie a multiple of 14 days from that date.
 */
#include "agenda/AgendaSemanalDados.h"

#include "agenda/CfgAgendaDados.h"
#include "agenda/HorasAgenda.h"
#include "db/EspacoEmDisco.h"
#include "db/Transacao.h"
#include "ui/Fmt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaSemanalDados {
namespace {

// lerLinha reads these columns by position, so the order here and the indexes there must change
// together.
const QString kColunas = QStringLiteral(
    "id, dia_da_semana, id_atendimento, descricao_atendimento, tempo_atendimento, inicio_atendimento, "
    "fim_atendimento, COALESCE(valor_atendimento, 0), data_referencia, id_paciente, nome_paciente");

Agenda::HorarioSemanal lerLinha(const QSqlQuery& q)
{
    Agenda::HorarioSemanal h;
    h.id = q.value(0).toInt();
    h.diaDaSemana = q.value(1).toInt();
    h.idAtendimento = q.value(2).toInt();
    h.descricao = q.value(3).toString();
    h.tempo = q.value(4).toString();
    h.inicio = q.value(5).toString();
    h.fim = q.value(6).toString();
    h.valor = q.value(7).toDouble();
    h.dataReferencia = q.value(8).toString();
    h.idPaciente = q.value(9).toInt();
    h.nomePaciente = q.value(10).toString();
    return h;
}

// The result is false in every case, so a caller can refuse in a single return statement. `erro`
// may be null when the reason is not wanted.
bool falhar(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
    return false;
}

// The log gets the driver's own text, while `erro` gets the wording that EspacoEmDisco gives for
// the same error.
bool falhaBanco(QString* erro, const QSqlQuery& q)
{
    qWarning().noquote() << "[AgendaSemanal] gravação falhou:" << q.lastError().text();
    return falhar(erro,
        QStringLiteral("Não foi possível gravar a agenda semanal: ")
            + EspacoEmDisco::textoDoErro(q.lastError()));
}

QString textoPeriodo(const CfgAgendaDados::Periodo& p)
{
    return QStringLiteral("%1 às %2").arg(p.inicio, p.fim);
}

// Whether [inicio, fim) lies inside an open working period of the weekday.
bool dentroDoExpediente(int diaDaSemana, int inicio, int fim, QString* expediente)
{
    const CfgAgendaDados::Expediente e = CfgAgendaDados::lerExpediente(diaDaSemana);
    QStringList abertos;
    bool cabe = false;
    // The appointment has to fit inside one period and may not run from the morning into the
    // afternoon. With a morning of 08h00 to 12h00 (480 to 720), 50 minutes from 11h30 would end at
    // 740 and do not fit, whatever the afternoon is.
    for (const CfgAgendaDados::Periodo& p : { e.manha, e.tarde }) {
        const int de = HorasAgenda::minutos(p.inicio);
        const int ate = HorasAgenda::minutos(p.fim);
        // A period that is switched off, has an unreadable start or does not end after its start
        // counts as closed. The second comparison also drops an unreadable end, because that comes
        // back negative.
        if (!p.ativo || de < 0 || ate <= de)
            continue;
        abertos << textoPeriodo(p);
        cabe = cabe || (inicio >= de && fim <= ate);
    }
    *expediente = abertos.isEmpty() ? QStringLiteral("sem expediente") : abertos.join(QStringLiteral(" e "));
    return cabe;
}

// Two fortnightly appointments whose on-weeks alternate never meet.
bool semanasAlternadas(const Agenda::HorarioSemanal& a, const Agenda::HorarioSemanal& b)
{
    if (!quatorzenal(a) || !quatorzenal(b))
        return false;
    // Reference dates on the same weekday lie whole weeks apart, so the remainder tells whether
    // the on-weeks coincide: 21 days leave 7 and the two never meet, 28 days leave 0 and they do.
    // Only zero is tested, so it does not matter which date comes first.
    const qint64 dias = QDate::fromString(a.dataReferencia, Qt::ISODate)
                            .daysTo(QDate::fromString(b.dataReferencia, Qt::ISODate));
    return dias % 14 != 0;
}

// The other appointment of the weekday that `h` (from `inicio` to `fim`
// minutes) would overlap; `id` -1 when none.
Agenda::HorarioSemanal sobreposto(const Agenda::HorarioSemanal& h, int inicio, int fim, bool* ok)
{
    QSqlQuery q;
    // An altered appointment is left out of its own comparison, or it would clash with the time it
    // already holds. A new one has an id below 0 and is compared with the whole weekday.
    q.prepare(
        QStringLiteral("SELECT %1 FROM agenda_semanal WHERE dia_da_semana = ? AND id <> ?").arg(kColunas));
    q.addBindValue(h.diaDaSemana);
    q.addBindValue(h.id);
    *ok = q.exec();
    while (*ok && q.next()) {
        const Agenda::HorarioSemanal outro = lerLinha(q);
        const int de = HorasAgenda::minutos(outro.inicio);
        const int ate = HorasAgenda::minutos(outro.fim);
        if (de < 0 || ate < 0 || semanasAlternadas(h, outro))
            continue;
        // The ends are exclusive, so appointments may follow each other directly: 09h00 to 10h00
        // after 08h00 to 09h00 asks whether 540 < 540, which is false.
        if (inicio < ate && de < fim)
            return outro;
    }
    return {};
}

// Brings the two marks of a patient and a service up to date with the weekly
// rows that remain.
bool atualizarMarcas(int idPaciente, int idAtendimento, QString* erro)
{
    // Each mark is computed from the rows present, not switched on or off, so the same call serves
    // a booking, an alteration and a deletion. It must run after the row is written and inside the
    // same transaction: EXISTS then sees the change, and the row and its marks are committed
    // together.
    QSqlQuery p;
    p.prepare(QStringLiteral(
        "UPDATE meus_pacientes SET pode_excluir = CASE WHEN EXISTS "
        "(SELECT 1 FROM agenda_semanal WHERE id_paciente = ?) THEN 2 ELSE 1 END WHERE id = ?"));
    p.addBindValue(idPaciente);
    p.addBindValue(idPaciente);
    if (!p.exec())
        return falhaBanco(erro, p);
    QSqlQuery s;
    s.prepare(QStringLiteral(
        "UPDATE meus_atendimentos SET em_uso = CASE WHEN EXISTS "
        "(SELECT 1 FROM agenda_semanal WHERE id_atendimento = ?) THEN 1 ELSE 0 END WHERE id = ?"));
    s.addBindValue(idAtendimento);
    s.addBindValue(idAtendimento);
    if (!s.exec())
        return falhaBanco(erro, s);
    return true;
}

} // namespace

QList<Servico> servicosAtivos()
{
    QList<Servico> lista;
    QSqlQuery q(
        QStringLiteral("SELECT id, descricao, tempo, COALESCE(valor, 0), periodico FROM meus_atendimentos "
                       "WHERE ativo = 1 ORDER BY descricao, id"));
    while (q.next())
        lista.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toDouble(), q.value(4).toString() });
    // Checked after the loop, so one test reports both a query that did not run and a fetch that
    // broke off.
    if (q.lastError().isValid())
        qWarning().noquote() << "[AgendaSemanal] leitura dos atendimentos falhou:" << q.lastError().text();
    return lista;
}

QList<Agenda::HorarioSemanal> listar(int idPaciente)
{
    QList<Agenda::HorarioSemanal> lista;
    QSqlQuery q;
    // Starts are "HHhMM" text with a two-digit hour, so text order is time order. The id settles
    // ties, as between two fortnightly appointments that share a time.
    q.prepare(QStringLiteral("SELECT %1 FROM agenda_semanal WHERE id_paciente = ? "
                             "ORDER BY dia_da_semana, inicio_atendimento, id")
                  .arg(kColunas));
    q.addBindValue(idPaciente);
    if (!q.exec()) {
        qWarning().noquote() << "[AgendaSemanal] leitura falhou:" << q.lastError().text();
        return lista;
    }
    while (q.next())
        lista.append(lerLinha(q));
    return lista;
}

bool quatorzenal(const Agenda::HorarioSemanal& h)
{
    return QDate::fromString(h.dataReferencia, Qt::ISODate).isValid();
}

QDate proximaData(const Agenda::HorarioSemanal& h, const QDate& desde)
{
    // Takes the first matching weekday and moves it a week on when it is an off-week. If the
    // reference lies 21 days before that weekday, 21 % 14 is 7, so the answer is the date 28 days
    // after the reference.
    QDate dia = referenciaQuatorzenal(h.diaDaSemana, desde, false);
    if (quatorzenal(h) && QDate::fromString(h.dataReferencia, Qt::ISODate).daysTo(dia) % 14 != 0)
        dia = dia.addDays(7);
    return dia;
}

QString textoFrequencia(const Agenda::HorarioSemanal& h, const QDate& hoje)
{
    if (!quatorzenal(h))
        return QStringLiteral("Semanal");
    return QStringLiteral("Quatorzenal (próxima: %1)")
        .arg(proximaData(h, hoje).toString(QStringLiteral("dd/MM/yyyy")));
}

QDate referenciaQuatorzenal(int diaDaSemana, const QDate& hoje, bool proximaSemana)
{
    // Adding 7 keeps the remainder from going negative. From a Thursday (5) to a Monday (2) it is
    // (2 - 5 + 7) % 7 = 4 days; when the weekday is today's, the result is 0 and today itself is
    // returned.
    const int adiante = (diaDaSemana - Agenda::nrDiaSemana(hoje) + 7) % 7;
    return hoje.addDays(adiante + (proximaSemana ? 7 : 0));
}

bool salvar(Agenda::HorarioSemanal& h, QString* erro)
{
    // Opened before the lookups so that the checks and the write belong to the same transaction.
    Transacao transacao;
    if (!transacao.ativa())
        return falhar(erro, QStringLiteral("Não foi possível gravar a agenda semanal: ") + transacao.erro());

    QSqlQuery paciente;
    paciente.prepare(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"));
    paciente.addBindValue(h.idPaciente);
    if (!paciente.exec())
        return falhaBanco(erro, paciente);
    if (!paciente.next())
        return falhar(erro, QStringLiteral("Este paciente não está mais no cadastro. Nada foi gravado."));

    QSqlQuery servico;
    servico.prepare(QStringLiteral("SELECT descricao, tempo FROM meus_atendimentos WHERE id = ?"));
    servico.addBindValue(h.idAtendimento);
    if (!servico.exec())
        return falhaBanco(erro, servico);
    if (!servico.next())
        return falhar(erro,
            QStringLiteral(
                "O atendimento escolhido não está mais no cadastro. Escolha outro; nada foi gravado."));
    // The duration comes from the service as it stands in the table now, not from `h`. Altering an
    // old appointment therefore also takes over a duration changed since it was booked.
    const int duracao = HorasAgenda::minutos(servico.value(1).toString());
    if (duracao <= 0)
        return falhar(erro,
            QStringLiteral(
                "O atendimento escolhido não tem uma duração válida. Corrija-o em Meus Atendimentos."));

    const int inicio = HorasAgenda::minutos(h.inicio);
    if (inicio < 0)
        return falhar(erro, QStringLiteral("Escolha o horário de início."));
    // A start of 08h30 (510) and a duration of 00h50 give 560, kept as 09h20. The fields below are
    // filled before the remaining checks because the refusal text shows `h.fim` and sobreposto
    // reads the reference date, so a refused `h` may already carry them.
    const int fim = inicio + duracao;
    h.nomePaciente = paciente.value(0).toString();
    h.descricao = servico.value(0).toString();
    h.tempo = servico.value(1).toString();
    h.fim = Fmt::minutosParaHoras(fim);
    if (!quatorzenal(h))
        h.dataReferencia = QStringLiteral(""); // '' as the column keeps it, not NULL

    QString expediente;
    if (!dentroDoExpediente(h.diaDaSemana, inicio, fim, &expediente))
        return falhar(erro,
            QStringLiteral("O horário de %1 a %2 fica fora do expediente de %3 (%4). "
                           "Ajuste o horário ou o expediente da agenda.")
                .arg(h.inicio, h.fim, Fmt::nomeDiaSemana(h.diaDaSemana), expediente));

    bool ok = false;
    const Agenda::HorarioSemanal outro = sobreposto(h, inicio, fim, &ok);
    if (!ok)
        return falhar(erro, QStringLiteral("Não foi possível conferir os horários da agenda semanal."));
    if (outro.id >= 0)
        return falhar(erro,
            QStringLiteral("Este horário se sobrepõe ao agendamento de %1 (%2, %3 às %4). Nada foi gravado.")
                .arg(outro.nomePaciente, Fmt::nomeDiaSemana(outro.diaDaSemana), outro.inicio, outro.fim));

    // Starts equal to the chosen service, so a new booking has no second service to update further
    // down.
    int atendimentoAnterior = h.idAtendimento;
    QSqlQuery grava;
    if (h.id < 0) {
        grava.prepare(QStringLiteral("INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                                     "descricao_atendimento, tempo_atendimento, "
                                     "inicio_atendimento, fim_atendimento, valor_atendimento, "
                                     "data_referencia, id_paciente, nome_paciente) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    } else {
        // The previous service must be read before the UPDATE overwrites it. The patient is part
        // of the search, so an id that belongs to another patient is refused just like a deleted
        // one.
        QSqlQuery antes;
        antes.prepare(
            QStringLiteral("SELECT id_atendimento FROM agenda_semanal WHERE id = ? AND id_paciente = ?"));
        antes.addBindValue(h.id);
        antes.addBindValue(h.idPaciente);
        if (!antes.exec())
            return falhaBanco(erro, antes);
        if (!antes.next())
            return falhar(erro, QStringLiteral("Este agendamento não existe mais. Nada foi gravado."));
        atendimentoAnterior = antes.value(0).toInt();
        grava.prepare(QStringLiteral(
            "UPDATE agenda_semanal SET dia_da_semana = ?, id_atendimento = ?, descricao_atendimento = ?, "
            "tempo_atendimento = ?, inicio_atendimento = ?, fim_atendimento = ?, valor_atendimento = ?, "
            "data_referencia = ?, id_paciente = ?, nome_paciente = ? WHERE id = ?"));
    }
    // The INSERT and the UPDATE name their columns in this same order, so one list serves both.
    // The UPDATE has one more placeholder, the id in its WHERE, which has to be bound last.
    for (const QVariant& v : { QVariant(h.diaDaSemana), QVariant(h.idAtendimento), QVariant(h.descricao),
             QVariant(h.tempo), QVariant(h.inicio), QVariant(h.fim), QVariant(h.valor),
             QVariant(h.dataReferencia), QVariant(h.idPaciente), QVariant(h.nomePaciente) })
        grava.addBindValue(v);
    if (h.id >= 0)
        grava.addBindValue(h.id);
    if (!grava.exec())
        return falhaBanco(erro, grava);
    const int id = h.id >= 0 ? h.id : grava.lastInsertId().toInt();

    if (!atualizarMarcas(h.idPaciente, h.idAtendimento, erro))
        return false;
    // An alteration that changes the service may have taken the old one's last appointment, so its
    // mark is recomputed as well.
    if (atendimentoAnterior != h.idAtendimento && !atualizarMarcas(h.idPaciente, atendimentoAnterior, erro))
        return false;
    if (!transacao.confirmar(erro))
        return false;
    // Set only after the confirmation: a booking that fails keeps its id below 0, and trying again
    // inserts it instead of looking for a row that was not stored.
    h.id = id;
    return true;
}

bool excluir(int id, QString* erro)
{
    Transacao transacao;
    if (!transacao.ativa())
        return falhar(erro, QStringLiteral("Não foi possível gravar a agenda semanal: ") + transacao.erro());
    // Read before the deletion, because afterwards no row tells which patient and service need
    // their marks recomputed.
    QSqlQuery antes;
    antes.prepare(QStringLiteral("SELECT id_paciente, id_atendimento FROM agenda_semanal WHERE id = ?"));
    antes.addBindValue(id);
    if (!antes.exec())
        return falhaBanco(erro, antes);
    if (!antes.next())
        return falhar(erro, QStringLiteral("Este agendamento não existe mais."));
    const int idPaciente = antes.value(0).toInt();
    const int idAtendimento = antes.value(1).toInt();

    QSqlQuery apaga;
    apaga.prepare(QStringLiteral("DELETE FROM agenda_semanal WHERE id = ?"));
    apaga.addBindValue(id);
    if (!apaga.exec())
        return falhaBanco(erro, apaga);
    if (!atualizarMarcas(idPaciente, idAtendimento, erro))
        return false;
    return transacao.confirmar(erro);
}

} // namespace AgendaSemanalDados
