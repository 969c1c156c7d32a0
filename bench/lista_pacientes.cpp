// The patient list of a large practice, next to the bare work it needs.
// For each register size (arguments, or 1 000, 10 000 and 50 000 patients,
// each with 20 charged appointments of closed days and 10 payments):
// - the page opened from the menu of the main window at 1366x768 until it is
//   painted, against the list's three statements run through SQLite's C API
//   (the debts read from the index of unsettled rows);
// - leaving it for the weekly agenda, against opening the agenda from a page
//   that costs nothing to leave, plus 100 ms;
// - a click on the "Apelido" header (a full reload and repaint), against the
//   same statements plus the collated sort of the rows they read;
// - the nickname check of the patient form once its index is built, against
//   one indexed look-up, and the first check (which builds the index) against
//   the bare read of every nickname.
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
#include <memory>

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

const char* const kConsultas[] = {
    "SELECT id, estado, apelido, nome, telefone, celular, data_nascimento FROM meus_pacientes ORDER BY nome",
    // A settled row adds nothing to a debt: the index of the unsettled ones
    // holds every column the sums need.
    "SELECT id_paciente, SUM(valor_cobrado - valor_pago) FROM agenda_realizada "
    "WHERE cobrar = 1 AND fechamento_dia = 1 AND valor_cobrado <> valor_pago GROUP BY id_paciente",
    "SELECT p.id_paciente, p.valor_pago - COALESCE((SELECT SUM(c.valor_aplicado) FROM mp_pagamento_consulta "
    "c "
    "WHERE c.id_pagamento = p.id), 0) FROM mp_pagamentos p WHERE p.estornado = 0",
};

// The list's statements with every column read.
void consultasNuas(SqliteNu& banco, std::vector<sqlite3_stmt*>& comandos)
{
    if (comandos.empty())
        for (const char* sql : kConsultas)
            comandos.push_back(banco.preparar(sql));
    for (sqlite3_stmt* st : comandos)
        SqliteNu::executar(st);
}

// The same statements, with the register's nicknames and names collated and
// sorted by nickname, then name: what a click on "Apelido" cannot do without.
void consultasNuasEOrdem(SqliteNu& banco, std::vector<sqlite3_stmt*>& comandos)
{
    if (comandos.empty())
        for (const char* sql : kConsultas)
            comandos.push_back(banco.preparar(sql));
    QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    colador.setCaseSensitivity(Qt::CaseInsensitive);
    colador.setNumericMode(true);
    struct Chave {
        QCollatorSortKey apelido;
        QCollatorSortKey nome;
    };
    std::vector<Chave> chaves;
    SqliteNu::executar(comandos[0], {}, [&](sqlite3_stmt* st) {
        SqliteNu::lerColunas(st);
        const auto texto = [st](int c) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        };
        chaves.push_back({ colador.sortKey(texto(2)), colador.sortKey(texto(3)) });
    });
    for (size_t i = 1; i < comandos.size(); ++i)
        SqliteNu::executar(comandos[i]);
    std::stable_sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
        const int c = a.apelido.compare(b.apelido);
        return c != 0 ? c < 0 : a.nome.compare(b.nome) < 0;
    });
}

// Paints the table once, as the screen would after the change.
void pintar(QTableWidget* tabela)
{
    QApplication::processEvents();
    QImage imagem(tabela->size(), QImage::Format_ARGB32_Premultiplied);
    tabela->render(&imagem);
}

void medirTamanho(int n)
{
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear(n))
        std::exit(1);
    SqliteNu banco(DbLocal::caminhoBanco());
    std::vector<sqlite3_stmt*> comandos;
    const int vezes = n >= 50000 ? 5 : 9;
    char figura[64];

    consultasNuas(banco, comandos); // warms the page cache
    const Medida::Tempos nuas = Medida::medir(vezes, [&] { consultasNuas(banco, comandos); });
    {
        std::unique_ptr<MainWindow> janela = PaginaNoMenu::abrirJanela();
        // Every opening sizes its columns.
        const auto semLarguras = [] { QSettings().remove(QStringLiteral("colunas")); };
        const Medida::Tempos pagina
            = PaginaNoMenu::medir(*janela, vezes, "abrirPacientes", PaginaNoMenu::kSemCusto, semLarguras);
        std::snprintf(figura, sizeof figura, "%6d pacientes: página aberta no menu", n);
        Medida::imprimir(figura, pagina, nuas, 2);
        PaginaNoMenu::imprimirSaida(*janela, vezes, "abrirPacientes", n, semLarguras);
    }

    MeusPacientes p;
    p.resize(1280, 800);
    p.show();
    auto* tabela = p.findChild<QTableWidget*>();
    pintar(tabela);
    const Medida::Tempos ordem = Medida::medir(vezes, [&] { consultasNuasEOrdem(banco, comandos); });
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
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform warns about window hints it ignores; the figures
    // are what this program prints.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo != QtWarningMsg || !texto.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(texto));
    });
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    for (const int n : Medida::tamanhos(argc, argv, { 1000, 10000, 50000 }))
        medirTamanho(n);
    AmbienteTeste::limparDados();
    return 0;
}
