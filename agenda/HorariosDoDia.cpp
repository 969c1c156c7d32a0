#include "agenda/Agenda.h"

#include "agenda/CfgAgendaDados.h"
#include "agenda/HorasAgenda.h"
#include "ui/Fmt.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace Agenda {
namespace {

constexpr int kPassoProposta = 15; // minutes between two free proposals

// A stretch of the day in minutes, [inicio, fim); empty when the stored times
// cannot be read, and then it neither blocks nor is blocked.
struct Intervalo {
    int inicio = -1;
    int fim = -1;

    bool valido() const { return inicio >= 0 && fim > inicio; }
    bool sobrepoe(const Intervalo& outro) const
    {
        return valido() && outro.valido() && inicio < outro.fim && outro.inicio < fim;
    }
};

Intervalo intervalo(const QString& inicio, const QString& fim)
{
    return { HorasAgenda::minutos(inicio), HorasAgenda::minutos(fim) };
}

void avisarFalha(const char* oQue, const QSqlQuery& q)
{
    qWarning().noquote() << "[Agenda] leitura" << oQue << "falhou:" << q.lastError().text();
}

const QString kColunasSemanais = QStringLiteral(
    "SELECT id, id_atendimento, descricao_atendimento, tempo_atendimento, inicio_atendimento, fim_atendimento, "
    "valor_atendimento, data_referencia, id_paciente, nome_paciente, dia_da_semana FROM agenda_semanal ");

// The weekly rows `q` selects (kColunasSemanais), in its order.
QList<HorarioSemanal> lerSemanais(QSqlQuery& q)
{
    QList<HorarioSemanal> lista;
    if (!q.exec()) {
        avisarFalha("da agenda semanal", q);
        return lista;
    }
    while (q.next()) {
        HorarioSemanal s;
        s.id = q.value(0).toInt();
        s.idAtendimento = q.value(1).toInt();
        s.descricao = q.value(2).toString();
        s.tempo = q.value(3).toString();
        s.inicio = q.value(4).toString();
        s.fim = q.value(5).toString();
        s.valor = q.value(6).toDouble(); // NULL reads as 0: no price agreed
        s.dataReferencia = q.value(7).toString();
        s.idPaciente = q.value(8).toInt();
        s.nomePaciente = q.value(9).toString();
        s.diaDaSemana = q.value(10).toInt();
        lista.append(s);
    }
    return lista;
}

const QString kColunasExcecoes = QStringLiteral(
    "SELECT id, inicio_atendimento, fim_atendimento, id_paciente_original, nome_paciente_original, "
    "id_atendimento_original, descricao_atendimento_original, id_paciente_substituto, nome_paciente_substituto, "
    "id_atendimento_substituto, descricao_atendimento_substituto, valor_substituto, remarcar, remarcada_para, data "
    "FROM agenda_excecoes ");

// The exceptions `q` selects (kColunasExcecoes), by their stored date, each
// date's in the query's order.
QHash<QString, QList<Excecao>> lerExcecoes(QSqlQuery& q)
{
    QHash<QString, QList<Excecao>> porData;
    if (!q.exec()) {
        avisarFalha("das exceções", q);
        return porData;
    }
    while (q.next()) {
        Excecao e;
        e.id = q.value(0).toInt();
        e.inicio = q.value(1).toString();
        e.fim = q.value(2).toString();
        e.idPacienteOriginal = q.value(3).toInt();
        e.nomePacienteOriginal = q.value(4).toString();
        e.idAtendimentoOriginal = q.value(5).toInt();
        e.descricaoAtendimentoOriginal = q.value(6).toString();
        e.idPacienteSubstituto = q.value(7).toInt();
        e.nomePacienteSubstituto = q.value(8).toString();
        e.idAtendimentoSubstituto = q.value(9).toInt();
        e.descricaoAtendimentoSubstituto = q.value(10).toString();
        e.valorSubstituto = q.value(11).toDouble();
        e.remarcar = q.value(12).toInt();
        e.remarcadaPara = q.value(13).toString();
        const QString data = q.value(14).toString();
        e.data = QDate::fromString(data, Qt::ISODate);
        porData[data].append(e);
    }
    return porData;
}

// The (start, patient) pairs recorded when a day was closed, by stored date:
// a date found here is closed.
using Registrados = QSet<QPair<QString, int>>;

QHash<QString, Registrados> lerFechamento(QSqlQuery& q)
{
    QHash<QString, Registrados> porData;
    if (!q.exec()) {
        avisarFalha("do fechamento do dia", q);
        return porData;
    }
    while (q.next())
        porData[q.value(2).toString()].insert({ q.value(0).toString(), q.value(1).toInt() });
    return porData;
}

// A booked slot that nobody keeps on this date: still offered, with its own
// times, but without patient, service or price.
HorarioSemanal liberado(const HorarioSemanal& s)
{
    HorarioSemanal livre;
    livre.diaDaSemana = s.diaDaSemana;
    livre.tempo = s.tempo;
    livre.inicio = s.inicio;
    livre.fim = s.fim;
    return livre;
}

HorarioSemanal proposta(int nrDia, int inicio, int duracao)
{
    HorarioSemanal livre;
    livre.diaDaSemana = nrDia;
    livre.tempo = Fmt::minutosParaHoras(duracao);
    livre.inicio = Fmt::minutosParaHoras(inicio);
    livre.fim = Fmt::minutosParaHoras(inicio + duracao);
    return livre;
}

// The row of an exception whose start matches no slot of the day (working
// hours changed since, or a time off the proposal grid): it is kept, in a
// free slot with the exception's own times.
HorarioSemanal vagaDaExcecao(int nrDia, const Excecao& e)
{
    HorarioSemanal livre;
    livre.diaDaSemana = nrDia;
    livre.inicio = e.inicio;
    livre.fim = e.fim;
    const Intervalo i = intervalo(e.inicio, e.fim);
    if (i.valido())
        livre.tempo = Fmt::minutosParaHoras(i.fim - i.inicio);
    return livre;
}

} // namespace

