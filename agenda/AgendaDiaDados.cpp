/*
 * Joins a day's agenda rows with the marks kept in `agenda_realizada`, and writes those marks,
 * closes the day and reopens it. `ler` pairs an appointment with its mark by start and patient,
 * and the `Dia` it returns feeds both the preview and the closing. `marcar` and `fecharDia` store
 * through `gravarMarca`, one mark per date and start, after checking for a paid mark there. The
 * closed state lives on the marks themselves. Each of the three changes of a day runs in one
 * transaction and commits as its last step.
 */
#include "agenda/AgendaDiaDados.h"

#include "agenda/AgendaDiaInterno.h"

#include "app/Relogio.h"
#include "db/ExecutarSql.h"
#include "db/OrdemSemAcento.h"
#include "db/Transacao.h"
#include "finance/Pagamentos.h"
#include "ui/Fmt.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace AgendaDiaDados {
namespace {

using DbLocal::executar;
using interno::falhar;
using interno::iso;
using interno::marcaNoHorario;

QList<Marca> lerMarcas(const QDate& data)
{
    QList<Marca> marcas;
    QSqlQuery q;
    q.setForwardOnly(true);
    QString erro;
    if (!executar(q,
            QStringLiteral(
                "SELECT id, horario, id_paciente, nome_paciente, id_atendimento, "
                "descricao_atendimento, tempo_atendimento, valor_atendimento, compareceu, cobrar, "
                "valor_cobrado, valor_pago, fechamento_dia, EXISTS (SELECT 1 FROM "
                "mp_pagamento_consulta c WHERE c.id_agenda_realizada = ar.id AND "
                "c.valor_aplicado > 0.001) FROM agenda_realizada ar WHERE data = ? ORDER BY horario"),
            { iso(data) }, &erro)) {
        qWarning().noquote() << "[AgendaDia] leitura das marcações falhou:" << erro;
        return marcas;
    }
    while (q.next()) {
        Marca m;
        m.id = q.value(0).toInt();
        m.horario = q.value(1).toString();
        m.idPaciente = q.value(2).toInt();
        m.nomePaciente = q.value(3).toString();
        m.idAtendimento = q.value(4).toInt();
        m.descricao = q.value(5).toString();
        m.tempo = q.value(6).toString();
        m.valorAtendimento = q.value(7).toDouble(); // NULL amounts read as 0
        // Columns left NULL by older versions count as their defaults.
        m.compareceu = q.value(8).isNull() || q.value(8).toInt() == 1;
        m.cobrar = q.value(9).isNull() || q.value(9).toInt() == 1;
        m.valorCobrado = q.value(10).toDouble();
        m.valorPago = q.value(11).toDouble();
        m.fechado = q.value(12).toInt() == 1;
        // Paid means that the mark's own amount or a single applied payment exceeds 0.001: 0.0005
        // does not count, 0.01 does. `marcaNoHorario` and `reabrirDia` use the same limit, and the
        // three must agree, or a row shown as unpaid could be refused as paid.
        m.pago = m.valorPago > 0.001 || q.value(13).toInt() == 1;
        marcas.append(m);
    }
    return marcas;
}

// Whether the mark at the appointment's start may be written over for the
// appointment's patient: never once it carries a payment.
bool podeGravarMarca(const QDate& data, const Consulta& c, QString* erro)
{
    bool ok = false;
    const Marca m = marcaNoHorario(data, c.inicio, &ok, erro);
    if (!ok)
        return false;
    // Both refusals concern a paid mark and differ in the message. An unpaid mark, even another
    // patient's, does not stop the write and is replaced by `gravarMarca`.
    if (m.id >= 0 && m.pago && m.idPaciente != c.idPaciente) {
        falhar(erro,
            QStringLiteral("Às %1 há um registro pago de %2, que não é o paciente desta consulta.")
                .arg(c.inicio, m.nomePaciente));
        return false;
    }
    if (m.id >= 0 && m.pago) {
        falhar(erro, QStringLiteral("Esta consulta já tem pagamento aplicado; a marcação não pode mudar."));
        return false;
    }
    return true;
}

// Writes the appointment's mark by (data, horario): a new row starts with no
// paid amount, an existing one keeps its id and paid amount.
bool gravarMarca(const QDate& data, const Consulta& c, bool compareceu, bool cobrar, double valorCobrado,
    int fechamento, QString* erro)
{
    // The conflict clause needs `(data, horario)` to be unique in the table. Without a charge
    // `valor_cobrado` is stored as 0 while `valor_atendimento` keeps the price: a session of 150
    // that is not charged holds 150 and 0.
    QSqlQuery q;
    return executar(q,
        QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
            "valor_cobrado, fechamento_dia) VALUES (?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(data, horario) DO "
            "UPDATE SET id_atendimento = excluded.id_atendimento, descricao_atendimento = "
            "excluded.descricao_atendimento, tempo_atendimento = excluded.tempo_atendimento, "
            "valor_atendimento = excluded.valor_atendimento, id_paciente = excluded.id_paciente, "
            "nome_paciente = excluded.nome_paciente, compareceu = excluded.compareceu, cobrar = "
            "excluded.cobrar, valor_cobrado = excluded.valor_cobrado, fechamento_dia = "
            "excluded.fechamento_dia"),
        { iso(data), c.inicio, c.idAtendimento, c.descricao, c.tempo, c.valor, c.idPaciente, c.nomePaciente,
            int(compareceu), int(cobrar), cobrar ? valorCobrado : 0.0, fechamento },
        erro);
}

} // namespace

