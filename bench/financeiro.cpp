// The finance page of a large practice, next to the bare work it needs. For
// each register size (arguments, or 10 000, 50 000 and 100 000 patients, each
// with 20 appointments and 10 payments):
// - the page opened from the menu of the main window at 1366x768 until it is
//   painted (the month of the clock, every patient), against its reads run
//   through SQLite's C API, prepared once: the patients of the filter, the
//   month's open appointments, its debtors with their totals (read in the
//   order of their ids; the filter's patients and the debtors sorted by the
//   keys of their names, made once each), what is open over every month (from
//   the index of unsettled rows) and what the month received, by account. The
//   page's filter must offer its patients, and its table show the debtors
//   with their totals, id by id in the order the database gives by the terms
//   that list names without accents;
// - the patient filter's list opened by a press on it until it is painted,
//   under 100 ms (beside the list of a combo of one choice);
// - "Todos em aberto" and back to the month, each a reload of the table,
//   against the same reads for every date and for the month;
// - leaving the page for the weekly agenda, against opening the agenda from
//   a page that costs nothing to leave, plus 100 ms.
// Then how the opening and the two reloads grow per patient from 10 000 to
// 100 000.
#include "FiltroNu.h"
#include "Medida.h"
#include "OrdemNua.h"
#include "PaginaNoMenu.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/OrdemSemAcento.h"
#include "db/Transacao.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using Semeadura::executar;

const QDate kInicio(2012, 1, 1);
const int kDias = 5000; // the history, whatever the register's size

int porDia(int pacientes)
{
    return 20 * pacientes / kDias;
}

QDate ultimoDia()
{
    return kInicio.addDays(kDias - 1);
}

// `n` patients (every tenth inactive), 20 appointments each over the days
// of the history and 10 payments each, in three accounts or none. Most
// appointments are paid; one in seven is open, one in twenty partly paid, a
// few are not charged or missed, and the last two days are not closed yet.
bool semear(int n)
{
    Transacao transacao;
    const QString serie = Semeadura::serie();
    // The sizes go in as text: the statements bind only the series' length.
    const auto com = [n](QString sql) {
        return sql.replace(QLatin1String("{inicio}"), kInicio.toString(Qt::ISODate))
            .replace(QLatin1String("{dia}"), QString::number(porDia(n)))
            .replace(QLatin1String("{pagamentosDia}"), QString::number(porDia(n) / 2))
            .replace(QLatin1String("{n}"), QString::number(n))
            .replace(QLatin1String("{fechados}"), QString::number(kDias - 2));
    };
    bool ok = executar(serie
                      + QStringLiteral(
                          "INSERT INTO meus_pacientes (nome, apelido, estado) SELECT printf('Paciente %d "
                          "da Conceição', i), printf('P%d', i), CASE WHEN i % 10 = 0 THEN 'Inativo' "
                          "ELSE 'Ativo' END FROM s"),
                  n)
        && executar(com(serie
                        + QStringLiteral(
                            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
                            "descricao_atendimento, compareceu, cobrar, valor_cobrado, valor_pago, "
                            "fechamento_dia) SELECT date('{inicio}', printf('+%d days', (i - 1) / {dia})), "
                            "printf('%02dh%02d', 7 + ((i - 1) % {dia}) / 12, ((i - 1) % {dia}) % 12 * 5), 1 "
                            "+ ((i - 1) * 7) % {n}, printf('Paciente %d da Conceição', 1 + ((i - 1) * 7) % "
                            "{n}), 'Sessão', CASE WHEN (i - 1) % 31 = 0 THEN 0 ELSE 1 END, CASE WHEN (i - 1) "
                            "% 23 = 0 THEN 0 ELSE 1 END, 150, CASE WHEN (i - 1) % 7 = 0 THEN 0.0 WHEN (i - "
                            "1) % 20 = 0 THEN 50.0 ELSE 150.0 END, CASE WHEN (i - 1) / {dia} >= {fechados} "
                            "THEN 0 ELSE 1 END FROM s")),
            20 * n)
        && executar(com(serie
                        + QStringLiteral(
                            "INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado, "
                            "id_conta_recebimento) SELECT 1 + (i - 1) % {n}, date('{inicio}', printf('+%d "
                            "days', (i - 1) / {pagamentosDia})), 100.0 + (i - 1) % 7, CASE WHEN (i - 1) % 20 "
                            "= 0 THEN 1 ELSE 0 END, (i - 1) % 4 FROM s")),
            10 * n);
    for (const char* nome : { "Caixa", "Banco A", "Banco B" })
        ok = ok
            && executar(
                QStringLiteral("INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) VALUES (?, "
                               "'pessoal', 0, 1)"),
                { QString::fromLatin1(nome) });
    return ok && transacao.confirmar();
}

