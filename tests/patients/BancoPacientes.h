#pragma once

// Small fixture for the patient tests: a fresh database and one-line ways to
// put patients, charged appointments and payments in it.

#include "db/DbLocal.h"
#include "support/AmbienteTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtTest>

namespace BancoPacientes {

inline void abrirNovo()
{
    AmbienteTeste::limparDados();
    QString erro;
    QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
}

inline bool executar(const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

inline int paciente(const QString& nome, const QString& estado = QStringLiteral("Ativo"),
    const QString& apelido = QString(), const QString& nascimento = QString())
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO meus_pacientes (nome, estado, apelido, data_nascimento) VALUES (?, ?, ?, ?)"));
    q.addBindValue(nome);
    q.addBindValue(estado);
    q.addBindValue(apelido);
    q.addBindValue(nascimento);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

// A charged appointment; `fechado` says whether its day was closed.
inline int atendimento(int idPaciente, double cobrado, double pago, bool fechado = true, bool cobrar = true)
{
    static int horario = 0;
    ++horario;
    QSqlQuery q;
    q.prepare(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                       "valor_pago, fechamento_dia) VALUES ('2024-03-01', ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(QStringLiteral("%1h00").arg(horario, 4, 10, QLatin1Char('0')));
    q.addBindValue(idPaciente);
    q.addBindValue(cobrar ? 1 : 0);
    q.addBindValue(cobrado);
    q.addBindValue(pago);
    q.addBindValue(fechado ? 1 : 0);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

inline int pagamento(int idPaciente, double valor, bool estornado = false)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado) "
                             "VALUES (?, '2024-03-02', ?, ?)"));
    q.addBindValue(idPaciente);
    q.addBindValue(valor);
    q.addBindValue(estornado ? 1 : 0);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        return -1;
    }
    return q.lastInsertId().toInt();
}

inline void aplicacao(int idPagamento, int idAtendimento, double valor)
{
    QVERIFY(executar(QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, "
                                    "valor_aplicado) VALUES (?, ?, ?)"),
        { idPagamento, idAtendimento, valor }));
}

} // namespace BancoPacientes