// Has three outcomes: `*ok` false when the read failed, a default `Marca` when the time has no
// mark, and otherwise the mark with just its id, patient and paid state filled in.
Marca interno::marcaNoHorario(const QDate& data, const QString& horario, bool* ok, QString* erro)
{
    *ok = true;
    QSqlQuery q;
    if (!executar(q,
            QStringLiteral(
                "SELECT ar.id, ar.id_paciente, ar.nome_paciente, (ar.valor_pago > 0.001 OR EXISTS "
                "(SELECT 1 FROM mp_pagamento_consulta c WHERE c.id_agenda_realizada = ar.id AND "
                "c.valor_aplicado > 0.001)) FROM agenda_realizada ar WHERE data = ? AND horario = ?"),
            { iso(data), horario }, erro)) {
        *ok = false;
        return {};
    }
    Marca m;
    if (q.next()) {
        m.id = q.value(0).toInt();
        m.idPaciente = q.value(1).toInt();
        m.nomePaciente = q.value(2).toString();
        // A null `valor_pago` makes the SQL comparison null: null OR 0 stays null and reads as
        // unpaid, null OR 1 gives 1 and reads as paid.
        m.pago = q.value(3).toInt() == 1;
    }
    return m;
}

bool Linha::consulta() const
{
    const Agenda::HorarioDia::Tipo t = horario.tipo();
    return !avulsa && (t == Agenda::HorarioDia::Tipo::Consulta || t == Agenda::HorarioDia::Tipo::Encaixe);
}

QString Linha::nomePaciente() const
{
    // The recorded name wins over the agenda's; a cancelled row then shows who was cancelled. For
    // an unmarked appointment the name comes through `consultaDe`, which also works out the price
    // and so may read the database.
    if (marcada() && !marca.nomePaciente.isEmpty())
        return marca.nomePaciente;
    if (horario.tipo() == Agenda::HorarioDia::Tipo::Cancelado && !avulsa)
        return horario.excecao.nomePacienteOriginal;
    return consulta() ? consultaDe(horario).nomePaciente : horario.semanal.nomePaciente;
}

