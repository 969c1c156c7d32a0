// Time to load the finance page's all-patients table of a large practice, in
// all-open mode and in one month, next to the time of the bare queries those
// loads need with every row read. The page reads the open appointments once
// and the totals with one grouped query, never once per patient, so the two
// figures stay close whatever the number of patients.
#include "Semeadura.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/OrdemSemAcento.h"
#include "db/Transacao.h"
#include "finance/DebitosView.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVariant>

#include <cstdio>

namespace {

const int kPacientes = 10000;
const int kAtendimentos = 200000;
const int kPagamentos = 100000;
const int kPorDia = 40;
const QDate kInicio(2012, 1, 1);

QDate ultimoDia()
{
    return kInicio.addDays((kAtendimentos - 1) / kPorDia);
}

bool semear()
{
    Transacao transacao;
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO meus_pacientes (nome, apelido, estado) VALUES (?, ?, ?)"));
    for (int i = 1; i <= kPacientes; ++i) {
        q.addBindValue(QStringLiteral("Paciente %1 da Conceição").arg(i));
        q.addBindValue(QStringLiteral("P%1").arg(i));
        q.addBindValue(i % 10 == 0 ? QStringLiteral("Inativo") : QStringLiteral("Ativo"));
        if (!q.exec())
            return false;
    }
    for (const char* nome : { "Caixa", "Banco A", "Banco B" }) {
        if (!q.exec(QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) VALUES ('%1', "
                                   "'pessoal', 0, 1)")
                        .arg(QLatin1String(nome))))
            return false;
    }
    // Most appointments are paid; about one in seven is open, one in twenty
    // partly paid, a few are not charged or missed, and the last days are
    // not closed yet.
    q.prepare(QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                             "descricao_atendimento, compareceu, cobrar, valor_cobrado, valor_pago, "
                             "fechamento_dia) VALUES (?, ?, ?, ?, 'Sessão', ?, ?, 150, ?, ?)"));
    for (int i = 0; i < kAtendimentos; ++i) {
        const QDate dia = kInicio.addDays(i / kPorDia);
        q.addBindValue(dia.toString(Qt::ISODate));
        q.addBindValue(QStringLiteral("%1h%2")
                           .arg(8 + (i % kPorDia) / 4, 2, 10, QLatin1Char('0'))
                           .arg((i % 4) * 15, 2, 10, QLatin1Char('0')));
        const int idPaciente = 1 + (i * 7) % kPacientes;
        q.addBindValue(idPaciente);
        q.addBindValue(QStringLiteral("Paciente %1 da Conceição").arg(idPaciente));
        q.addBindValue(i % 31 == 0 ? 0 : 1);
        q.addBindValue(i % 23 == 0 ? 0 : 1);
        q.addBindValue(i % 7 == 0 ? 0.0 : (i % 20 == 0 ? 50.0 : 150.0));
        q.addBindValue(dia.daysTo(ultimoDia()) < 2 ? 0 : 1);
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado, "
                             "id_conta_recebimento) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kPagamentos; ++i) {
        q.addBindValue(1 + i % kPacientes);
        q.addBindValue(kInicio.addDays(i / 20).toString(Qt::ISODate));
        q.addBindValue(100.0 + i % 7);
        q.addBindValue(i % 20 == 0 ? 1 : 0);
        q.addBindValue(i % 4); // 0 = no account recorded
        if (!q.exec())
            return false;
    }
    return transacao.confirmar();
}

void lerTudo(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    q.exec();
    const int colunas = q.record().count();
    while (q.next())
        for (int c = 0; c < colunas; ++c)
            q.value(c);
}

