// How much the reminder scan costs over the reads it needs, on the GUI thread
// every 30 minutes: a busy practice (3,000 patients, a full week of booked
// slots, two years of closed appointments, a filled bookkeeping). Times
// AvisosAutomaticos::enviarPendentes up to the run's first step (no relay is
// contacted) next to the bare reads through SQLite's C API: the day's agenda
// of the examined days and the overdue and month aggregates. Then the same
// silent scan on a practice at scale (bench/PraticaGrande.h: 50,000 patients,
// 1,000,000 closed appointments), next to the same bare reads, whose one
// stretch on the GUI thread must stay under 200 ms.
#include "AgendaNua.h"
#include "Medida.h"
#include "PraticaGrande.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "support/AmbienteTeste.h"
#include "support/ServidorApiTeste.h"

#include "agenda/Agenda.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/ConfigAvisos.h"
#include "reminders/RegistroEnvios.h"
#include "ui/Fmt.h"

#include <QApplication>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

const QDateTime kAgora(QDate(2025, 6, 2), QTime(7, 0)); // a Monday
constexpr int kPacientes = 3000;
constexpr int kPorDia = 20;

using Semeadura::executar;

bool povoar()
{
    Transacao transacao;
    QSqlQuery q;
    if (!q.exec(
            QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, avisos_automaticos_ativo, "
                           "telefone, celular, pedir_confirmacao) VALUES (1, 'Dra. Lia', 1, '1133334444', "
                           "'11987654321', 1)")))
        return false;
    for (int id = 1; id <= kPacientes; ++id) {
        q.prepare(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, email, celular, avisar_lembrete_email, "
                           "avisar_lembrete_whats, avisar_cobranca_email, avisar_cobranca_whats) VALUES "
                           "(?, ?, ?, '11987654321', 1, 1, 1, 1)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("Paciente número %1 da Silva").arg(id));
        q.addBindValue(QStringLiteral("paciente%1@exemplo.com").arg(id));
        if (!executar(q))
            return false;
    }
    for (int nr = 2; nr <= 6; ++nr) {
        q.prepare(
            QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                           "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '07h00', '12h00', 1, "
                           "'13h00', '21h00')"));
        q.addBindValue(nr);
        if (!executar(q))
            return false;
        for (int i = 0; i < kPorDia; ++i) {
            const int inicio = (i < 10 ? 7 * 60 : 13 * 60) + (i % 10) * 30;
            const int paciente = (nr - 2) * kPorDia + i + 1;
            q.prepare(QStringLiteral(
                "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, id_paciente, "
                "nome_paciente) VALUES (?, 1, 'Sessão', '00h30', ?, ?, 150, ?, ?)"));
            q.addBindValue(nr);
            q.addBindValue(Fmt::minutosParaHoras(inicio));
            q.addBindValue(Fmt::minutosParaHoras(inicio + 30));
            q.addBindValue(paciente);
            q.addBindValue(QStringLiteral("Paciente número %1 da Silva").arg(paciente));
            if (!executar(q))
                return false;
        }
    }
    // Two years of closed working days, every patient in turn; one
    // appointment in ten still open, and every patient charged last week.
    int paciente = 1;
    for (QDate d = kAgora.date().addYears(-2); d < kAgora.date(); d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        for (int i = 0; i < kPorDia; ++i) {
            const QString horario = Fmt::minutosParaHoras((i < 10 ? 7 * 60 : 13 * 60) + (i % 10) * 30);
            q.prepare(
                QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                               "compareceu, cobrar, fechamento_dia, valor_cobrado, valor_pago) VALUES "
                               "(?, ?, ?, 'Paciente', 1, 1, 1, 150, ?)"));
            q.addBindValue(d.toString(Qt::ISODate));
            q.addBindValue(horario);
            q.addBindValue(paciente);
            q.addBindValue(paciente % 10 == 0 ? 0 : 150);
            if (!executar(q))
                return false;
            q.prepare(QStringLiteral("INSERT INTO avisos_lembrete (data, horario, id_paciente, enviado_em, "
                                     "com_confirmacao) VALUES (?, ?, ?, ?, 1)"));
            q.addBindValue(d.toString(Qt::ISODate));
            q.addBindValue(horario);
            q.addBindValue(paciente);
            q.addBindValue(d.addDays(-2).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
            if (!executar(q))
                return false;
            paciente = paciente % kPacientes + 1;
        }
    }
    for (int id = 1; id <= kPacientes; ++id) {
        q.prepare(
            QStringLiteral("INSERT INTO avisos_cobranca (id_paciente, data_ultimo_aviso) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(kAgora.addDays(-3).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (!executar(q))
            return false;
        q.prepare(QStringLiteral("INSERT INTO avisos_valor_mes (id_paciente, competencia, enviado_em) VALUES "
                                 "(?, '2025-04', '2025-05-02 08:00:00')"));
        q.addBindValue(id);
        if (!executar(q))
            return false;
    }
    return transacao.confirmar();
}

// The reads the scan cannot do without, each statement prepared once on a
// connection of its own and reading only the rows its figures need: the
// settings rows; the day's agenda of the three examined days (as
// agenda/HorariosDoDia.cpp reads it) with their days off, and for the three
// days together the reminders already sent, the second ones and the missed
// appointments; the row of each booked patient; last month's days without
// a closing row, in one read; the overdue and month aggregates, which read only the
// unsettled rows through the index that holds them (a settled appointment
// adds nothing to a debt) and the month's rows through the date index; and
// the due resend rows. The overdue sums compare each row's stored date with
// the first day after the latest overdue month and keep a patient's earliest
// and latest open dates, so the date arithmetic and the patient and last-notice
// rows come once per patient, not once per row.
class ConsultasPuras {
public:
    explicit ConsultasPuras(const QString& caminho)
        : m_banco(caminho)
        , m_agenda(m_banco)
        , m_atrasos(m_banco.preparar(
              "SELECT g.id_paciente, mp.nome, mp.email, mp.celular, mp.avisar_cobranca_email, "
              "mp.avisar_cobranca_whats, g.total, date(g.antigo, 'start of month', '+1 month', '+9 days') "
              "FROM (SELECT id_paciente, SUM(valor_cobrado - valor_pago) AS total, MIN(CASE WHEN "
              "valor_cobrado - valor_pago > 0.001 THEN data END) AS antigo, MAX(CASE WHEN valor_cobrado - "
              "valor_pago > 0.001 THEN data END) AS recente FROM agenda_realizada WHERE cobrar = 1 AND "
              "fechamento_dia = 1 AND valor_cobrado <> valor_pago AND data < ? GROUP BY id_paciente HAVING "
              "total > 0.001) g JOIN meus_pacientes mp ON mp.id = g.id_paciente LEFT JOIN avisos_cobranca "
              "ac ON ac.id_paciente = g.id_paciente WHERE ac.data_ultimo_aviso IS NULL OR "
              "date(ac.data_ultimo_aviso) <= ? OR date(g.recente, 'start of month', '+1 month', '+9 days', "
              "'+1 days') > date(ac.data_ultimo_aviso)"))
        , m_cadastro(m_banco.preparar("SELECT avisos_automaticos_ativo, dia_vencimento, telefone, celular, "
                                      "pedir_confirmacao FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        , m_pagamento(
              m_banco.preparar("SELECT vencimento_ultimo_dia, aviso_mes_ativo, aviso_atraso_ativo, "
                               "atraso_dias_depois, atraso_repetir_dias, valor_mes_indisponivel_em FROM "
                               "cfg_pagamento WHERE id = 1 LIMIT 1"))
        , m_lembretes(m_banco.preparar("SELECT confirmacao_horas, lembrete_ativo, lembrete_horas FROM "
                                       "cfg_lembretes WHERE id = 1 LIMIT 1"))
        , m_folgas(m_banco.preparar("SELECT data_inicio, data_fim, motivo FROM dias_sem_atendimento WHERE "
                                    "data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id"))
        , m_feriados(
              m_banco.preparar("SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 ORDER BY id"))
        , m_enviados(m_banco.preparar("SELECT data, horario, id_paciente, com_confirmacao, enviado_em FROM "
                                      "avisos_lembrete WHERE data BETWEEN ? AND ?"))
        , m_segundos(m_banco.preparar(
              "SELECT data, horario, id_paciente FROM avisos_lembrete_segundo WHERE data BETWEEN ? AND ?"))
        , m_faltas(m_banco.preparar("SELECT data, horario, id_paciente FROM agenda_realizada WHERE data "
                                    "BETWEEN ? AND ? AND compareceu = 0"))
        , m_paciente(
              m_banco.preparar("SELECT nome, email, celular, avisar_lembrete_email, avisar_lembrete_whats "
                               "FROM meus_pacientes WHERE id = ?"))
        , m_abertos(m_banco.preparar(
              "WITH RECURSIVE dias(dia) AS (SELECT ? UNION ALL SELECT date(dia, '+1 day') FROM dias WHERE "
              "dia < ?) "
              "SELECT dia FROM dias WHERE NOT EXISTS (SELECT 1 FROM agenda_realizada WHERE data = dia AND "
              "fechamento_dia = 1)"))
        , m_reenvios(
              m_banco.preparar("SELECT id, tipo, canal, id_paciente, data_consulta, horario_consulta FROM "
                               "avisos_reenvio WHERE reenviar_a_partir <= ?"))
        , m_mes(m_banco.preparar(
              "SELECT ar.id_paciente, mp.nome, mp.email, mp.celular, mp.avisar_cobranca_email, "
              "mp.avisar_cobranca_whats, SUM(ar.valor_cobrado - ar.valor_pago) AS total FROM "
              "agenda_realizada ar "
              "JOIN meus_pacientes mp ON mp.id = ar.id_paciente WHERE ar.cobrar = 1 AND ar.fechamento_dia = "
              "1 AND "
              "ar.data BETWEEN ? AND ? GROUP BY ar.id_paciente HAVING total > 0.001"))
    {
    }

    void ler(const QDate& hoje)
    {
        SqliteNu::executar(m_cadastro);
        SqliteNu::executar(m_pagamento);
        SqliteNu::executar(m_lembretes);
        const QString de = hoje.toString(Qt::ISODate);
        const QString ate = hoje.addDays(2).toString(Qt::ISODate);
        SqliteNu::executar(m_folgas, { ate, de });
        SqliteNu::executar(m_feriados);
        std::vector<qint64> pacientes;
        for (int k = 0; k < 3; ++k) {
            const QDate dia = hoje.addDays(k);
            m_agenda.ler(dia, [&](sqlite3_stmt* st) { pacientes.push_back(sqlite3_column_int64(st, 8)); });
        }
        SqliteNu::executar(m_enviados, { de, ate });
        SqliteNu::executar(m_segundos, { de, ate });
        SqliteNu::executar(m_faltas, { de, ate });
        for (const qint64 id : pacientes)
            SqliteNu::executar(m_paciente, { id });
        // The first day after the latest month overdue today (due on the 10th
        // of the next, overdue a day after).
        QDate depoisDoAtraso(hoje.year(), hoje.month(), 1);
        while (depoisDoAtraso.addDays(9 + 1) > hoje)
            depoisDoAtraso = depoisDoAtraso.addMonths(-1);
        SqliteNu::executar(
            m_atrasos, { depoisDoAtraso.toString(Qt::ISODate), hoje.addDays(-7).toString(Qt::ISODate) });
        const QDate mes = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
        SqliteNu::executar(
            m_abertos, { mes.toString(Qt::ISODate), mes.addMonths(1).addDays(-1).toString(Qt::ISODate) });
        SqliteNu::executar(
            m_mes, { mes.toString(Qt::ISODate), mes.addMonths(1).addDays(-1).toString(Qt::ISODate) });
        SqliteNu::executar(m_reenvios, { de + QStringLiteral(" 23:59:59") });
    }

private:
    SqliteNu m_banco;
    AgendaNua m_agenda;
    sqlite3_stmt* m_atrasos;
    sqlite3_stmt* m_cadastro;
    sqlite3_stmt* m_pagamento;
    sqlite3_stmt* m_lembretes;
    sqlite3_stmt* m_folgas;
    sqlite3_stmt* m_feriados;
    sqlite3_stmt* m_enviados;
    sqlite3_stmt* m_segundos;
    sqlite3_stmt* m_faltas;
    sqlite3_stmt* m_paciente;
    sqlite3_stmt* m_abertos;
    sqlite3_stmt* m_reenvios;
    sqlite3_stmt* m_mes;
};

// The silent scan of a practice at scale: its longest run against 200 ms.
bool emEscala()
{
    AmbienteTeste::limparDados();
    Relogio::parar(PraticaGrande::kAgora);
    if (!Semeadura::abrirBanco() || !PraticaGrande::semear(50000, 1000000))
        return false;
    const auto semRun = [] { AvisosAutomaticos::definirEnvioAutomatico(false); };
    const auto varrer = [] { AvisosAutomaticos::enviarPendentes(nullptr, true, {}); };
    semRun();
    varrer();
    ConsultasPuras puras(DbLocal::caminhoBanco());
    const QDate hoje = PraticaGrande::kAgora.date();
    puras.ler(hoje);
    const Medida::Par t = Medida::medirAlternando(
        9, varrer, [&] { puras.ler(hoje); }, semRun);
    bool dentro = Medida::imprimir("enviarPendentes (1.000.000 consultas)", t.produto, t.limite, 3);
    std::vector<double> vezes;
    for (int i = 0; i < 9; ++i) {
        semRun();
        vezes.push_back(Medida::detalhe::cronometrar(varrer));
    }
    const double maior = *std::max_element(vezes.begin(), vezes.end());
    const Medida::Tempos trecho { maior, maior };
    return Medida::imprimirAbsoluto("  o trecho mais longo", trecho, t.limite, 200) && dentro;
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    if (!Semeadura::abrirBanco())
        return 1;
    if (!povoar())
        return 1;
    AvisosAutomaticos::ConfigPagamento cp;
    cp.avisoMesAtivo = true;
    AvisosAutomaticos::gravarConfigPagamento(cp);
    ServidorApiTeste::usarToken(QStringLiteral("tok-bench"));
    Relogio::parar(kAgora);

    ConsultasPuras puras(DbLocal::caminhoBanco());
    // Each timed scan starts with no run in flight; the runs it starts never
    // take their first step, since the event loop does not run here.
    const auto semRun = [] { AvisosAutomaticos::definirEnvioAutomatico(false); };
    const auto varrer = [] { AvisosAutomaticos::enviarPendentes(nullptr, true, {}); };
    for (int i = 0; i < 5; ++i) { // warm the page cache and the statement paths
        semRun();
        varrer();
        puras.ler(kAgora.date());
    }
    constexpr int kRodadas = 15;
    const Medida::Par t = Medida::medirAlternando(
        kRodadas, varrer, [&] { puras.ler(kAgora.date()); }, semRun);
    bool dentro = Medida::imprimir("enviarPendentes (3 dias, 3.000 pacientes)", t.produto, t.limite, 3);
    dentro = emEscala() && dentro;
    AmbienteTeste::limparDados();
    return dentro ? 0 : 2;
}
