#include "agenda/Agenda.h"

#include "agenda/CfgAgendaDados.h"
#include "agenda/HorasAgenda.h"
#include "db/LeituraDireta.h"
#include "ui/Fmt.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <numeric>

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

void avisarFalha(const char* oQue, const DbLocal::LeituraDireta& q)
{
    qWarning().noquote() << "[Agenda] leitura" << oQue << "falhou:" << q.erro();
}

constexpr char kColunasSemanais[]
    = "SELECT id, id_atendimento, descricao_atendimento, tempo_atendimento, inicio_atendimento, "
      "fim_atendimento, "
      "valor_atendimento, data_referencia, id_paciente, nome_paciente, dia_da_semana FROM agenda_semanal ";

// The weekly rows `q` selects (kColunasSemanais), in its order.
QList<HorarioSemanal> lerSemanais(DbLocal::LeituraDireta& q)
{
    QList<HorarioSemanal> lista;
    while (q.proxima()) {
        HorarioSemanal s;
        s.id = q.inteiro(0);
        s.idAtendimento = q.inteiro(1);
        s.descricao = q.texto(2);
        s.tempo = q.texto(3);
        s.inicio = q.texto(4);
        s.fim = q.texto(5);
        s.valor = q.real(6); // NULL reads as 0: no price agreed
        s.dataReferencia = q.texto(7);
        s.idPaciente = q.inteiro(8);
        s.nomePaciente = q.texto(9);
        s.diaDaSemana = q.inteiro(10);
        lista.append(s);
    }
    if (!q.ok())
        avisarFalha("da agenda semanal", q);
    return lista;
}

constexpr char kColunasExcecoes[]
    = "SELECT id, inicio_atendimento, fim_atendimento, id_paciente_original, nome_paciente_original, "
      "id_atendimento_original, descricao_atendimento_original, id_paciente_substituto, "
      "nome_paciente_substituto, "
      "id_atendimento_substituto, descricao_atendimento_substituto, valor_substituto, remarcar, "
      "remarcada_para, data "
      "FROM agenda_excecoes ";

// The exceptions `q` selects (kColunasExcecoes), by their stored date,
// each date's in the query's order.
QHash<QString, QList<Excecao>> lerExcecoes(DbLocal::LeituraDireta& q)
{
    QHash<QString, QList<Excecao>> porData;
    while (q.proxima()) {
        Excecao e;
        e.id = q.inteiro(0);
        e.inicio = q.texto(1);
        e.fim = q.texto(2);
        e.idPacienteOriginal = q.inteiro(3);
        e.nomePacienteOriginal = q.texto(4);
        e.idAtendimentoOriginal = q.inteiro(5);
        e.descricaoAtendimentoOriginal = q.texto(6);
        e.idPacienteSubstituto = q.inteiro(7);
        e.nomePacienteSubstituto = q.texto(8);
        e.idAtendimentoSubstituto = q.inteiro(9);
        e.descricaoAtendimentoSubstituto = q.texto(10);
        e.valorSubstituto = q.real(11);
        e.remarcar = q.inteiro(12);
        e.remarcadaPara = q.texto(13);
        const QString data = q.texto(14);
        e.data = QDate::fromString(data, Qt::ISODate);
        porData[data].append(e);
    }
    if (!q.ok())
        avisarFalha("das exceções", q);
    return porData;
}

// The (start, patient) pairs recorded when a day was closed, by stored date:
// a date found here is closed.
using Registrados = QSet<QPair<QString, int>>;