HorarioDia::Tipo HorarioDia::tipo() const
{
    if (excecao.id >= 0)
        return excecao.nomePacienteSubstituto.isEmpty() ? Tipo::Cancelado : Tipo::Encaixe;
    return semanal.id >= 0 ? Tipo::Consulta : Tipo::Livre;
}

bool HorarioDia::mantem(int idPaciente, const QString& inicio) const
{
    if (semanal.inicio != inicio)
        return false;
    switch (tipo()) {
    case Tipo::Consulta:
        return semanal.idPaciente == idPaciente;
    case Tipo::Encaixe:
        return excecao.idPacienteSubstituto == idPaciente;
    default:
        return false;
    }
}

int nrDiaSemana(const QDate& dia)
{
    return dia.dayOfWeek() % 7 + 1;
}

namespace {

// The day's rule, on the rows read for `dia`: its weekday's weekly rows, its
// exceptions, the pairs recorded at its closing (null while it is open) and
// its working hours.
QList<HorarioDia> montarDia(const QDate& dia, const QString& duracao, const QList<HorarioSemanal>& semanais,
    const QList<Excecao>& excecoes, const Registrados* fechamento, const CfgAgendaDados::Expediente& expediente)
{
    const int nrDia = nrDiaSemana(dia);
    const bool fechado = fechamento != nullptr;
    static const Registrados nenhum;
    const Registrados& registrados = fechado ? *fechamento : nenhum;

    QHash<QString, int> excecaoNoInicio; // start -> index in `excecoes` (one per start on a date)
    for (int i = 0; i < excecoes.size(); ++i)
        excecaoNoInicio.insert(excecoes.at(i).inicio, i);

    // Each row with its stretch of the day, read once: the overlap tests and
    // the ordering below work on minutes.
    struct Linha {
        HorarioDia horario;
        Intervalo intervalo;
    };
    QList<Linha> marcados;
    QList<Linha> livres;
    for (const HorarioSemanal& s : semanais) {
        const QDate referencia = QDate::fromString(s.dataReferencia, Qt::ISODate);
        const bool semanaDeFolga = referencia.isValid() && referencia.daysTo(dia) % 14 != 0;
        const bool foraDoFechamento = fechado && !excecaoNoInicio.contains(s.inicio)
            && !registrados.contains({ s.inicio, s.idPaciente });
        const Intervalo i = intervalo(s.inicio, s.fim);
        if (semanaDeFolga || foraDoFechamento)
            livres.append(Linha { { liberado(s), {} }, i });
        else
            marcados.append(Linha { { s, {} }, i });
    }

    // What a free proposal must not overlap: the booked slots (cancelled ones
    // included, since the cancelled slot is itself what is offered) and the
    // fit-ins, wherever they were put.
    QList<Intervalo> ocupados;
    for (const Linha& l : marcados)
        ocupados.append(l.intervalo);
    for (const Excecao& e : excecoes) {
        if (!e.nomePacienteSubstituto.isEmpty())
            ocupados.append(intervalo(e.inicio, e.fim));
    }

    // Freed slots come before the grid, so at an equal start the slot keeps
    // its own times and the grid proposal is the one dropped.
    QList<Linha> linhas = marcados;
    QSet<QString> iniciosLivres;
    const auto ocupado = [&ocupados](const Intervalo& i) {
        return std::any_of(
            ocupados.cbegin(), ocupados.cend(), [&i](const Intervalo& o) { return o.sobrepoe(i); });
    };
    for (const Linha& l : livres) {
        if (iniciosLivres.contains(l.horario.semanal.inicio) || ocupado(l.intervalo))
            continue;
        iniciosLivres.insert(l.horario.semanal.inicio);
        linhas.append(l);
    }
    // A grid proposal is written out only once it is kept: most of a busy
    // day's grid lies under booked slots.
    const int duracaoMin = HorasAgenda::minutos(duracao);
    if (duracaoMin > 0) {
        for (const CfgAgendaDados::Periodo& p : { expediente.manha, expediente.tarde }) {
            if (!p.ativo)
                continue;
            const int inicio = HorasAgenda::minutos(p.inicio);
            const int fim = HorasAgenda::minutos(p.fim);
            if (inicio < 0 || fim < 0)
                continue;
            for (int t = inicio; t + duracaoMin <= fim; t += kPassoProposta) {
                const Intervalo i { t, t + duracaoMin };
                if (ocupado(i))
                    continue;
                HorarioSemanal livre = proposta(nrDia, t, duracaoMin);
                if (iniciosLivres.contains(livre.inicio))
                    continue;
                iniciosLivres.insert(livre.inicio);
                linhas.append(Linha { { livre, {} }, i });
            }
        }
    }

    QVector<bool> usada(excecoes.size(), false);
    for (Linha& l : linhas) {
        const auto achada = excecaoNoInicio.constFind(l.horario.semanal.inicio);
        if (achada == excecaoNoInicio.cend())
            continue;
        l.horario.excecao = excecoes.at(*achada);
        usada[*achada] = true;
    }
    for (int i = 0; i < excecoes.size(); ++i) {
        if (!usada.at(i)) {
            const Excecao& e = excecoes.at(i);
            linhas.append(Linha { { vagaDaExcecao(nrDia, e), e }, intervalo(e.inicio, e.fim) });
        }
    }

    // By start; at an equal start booked before free, then weekly id. A start
    // that cannot be read goes last rather than being lost.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        const int ka = a.intervalo.inicio < 0 ? INT_MAX : a.intervalo.inicio;
        const int kb = b.intervalo.inicio < 0 ? INT_MAX : b.intervalo.inicio;
        if (ka != kb)
            return ka < kb;
        const int ia = a.horario.semanal.id, ib = b.horario.semanal.id;
        if ((ia >= 0) != (ib >= 0))
            return ia >= 0;
        return ia < ib;
    });
    QList<HorarioDia> resultado;
    resultado.reserve(linhas.size());
    for (const Linha& l : linhas)
        resultado.append(l.horario);
    return resultado;
}

} // namespace

