// The patient list of a large practice, next to the bare work it needs.
// For each register size (arguments, or 1 000, 10 000, 50 000 and 100 000
// patients, each with 20 charged appointments of closed days and 10
// payments):
// - the page opened from the menu of the main window at 1366x768 until it is
//   painted, against the list's reads run through SQLite's C API, prepared
//   once, with the figures made from them (the debts read from the index of
//   unsettled rows, every application and every payment read once for the
//   credits); the page's totals must be theirs, cent for cent;
// - leaving it for the weekly agenda, against opening the agenda from a page
//   that costs nothing to leave, plus 100 ms;
// - a click on the "Apelido" header (a full reload and repaint), against the
//   same statements plus the collated sort of the rows they read;
// - the nickname check of the patient form once its index is built, against
//   one indexed look-up, and the first check (which builds the index) against
//   the bare read of every nickname.
// Then how the page's opening grows per patient from 10 000 to 100 000.
#include "Medida.h"
#include "PaginaNoMenu.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "patients/MeusPacientes.h"
#include "patients/PacienteDialog.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QImage>
#include <QSettings>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Semeadura::executar;

// `n` patients (every tenth inactive), 20 charged appointments of closed
// days each (one in three paid) and 10 payments each (one in twenty
// reversed, every other one half applied).
bool semear(int n)
{
    Transacao transacao;
    const QString serie = Semeadura::serie();
    return executar(serie
                   + QStringLiteral(
                       "INSERT INTO meus_pacientes (nome, apelido, estado, telefone, celular, "
                       "data_nascimento) "
                       "SELECT printf('Paciente %d da Conceição', i), printf('P%d', i), "
                       "CASE WHEN i % 10 = 0 THEN 'Inativo' ELSE 'Ativo' END, "
                       "printf('(11) 3333-%04d', i % 10000), printf('(11) 98888-%04d', i % 10000), "
                       "date('1950-01-01', printf('+%d days', i * 2)) FROM s"),
               n)
        && executar(serie
                + QStringLiteral(
                    "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, "
                    "valor_pago, fechamento_dia) SELECT date('2000-01-01', printf('+%d days', (i - 1) / "
                    "40)), "
                    "printf('%02dh%02d', 8 + ((i - 1) % 40) / 4, ((i - 1) % 4) * 15), 1 + (i - 1) % ?, 1, "
                    "150, "
                    "CASE WHEN (i - 1) % 3 = 0 THEN 150.0 ELSE 0.0 END, 1 FROM s")
                      .replace(QStringLiteral("% ?"), QStringLiteral("% ") + QString::number(n)),
            20 * n)
        && executar(serie
                + QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, estornado) "
                                 "SELECT 1 + (i - 1) % %1, '2024-01-01', 100.0 + (i - 1) % 7, "
                                 "CASE WHEN (i - 1) % 20 = 0 THEN 1 ELSE 0 END FROM s")
                      .arg(n),
            10 * n)
        && executar(serie
                + QStringLiteral("INSERT INTO mp_pagamento_consulta (id_pagamento, id_agenda_realizada, "
                                 "valor_aplicado) SELECT i, i, 50 FROM s WHERE i % 2 = 1"),
            10 * n)
        && transacao.confirmar();
}

// The list's reads, prepared once: the register in name order; the debts,
// from the index of unsettled rows (a settled row adds nothing to them); and
// for the credits every application and every payment not reversed, each
// read once.
struct Leituras {
    sqlite3_stmt* pacientes;
    sqlite3_stmt* debitos;
    sqlite3_stmt* aplicacoes;
    sqlite3_stmt* pagamentos;
};

Leituras preparar(SqliteNu& banco)
{
    return {
        banco.preparar("SELECT id, estado, apelido, nome, telefone, celular, data_nascimento FROM "
                       "meus_pacientes ORDER BY nome"),
        banco.preparar(
            "SELECT id_paciente, SUM(valor_cobrado - valor_pago) FROM agenda_realizada WHERE "
            "cobrar = 1 AND fechamento_dia = 1 AND valor_cobrado <> valor_pago GROUP BY id_paciente"),
        banco.preparar("SELECT id_pagamento, valor_aplicado FROM mp_pagamento_consulta ORDER BY id"),
        banco.preparar(
            "SELECT id, id_paciente, valor_pago FROM mp_pagamentos WHERE estornado = 0 ORDER BY id"),
    };
}

