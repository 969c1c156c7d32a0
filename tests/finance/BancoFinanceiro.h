#pragma once

// Small fixture for the receipts tests, on a database opened with
// BancoTeste::abrirNovo: one-line ways to put the professional, patients,
// accounts, payments and the appointments a payment paid in it. Each insert
// gives the new row's id, or -1 when it fails.

#include "support/BancoTeste.h"

#include "app/Relogio.h"
#include "ui/Caixa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace BancoFinanceiro {

// A new database, no box answered or recorded, the clock at 30/04/2025
// 10:00 and `pasta` empty; false when any of it fails.
inline bool comecar(const QTemporaryDir& pasta)
{
    if (!BancoTeste::abrirNovo() || !pasta.isValid())
        return false;
    Caixa::limpar();
    Relogio::fixar(QDateTime(QDate(2025, 4, 30), QTime(10, 0)));
    return QDir(pasta.path()).removeRecursively() && QDir().mkpath(pasta.path());
}

// The registration row, with the CPF, council registration and profession.
inline bool profissional(
    const QString& cpf, const QString& crp, const QString& profissao = QStringLiteral("psicologia"))
{
    return BancoTeste::executar(
        QStringLiteral("INSERT INTO meu_cadastro (nome, cpf, crp, profissao) VALUES ('Dra. Teste', ?, ?, ?)"),
        { cpf, crp, profissao });
}

inline int paciente(const QString& nome, const QString& cpf = QString(), const QString& nfNome = QString(),
    const QString& nfCpf = QString(), const QString& nfTipo = QStringLiteral("pf"))
{
    return BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO meus_pacientes (nome, cpf, nf_nome, nf_cpf, nf_tipo) VALUES (?, ?, ?, ?, ?)"),
        { nome, cpf, nfNome, nfCpf, nfTipo });
}

inline int conta(const QString& nome, bool ativo = true)
{
    return BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) VALUES (?, 'pessoal', 0, ?)"),
        { nome, ativo ? 1 : 0 });
}

inline int pagamento(int idPaciente, const QString& data, double valor, bool estornado = false,
    const QString& origem = QStringLiteral(""), int idConta = 0)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado, origem, "
                       "id_conta_recebimento) VALUES (?, ?, ?, ?, ?, ?)"),
        { idPaciente, data, valor, estornado ? 1 : 0, origem, idConta });
}

// An appointment of `data` at `horario` paid by `idPagamento` (when above 0).
inline int atendimentoPago(int idPagamento, int idPaciente, const QString& data, const QString& horario,
    const QString& descricao, int idAtendimento = 0)
{
    const int id = BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, id_atendimento, "
            "descricao_atendimento, cobrar, valor_cobrado, valor_pago, fechamento_dia) "
            "VALUES (?, ?, ?, '', ?, ?, 1, 100, 100, 1)"),
        { data, horario, idPaciente, idAtendimento, descricao });
    if (id > 0 && idPagamento > 0
        && !BancoTeste::executar(QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, "
                                                "id_agenda_realizada, valor_aplicado) VALUES (?, ?, 100)"),
            { idPagamento, id }))
        return -1;
    return id;
}

inline QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// The names in a folder, to see that a failed write left no stray file.
inline QStringList arquivosEm(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace BancoFinanceiro