// The times come from the weekly part even for a fit-in; only patient, service and description
// switch to the exception. Callers test `consulta()` first, because a free or cancelled row would
// give its weekly part as if it were booked.
Consulta consultaDe(const Agenda::HorarioDia& h)
{
    Consulta c;
    c.inicio = h.semanal.inicio;
    c.tempo = h.semanal.tempo;
    c.fim = h.semanal.fim;
    if (h.tipo() == Agenda::HorarioDia::Tipo::Encaixe) {
        c.idPaciente = h.excecao.idPacienteSubstituto;
        c.nomePaciente = h.excecao.nomePacienteSubstituto;
        c.idAtendimento = h.excecao.idAtendimentoSubstituto;
        c.descricao = h.excecao.descricaoAtendimentoSubstituto;
    } else {
        c.idPaciente = h.semanal.idPaciente;
        c.nomePaciente = h.semanal.nomePaciente;
        c.idAtendimento = h.semanal.idAtendimento;
        c.descricao = h.semanal.descricao;
    }
    c.valor = Agenda::valorDaSessao(h);
    return c;
}

Dia ler(const QDate& data)
{
    Dia dia;
    dia.data = data;
    if (!data.isValid())
        return dia;
    dia.semAtendimento = Feriados::semAtendimento(data);
    const QList<Marca> marcas = lerMarcas(data);
    QHash<QString, int> marcaNoInicio;
    // One closed mark makes the whole day closed. The hash holds positions in `marcas`, so
    // `usadas` can tell which marks are still unplaced.
    for (int i = 0; i < marcas.size(); ++i) {
        marcaNoInicio.insert(marcas.at(i).horario, i);
        dia.fechado = dia.fechado || marcas.at(i).fechado;
    }
    QSet<int> usadas;
    for (const Agenda::HorarioDia& h : Agenda::horariosDoDia(data, interno::duracao())) {
        Linha l;
        l.horario = h;
        if (l.consulta()) {
            // The start alone does not match a mark: it must belong to the patient booked now, and
            // it goes to one row only. If patient 7 was marked at "09h00" and patient 9 holds that
            // slot now, 9's row stays unmarked and 7's mark becomes a loose row below.
            const auto achada = marcaNoInicio.constFind(h.semanal.inicio);
            if (achada != marcaNoInicio.cend() && !usadas.contains(*achada)
                && marcas.at(*achada).idPaciente == consultaDe(h).idPaciente) {
                l.marca = marcas.at(*achada);
                usadas.insert(*achada);
            }
        }
        dia.linhas.append(l);
    }
    // A mark the agenda has no appointment for (left by the phone or an older
    // version, or its appointment changed since) is still shown: it may be a
    // charge the patient owes.
    for (int i = 0; i < marcas.size(); ++i) {
        if (usadas.contains(i))
            continue;
        Linha l;
        l.avulsa = true;
        l.marca = marcas.at(i);
        l.horario.semanal.inicio = l.marca.horario;
        l.horario.semanal.tempo = l.marca.tempo;
        l.horario.semanal.fim = Fmt::somarHoras(l.marca.horario, l.marca.tempo);
        l.horario.semanal.nomePaciente = l.marca.nomePaciente;
        l.horario.semanal.idPaciente = l.marca.idPaciente;
        l.horario.semanal.descricao = l.marca.descricao;
        int pos = 0;
        // Starts compare as text, in time order thanks to two-digit hours, and `<=` puts the mark
        // after rows with the same start. Among "08h00", "09h00" and "10h00", a "09h00" mark goes
        // to position 2.
        while (pos < dia.linhas.size() && dia.linhas.at(pos).horario.semanal.inicio <= l.marca.horario)
            ++pos;
        dia.linhas.insert(pos, l);
    }
    return dia;
}

// There is no separate record of a closed day: one flagged mark is enough, and a date without
// marks reads as open.
bool diaFechado(const QDate& data)
{
    QSqlQuery q;
    return executar(q,
               QStringLiteral("SELECT COUNT(*) FROM agenda_realizada WHERE data = ? AND fechamento_dia = 1"),
               { iso(data) }, nullptr)
        && q.next() && q.value(0).toInt() > 0;
}