QList<HorarioDia> horariosDoDia(const QDate& dia, const QString& duracao)
{
    if (!dia.isValid())
        return {};
    const int nrDia = nrDiaSemana(dia);
    const QString data = dia.toString(Qt::ISODate);

    QSqlQuery semanais;
    semanais.setForwardOnly(true);
    semanais.prepare(kColunasSemanais + QStringLiteral("WHERE dia_da_semana = ? ORDER BY id"));
    semanais.addBindValue(nrDia);
    QSqlQuery excecoes;
    excecoes.setForwardOnly(true);
    excecoes.prepare(kColunasExcecoes + QStringLiteral("WHERE data = ? ORDER BY id"));
    excecoes.addBindValue(data);
    QSqlQuery fechamento;
    fechamento.setForwardOnly(true);
    fechamento.prepare(QStringLiteral(
        "SELECT horario, id_paciente, data FROM agenda_realizada WHERE data = ? AND fechamento_dia = 1"));
    fechamento.addBindValue(data);

    const QHash<QString, Registrados> registrados = lerFechamento(fechamento);
    const auto doDia = registrados.constFind(data);
    return montarDia(dia, duracao, lerSemanais(semanais), lerExcecoes(excecoes).value(data),
        doDia == registrados.cend() ? nullptr : &*doDia, CfgAgendaDados::lerExpediente(nrDia));
}