QHash<QString, Registrados> lerFechamento(DbLocal::LeituraDireta& q)
{
    QHash<QString, Registrados> porData;
    while (q.proxima())
        porData[q.texto(2)].insert({ q.texto(0), q.inteiro(1) });
    if (!q.ok())
        avisarFalha("do fechamento do dia", q);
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
    const QList<Excecao>& excecoes, const Registrados* fechamento,
    const CfgAgendaDados::Expediente& expediente)
{
    const int nrDia = nrDiaSemana(dia);
    const bool fechado = fechamento != nullptr;
    static const Registrados nenhum;
    const Registrados& registrados = fechado ? *fechamento : nenhum;

    // The exception at a start (one per start on a date; should two share
    // one, the later counts). A day has a handful, so they are searched.
    const auto excecaoNoInicio = [&excecoes](const QString& inicio) {
        for (int i = int(excecoes.size()) - 1; i >= 0; --i) {
            if (excecoes.at(i).inicio == inicio)
                return i;
        }
        return -1;
    };

    // A row of the day before it is written out: a weekly row (booked, or
    // freed on this date), or a free slot of its own (a grid proposal, or
    // the place of an exception that matches no slot), with its stretch of
    // the day in minutes for the overlap tests and the ordering.
    struct Linha {
        const HorarioSemanal* semanal = nullptr;
        bool liberado = false;
        HorarioSemanal propria; // when `semanal` is null
        int excecao = -1; // index in `excecoes`
        Intervalo intervalo;

        const QString& inicio() const { return semanal ? semanal->inicio : propria.inicio; }
        int idSemanal() const { return semanal && !liberado ? semanal->id : -1; }
    };
    // The booked rows go straight into `linhas`; the freed ones wait, since
    // they are kept only where nothing booked overlaps them.
    QList<Linha> linhas;
    linhas.reserve(semanais.size() + excecoes.size() + 16);
    QList<Linha> livres;
    for (const HorarioSemanal& s : semanais) {
        const QDate referencia
            = s.dataReferencia.isEmpty() ? QDate() : QDate::fromString(s.dataReferencia, Qt::ISODate);
        const bool semanaDeFolga = referencia.isValid() && referencia.daysTo(dia) % 14 != 0;
        const bool foraDoFechamento
            = fechado && excecaoNoInicio(s.inicio) < 0 && !registrados.contains({ s.inicio, s.idPaciente });
        Linha l;
        l.semanal = &s;
        l.liberado = semanaDeFolga || foraDoFechamento;
        l.intervalo = intervalo(s.inicio, s.fim);
        (l.liberado ? livres : linhas).append(std::move(l));
    }

    // What a free proposal must not overlap: the booked slots (cancelled ones
    // included, since the cancelled slot is itself what is offered) and the
    // fit-ins, wherever they were put.
    QVarLengthArray<Intervalo, 64> ocupados;
    for (const Linha& l : qAsConst(linhas))
        ocupados.append(l.intervalo);
    for (const Excecao& e : excecoes) {
        if (!e.nomePacienteSubstituto.isEmpty())
            ocupados.append(intervalo(e.inicio, e.fim));
    }

    // Freed slots come before the grid, so at an equal start the slot keeps
    // its own times and the grid proposal is the one dropped.
    QSet<QString> iniciosLivres;
    const auto ocupado = [&ocupados](const Intervalo& i) {
        return std::any_of(
            ocupados.cbegin(), ocupados.cend(), [&i](const Intervalo& o) { return o.sobrepoe(i); });
    };
    for (Linha& l : livres) {
        if (iniciosLivres.contains(l.inicio()) || ocupado(l.intervalo))
            continue;
        iniciosLivres.insert(l.inicio());
        linhas.append(std::move(l));
    }
    // A grid proposal is written out only once it is kept: most of a busy
    // day's grid lies under booked slots.
    const int duracaoMin = HorasAgenda::minutos(duracao);
    if (duracaoMin > 0) {
        const QString tempo = Fmt::minutosParaHoras(duracaoMin);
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
                QString inicioTexto = Fmt::minutosParaHoras(t);
                if (iniciosLivres.contains(inicioTexto))
                    continue;
                iniciosLivres.insert(inicioTexto);
                Linha l;
                l.propria.diaDaSemana = nrDia;
                l.propria.tempo = tempo;
                l.propria.inicio = std::move(inicioTexto);
                l.propria.fim = Fmt::minutosParaHoras(t + duracaoMin);
                l.intervalo = i;
                linhas.append(std::move(l));
            }
        }
    }

    QVarLengthArray<bool, 16> usada(excecoes.size(), false);
    for (Linha& l : linhas) {
        l.excecao = excecaoNoInicio(l.inicio());
        if (l.excecao >= 0)
            usada[l.excecao] = true;
    }
    for (int i = 0; i < excecoes.size(); ++i) {
        if (!usada.at(i)) {
            const Excecao& e = excecoes.at(i);
            Linha l;
            l.propria = vagaDaExcecao(nrDia, e);
            l.excecao = i;
            l.intervalo = intervalo(e.inicio, e.fim);
            linhas.append(std::move(l));
        }
    }

    // By start; at an equal start booked before free, then weekly id. A start
    // that cannot be read goes last rather than being lost.
    QVarLengthArray<int, 64> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&linhas](int x, int y) {
        const Linha& a = linhas.at(x);
        const Linha& b = linhas.at(y);
        const int ka = a.intervalo.inicio < 0 ? INT_MAX : a.intervalo.inicio;
        const int kb = b.intervalo.inicio < 0 ? INT_MAX : b.intervalo.inicio;
        if (ka != kb)
            return ka < kb;
        const int ia = a.idSemanal(), ib = b.idSemanal();
        if ((ia >= 0) != (ib >= 0))
            return ia >= 0;
        return ia < ib;
    });
    QList<HorarioDia> resultado;
    resultado.reserve(linhas.size());
    for (const int i : ordem) {
        Linha& l = linhas[i];
        HorarioDia h;
        if (!l.semanal)
            h.semanal = std::move(l.propria);
        else if (l.liberado)
            h.semanal = liberado(*l.semanal);
        else
            h.semanal = *l.semanal;
        if (l.excecao >= 0)
            h.excecao = excecoes.at(l.excecao);
        resultado.append(std::move(h));
    }
    return resultado;
}

} // namespace

