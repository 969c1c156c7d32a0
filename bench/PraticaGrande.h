#pragma once

// A practice at scale, for the benchmarks of the home panel, the start-up and
// the reminder scan: the professional's registration with the automatic
// notices on, a working week of 20 booked slots a day, a register of active
// patients and a long history of closed, charged appointments (80 a day back
// from yesterday, most of them paid, one in 50 left open and one in 200 paid
// in part), every patient charged once three days ago. Today is kAgora.
#include "Semeadura.h"

#include "db/Transacao.h"

#include <QDateTime>
#include <QString>

namespace PraticaGrande {

inline const QDateTime kAgora(QDate(2025, 6, 2), QTime(9, 0)); // a Monday

// The register and the history; `pacientes` of at least 100.
inline bool semear(int pacientes, int realizadas)
{
    using Semeadura::executar;
    Transacao transacao;
    const QString serie = Semeadura::serie();
    const QString n = QString::number(pacientes);
    bool ok
        = executar(QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, avisos_automaticos_ativo, "
                                  "telefone, celular, pedir_confirmacao) VALUES (1, 'Dra. Lia Costa', 1, "
                                  "'1133334444', '11987654321', 1)"),
              QVariantList())
        && executar(QStringLiteral("INSERT OR REPLACE INTO cfg_pagamento (id, aviso_mes_ativo, "
                                   "aviso_atraso_ativo) VALUES (1, 1, 1)"),
            QVariantList())
        && executar(serie
                + QStringLiteral(
                    "INSERT INTO meus_pacientes (nome, estado, email, celular, data_nascimento, "
                    "avisar_lembrete_email, avisar_lembrete_whats, avisar_cobranca_email, "
                    "avisar_cobranca_whats) SELECT printf('Paciente %d da Conceição Araújo', i), 'Ativo', "
                    "printf('paciente%d@exemplo.com.br', i), printf('(21) 9%08d', 87650000 + i), "
                    "'1980-01-15', 1, 1, 1, 1 FROM s"),
            pacientes)
        && executar(serie
                + QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                                 "descricao_atendimento, compareceu, cobrar, fechamento_dia, valor_cobrado, "
                                 "valor_pago) SELECT date('2025-06-01', printf('-%d days', (i - 1) / 80)), "
                                 "printf('%02dh%02d', 7 + ((i - 1) % 80) / 6, ((i - 1) % 80) % 6 * 10), "
                                 "1 + (i * 7) % ")
                + n
                + QStringLiteral(", 'Paciente', 'Sessão', 1, 1, 1, 150, CASE WHEN i % 50 = 0 THEN 0 "
                                 "WHEN i % 200 = 1 THEN 75 ELSE 150 END FROM s"),
            realizadas)
        && executar(serie
                + QStringLiteral("INSERT INTO avisos_cobranca (id_paciente, data_ultimo_aviso) SELECT i, "
                                 "'2025-05-30 10:00:00' FROM s"),
            pacientes);
    for (int nr = 2; ok && nr <= 6; ++nr) {
        ok = executar(
                 QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, "
                                "fim_manha, ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '07h00', "
                                "'12h00', 1, '13h00', '19h00')"),
                 { nr })
            && executar(
                QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i "
                               "< 19) INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, "
                               "descricao_atendimento, tempo_atendimento, inicio_atendimento, "
                               "fim_atendimento, valor_atendimento, id_paciente, nome_paciente) SELECT ?, "
                               "1, 'Sessão', '00h30', printf('%02dh%02d', 7 + i / 2 + (i >= 10), i % 2 * "
                               "30), printf('%02dh%02d', 7 + i / 2 + (i >= 10), i % 2 * 30 + 29), 150, "
                               "? * 20 + i + 1, printf('Paciente %d da Conceição Araújo', ? * 20 + i + 1) "
                               "FROM s"),
                { nr, nr - 2, nr - 2 });
    }
    return ok && transacao.confirmar();
}

// The birth dates: with `naSemana` of 0 or more, that many patients have
// their birthday from today to a week ahead (spread over the eight days) and
// nobody else near it; with -1 the dates spread over the year, as in any
// register (about one patient in 45 in that week).
inline bool definirAniversarios(int naSemana)
{
    if (naSemana < 0)
        return Semeadura::executar(
            QStringLiteral("UPDATE meus_pacientes SET data_nascimento = "
                           "date('1950-01-01', printf('+%d days', (id * 7919) % 20000))"),
            QVariantList());
    return Semeadura::executar(
        QStringLiteral(
            "UPDATE meus_pacientes SET data_nascimento = CASE WHEN id <= ? THEN printf('%04d-06-%02d', "
            "1950 + id % 50, 2 + id % 8) ELSE printf('%04d-%02d-15', 1950 + id % 50, 1 + id % 4) END"),
        { naSemana });
}

} // namespace PraticaGrande