bool marcar(const QDate& data, const Linha& linha, Marcacao marcacao, QString* erro)
{
    if (!linha.consulta()) {
        falhar(erro, QStringLiteral("Escolha uma consulta da agenda para marcar."));
        return false;
    }
    Transacao t;
    if (!t.ativa()) {
        falhar(erro, t.erro());
        return false;
    }
    if (diaFechado(data)) {
        falhar(erro, QStringLiteral("Este dia está fechado. Reabra o dia para mudar as marcações."));
        return false;
    }
    const Consulta c = consultaDe(linha.horario);
    if (!podeGravarMarca(data, c, erro))
        return false;
    // Attendance and charge are set apart: `Compareceu` is yes and yes, `Faltou` no and no,
    // `FaltaCobrada` no and yes. `SemCobrar` drops the charge but keeps the attendance already in
    // `linha`: after `FaltaCobrada` the patient stays absent, while on an unmarked row the patient
    // counts as present.
    bool compareceu = true, cobrar = true;
    switch (marcacao) {
    case Marcacao::Compareceu:
        break;
    case Marcacao::Faltou:
        compareceu = cobrar = false;
        break;
    case Marcacao::FaltaCobrada:
        compareceu = false;
        break;
    case Marcacao::SemCobrar:
        compareceu = !linha.marcada() || linha.marca.compareceu;
        cobrar = false;
        break;
    }
    // The amount is the price worked out now, so marking again replaces an earlier unpaid amount.
    return gravarMarca(data, c, compareceu, cobrar, c.valor, 0, erro) && t.confirmar(erro);
}

// An empty text means no objection. Today is accepted, and an invalid date passes too, which is
// why `fecharDia` tests validity before calling this.
QString recusaDeDiaFuturo(const QDate& data)
{
    if (!data.isValid() || data <= Relogio::hoje())
        return QString();
    return QStringLiteral("O dia %1 ainda não chegou: só é possível fechá-lo a partir dessa data.")
        .arg(data.toString(QStringLiteral("dd/MM/yyyy")));
}

// Counts what closing would give, without writing. An unmarked appointment counts by its price,
// because `fecharDia` records it as held and charged. Loose marks can add to `cobradas` but not to
// `consultas`: an unmarked session of 150, one marked `Faltou` and a loose charge of 80 give 2
// appointments and 2 charges.
PreviaFechamento previaDoFechamento(const Dia& dia)
{
    PreviaFechamento p;
    for (const Linha& l : dia.linhas) {
        if (l.consulta())
            ++p.consultas;
        if (l.marcada())
            p.cobradas += l.marca.cobrar && l.marca.valorCobrado > 0;
        else if (l.consulta())
            p.cobradas += consultaDe(l.horario).valor > 0;
    }
    return p;
}

