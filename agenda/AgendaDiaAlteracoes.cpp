/*
 * Books, cancels and moves appointments of a single date through `agenda_excecoes` rows, leaving
 * the weekly appointments as they are. A change of who comes runs as a lambda inside
 * `alterarConsultas`, which owns the transaction and passes the affected appointments to
 * `Referencias` after the commit. Within the lambda the closed-day check comes before the first
 * write. Rows with `remarcar` 1 form the rescheduling list: `enviarParaRemarcar` fills it,
 * `remarcacoes` reads it, and `remarcar` or `dispensar` settles an entry. Separate read-only
 * functions supply patients, prices and free times.
 */
#include "agenda/AgendaDiaDados.h"

#include "agenda/AgendaDiaInterno.h"

#include "db/ExecutarSql.h"
#include "db/LeituraDireta.h"
#include "db/OrdemSemAcento.h"
#include "db/Transacao.h"
#include "reminders/Referencias.h"
#include "ui/Fmt.h"

#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <utility>

// The changes that put appointments on the agenda or take them off: fit-ins,
// cancellations and the rescheduling list.
namespace AgendaDiaDados {
namespace {

using DbLocal::executar;

using interno::falhar;
using interno::iso;

// The appointments a change took off or put on the agenda.
struct Alteracao {
    QList<Referencias::Consulta> desmarcadas; // cancelled, removed, sent to rescheduling
    QList<Referencias::Consulta> marcadas; // restored, fitted in, rebooked
};

// Every change of appointments passes here: `escrever` does its writes in one
// transaction and says which appointments it took off or put on. Once the
// change is committed, those are the appointments whose server reminders are
// to be closed (`desmarcadas`) or reopened (`marcadas`).
bool alterarConsultas(const std::function<bool(Alteracao*, QString*)>& escrever, QString* erro)
{
    Transacao t;
    if (!t.ativa()) {
        falhar(erro, t.erro());
        return false;
    }
    Alteracao alteracao;
    // A false from the lambda or from the commit returns before either list is used, so no
    // reminder is closed or reopened for a change that was not stored.
    if (!escrever(&alteracao, erro) || !t.confirmar(erro))
        return false;
    // Queued, and sent later, so the agenda never waits for the server.
    if (!alteracao.desmarcadas.isEmpty())
        Referencias::encerrar(alteracao.desmarcadas, QStringLiteral("desmarcado"));
    if (!alteracao.marcadas.isEmpty())
        Referencias::reabrir(alteracao.marcadas);
    return true;
}

// True means refused, with the reason in `erro`: the reverse of the other helpers here, where
// false stops the caller.
bool recusarDiaFechado(const QDate& data, QString* erro)
{
    if (!data.isValid()) {
        falhar(erro, QStringLiteral("Data inválida."));
        return true;
    }
    if (diaFechado(data)) {
        falhar(erro, QStringLiteral("Este dia está fechado. Reabra o dia para mudar a agenda."));
        return true;
    }
    return false;
}

// Drops the patient's mark at `horario` when it carries no payment; refused
// when it does, since the ledger's applications point at it.
bool largarMarca(const QDate& data, const QString& horario, int idPaciente, QString* erro)
{
    // `ok` separates a failed read from a time without a mark; only the second lets the change go
    // on.
    bool ok = false;
    const Marca m = interno::marcaNoHorario(data, horario, &ok, erro);
    if (!ok)
        return false;
    // Another patient's mark at the same time is left as it is and does not stop the change.
    if (m.id < 0 || m.idPaciente != idPaciente)
        return true;
    if (m.pago) {
        falhar(erro, QStringLiteral("Esta consulta já tem pagamento aplicado e não pode sair da agenda."));
        return false;
    }
    QSqlQuery apagar;
    return executar(apagar, QStringLiteral("DELETE FROM agenda_realizada WHERE id = ?"), { m.id }, erro);
}

// The weekly appointment `s` cancelled on `data`; `remarcar` 1 also lists it
// for rescheduling.
bool inserirCancelamento(const QDate& data, const Agenda::HorarioSemanal& s, int remarcar, QString* erro)
{
    // The weekly start goes into the row because exceptions are matched to the day's rows by
    // start. Leaving the substitute unnamed is what makes the row a cancellation.
    QSqlQuery q;
    return executar(q,
        QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                       "id_paciente_original, nome_paciente_original, id_atendimento_original, "
                       "descricao_atendimento_original, remarcar) VALUES (?,?,?,?,?,?,?,?)"),
        { iso(data), s.inicio, s.fim, s.idPaciente, s.nomePaciente, s.idAtendimento, s.descricao, remarcar },
        erro);
}

// Takes the names, description and duration from the registers as they are now; `inicio`, `fim`
// and `valor` are left to the caller. A patient or service no longer registered is refused, since
// `tipo()` needs a substitute name to tell a fit-in from a cancellation.
bool lerEncaixe(int idPaciente, int idAtendimento, Consulta* e, QString* erro)
{
    QSqlQuery p;
    if (!executar(p, QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"), { idPaciente }, erro))
        return false;
    if (!p.next()) {
        falhar(erro, QStringLiteral("Este paciente não está mais no cadastro."));
        return false;
    }
    QSqlQuery s;
    if (!executar(s, QStringLiteral("SELECT descricao, tempo FROM meus_atendimentos WHERE id = ?"),
            { idAtendimento }, erro))
        return false;
    if (!s.next()) {
        falhar(erro, QStringLiteral("Este atendimento não está mais no cadastro."));
        return false;
    }
    e->idPaciente = idPaciente;
    e->nomePaciente = p.value(0).toString();
    e->idAtendimento = idAtendimento;
    e->descricao = s.value(0).toString();
    e->tempo = s.value(1).toString();
    return true;
}

// Puts `e` into the free or cancelled slot `alvo` of `data`.
bool escreverEncaixe(const QDate& data, const Agenda::HorarioDia& alvo, const Consulta& e, QString* erro)
{
    // Zero or a negative price is stored as 0, which makes `valorDaSessao` fall back to the agreed
    // or catalogue price.
    const double valor = e.valor > 0 ? e.valor : 0.0;
    QSqlQuery q;
    // A cancelled slot already has its exception row, so the fit-in is written into it. The
    // original patient, the times and `remarcar` stay, which lets `removerEncaixe` return the slot
    // to cancelled and keeps an entry that awaits rescheduling on the list.
    if (alvo.tipo() == Agenda::HorarioDia::Tipo::Cancelado)
        return executar(q,
            QStringLiteral("UPDATE agenda_excecoes SET id_paciente_substituto = ?, nome_paciente_substituto "
                           "= ?, id_atendimento_substituto = ?, descricao_atendimento_substituto = ?, "
                           "valor_substituto = ? WHERE id = ?"),
            { e.idPaciente, e.nomePaciente, e.idAtendimento, e.descricao, valor, alvo.excecao.id }, erro);
    // In a free slot the fit-in lasts as long as its service does.
    const QString fim = Fmt::somarHoras(alvo.semanal.inicio, e.tempo);
    // A proposal from "14h00" to "14h50" that takes a service of "01h30" is stored as ending
    // "15h30"; if the sum comes back empty, the proposal's own end is used. Original patient 0
    // records that nobody was displaced, and `removerEncaixe` relies on it to delete the row.
    return executar(q,
        QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                       "id_paciente_original, nome_paciente_original, id_atendimento_original, "
                       "descricao_atendimento_original, id_paciente_substituto, nome_paciente_substituto, "
                       "id_atendimento_substituto, descricao_atendimento_substituto, valor_substituto) "
                       "VALUES (?,?,?,0,'',0,'',?,?,?,?,?)"),
        { iso(data), alvo.semanal.inicio, fim.isEmpty() ? alvo.semanal.fim : fim, e.idPaciente,
            e.nomePaciente, e.idAtendimento, e.descricao, valor },
        erro);
}

bool vaga(const Agenda::HorarioDia& h)
{
    return h.tipo() == Agenda::HorarioDia::Tipo::Livre || h.tipo() == Agenda::HorarioDia::Tipo::Cancelado;
}

} // namespace

QList<QPair<int, QString>> pacientesAtivos()
{
    // A register of tens of thousands: read as stored, without a value made
    // per column, and sorted here, far faster than SQLite folds and sorts.
    DbLocal::LeituraDireta q(
        "SELECT id, nome FROM meus_pacientes WHERE estado IS NULL OR estado = '' OR estado = 'Ativo'");
    // Both grow by one entry per row and must keep the same positions, since `emOrdem` arranges
    // the first by the keys held in the second.
    QList<QPair<int, QString>> lidos;
    DbLocal::OrdenacaoSemAcento ordenacao;
    while (q.proxima()) {
        lidos.append({ q.inteiro(0), q.texto(1) });
        ordenacao.acrescentar(q.bytes(1));
    }
    // The loop ends alike at the last row and on an error, so the state is checked afterwards.
    // After an error the result is empty, not partial.
    if (!q.ok()) {
        qWarning().noquote() << "[AgendaDia] leitura dos pacientes falhou:" << q.erro();
        return {};
    }
    return ordenacao.emOrdem(std::move(lidos));
}

// Prices a fit-in that does not exist yet by building one in memory. Exception id 0 with a
// non-empty substitute name makes `tipo()` give `Encaixe`; the "-" serves just that test.
// `valorSubstituto` stays 0, so with 100 agreed earlier for this patient and service and 130 in
// the catalogue, the result is 100.
double valorProposto(int idPaciente, int idAtendimento)
{
    Agenda::HorarioDia h;
    h.excecao.id = 0;
    h.excecao.nomePacienteSubstituto = QStringLiteral("-");
    h.excecao.idPacienteSubstituto = idPaciente;
    h.excecao.idAtendimentoSubstituto = idAtendimento;
    return Agenda::valorDaSessao(h);
}

bool encaixar(
    const QDate& data, const Linha& linha, int idPaciente, int idAtendimento, double valor, QString* erro)
{
    if (linha.avulsa || !vaga(linha.horario)) {
        falhar(erro, QStringLiteral("O encaixe só pode ir para um horário livre ou cancelado."));
        return false;
    }
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            if (recusarDiaFechado(data, e))
                return false;
            Consulta encaixe;
            if (!lerEncaixe(idPaciente, idAtendimento, &encaixe, e))
                return false;
            encaixe.valor = valor;
            if (!escreverEncaixe(data, linha.horario, encaixe, e))
                return false;
            a->marcadas.append({ idPaciente, data, linha.horario.semanal.inicio });
            return true;
        },
        erro);
}