// The patients who owe over the month, and what each owes, grouped in the
// order of their ids.
const char* const kDevedoresDoMes
    = "SELECT ar.id_paciente AS id_paciente, COALESCE(NULLIF(mp.nome, ''), MAX(ar.nome_paciente)) AS "
      "nome_paciente, SUM(ar.valor_cobrado - ar.valor_pago) AS total FROM agenda_realizada ar LEFT JOIN "
      "meus_pacientes mp ON mp.id = ar.id_paciente WHERE ar.cobrar = 1 AND ar.fechamento_dia = 1 AND ar.data "
      "BETWEEN ?1 AND ?2 GROUP BY ar.id_paciente HAVING total > 0.001 ORDER BY ar.id_paciente";

// The same over every date, from the index of unsettled rows.
const char* const kDevedoresDeTodos
    = "SELECT ar.id_paciente AS id_paciente, COALESCE(NULLIF(mp.nome, ''), (SELECT MAX(n.nome_paciente) FROM "
      "agenda_realizada n WHERE n.id_paciente = ar.id_paciente AND n.cobrar = 1 AND n.fechamento_dia = 1 AND "
      "+n.data BETWEEN ?1 AND ?2)) AS nome_paciente, SUM(ar.valor_cobrado - ar.valor_pago) AS total FROM "
      "agenda_realizada ar LEFT JOIN meus_pacientes mp ON mp.id = ar.id_paciente WHERE ar.cobrar = 1 AND "
      "ar.fechamento_dia = 1 AND ar.valor_cobrado <> ar.valor_pago AND +ar.data BETWEEN ?1 AND ?2 GROUP BY "
      "ar.id_paciente HAVING total > 0.001 ORDER BY ar.id_paciente";

// The page's reads, prepared once (the patient filter's in `FiltroNu`).
struct Leituras {
    sqlite3_stmt* dias;
    sqlite3_stmt* devedores;
    sqlite3_stmt* emAberto;
    sqlite3_stmt* porConta;
    sqlite3_stmt* contas;
};

Leituras preparar(SqliteNu& banco)
{
    return {
        banco.preparar(
            "SELECT id_paciente, data, compareceu FROM agenda_realizada WHERE cobrar = 1 AND "
            "fechamento_dia = 1 AND valor_pago < valor_cobrado AND data BETWEEN ?1 AND ?2 ORDER BY "
            "data, horario"),
        banco.preparar(kDevedoresDoMes),
        // A settled row adds nothing: the index of the unsettled ones holds
        // every column of this sum.
        banco.preparar("SELECT SUM(valor_cobrado - valor_pago) FROM agenda_realizada WHERE cobrar = 1 AND "
                       "fechamento_dia = 1 AND valor_cobrado <> valor_pago AND valor_pago < valor_cobrado"),
        // The month's total received is the sum of its accounts' parts.
        banco.preparar("SELECT id_conta_recebimento, SUM(valor_pago) FROM mp_pagamentos WHERE estornado = 0 "
                       "AND data BETWEEN ?1 AND ?2 GROUP BY id_conta_recebimento ORDER BY 2 DESC"),
        banco.preparar("SELECT id, nome FROM contas_recebimento"),
    };
}

// Every date there is: the all-open reads, from the index of unsettled rows.
struct LeiturasTodos {
    sqlite3_stmt* dias;
    sqlite3_stmt* devedores;
};

LeiturasTodos prepararTodos(SqliteNu& banco)
{
    return {
        banco.preparar("SELECT id_paciente, data, compareceu FROM agenda_realizada WHERE cobrar = 1 AND "
                       "fechamento_dia = 1 AND valor_cobrado <> valor_pago AND valor_pago < valor_cobrado "
                       "AND +data BETWEEN ?1 AND ?2 ORDER BY +data, +horario"),
        banco.preparar(kDevedoresDeTodos),
    };
}

// A debtor as the bare read gives it.
struct DevedorNu {
    int id;
    double total;
};

// The debtors of `comando` (one of the two above) in the order of their
// names, each name's keys made once.
std::vector<DevedorNu> lerDevedores(sqlite3_stmt* comando, const std::vector<QVariant>& periodo)
{
    std::vector<DevedorNu> lidos;
    const std::vector<int> ordem = OrdemNua::ler(comando, periodo, 1, [&](sqlite3_stmt* st) {
        lidos.push_back({ sqlite3_column_int(st, 0), sqlite3_column_double(st, 2) });
    });
    std::vector<DevedorNu> devedores;
    devedores.reserve(lidos.size());
    for (const int i : ordem)
        devedores.push_back(lidos[size_t(i)]);
    return devedores;
}

// A debtor as the page must show it.
struct Devedor {
    int id;
    QString nome;
    qint64 centavos;
};