// The queries of one load of the all-patients table over [de, ate]; in a
// month also the debt of all months and what was received.
double consultasNuas(const QString& de, const QString& ate, bool mes)
{
    QElapsedTimer t;
    t.start();
    lerTudo(
        QStringLiteral("SELECT id_paciente, data, compareceu FROM agenda_realizada WHERE cobrar = 1 AND "
                       "fechamento_dia = 1 AND valor_pago < valor_cobrado AND data BETWEEN ? AND ? ORDER BY "
                       "data, horario"),
        { de, ate });
    lerTudo(
        QStringLiteral("SELECT id_paciente, nome_paciente, total FROM (SELECT ar.id_paciente AS id_paciente, "
                       "COALESCE(NULLIF(mp.nome, ''), MAX(ar.nome_paciente)) AS nome_paciente, "
                       "SUM(ar.valor_cobrado - ar.valor_pago) AS total FROM agenda_realizada ar LEFT JOIN "
                       "meus_pacientes mp ON mp.id = ar.id_paciente WHERE ar.cobrar = 1 AND "
                       "ar.fechamento_dia = 1 AND ar.data BETWEEN ? AND ? GROUP BY ar.id_paciente HAVING "
                       "total > 0.001) ORDER BY ")
            + DbLocal::ordemSemAcento(QStringLiteral("nome_paciente")),
        { de, ate });
    if (mes) {
        lerTudo(
            QStringLiteral("SELECT COALESCE(SUM(valor_cobrado - valor_pago), 0) FROM agenda_realizada WHERE "
                           "cobrar = 1 AND fechamento_dia = 1 AND valor_pago < valor_cobrado"),
            {});
        lerTudo(QStringLiteral(
                    "SELECT COALESCE(SUM(valor_pago), 0) AS total FROM mp_pagamentos WHERE estornado = "
                    "0 AND data BETWEEN ? AND ?"),
            { de, ate });
        lerTudo(QStringLiteral("SELECT id_conta_recebimento, COALESCE(SUM(valor_pago), 0) FROM mp_pagamentos "
                               "WHERE estornado = 0 AND data BETWEEN ? AND ?  GROUP BY id_conta_recebimento "
                               "ORDER BY 2 DESC"),
            { de, ate });
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    if (!Semeadura::abrirBanco())
        return 1;
    QElapsedTimer t;
    t.start();
    if (!semear()) {
        std::fprintf(stderr, "semeadura falhou\n");
        return 1;
    }
    std::printf("semeadura: %d pacientes, %d atendimentos, %d pagamentos em %.0f ms\n", kPacientes,
        kAtendimentos, kPagamentos, t.nsecsElapsed() / 1e6);

    // The page opens on the last whole month of the seed.
    const QDate mes = QDate(ultimoDia().year(), ultimoDia().month(), 1).addMonths(-1);
    Relogio::fixar(QDateTime(mes.addDays(14), QTime(12, 0)));
    const QString de = mes.toString(Qt::ISODate);
    const QString ate = mes.addMonths(1).addDays(-1).toString(Qt::ISODate);

    // Best of a few rounds each, after one that warms the page cache.
    const int kRodadas = 5;
    consultasNuas(QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31"), false);
    double nuasTodos = 1e300;
    double nuasMes = 1e300;
    for (int r = 0; r < kRodadas; ++r) {
        nuasTodos = qMin(
            nuasTodos, consultasNuas(QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31"), false));
        nuasMes = qMin(nuasMes, consultasNuas(de, ate, true));
    }

    DebitosView pagina;
    QTableWidget* tabela = pagina.findChild<QTableWidget*>();
    QPushButton* todos = nullptr;
    for (QPushButton* b : pagina.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Todos em aberto"))
            todos = b;
    if (!tabela || !todos) {
        std::fprintf(stderr, "página sem tabela ou sem \"Todos em aberto\"\n");
        return 1;
    }
    double cargaTodos = 1e300;
    double cargaMes = 1e300;
    int linhasTodos = 0;
    int linhasMes = 0;
    for (int r = 0; r < kRodadas; ++r) {
        t.restart();
        todos->click();
        cargaTodos = qMin(cargaTodos, t.nsecsElapsed() / 1e6);
        linhasTodos = tabela->rowCount();
        t.restart();
        todos->click();
        cargaMes = qMin(cargaMes, t.nsecsElapsed() / 1e6);
        linhasMes = tabela->rowCount();
    }

    std::printf("todos em aberto: %d linhas; consultas nuas %.1f ms, carga da tabela %.1f ms, razão %.2f\n",
        linhasTodos, nuasTodos, cargaTodos, cargaTodos / nuasTodos);
    std::printf("mês %s: %d linhas; consultas nuas %.1f ms, carga da tabela %.1f ms, razão %.2f\n",
        qPrintable(mes.toString(QStringLiteral("MM/yyyy"))), linhasMes, nuasMes, cargaMes,
        cargaMes / nuasMes);
    return 0;
}
