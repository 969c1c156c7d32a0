// How much building a day's agenda costs over the reads it needs: the phone
// copy builds 14 days at a time, the reminder scan 22 and the home panel one
// on every refresh. Prints the time per call of Agenda::horariosDoDia for a
// busy weekday (40 weekly rows, 20 exceptions) and of the same reads through
// SQLite's C API with statements prepared once (bench/AgendaNua.h), and
// their ratio.
#include "AgendaNua.h"
#include "Medida.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "support/AmbienteTeste.h"

#include "agenda/Agenda.h"
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "ui/Fmt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

const QDate kDia(2025, 3, 10); // a Monday

using Semeadura::executar;

bool povoar()
{
    Transacao transacao;
    QSqlQuery q;
    for (int nr = 1; nr <= 7; ++nr) {
        q.prepare(QStringLiteral(
            "INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
            "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '07h00', '12h00', 1, '13h00', '21h00')"));
        q.addBindValue(nr);
        if (!executar(q))
            return false;
    }
    // Every weekday as busy as the measured one: 20 starts, each with a weekly
    // row and a fortnightly one, so the index has to pick the weekday out.
    int paciente = 1;
    for (int nr = 1; nr <= 7; ++nr) {
        for (int i = 0; i < 20; ++i) {
            const int inicio = (i < 10 ? 7 * 60 : 13 * 60) + (i % 10) * 30;
            for (int quinzena = 0; quinzena < 2; ++quinzena) {
                q.prepare(QStringLiteral(
                    "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                    "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
                    "data_referencia, "
                    "id_paciente, nome_paciente) VALUES (?, 1, 'Sessão de psicoterapia', '00h30', ?, ?, 180, "
                    "?, ?, ?)"));
                q.addBindValue(nr);
                q.addBindValue(Fmt::minutosParaHoras(inicio));
                q.addBindValue(Fmt::minutosParaHoras(inicio + 30));
                q.addBindValue(quinzena ? QStringLiteral("2025-03-03") : QString());
                q.addBindValue(paciente);
                q.addBindValue(QStringLiteral("Paciente número %1 da Silva").arg(paciente));
                ++paciente;
                if (!executar(q))
                    return false;
            }
        }
    }
    // Exceptions over a year of Mondays; the measured one has 20: cancellations
    // of booked slots, fit-ins in some of them, and fit-ins after hours.
    for (int semana = -26; semana <= 26; ++semana) {
        const QDate data = kDia.addDays(7 * semana);
        for (int i = 0; i < 20; ++i) {
            const int inicio = i < 14 ? (i < 7 ? 7 * 60 : 13 * 60) + (i % 7) * 30 : 21 * 60 + (i - 14) * 20;
            const bool encaixe = i % 2 == 1 || i >= 14;
            q.prepare(QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, "
                                     "fim_atendimento, id_paciente_original, "
                                     "nome_paciente_original, id_atendimento_original, "
                                     "id_paciente_substituto, nome_paciente_substituto, "
                                     "id_atendimento_substituto, descricao_atendimento_substituto) VALUES "
                                     "(?, ?, ?, ?, ?, 1, ?, ?, ?, ?)"));
            q.addBindValue(data.toString(Qt::ISODate));
            q.addBindValue(Fmt::minutosParaHoras(inicio));
            q.addBindValue(Fmt::minutosParaHoras(inicio + (i >= 14 ? 20 : 30)));
            q.addBindValue(i < 14 ? i + 1 : 0);
            q.addBindValue(i < 14 ? QStringLiteral("Paciente número %1 da Silva").arg(i + 1) : QString());
            q.addBindValue(encaixe ? 500 + i : 0);
            q.addBindValue(encaixe ? QStringLiteral("Encaixe número %1").arg(i) : QString());
            q.addBindValue(encaixe ? 1 : 0);
            q.addBindValue(encaixe ? QStringLiteral("Sessão de psicoterapia") : QString());
            if (!executar(q))
                return false;
        }
        // Earlier weeks are closed days.
        if (semana < 0) {
            for (int i = 0; i < 20; ++i) {
                q.prepare(
                    QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                                   "fechamento_dia) VALUES (?, ?, ?, 'Paciente', 1)"));
                q.addBindValue(data.toString(Qt::ISODate));
                q.addBindValue(Fmt::minutosParaHoras(7 * 60 + i * 30));
                q.addBindValue(i + 1);
                if (!executar(q))
                    return false;
            }
        }
    }
    return transacao.confirmar();
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QCoreApplication app(argc, argv);
    if (!Semeadura::abrirBanco())
        return 1;
    if (!povoar())
        return 1;

    const QList<Agenda::HorarioDia> amostra = Agenda::horariosDoDia(kDia, QStringLiteral("01h00"));
    SqliteNu banco(DbLocal::caminhoBanco());
    AgendaNua puras(banco);
    for (int i = 0; i < 50; ++i) { // warm the page cache and the statement paths
        Agenda::horariosDoDia(kDia, QStringLiteral("01h00"));
        puras.ler(kDia);
    }
    constexpr int kRodadas = 15;
    constexpr int kChamadas = 200;
    // Each repetition times 200 calls; the figures are per call.
    const auto porChamada = [](Medida::Tempos t) {
        return Medida::Tempos { t.minimo / kChamadas, t.mediana / kChamadas };
    };
    const Medida::Tempos consultas = porChamada(Medida::medir(kRodadas, [&] {
        for (int i = 0; i < kChamadas; ++i)
            puras.ler(kDia);
    }));
    const Medida::Tempos agenda = porChamada(Medida::medir(kRodadas, [] {
        for (int i = 0; i < kChamadas; ++i)
            Agenda::horariosDoDia(kDia, QStringLiteral("01h00"));
    }));
    char figura[64];
    std::snprintf(
        figura, sizeof figura, "horariosDoDia (40 semanais, 20 exceções, %d linhas)", int(amostra.size()));
    const bool dentro = Medida::imprimir(figura, agenda, consultas, 3);
    AmbienteTeste::limparDados();
    return dentro ? 0 : 2;
}
