#pragma once

// The bare reads of one day's agenda, as agenda/HorariosDoDia.cpp and
// agenda/CfgAgendaDados.cpp read it (keep in step with them): the weekday's
// weekly rows, the date's exceptions, the pairs recorded at its closing and
// the weekday's working hours, each statement prepared once on `banco`.
#include "SqliteNu.h"

#include "agenda/Agenda.h"

#include <QDate>

class AgendaNua {
public:
    explicit AgendaNua(SqliteNu& banco)
        : m_semanal(banco.preparar(
            "SELECT id, id_atendimento, descricao_atendimento, tempo_atendimento, inicio_atendimento, "
            "fim_atendimento, valor_atendimento, data_referencia, id_paciente, nome_paciente FROM "
            "agenda_semanal "
            "WHERE dia_da_semana = ? ORDER BY id"))
        , m_excecoes(banco.preparar(
              "SELECT id, inicio_atendimento, fim_atendimento, id_paciente_original, nome_paciente_original, "
              "id_atendimento_original, descricao_atendimento_original, id_paciente_substituto, "
              "nome_paciente_substituto, id_atendimento_substituto, descricao_atendimento_substituto, "
              "valor_substituto, remarcar, remarcada_para FROM agenda_excecoes WHERE data = ? ORDER BY id"))
        , m_fechamento(banco.preparar(
              "SELECT horario, id_paciente FROM agenda_realizada WHERE data = ? AND fechamento_dia = 1"))
        , m_expediente(
              banco.preparar("SELECT ativo_manha, inicio_manha, fim_manha, ativo_tarde, inicio_tarde, "
                             "fim_tarde FROM cfg_agenda WHERE nr_dia_semana = ? LIMIT 1"))
    {
    }

    // Reads `dia`, every column of every row; each weekly row is handed to
    // `semanal` as well (its column 8 is the patient).
    template <typename Linha> void ler(const QDate& dia, Linha semanal)
    {
        const QString data = dia.toString(Qt::ISODate);
        SqliteNu::executar(m_semanal, { Agenda::nrDiaSemana(dia) }, [&](sqlite3_stmt* st) {
            SqliteNu::lerColunas(st);
            semanal(st);
        });
        SqliteNu::executar(m_excecoes, { data });
        SqliteNu::executar(m_fechamento, { data });
        SqliteNu::executar(m_expediente, { Agenda::nrDiaSemana(dia) });
    }

    void ler(const QDate& dia)
    {
        ler(dia, [](sqlite3_stmt*) {});
    }

private:
    sqlite3_stmt* m_semanal;
    sqlite3_stmt* m_excecoes;
    sqlite3_stmt* m_fechamento;
    sqlite3_stmt* m_expediente;
};