// The debtors of `sql` as the database itself orders them by the terms that
// list names without accents, ties by id: read once, untimed, so that the
// check rests on neither the page's sorter nor the bare read's.
std::vector<Devedor> devedoresEsperados(
    SqliteNu& banco, const char* sql, const std::vector<QVariant>& periodo)
{
    const QByteArray emOrdem = "SELECT id_paciente, nome_paciente, total FROM (" + QByteArray(sql)
        + ") ORDER BY " + DbLocal::ordemSemAcento(QStringLiteral("nome_paciente")).toUtf8() + ", id_paciente";
    std::vector<Devedor> esperados;
    SqliteNu::executar(banco.preparar(emOrdem.constData()), periodo, [&](sqlite3_stmt* st) {
        esperados.push_back({ sqlite3_column_int(st, 0),
            QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)),
            std::llround(sqlite3_column_double(st, 2) * 100) });
    });
    return esperados;
}

// Whether `tabela` shows `esperados` row by row (the patient's id, name and
// total) and the bare read `nus` found the same patients in the same order;
// the first difference goes to stderr.
bool confereDevedores(const QTableWidget* tabela, const std::vector<Devedor>& esperados,
    const std::vector<DevedorNu>& nus, const char* quando)
{
    if (tabela->rowCount() != int(esperados.size()) || nus.size() != esperados.size()) {
        std::fprintf(stderr, "%s: a página mostrou %d devedores e a leitura nua deu %zu, não %zu\n", quando,
            tabela->rowCount(), nus.size(), esperados.size());
        return false;
    }
    for (size_t i = 0; i < esperados.size(); ++i) {
        const Devedor& e = esperados[i];
        const QTableWidgetItem* item = tabela->item(int(i), 0);
        // The first cell of a row holds its patient and what the patient owes.
        if (!item || item->data(Qt::UserRole).toInt() != e.id || item->text() != e.nome
            || item->data(Qt::UserRole + 1).toLongLong() != e.centavos) {
            std::fprintf(stderr, "%s: a linha %zu da página não é o paciente %d (%s, %lld centavos)\n",
                quando, i + 1, e.id, qPrintable(e.nome), static_cast<long long>(e.centavos));
            return false;
        }
        if (nus[i].id != e.id || std::llround(nus[i].total * 100) != e.centavos) {
            std::fprintf(stderr, "%s: a leitura nua difere na posição %zu: id %d, não %d\n", quando, i + 1,
                nus[i].id, e.id);
            return false;
        }
    }
    return true;
}

// The figures whose growth with the register is printed at the end.
struct Figuras {
    Medida::Tempos pagina;
    Medida::Tempos todos;
    Medida::Tempos mes;
};