QList<QList<HorarioDia>> horariosDoPeriodo(const QDate& de, int dias, const QString& duracao)
{
    QList<QList<HorarioDia>> periodo;
    if (!de.isValid() || dias <= 0)
        return periodo;
    const QString inicio = de.toString(Qt::ISODate);
    const QString fim = de.addDays(dias - 1).toString(Qt::ISODate);

    QSqlQuery semanais;
    semanais.setForwardOnly(true);
    semanais.prepare(kColunasSemanais + QStringLiteral("ORDER BY id"));
    QSqlQuery excecoes;
    excecoes.setForwardOnly(true);
    excecoes.prepare(kColunasExcecoes + QStringLiteral("WHERE data BETWEEN ? AND ? ORDER BY id"));
    excecoes.addBindValue(inicio);
    excecoes.addBindValue(fim);
    QSqlQuery fechamento;
    fechamento.setForwardOnly(true);
    fechamento.prepare(QStringLiteral("SELECT horario, id_paciente, data FROM agenda_realizada "
                                      "WHERE data BETWEEN ? AND ? AND fechamento_dia = 1"));
    fechamento.addBindValue(inicio);
    fechamento.addBindValue(fim);

    QHash<int, QList<HorarioSemanal>> porDiaDaSemana;
    for (const HorarioSemanal& s : lerSemanais(semanais))
        porDiaDaSemana[s.diaDaSemana].append(s);
    const QHash<QString, QList<Excecao>> porData = lerExcecoes(excecoes);
    const QHash<QString, Registrados> registrados = lerFechamento(fechamento);
    const QVector<CfgAgendaDados::Expediente> semana = CfgAgendaDados::lerSemana();
    for (int i = 0; i < dias; ++i) {
        const QDate dia = de.addDays(i);
        const int nrDia = nrDiaSemana(dia);
        const QString data = dia.toString(Qt::ISODate);
        const auto doDia = registrados.constFind(data);
        periodo.append(montarDia(dia, duracao, porDiaDaSemana.value(nrDia), porData.value(data),
            doDia == registrados.cend() ? nullptr : &*doDia, semana.at(nrDia - 1)));
    }
    return periodo;
}

} // namespace Agenda