// A fit-in is not accepted here: it is undone by changing its own exception row, in
// `removerEncaixe`, not by adding one.
bool cancelar(const QDate& data, const Linha& linha, QString* erro)
{
    if (linha.avulsa || linha.horario.tipo() != Agenda::HorarioDia::Tipo::Consulta) {
        falhar(erro, QStringLiteral("Escolha uma consulta semanal para cancelar."));
        return false;
    }
    const Agenda::HorarioSemanal& s = linha.horario.semanal;
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            // The mark goes together with the appointment: left behind, `ler` would show it as a
            // loose row. Testing the closed day first keeps a closed day's marks untouched.
            if (recusarDiaFechado(data, e) || !largarMarca(data, s.inicio, s.idPaciente, e))
                return false;
            if (!inserirCancelamento(data, s, 0, e))
                return false;
            a->desmarcadas.append({ s.idPaciente, data, s.inicio });
            return true;
        },
        erro);
}

// Deleting the exception makes the weekly appointment show again on the date, and takes it off the
// rescheduling list if it was there. An original patient below 1 means there is nobody to bring
// back.
bool restaurar(const QDate& data, const Linha& linha, QString* erro)
{
    const Agenda::Excecao& ex = linha.horario.excecao;
    if (linha.avulsa || linha.horario.tipo() != Agenda::HorarioDia::Tipo::Cancelado
        || ex.idPacienteOriginal < 1) {
        falhar(erro, QStringLiteral("Escolha uma consulta cancelada para restaurar."));
        return false;
    }
    // State 2 means the patient was given a fit-in at another time, so restoring this one would
    // book the session twice. States 0, 1 and 3 can still be restored.
    if (ex.remarcar == 2) {
        falhar(erro, QStringLiteral("Esta consulta já foi remarcada para %1.").arg(ex.remarcadaPara));
        return false;
    }
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            if (recusarDiaFechado(data, e))
                return false;
            QSqlQuery q;
            if (!executar(q, QStringLiteral("DELETE FROM agenda_excecoes WHERE id = ?"), { ex.id }, e))
                return false;
            a->marcadas.append({ ex.idPacienteOriginal, data, ex.inicio });
            return true;
        },
        erro);
}