Figuras medirTamanho(int n)
{
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear(n))
        std::exit(1);
    // The page opens on the last whole month of the history.
    const QDate mes = QDate(ultimoDia().year(), ultimoDia().month(), 1).addMonths(-1);
    Relogio::fixar(QDateTime(mes.addDays(14), QTime(12, 0)));
    const std::vector<QVariant> doMes { mes.toString(Qt::ISODate),
        mes.addMonths(1).addDays(-1).toString(Qt::ISODate) };
    const std::vector<QVariant> todasAsDatas { QStringLiteral("0000-01-01"), QStringLiteral("9999-12-31") };

    SqliteNu banco(DbLocal::caminhoBanco());
    FiltroNu filtro(banco);
    const Leituras l = preparar(banco);
    const LeiturasTodos t = prepararTodos(banco);
    const auto abertura = [&] {
        filtro.ler();
        SqliteNu::executar(l.dias, doMes);
        lerDevedores(l.devedores, doMes);
        SqliteNu::executar(l.emAberto);
        SqliteNu::executar(l.porConta, doMes);
        SqliteNu::executar(l.contas);
    };
    const auto todos = [&] {
        SqliteNu::executar(t.dias, todasAsDatas);
        lerDevedores(t.devedores, todasAsDatas);
    };
    const auto doMesDeNovo = [&] {
        SqliteNu::executar(l.dias, doMes);
        lerDevedores(l.devedores, doMes);
        SqliteNu::executar(l.emAberto);
        SqliteNu::executar(l.porConta, doMes);
        SqliteNu::executar(l.contas);
    };
    abertura(); // warms the page cache
    todos();
    const int vezes = n >= 50000 ? 5 : 9;
    const Medida::Tempos nuasAbertura = Medida::medir(vezes, abertura);
    const Medida::Tempos nuasTodos = Medida::medir(vezes, todos);
    const Medida::Tempos nuasMes = Medida::medir(vezes, doMesDeNovo);

    char figura[64];
    std::unique_ptr<MainWindow> janela = PaginaNoMenu::abrirJanela();
    const Medida::Tempos pagina
        = PaginaNoMenu::medir(*janela, vezes, "abrirFinanceiro", PaginaNoMenu::kSemCusto);
    std::snprintf(figura, sizeof figura, "%6d pacientes: página aberta no menu", n);
    Medida::imprimir(figura, pagina, nuasAbertura, 2);

    QWidget* aberta = PaginaNoMenu::paginaAtual(*janela);
    auto* combo = aberta->findChild<QComboBox*>(QStringLiteral("comboPaciente"));
    if (!filtro.confere(combo))
        std::exit(1);
    QPushButton* botao = nullptr;
    for (QPushButton* b : aberta->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Todos em aberto"))
            botao = b;
    auto* tabela = aberta->findChild<QTableWidget*>();
    if (!botao || !tabela) {
        std::fprintf(stderr, "página sem tabela ou sem \"Todos em aberto\"\n");
        std::exit(1);
    }
    const std::vector<Devedor> esperadosMes = devedoresEsperados(banco, kDevedoresDoMes, doMes);
    const std::vector<Devedor> esperadosTodos = devedoresEsperados(banco, kDevedoresDeTodos, todasAsDatas);
    if (!confereDevedores(tabela, esperadosMes, lerDevedores(l.devedores, doMes), "página aberta"))
        std::exit(1);
    {
        // Against the list of a combo of one choice: what any list costs to show.
        QWidget outra;
        auto* uma = new QComboBox(&outra);
        uma->addItem(QStringLiteral("Todos os pacientes"));
        outra.show();
        std::vector<double> propria, vazia;
        for (int i = 0; i < 5; ++i) {
            vazia.push_back(PaginaNoMenu::abrirLista(uma));
            propria.push_back(PaginaNoMenu::abrirLista(combo));
            if (vazia.back() < 0 || propria.back() < 0) {
                std::fprintf(stderr, "a lista do filtro ou a de uma só escolha não foi pintada\n");
                std::exit(1);
            }
        }
        std::snprintf(figura, sizeof figura, "%6d pacientes: lista do filtro aberta (%d)", n, combo->count());
        Medida::imprimirAbsoluto(
            figura, Medida::detalhe::resumir(propria), Medida::detalhe::resumir(vazia), 100);
    }
    std::vector<double> cargaTodos, cargaMes;
    int linhasTodos = 0;
    int linhasMes = 0;
    for (int i = 0; i < vezes; ++i) {
        cargaTodos.push_back(Medida::detalhe::cronometrar([botao] { botao->click(); }));
        linhasTodos = tabela->rowCount();
        if (i == 0
            && !confereDevedores(
                tabela, esperadosTodos, lerDevedores(t.devedores, todasAsDatas), "todos em aberto"))
            std::exit(1);
        cargaMes.push_back(Medida::detalhe::cronometrar([botao] { botao->click(); }));
        linhasMes = tabela->rowCount();
        if (i == 0
            && !confereDevedores(tabela, esperadosMes, lerDevedores(l.devedores, doMes), "o mês de novo"))
            std::exit(1);
    }
    const Figuras figuras { pagina, Medida::detalhe::resumir(cargaTodos),
        Medida::detalhe::resumir(cargaMes) };
    std::snprintf(figura, sizeof figura, "%6d pacientes: todos em aberto (%d linhas)", n, linhasTodos);
    Medida::imprimir(figura, figuras.todos, nuasTodos, 3);
    std::snprintf(figura, sizeof figura, "%6d pacientes: o mês de novo (%d linhas)", n, linhasMes);
    Medida::imprimir(figura, figuras.mes, nuasMes, 3);

    PaginaNoMenu::imprimirSaida(*janela, vezes, "abrirFinanceiro", n);
    janela.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return figuras;
}

} // namespace

int main(int argc, char** argv)
{
    PaginaNoMenu::calarAvisosDaPlataforma();
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    std::map<int, Figuras> medidas;
    for (const int n : Medida::tamanhos(argc, argv, { 10000, 50000, 100000 }))
        medidas[n] = medirTamanho(n);
    if (medidas.count(10000) && medidas.count(100000)) {
        const Figuras& a = medidas[10000];
        const Figuras& b = medidas[100000];
        Medida::imprimirCrescimento(
            "página aberta no menu, por paciente", 10000, a.pagina, 100000, b.pagina, 1.5);
        Medida::imprimirCrescimento("todos em aberto, por paciente", 10000, a.todos, 100000, b.todos, 1.5);
        Medida::imprimirCrescimento("o mês de novo, por paciente", 10000, a.mes, 100000, b.mes, 1.5);
    }
    AmbienteTeste::limparDados();
    return 0;
}