// Whole cents, halves away from zero.
qint64 centavos(double reais)
{
    const double x = reais * 100.0;
    return qint64(x < 0 ? x - 0.5 : x + 0.5);
}

// What the list shows in its "Total" row, in cents.
struct Totais {
    qint64 debito = 0;
    qint64 credito = 0;
};

// The list's reads with every column read, and the figures made from them:
// each patient's debt in cents, each payment's balance in cents (from one
// cent) added to its patient's credit, and the totals. Each row of the
// register is handed to `paciente` as well.
template <typename Linha> Totais lerNu(const Leituras& l, Linha paciente)
{
    SqliteNu::executar(l.pacientes, {}, [&](sqlite3_stmt* st) {
        SqliteNu::lerColunas(st);
        paciente(st);
    });
    Totais t;
    std::unordered_map<int, qint64> debito;
    SqliteNu::executar(l.debitos, {}, [&](sqlite3_stmt* st) {
        const qint64 c = centavos(sqlite3_column_double(st, 1));
        debito[sqlite3_column_int(st, 0)] = c;
        t.debito += c;
    });
    // Each payment's applications brought together by one sort, then met by
    // one walk along the payments in the order of their ids.
    std::vector<std::pair<int, double>> aplicado;
    SqliteNu::executar(l.aplicacoes, {}, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 1) != SQLITE_NULL)
            aplicado.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_double(st, 1));
    });
    std::stable_sort(aplicado.begin(), aplicado.end(),
        [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
    std::unordered_map<int, qint64> credito;
    auto a = aplicado.cbegin();
    SqliteNu::executar(l.pagamentos, {}, [&](sqlite3_stmt* st) {
        if (sqlite3_column_type(st, 2) == SQLITE_NULL)
            return;
        const int id = sqlite3_column_int(st, 0);
        while (a != aplicado.cend() && a->first < id)
            ++a;
        double gasto = 0;
        for (; a != aplicado.cend() && a->first == id; ++a)
            gasto += a->second;
        const qint64 c = centavos(sqlite3_column_double(st, 2) - gasto);
        if (c >= 1) {
            credito[sqlite3_column_int(st, 1)] += c;
            t.credito += c;
        }
    });
    return t;
}

Totais lerNu(const Leituras& l)
{
    return lerNu(l, [](sqlite3_stmt*) {});
}

// The same reads, with the register's nicknames and names collated and
// sorted by nickname, then name: what a click on "Apelido" cannot do without.
void lerNuEOrdenar(const Leituras& l)
{
    QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    colador.setCaseSensitivity(Qt::CaseInsensitive);
    colador.setNumericMode(true);
    struct Chave {
        QCollatorSortKey apelido;
        QCollatorSortKey nome;
    };
    std::vector<Chave> chaves;
    lerNu(l, [&](sqlite3_stmt* st) {
        const auto texto = [st](int c) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        };
        chaves.push_back({ colador.sortKey(texto(2)), colador.sortKey(texto(3)) });
    });
    std::stable_sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
        const int c = a.apelido.compare(b.apelido);
        return c != 0 ? c < 0 : a.nome.compare(b.nome) < 0;
    });
}

// Whether the "Total" row of the page's table shows the totals of the bare
// reads; the difference goes to stderr.
bool totaisConferem(QWidget* pagina, const Totais& t)
{
    const auto* tabela = pagina ? pagina->findChild<QTableWidget*>() : nullptr;
    const int linha = tabela ? tabela->rowCount() - 1 : -1;
    if (linha < 0 || !tabela->item(linha, 7) || !tabela->item(linha, 8)) {
        std::fprintf(stderr, "página sem a linha \"Total\"\n");
        return false;
    }
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QString debito = br.toString(t.debito / 100.0, 'f', 2);
    const QString credito = br.toString(t.credito / 100.0, 'f', 2);
    if (tabela->item(linha, 7)->text() == debito && tabela->item(linha, 8)->text() == credito)
        return true;
    std::fprintf(stderr, "totais da página %s e %s, das leituras %s e %s\n",
        qPrintable(tabela->item(linha, 7)->text()), qPrintable(tabela->item(linha, 8)->text()),
        qPrintable(debito), qPrintable(credito));
    return false;
}