bool removerEncaixe(const QDate& data, const Linha& linha, QString* erro)
{
    const Agenda::Excecao& ex = linha.horario.excecao;
    if (linha.avulsa || linha.horario.tipo() != Agenda::HorarioDia::Tipo::Encaixe) {
        falhar(erro, QStringLiteral("Escolha um encaixe para remover."));
        return false;
    }
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            if (recusarDiaFechado(data, e) || !largarMarca(data, ex.inicio, ex.idPacienteSubstituto, e))
                return false;
            QSqlQuery q;
            // Without an original patient the exception exists just for the fit-in, and deleting
            // it frees the slot. With one, say patient 7 cancelled and patient 9 fitted in, only
            // 9's columns are cleared: the empty name makes the row a cancellation of 7 again,
            // while deleting it would put 7 back on the agenda.
            const bool ok = ex.idPacienteOriginal < 1
                ? executar(q, QStringLiteral("DELETE FROM agenda_excecoes WHERE id = ?"), { ex.id }, e)
                : executar(q,
                    QStringLiteral(
                        "UPDATE agenda_excecoes SET id_paciente_substituto = 0, "
                        "nome_paciente_substituto = '', id_atendimento_substituto = 0, "
                        "descricao_atendimento_substituto = '', valor_substituto = 0 WHERE id = ?"),
                    { ex.id }, e);
            if (!ok)
                return false;
            a->desmarcadas.append({ ex.idPacienteSubstituto, data, ex.inicio });
            return true;
        },
        erro);
}