// The order of the steps matters: refuse shared starts, write the missing marks, flag the whole
// day, and only then apply credits, which need the day's charges recorded. A failing step returns
// before the commit.
bool fecharDia(const QDate& data, QString* erro)
{
    if (!data.isValid()) {
        falhar(erro, QStringLiteral("Data inválida."));
        return false;
    }
    // Closing charges the day's sessions: those of a day to come have not
    // been held.
    const QString futuro = recusaDeDiaFuturo(data);
    if (!futuro.isEmpty()) {
        falhar(erro, futuro);
        return false;
    }
    const Dia dia = ler(data);
    Transacao t;
    if (!t.ativa()) {
        falhar(erro, t.erro());
        return false;
    }
    // One mark per time of the day: two appointments booked at the same start
    // would have the second closing write over the first.
    QHash<QString, QString> pacienteNoInicio;
    for (const Linha& l : dia.linhas) {
        if (!l.consulta())
            continue;
        const Consulta c = consultaDe(l.horario);
        const auto anterior = pacienteNoInicio.constFind(c.inicio);
        if (anterior != pacienteNoInicio.cend()) {
            falhar(erro,
                QStringLiteral("Às %1 há duas consultas (%2 e %3). Cancele uma delas antes de fechar o dia.")
                    .arg(c.inicio, *anterior, c.nomePaciente));
            return false;
        }
        pacienteNoInicio.insert(c.inicio, c.nomePaciente);
    }
    for (const Linha& l : dia.linhas) {
        if (!l.consulta())
            continue;
        const Consulta c = consultaDe(l.horario);
        if (l.marcada())
            continue; // its mark, with the amount charged then, stays as it is
        bool ok = false;
        // An unmarked row may still have another patient's mark at its start. A paid one stops the
        // closing; an unpaid one is overwritten below.
        const Marca outra = marcaNoHorario(data, c.inicio, &ok, erro);
        if (!ok)
            return false;
        if (outra.id >= 0 && outra.pago) {
            falhar(erro,
                QStringLiteral("Às %1 há um registro pago de %2, que não é o paciente desta consulta.")
                    .arg(c.inicio, outra.nomePaciente));
            return false;
        }
        if (!gravarMarca(data, c, true, true, c.valor, 1, erro))
            return false;
    }
    // Marks made with `marcar` carry 0 and are flagged here, loose ones included; those written in
    // the loop already have 1.
    QSqlQuery fechar;
    if (!executar(fechar, QStringLiteral("UPDATE agenda_realizada SET fechamento_dia = 1 WHERE data = ?"),
            { iso(data) }, erro))
        return false;

    QSqlQuery cobrados;
    if (!executar(cobrados,
            QStringLiteral("SELECT DISTINCT id_paciente FROM agenda_realizada WHERE data = ? AND cobrar = 1 "
                           "AND valor_cobrado > 0 ORDER BY id_paciente"),
            { iso(data) }, erro))
        return false;
    // The ids are collected first, so the query is read to its end before `aplicarCreditos` runs.
    // A patient with several charges gets one call.
    QList<int> pacientes;
    while (cobrados.next())
        pacientes.append(cobrados.value(0).toInt());
    for (int idPaciente : std::as_const(pacientes))
        if (!Pagamentos::aplicarCreditos(idPaciente, erro))
            return false;
    return t.confirmar(erro);
}

// Reopening only clears the flag: the marks made by closing stay, and `marcar` can change them
// afterwards. One paid mark is enough to keep the whole day closed.
bool reabrirDia(const QDate& data, QString* erro)
{
    Transacao t;
    if (!t.ativa()) {
        falhar(erro, t.erro());
        return false;
    }
    if (!diaFechado(data)) {
        falhar(erro, QStringLiteral("Este dia não está fechado."));
        return false;
    }
    QSqlQuery q;
    // The sort expression is joined into the SQL text because a bound parameter can carry a value
    // but not an expression.
    if (!executar(q,
            QStringLiteral("SELECT ar.nome_paciente FROM agenda_realizada ar WHERE ar.data = ? AND "
                           "(ar.valor_pago > 0.001 OR EXISTS (SELECT 1 FROM mp_pagamento_consulta c WHERE "
                           "c.id_agenda_realizada = ar.id AND c.valor_aplicado > 0.001)) ORDER BY ")
                + DbLocal::ordemSemAcento(QStringLiteral("ar.nome_paciente")),
            { iso(data) }, erro))
        return false;
    QStringList pagos;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        if (!pagos.contains(nome))
            pagos.append(nome);
    }
    if (!pagos.isEmpty()) {
        falhar(erro,
            QStringLiteral("O dia não pode ser reaberto: há pagamentos aplicados às consultas de:\n")
                + pagos.join(QLatin1Char('\n'))
                + QStringLiteral("\n\nEstorne esses pagamentos antes de reabrir o dia."));
        return false;
    }
    QSqlQuery abrir;
    return executar(abrir, QStringLiteral("UPDATE agenda_realizada SET fechamento_dia = 0 WHERE data = ?"),
               { iso(data) }, erro)
        && t.confirmar(erro);
}

} // namespace AgendaDiaDados