// Paints the table once, as the screen would after the change.
void pintar(QTableWidget* tabela)
{
    QApplication::processEvents();
    QImage imagem(tabela->size(), QImage::Format_ARGB32_Premultiplied);
    tabela->render(&imagem);
}

// The page's opening from the menu, for the growth line.
Medida::Tempos medirTamanho(int n)
{
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear(n))
        std::exit(1);
    SqliteNu banco(DbLocal::caminhoBanco());
    const Leituras leituras = preparar(banco);
    const int vezes = n >= 50000 ? 5 : 9;
    char figura[64];

    const Totais totais = lerNu(leituras); // warms the page cache
    const Medida::Tempos nuas = Medida::medir(vezes, [&] { lerNu(leituras); });
    Medida::Tempos pagina;
    {
        std::unique_ptr<MainWindow> janela = PaginaNoMenu::abrirJanela();
        // Every opening sizes its columns.
        const auto semLarguras = [] { QSettings().remove(QStringLiteral("colunas")); };
        pagina = PaginaNoMenu::medir(*janela, vezes, "abrirPacientes", PaginaNoMenu::kSemCusto, semLarguras);
        if (!totaisConferem(PaginaNoMenu::paginaAtual(*janela), totais))
            std::exit(1);
        std::snprintf(figura, sizeof figura, "%6d pacientes: página aberta no menu", n);
        Medida::imprimir(figura, pagina, nuas, 2);
        PaginaNoMenu::imprimirSaida(*janela, vezes, "abrirPacientes", n, semLarguras);
    }

    MeusPacientes p;
    p.resize(1280, 800);
    p.show();
    auto* tabela = p.findChild<QTableWidget*>();
    pintar(tabela);
    const Medida::Tempos ordem = Medida::medir(vezes, [&] { lerNuEOrdenar(leituras); });
    const Medida::Tempos clique = Medida::medir(vezes, [tabela] {
        emit tabela->horizontalHeader()->sectionClicked(2);
        pintar(tabela);
    });
    std::snprintf(figura, sizeof figura, "%6d pacientes: clique em \"Apelido\"", n);
    Medida::imprimir(figura, clique, ordem, 2);

    sqlite3_stmt* porApelido
        = banco.preparar("SELECT nome, estado FROM meus_pacientes WHERE apelido = ? AND apelido != ''");
    sqlite3_stmt* apelidos = banco.preparar("SELECT nome, apelido, estado FROM meus_pacientes");
    const QString procurado = QStringLiteral("p%1").arg(n / 2);
    const Medida::Tempos leitura = Medida::medir(vezes, [apelidos] { SqliteNu::executar(apelidos); });
    const Medida::Tempos primeira = Medida::medir(vezes, [&procurado] {
        PacienteDialog d(QVariantMap(), false);
        d.donoDoApelido(procurado);
    });
    std::snprintf(figura, sizeof figura, "%6d pacientes: formulário + 1ª conferência", n);
    Medida::linha(figura, primeira, leitura, "nenhuma: lê o índice uma vez");

    PacienteDialog d(QVariantMap(), false);
    d.donoDoApelido(procurado);
    const int chamadas = 200;
    const Medida::Tempos busca = Medida::medir(chamadas, [porApelido, &procurado] {
        SqliteNu::executar(porApelido, { QStringLiteral("P%1").arg(procurado.mid(1)) });
    });
    const Medida::Tempos conferencia
        = Medida::medir(chamadas, [&d, &procurado] { d.donoDoApelido(procurado); });
    std::snprintf(figura, sizeof figura, "%6d pacientes: conferência de apelido", n);
    Medida::imprimirAbsoluto(figura, conferencia, busca, 2);
    return pagina;
}

} // namespace

int main(int argc, char** argv)
{
    PaginaNoMenu::calarAvisosDaPlataforma();
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    std::map<int, Medida::Tempos> paginas;
    for (const int n : Medida::tamanhos(argc, argv, { 1000, 10000, 50000, 100000 }))
        paginas[n] = medirTamanho(n);
    if (paginas.count(10000) && paginas.count(100000))
        Medida::imprimirCrescimento(
            "página aberta no menu, por paciente", 10000, paginas[10000], 100000, paginas[100000], 1.5);
    AmbienteTeste::limparDados();
    return 0;
}