// Takes the day's unmarked appointments off the agenda and lists them for rescheduling, stopping
// before the commit if one fails. Marked ones stay, since what happened in them is already
// recorded.
bool enviarParaRemarcar(const QDate& data, QString* erro)
{
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            if (recusarDiaFechado(data, e))
                return false;
            // The range expression keeps the `Dia` returned by `ler` alive for the whole loop. Its
            // rows were read before the first write, so the changes below do not alter what is
            // being walked.
            for (const Linha& l : ler(data).linhas) {
                if (!l.consulta() || l.marcada())
                    continue;
                const Consulta c = consultaDe(l.horario);
                QSqlQuery q;
                bool ok = false;
                if (l.horario.tipo() == Agenda::HorarioDia::Tipo::Consulta) {
                    ok = inserirCancelamento(data, l.horario.semanal, 1, e);
                } else {
                    // A fit-in becomes the appointment to rebook: its patient is
                    // the one the list shows.
                    ok = executar(q,
                        QStringLiteral("UPDATE agenda_excecoes SET id_paciente_original = ?, "
                                       "nome_paciente_original = ?, id_atendimento_original = ?, "
                                       "descricao_atendimento_original = ?, id_paciente_substituto = 0, "
                                       "nome_paciente_substituto = '', id_atendimento_substituto = 0, "
                                       "descricao_atendimento_substituto = '', valor_substituto = 0, "
                                       "remarcar = 1 WHERE id = ?"),
                        { c.idPaciente, c.nomePaciente, c.idAtendimento, c.descricao, l.horario.excecao.id },
                        e);
                }
                if (!ok)
                    return false;
                a->desmarcadas.append({ c.idPaciente, data, c.inicio });
            }
            // `desmarcadas` doubles as the count of work done: on a day whose appointments are all
            // marked it is empty, and the caller gets a reason instead of a success that changed
            // nothing.
            if (a->desmarcadas.isEmpty()) {
                falhar(e, QStringLiteral("Não há consultas a remarcar neste dia."));
                return false;
            }
            return true;
        },
        erro);
}

// Looks at seven dates, `hoje` included. The holiday test comes first, so the agenda is read just
// for days without service.
QList<DiaSemAtendimento> diasSemAtendimentoComConsultas(const QDate& hoje)
{
    QList<DiaSemAtendimento> dias;
    for (int i = 0; i <= 6; ++i) {
        const QDate d = hoje.addDays(i);
        const Feriados::SemAtendimento sem = Feriados::semAtendimento(d);
        if (!sem.sim)
            continue;
        int consultas = 0;
        for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(d, interno::duracao())) {
            const Agenda::HorarioDia::Tipo t = h.tipo();
            // The comparison adds 1 or 0: two weekly appointments, one fit-in, one cancelled slot
            // and four free ones count 3.
            consultas += t == Agenda::HorarioDia::Tipo::Consulta || t == Agenda::HorarioDia::Tipo::Encaixe;
        }
        if (consultas > 0)
            dias.append({ d, sem.motivo, consultas });
    }
    return dias;
}