QList<HorarioDia> horariosDoDia(const QDate& dia, const QString& duracao)
{
    if (!dia.isValid())
        return {};
    const int nrDia = nrDiaSemana(dia);
    const QString data = dia.toString(Qt::ISODate);

    DbLocal::LeituraDireta semanais(
        kColunasSemanais + QByteArrayLiteral("WHERE dia_da_semana = ? ORDER BY id"));
    semanais.ligar(nrDia);
    DbLocal::LeituraDireta excecoes(kColunasExcecoes + QByteArrayLiteral("WHERE data = ? ORDER BY id"));
    excecoes.ligar(data);
    DbLocal::LeituraDireta fechamento(
        "SELECT horario, id_paciente, data FROM agenda_realizada WHERE data = ? AND fechamento_dia = 1");
    fechamento.ligar(data);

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

    DbLocal::LeituraDireta semanais(kColunasSemanais + QByteArrayLiteral("ORDER BY id"));
    DbLocal::LeituraDireta excecoes(
        kColunasExcecoes + QByteArrayLiteral("WHERE data BETWEEN ? AND ? ORDER BY id"));
    excecoes.ligar(inicio).ligar(fim);
    DbLocal::LeituraDireta fechamento("SELECT horario, id_paciente, data FROM agenda_realizada "
                                      "WHERE data BETWEEN ? AND ? AND fechamento_dia = 1");
    fechamento.ligar(inicio).ligar(fim);

    QHash<int, QList<HorarioSemanal>> porDiaDaSemana;
    for (HorarioSemanal& s : lerSemanais(semanais))
        porDiaDaSemana[s.diaDaSemana].append(std::move(s));
    const QHash<QString, QList<Excecao>> porData = lerExcecoes(excecoes);
    const QHash<QString, Registrados> registrados = lerFechamento(fechamento);
    const QVector<CfgAgendaDados::Expediente> semana = CfgAgendaDados::lerSemana();
    for (int i = 0; i < dias; ++i) {
        const QDate dia = de.addDays(i);
        const int nrDia = nrDiaSemana(dia);
        const QString data = Fmt::dataIso(dia);
        const auto doDia = registrados.constFind(data);
        periodo.append(montarDia(dia, duracao, porDiaDaSemana.value(nrDia), porData.value(data),
            doDia == registrados.cend() ? nullptr : &*doDia, semana.at(nrDia - 1)));
    }
    return periodo;
}

} // namespace Agenda
