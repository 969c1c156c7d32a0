#pragma once

// Small fixture for the patient tests, on a database opened with
// BancoTeste::abrirNovo: one-line ways to put patients, charged appointments
// and payments in it. Each gives the new row's id, or -1 when the insert fails.

#include "support/BancoTeste.h"

#include <QtTest>

namespace BancoPacientes {

inline int paciente(const QString& nome, const QString& estado = QStringLiteral("Ativo"),
    const QString& apelido = QString(), const QString& nascimento = QString())
{
    return BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO meus_pacientes (nome, estado, apelido, data_nascimento) VALUES (?, ?, ?, ?)"),
        { nome, estado, apelido, nascimento });
}

// A charged appointment; `fechado` says whether its day was closed.
inline int atendimento(int idPaciente, double cobrado, double pago, bool fechado = true, bool cobrar = true)
{
    static int horario = 0;
    ++horario;
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                       "valor_pago, fechamento_dia) VALUES ('2024-03-01', ?, ?, ?, ?, ?, ?)"),
        { QStringLiteral("%1h00").arg(horario, 4, 10, QLatin1Char('0')), idPaciente, cobrar ? 1 : 0, cobrado,
            pago, fechado ? 1 : 0 });
}

inline int pagamento(int idPaciente, double valor, bool estornado = false)
{
    return BancoTeste::inserir(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, "
                                              "estornado) VALUES (?, '2024-03-02', ?, ?)"),
        { idPaciente, valor, estornado ? 1 : 0 });
}

inline void aplicacao(int idPagamento, int idAtendimento, double valor)
{
    QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                                                "id_agenda_realizada, valor_aplicado) VALUES (?, ?, ?)"),
        { idPagamento, idAtendimento, valor }));
}

} // namespace BancoPacientes