QList<Remarcacao> remarcacoes()
{
    QList<Remarcacao> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    QString erro;
    // Both sort columns are text, and year-first dates and two-digit hours sort in time order as
    // text. A failed read is logged and returns an empty list.
    if (!executar(q,
            QStringLiteral(
                "SELECT id, data, inicio_atendimento, id_paciente_original, nome_paciente_original, "
                "id_atendimento_original, descricao_atendimento_original FROM agenda_excecoes "
                "WHERE remarcar = 1 ORDER BY data, inicio_atendimento"),
            {}, &erro)) {
        qWarning().noquote() << "[AgendaDia] leitura da lista de remarcação falhou:" << erro;
        return lista;
    }
    while (q.next())
        lista.append({ q.value(0).toInt(), QDate::fromString(q.value(1).toString(), Qt::ISODate),
            q.value(2).toString(), q.value(3).toInt(), q.value(4).toString(), q.value(5).toInt(),
            q.value(6).toString() });
    return lista;
}

// Offers the starts that `remarcar` accepts, by the same tests. Each start is listed once even if
// several rows share it, because `remarcar` looks its row up by start alone.
QStringList horariosLivres(const QDate& data)
{
    QStringList livres;
    if (!data.isValid() || diaFechado(data) || Feriados::semAtendimento(data).sim)
        return livres;
    for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(data, interno::duracao()))
        if (vaga(h) && !livres.contains(h.semanal.inicio))
            livres.append(h.semanal.inicio);
    return livres;
}

// Rebooks a listed appointment as a fit-in. The entry, the date and the slot are tested again
// inside the transaction, since they may have changed after the caller read them.
bool remarcar(int idExcecao, const QDate& data, const QString& inicio, QString* erro)
{
    return alterarConsultas(
        [&](Alteracao* a, QString* e) {
            QSqlQuery q;
            if (!executar(q,
                    QStringLiteral(
                        "SELECT id_paciente_original, id_atendimento_original FROM agenda_excecoes "
                        "WHERE id = ? AND remarcar = 1"),
                    { idExcecao }, e))
                return false;
            if (!q.next()) {
                falhar(e, QStringLiteral("Esta consulta não está mais na lista de remarcação."));
                return false;
            }
            if (recusarDiaFechado(data, e))
                return false;
            if (Feriados::semAtendimento(data).sim) {
                falhar(e,
                    QStringLiteral("Não há atendimento em %1.")
                        .arg(data.toString(QStringLiteral("dd/MM/yyyy"))));
                return false;
            }
            const QList<Agenda::HorarioDia> horarios = Agenda::horariosDoDia(data, interno::duracao());
            const Agenda::HorarioDia* alvo = nullptr;
            // `alvo` points into `horarios`, so that list must outlive its use below. A booked row
            // with the same start is passed over and does not hide an open one.
            for (const Agenda::HorarioDia& h : horarios)
                if (h.semanal.inicio == inicio && vaga(h)) {
                    alvo = &h;
                    break;
                }
            if (!alvo) {
                falhar(e, QStringLiteral("O horário %1 não está livre nesse dia.").arg(inicio));
                return false;
            }
            Consulta encaixe;
            if (!lerEncaixe(q.value(0).toInt(), q.value(1).toInt(), &encaixe, e)
                || !escreverEncaixe(data, *alvo, encaixe, e))
                return false;
            // The old row remains a cancellation and changes state only after the fit-in is
            // written. State 2 takes it off the list and makes `restaurar` refuse it, quoting the
            // text in `remarcada_para`.
            QSqlQuery feito;
            if (!executar(feito,
                    QStringLiteral(
                        "UPDATE agenda_excecoes SET remarcar = 2, remarcada_para = ? WHERE id = ?"),
                    { QStringLiteral("%1 às %2").arg(data.toString(QStringLiteral("dd/MM/yyyy")), inicio),
                        idExcecao },
                    e))
                return false;
            // Only the new appointment is reported; `enviarParaRemarcar` reports the old one when
            // it lists it.
            a->marcadas.append({ encaixe.idPaciente, data, inicio });
            return true;
        },
        erro);
}

// The exception stays with state 3, so the date remains cancelled. No appointment is taken off or
// put on, hence no call to `alterarConsultas`.
bool dispensar(int idExcecao, QString* erro)
{
    QSqlQuery q;
    if (!executar(q, QStringLiteral("UPDATE agenda_excecoes SET remarcar = 3 WHERE id = ? AND remarcar = 1"),
            { idExcecao }, erro))
        return false;
    // The `remarcar = 1` condition makes the update its own check: an entry already rescheduled,
    // dismissed or deleted changes 0 rows and is refused.
    if (q.numRowsAffected() != 1) {
        falhar(erro, QStringLiteral("Esta consulta não está mais na lista de remarcação."));
        return false;
    }
    return true;
}

} // namespace AgendaDiaDados
