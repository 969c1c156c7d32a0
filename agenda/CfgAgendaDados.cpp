/*
 * Reads and writes the weekday rows of `cfg_agenda`, turning each into a morning and an afternoon
 * period and back. Both reads share one column list and one row converter, so a weekday comes out
 * the same whether it is read alone or with the week; a failed read is logged and leaves what was
 * not read closed. Saving checks the whole week first, then upserts the seven rows inside one
 * transaction, and stops at the first problem with its text for the caller.
 */
#include "agenda/CfgAgendaDados.h"

#include "agenda/HorasAgenda.h"
#include "db/EspacoEmDisco.h"
#include "db/LeituraDireta.h"
#include "db/Transacao.h"
#include "ui/Fmt.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CfgAgendaDados {
namespace {

// Why the open period `p` (named `nome`) of `dia` cannot be kept; empty when it can.
QString problemaDoPeriodo(const Periodo& p, const QString& dia, const QString& nome)
{
    // A closed period is accepted whatever its times hold, so unfinished hours on a day off do not
    // block the save.
    if (!p.ativo)
        return {};
    const int de = HorasAgenda::minutos(p.inicio);
    const int ate = HorasAgenda::minutos(p.fim);
    // A negative number of minutes stands for a time that is missing or cannot be read.
    if (de < 0 || ate < 0)
        return QStringLiteral("%1: escolha o início e o término da %2.").arg(dia, nome);
    // Equal times are refused as well: 08h00 to 08h00 would be an open period of no length.
    if (ate <= de)
        return QStringLiteral("%1: a %2 deve terminar depois de começar.").arg(dia, nome);
    return {};
}

// expedienteDe reads columns 0 to 5 by position and lerSemana reads column 6, so a change of order
// here must be made there too. The trailing space lets a WHERE be appended.
constexpr char kColunasExpediente[] =
    "SELECT ativo_manha, inicio_manha, fim_manha, ativo_tarde, inicio_tarde, fim_tarde, nr_dia_semana FROM cfg_agenda ";

// The working hours of the row `q` is on (kColunasExpediente).
Expediente expedienteDe(const DbLocal::LeituraDireta& q)
{
    Expediente e;
    e.manha = { q.inteiro(0) != 0, q.texto(1), q.texto(2) };
    e.tarde = { q.inteiro(3) != 0, q.texto(4), q.texto(5) };
    return e;
}

void avisarFalha(const DbLocal::LeituraDireta& q)
{
    qWarning().noquote() << "[CfgAgendaDados] leitura do expediente falhou:" << q.erro();
}

} // namespace

Expediente lerExpediente(int nrDiaSemana)
{
    DbLocal::LeituraDireta q(kColunasExpediente + QByteArrayLiteral("WHERE nr_dia_semana = ? LIMIT 1"));
    q.ligar(nrDiaSemana);
    // A missing row and a failed read both end in closed periods; only the failure is logged.
    if (q.proxima())
        return expedienteDe(q);
    if (!q.ok())
        avisarFalha(q);
    return Expediente();
}

QVector<Expediente> lerSemana()
{
    QVector<Expediente> semana(7);
    DbLocal::LeituraDireta q(kColunasExpediente);
    while (q.proxima()) { // one row per weekday at most (a unique index)
        const int nr = q.inteiro(6);
        // Weekday 1 goes to index 0 and 7 to index 6. Another number in the column is skipped,
        // since it would fall outside the vector.
        if (nr >= 1 && nr <= 7)
            semana[nr - 1] = expedienteDe(q);
    }
    if (!q.ok())
        avisarFalha(q);
    return semana;
}

bool salvarSemana(const QVector<Expediente>& semana, QString* erro)
{
    const auto falhar = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (semana.size() != 7)
        return falhar(QStringLiteral("O expediente deve ter os sete dias da semana."));
    for (int i = 0; i < 7; ++i) {
        const Expediente& e = semana[i];
        const QString dia = Fmt::nomeDiaSemana(i + 1);
        QString problema = problemaDoPeriodo(e.manha, dia, QStringLiteral("manhã"));
        if (problema.isEmpty())
            problema = problemaDoPeriodo(e.tarde, dia, QStringLiteral("tarde"));
        // Compared only when both periods are open. A morning ending at 12h00 may meet an
        // afternoon starting at 12h00; one ending at 12h30 may not.
        if (problema.isEmpty() && e.manha.ativo && e.tarde.ativo
            && HorasAgenda::minutos(e.manha.fim) > HorasAgenda::minutos(e.tarde.inicio))
            problema = QStringLiteral("%1: a manhã deve terminar até o início da tarde.").arg(dia);
        if (!problema.isEmpty())
            return falhar(problema);
    }

    // Opened only after the whole week has passed the checks, so a refused week never starts a
    // transaction.
    Transacao transacao;
    if (!transacao.ativa())
        return falhar(QStringLiteral("Não foi possível gravar o expediente: ") + transacao.erro());
    // An upsert, so the weekday's other settings survive a save.
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO cfg_agenda (nr_dia_semana, dia_semana, ativo_manha, inicio_manha, fim_manha, "
        "ativo_tarde, "
        "inicio_tarde, fim_tarde) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(nr_dia_semana) DO UPDATE SET "
        "dia_semana = excluded.dia_semana, ativo_manha = excluded.ativo_manha, "
        "inicio_manha = excluded.inicio_manha, fim_manha = excluded.fim_manha, "
        "ativo_tarde = excluded.ativo_tarde, inicio_tarde = excluded.inicio_tarde, fim_tarde = "
        "excluded.fim_tarde"));
    for (int i = 0; i < 7; ++i) {
        const Expediente& e = semana[i];
        // A null text would be stored as NULL; the columns keep '' for "no time".
        const auto horario = [](const QString& h) { return h.isNull() ? QStringLiteral("") : h; };
        const QVariantList valores { i + 1, Fmt::nomeDiaSemana(i + 1), e.manha.ativo ? 1 : 0,
            horario(e.manha.inicio), horario(e.manha.fim), e.tarde.ativo ? 1 : 0, horario(e.tarde.inicio),
            horario(e.tarde.fim) };
        // Binding by position replaces the values of the previous weekday, so one prepared
        // statement serves all seven rows.
        for (int c = 0; c < valores.size(); ++c)
            q.bindValue(c, valores[c]);
        if (!q.exec()) {
            qWarning().noquote() << "[CfgAgendaDados] gravação do expediente falhou:" << q.lastError().text();
            // Returning here skips confirmar, so the weekdays already executed in this loop are
            // not confirmed either.
            return falhar(QStringLiteral("Não foi possível gravar o expediente: ")
                + EspacoEmDisco::textoDoErro(q.lastError()));
        }
    }
    return transacao.confirmar(erro);
}

} // namespace CfgAgendaDados
