// Time to load the patient list of a large practice, next to the time of the
// bare aggregate queries the load needs. The list reads the register, the debts
// and the credits with one query each, so the two figures stay close whatever
// the number of patients.
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "patients/MeusPacientes.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVariant>

#include <cstdio>

namespace {

const int kPacientes = 10000;
const int kAtendimentos = 200000;
const int kPagamentos = 100000;

bool semear()
{
    Transacao transacao;
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO meus_pacientes (nome, apelido, estado, telefone, celular, data_nascimento) "
        "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kPacientes; ++i) {
        q.addBindValue(QStringLiteral("Paciente %1 da Conceição").arg(i));
        q.addBindValue(QStringLiteral("P%1").arg(i));
        q.addBindValue(i % 10 == 0 ? QStringLiteral("Inativo") : QStringLiteral("Ativo"));
        q.addBindValue(QStringLiteral("(11) 3333-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("(11) 98888-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        q.addBindValue(QDate(1950, 1, 1).addDays(i * 2).toString(Qt::ISODate));
        if (!q.exec())
            return false;
    }
    q.prepare(
        QStringLiteral("INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                       "valor_pago, fechamento_dia) VALUES (?, ?, ?, 1, 150, ?, 1)"));
    for (int i = 0; i < kAtendimentos; ++i) {
        q.addBindValue(QDate(2000, 1, 1).addDays(i / 40).toString(Qt::ISODate));
        q.addBindValue(QStringLiteral("%1h%2")
                           .arg(8 + (i % 40) / 4, 2, 10, QLatin1Char('0'))
                           .arg((i % 4) * 15, 2, 10, QLatin1Char('0')));
        q.addBindValue(1 + i % kPacientes);
        q.addBindValue(i % 3 == 0 ? 150.0 : 0.0);
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado) "
                             "VALUES (?, '2024-01-01', ?, ?)"));
    for (int i = 0; i < kPagamentos; ++i) {
        q.addBindValue(1 + i % kPacientes);
        q.addBindValue(100.0 + i % 7);
        q.addBindValue(i % 20 == 0 ? 1 : 0);
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral(
        "INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, valor_aplicado) "
        "VALUES (?, ?, 50)"));
    for (int i = 1; i <= kPagamentos; i += 2) {
        q.addBindValue(i);
        q.addBindValue(i);
        if (!q.exec())
            return false;
    }
    return transacao.confirmar();
}

// The three aggregate queries the list needs, with every row read.
qint64 consultasNuas()
{
    QElapsedTimer t;
    t.start();
    const char* const consultas[] = {
        "SELECT id, estado, apelido, nome, telefone, celular, data_nascimento FROM meus_pacientes ORDER BY "
        "nome",
        "SELECT id_paciente, COALESCE(SUM(valor_cobrado - valor_pago), 0) FROM agenda_realizada "
        "WHERE cobrar = 1 AND fechamento_dia = 1 GROUP BY id_paciente",
        "SELECT p.id_paciente, p.valor_pago - COALESCE((SELECT SUM(c.valor_aplicado) FROM "
        "mp_pagamento_consulta c "
        "WHERE c.id_pagamento = p.id), 0) FROM mp_pagamentos p WHERE p.estornado = 0",
    };
    for (const char* sql : consultas) {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(sql));
        const int colunas = q.record().count();
        while (q.next())
            for (int c = 0; c < colunas; ++c)
                q.value(c);
    }
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    QString erro;
    if (!DbLocal::abrir(&erro)) {
        std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    if (!semear()) {
        std::fprintf(stderr, "semeadura falhou\n");
        return 1;
    }
    std::printf("semeadura: %d pacientes, %d atendimentos, %d pagamentos em %.0f ms\n", kPacientes,
        kAtendimentos, kPagamentos, t.nsecsElapsed() / 1e6);

    consultasNuas(); // warms the page cache for both measurements
    const double nuas = consultasNuas() / 1e6;

    t.restart();
    MeusPacientes pagina;
    const double abertura = t.nsecsElapsed() / 1e6;
    QTableWidget* tabela = pagina.findChild<QTableWidget*>();
    t.restart();
    pagina.carregar();
    const double recarga = t.nsecsElapsed() / 1e6;

    std::printf("linhas na tabela: %d\n", tabela ? tabela->rowCount() : -1);
    std::printf("consultas agregadas (nuas): %.1f ms\n", nuas);
    std::printf("abertura da página (consultas + tabela): %.1f ms\n", abertura);
    std::printf("recarga da lista (consultas + tabela): %.1f ms\n", recarga);
    std::printf("razão recarga / consultas: %.2f\n", recarga / nuas);
    return 0;
}
