// The home panel of a practice at scale, next to the bare work it needs
// (bench/PraticaGrande.h: 10,000 and 50,000 patients, 1,000,000 closed
// appointments):
// - the panel built and shown with 100 and with 1,000 birthdays in the week,
//   against its bare reads through SQLite's C API (PainelNu: statements
//   prepared once, reading only the rows each figure needs) plus the same
//   widgets built before they are shown and laid out once; and the time at
//   1,000 birthdays against the time at 100;
// - each figure the panel reads (the amounts receivable, the month's open
//   days, today's consultations, the birthdays) against its bare reads, and,
//   for reference, the amounts receivable summed in C over the rows instead
//   of in SQLite;
// - the start from the login accepted to the first painted home panel, on
//   the 50,000-patient file (birthdays over the year, as in any register)
//   and on a 100-patient one, against the small start plus twice the bare
//   reads of the large file's panel.
#include "AgendaNua.h"
#include "Medida.h"
#include "PraticaGrande.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "agenda/Agenda.h"
#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/AniversariantesDados.h"
#include "shell/MainWindow.h"
#include "shell/PainelInicial.h"
#include "shell/PainelInicialDados.h"
#include "support/AmbienteTeste.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSqlDatabase>
#include <QVBoxLayout>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kRealizadas = 1000000;
constexpr int kVezes = 7;

// Shows `w` in the host as the main window shows a page, and has it painted.
void mostrar(QWidget* hospede, QWidget* w)
{
    hospede->layout()->addWidget(w);
    w->show();
    QCoreApplication::sendPostedEvents();
    hospede->repaint();
}

void descartar(QWidget*& w)
{
    delete w;
    w = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the panel showed, taken from one panel built untimed: the bare side
// builds its widgets from these, so its cost is the widgets' alone.
struct Textos {
    QString cabecalho;
    QString resumo;
    QString aReceber;
    QList<PainelInicialDados::Consulta> consultas;
    AniversariantesDados::Grupos aniversarios;
};

Textos textosDe(PainelInicial& painel)
{
    Textos t;
    t.cabecalho = painel.findChild<QLabel*>(QStringLiteral("cabecalho"))->text();
    t.resumo = painel.findChild<QLabel*>(QStringLiteral("resumoConsultas"))->text();
    t.aReceber = painel.findChild<QLabel*>(QStringLiteral("valorAReceber"))->text();
    t.consultas = PainelInicialDados::consultasDoDia(Relogio::hoje()).consultas;
    const QDate hoje = Relogio::hoje();
    t.aniversarios = AniversariantesDados::grupos(hoje, AniversariantesDados::aberturaAnterior(hoje));
    return t;
}

QFrame* cartao(QWidget* pai, const QString& titulo, QVBoxLayout** layout)
{
    auto* c = new QFrame(pai);
    c->setObjectName(QStringLiteral("cartao"));
    c->setStyleSheet(QStringLiteral(
        "QFrame#cartao { background: palette(base); border: 1px solid palette(mid); border-radius: 10px; }"));
    *layout = new QVBoxLayout(c);
    auto* rotulo = new QLabel(titulo, c);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    (*layout)->addWidget(rotulo);
    return c;
}

// The panel's widgets, made from ready texts before any of them is shown:
// the greeting, the notice frames (hidden, as on a calm day), the birthday
// box and the three cards.
QWidget* painelNu(const Textos& t)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // The scroll area is the page itself: one widget less than the panel.
    auto* pagina = new QScrollArea;
    pagina->setFrameShape(QFrame::NoFrame);
    pagina->setWidgetResizable(true);
    auto* conteudo = new QWidget;
    pagina->setWidget(conteudo);
    auto* layout = new QVBoxLayout(conteudo);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(18);
    auto* cabecalho = new QLabel(t.cabecalho, conteudo);
    cabecalho->setTextFormat(Qt::RichText);
    cabecalho->setWordWrap(true);
    layout->addWidget(cabecalho);
    for (int i = 0; i < 4; ++i) {
        auto* quadro = new QFrame(conteudo);
        auto* linha = new QHBoxLayout(quadro);
        linha->addWidget(new QLabel(quadro));
        quadro->hide();
        layout->addWidget(quadro);
    }

    auto* aniversarios = new QFrame(conteudo);
    aniversarios->setObjectName(QStringLiteral("aniversarios"));
    aniversarios->setStyleSheet(
        QStringLiteral("QFrame#aniversarios { background: rgba(47, 158, 68, 0.10); "
                       "border: 1px solid rgba(47, 158, 68, 0.55); border-radius: 8px; }"));
    auto* caixa = new QVBoxLayout(aniversarios);
    auto* titulo = new QLabel(QStringLiteral("🎂 Aniversariantes"), aniversarios);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    caixa->addWidget(titulo);
    QList<RotuloNome::Linha> linhas;
    const auto grupo
        = [&](const QString& prefixo, const QList<AniversariantesDados::Aniversariante>& lista, int pixels) {
              for (const AniversariantesDados::Aniversariante& a : lista)
                  linhas.append({ prefixo, a.nome,
                      QStringLiteral(" — %1 (%2 anos)")
                          .arg(br.toString(a.data, QStringLiteral("ddd dd/MM")), QString::number(a.idade)),
                      pixels });
          };
    grupo(QStringLiteral("🎉 Hoje: "), t.aniversarios.hoje, 14);
    grupo(QStringLiteral("⏪ Passou: "), t.aniversarios.passados, 0);
    grupo(QStringLiteral("📅 Em breve: "), t.aniversarios.emBreve, 0);
    caixa->addWidget(new RotuloNome(linhas, true, aniversarios));
    aniversarios->setVisible(!t.aniversarios.hoje.isEmpty() || !t.aniversarios.emBreve.isEmpty()
        || !t.aniversarios.passados.isEmpty());
    layout->addWidget(aniversarios);

    auto* cartoes = new QHBoxLayout;
    QVBoxLayout* lc = nullptr;
    QFrame* consultas = cartao(conteudo, QStringLiteral("Consultas de hoje"), &lc);
    auto* resumo = new QLabel(t.resumo, consultas);
    resumo->setStyleSheet(QStringLiteral("color: gray;"));
    resumo->setWordWrap(true);
    lc->addWidget(resumo);
    auto* grade = new QWidget(consultas);
    auto* g = new QGridLayout(grade);
    for (int k = 0; k < t.consultas.size(); ++k) {
        const PainelInicialDados::Consulta& c = t.consultas.at(k);
        auto* h = new QLabel(c.inicio + QLatin1Char('-') + c.fim, grade);
        h->setStyleSheet(QStringLiteral("font-weight: 600;"));
        g->addWidget(h, k, 0);
        g->addWidget(new RotuloNome(QString(), c.nome, QString(), grade), k, 1);
        auto* s = new QLabel(c.servico, grade);
        s->setStyleSheet(QStringLiteral("color: gray;"));
        s->setWordWrap(true);
        g->addWidget(s, k, 2);
    }
    lc->addWidget(grade);
    lc->addWidget(new QPushButton(QStringLiteral("Abrir a Agenda do Dia"), consultas));
    cartoes->addWidget(consultas, 3);
    auto* coluna = new QVBoxLayout;
    QVBoxLayout* lr = nullptr;
    QFrame* receber = cartao(conteudo, QStringLiteral("A receber"), &lr);
    auto* valor = new QLabel(t.aReceber, receber);
    valor->setTextFormat(Qt::RichText);
    valor->setWordWrap(true);
    lr->addWidget(valor);
    lr->addWidget(new QPushButton(QStringLiteral("Abrir o Financeiro"), receber));
    coluna->addWidget(receber);
    QVBoxLayout* la = nullptr;
    QFrame* atalhos = cartao(conteudo, QStringLiteral("Atalhos"), &la);
    la->addWidget(new QPushButton(QStringLiteral("Pacientes"), atalhos));
    la->addWidget(new QPushButton(QStringLiteral("Agenda Semanal"), atalhos));
    coluna->addWidget(atalhos);
    cartoes->addLayout(coluna, 2);
    layout->addLayout(cartoes);
    layout->addStretch();
    return pagina;
}

// One figure of the panel's data against its bare reads.
bool figura(const char* nome, const std::function<void()>& trabalho, const std::function<void()>& nu)
{
    const Medida::Par t = Medida::medirAlternando(kVezes, trabalho, nu);
    return Medida::imprimir(nome, t.produto, t.limite, 2);
}

// The amounts receivable summed in one pass over the rows that can change
// them (a settled appointment adds nothing): the patient, the amount charged
// and the amount paid.
PainelInicialDados::AReceber aReceberNu(sqlite3_stmt* st)
{
    PainelInicialDados::AReceber a;
    qint64 atual = -1;
    double soma = 0;
    const auto fechar = [&] {
        if (atual >= 0 && soma > 0.001) {
            ++a.pacientes;
            a.total += soma;
        }
    };
    SqliteNu::executar(st, {}, [&](sqlite3_stmt* s) {
        const qint64 id = sqlite3_column_int64(s, 0);
        if (id != atual) {
            fechar();
            atual = id;
            soma = 0;
        }
        soma += sqlite3_column_double(s, 1) - sqlite3_column_double(s, 2);
    });
    fechar();
    return a;
}

// The bare reads of the panel, each statement prepared once on a connection
// of its own and reading only the rows its figure needs: the registration
// row, the amounts receivable summed in SQLite over the unsettled rows (their
// index holds just them), last month's days without a closing row (one read
// for the month), today's agenda with its answers and days off, and one pass
// over the register that builds a name only for a birthday of the window.
class PainelNu {
public:
    explicit PainelNu(const QString& caminho)
        : m_banco(caminho)
        , m_cadastro(m_banco.preparar(
              "SELECT nome, avisos_automaticos_ativo FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        , m_pagamento(m_banco.preparar("SELECT * FROM cfg_pagamento WHERE id = 1 LIMIT 1"))
        , m_aReceber(m_banco.preparar("SELECT COUNT(*), COALESCE(SUM(total), 0) FROM (SELECT "
                                      "SUM(valor_cobrado - valor_pago) AS total FROM "
                                      "agenda_realizada WHERE cobrar = 1 AND fechamento_dia = 1 AND "
                                      "valor_cobrado <> valor_pago GROUP BY "
                                      "id_paciente HAVING total > 0.001)"))
        , m_abertos(m_banco.preparar(
              "WITH RECURSIVE dias(dia) AS (SELECT ? UNION ALL SELECT date(dia, '+1 day') FROM dias WHERE "
              "dia < ?) "
              "SELECT dia FROM dias WHERE NOT EXISTS (SELECT 1 FROM agenda_realizada WHERE data = dia AND "
              "fechamento_dia = 1)"))
        , m_registrado(m_banco.preparar("SELECT 1 FROM agenda_realizada WHERE data = ? LIMIT 1"))
        , m_agenda(m_banco)
        , m_respostas(m_banco.preparar(
              "SELECT id_paciente, horario, resposta, respondido_em, CAST(confirmacao_id AS INTEGER) FROM "
              "confirmacoes_consulta WHERE data = ?"))
        , m_pedidos(m_banco.preparar(
              "SELECT id_paciente, horario FROM avisos_lembrete WHERE data = ? AND com_confirmacao = 1"))
        , m_folga(m_banco.preparar("SELECT data_inicio, data_fim, motivo FROM dias_sem_atendimento WHERE "
                                   "data_inicio <= ? AND data_fim >= ? ORDER BY data_inicio, id LIMIT 1"))
        , m_feriados(
              m_banco.preparar("SELECT codigo, nome, dia, mes FROM feriados WHERE ativo = 1 AND ((dia = ? "
                               "AND mes = ?) OR (dia = 0 AND mes = 0)) ORDER BY id"))
        , m_remarcar(m_banco.preparar(
              "SELECT id, data, inicio_atendimento, id_paciente_original, nome_paciente_original, "
              "id_atendimento_original, descricao_atendimento_original FROM agenda_excecoes WHERE remarcar = "
              "1 "
              "ORDER BY data, inicio_atendimento"))
        , m_registro(m_banco.preparar("SELECT id, nome, data_nascimento FROM meus_pacientes WHERE "
                                      "(TRIM(COALESCE(estado, '')) = '' OR "
                                      "estado = 'Ativo') AND TRIM(COALESCE(data_nascimento, '')) != ''"))
    {
    }

    void cadastro() { SqliteNu::executar(m_cadastro); }

    void aReceber() { SqliteNu::executar(m_aReceber); }

    // Last month's days that wait to be closed, while its notice is due.
    void diasAFechar(const QDate& hoje)
    {
        SqliteNu::executar(m_cadastro);
        SqliteNu::executar(m_pagamento);
        const QDate mes = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
        // The month's days without a closing row, in one read; then what
        // each of them holds.
        QList<QDate> abertos;
        SqliteNu::executar(m_abertos,
            { mes.toString(Qt::ISODate), mes.addMonths(1).addDays(-1).toString(Qt::ISODate) },
            [&](sqlite3_stmt* st) {
                abertos << QDate::fromString(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                    Qt::ISODate);
            });
        for (const QDate& d : std::as_const(abertos)) {
            bool registrado = false;
            SqliteNu::executar(
                m_registrado, { d.toString(Qt::ISODate) }, [&](sqlite3_stmt*) { registrado = true; });
            if (!registrado)
                m_agenda.ler(d);
        }
    }

    void consultasDoDia(const QDate& hoje)
    {
        m_agenda.ler(hoje);
        const QString data = hoje.toString(Qt::ISODate);
        SqliteNu::executar(m_respostas, { data });
        SqliteNu::executar(m_pedidos, { data });
        SqliteNu::executar(m_folga, { data, data });
        SqliteNu::executar(m_feriados, { hoje.day(), hoje.month() });
    }

    // The register's birthdays from a week back to a week ahead.
    void aniversarios(const QDate& hoje)
    {
        bool naJanela[13][32] = {};
        for (QDate d = hoje.addDays(-7); d <= hoje.addDays(7); d = d.addDays(1))
            naJanela[d.month()][d.day()] = true;
        naJanela[2][29] = naJanela[2][29] || naJanela[2][28];
        SqliteNu::executar(m_registro, {}, [&](sqlite3_stmt* s) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            if (!t || sqlite3_column_bytes(s, 2) < 10)
                return;
            const int mes = (t[5] - '0') * 10 + (t[6] - '0');
            const int dia = (t[8] - '0') * 10 + (t[9] - '0');
            if (mes >= 1 && mes <= 12 && dia >= 1 && dia <= 31 && naJanela[mes][dia]) {
                sqlite3_column_int64(s, 0);
                sqlite3_column_text(s, 1);
            }
        });
    }

    void remarcacoes() { SqliteNu::executar(m_remarcar); }

    // Everything the panel shows.
    void tudo(const QDate& hoje)
    {
        cadastro();
        consultasDoDia(hoje);
        aReceber();
        diasAFechar(hoje);
        aniversarios(hoje);
        remarcacoes();
    }

private:
    SqliteNu m_banco;
    sqlite3_stmt* m_cadastro;
    sqlite3_stmt* m_pagamento;
    sqlite3_stmt* m_aReceber;
    sqlite3_stmt* m_abertos;
    sqlite3_stmt* m_registrado;
    AgendaNua m_agenda;
    sqlite3_stmt* m_respostas;
    sqlite3_stmt* m_pedidos;
    sqlite3_stmt* m_folga;
    sqlite3_stmt* m_feriados;
    sqlite3_stmt* m_remarcar;
    sqlite3_stmt* m_registro;
};

bool medirPainel(QWidget* hospede, int pacientes, int aniversariantes, Medida::Tempos* programa)
{
    if (!PraticaGrande::definirAniversarios(aniversariantes))
        return false;
    Preferencias::loja().remove(QStringLiteral("aniversarios"));
    QWidget* atual = nullptr;
    Textos textos;
    {
        auto* p = new PainelInicial;
        textos = textosDe(*p);
        delete p;
    }
    const int mostrados = int(textos.aniversarios.hoje.size() + textos.aniversarios.emBreve.size());
    if (mostrados != aniversariantes) {
        std::fprintf(stderr, "o painel listou %d aniversariantes de %d\n", mostrados, aniversariantes);
        return false;
    }
    PainelNu nu(DbLocal::caminhoBanco());
    const QDate hoje = Relogio::hoje();
    const Medida::Par t = Medida::medirAlternando(
        kVezes,
        [&] {
            atual = new PainelInicial(hospede);
            mostrar(hospede, atual);
        },
        [&] {
            nu.tudo(hoje);
            atual = painelNu(textos);
            mostrar(hospede, atual);
        },
        [&] { descartar(atual); });
    descartar(atual);
    char nome[96];
    std::snprintf(nome, sizeof nome, "%d pacientes, %d aniversariantes: painel", pacientes, aniversariantes);
    *programa = t.produto;
    return Medida::imprimir(nome, t.produto, t.limite, 2);
}

bool medirFiguras(int pacientes)
{
    SqliteNu banco(DbLocal::caminhoBanco());
    PainelNu nu(DbLocal::caminhoBanco());
    char nome[96];
    const QDate hoje = Relogio::hoje();
    bool dentro = true;
    std::snprintf(nome, sizeof nome, "%d pacientes: a receber", pacientes);
    PainelInicialDados::AReceber a;
    dentro = figura(
                 nome, [&] { PainelInicialDados::aReceber(&a); }, [&] { nu.aReceber(); })
        && dentro;
    sqlite3_stmt* passada = banco.preparar(
        "SELECT id_paciente, valor_cobrado, valor_pago FROM agenda_realizada WHERE cobrar = 1 AND "
        "fechamento_dia = 1 AND valor_cobrado <> valor_pago");
    PainelInicialDados::AReceber nuPassada;
    const Medida::Par t = Medida::medirAlternando(
        kVezes, [&] { PainelInicialDados::aReceber(&a); }, [&] { nuPassada = aReceberNu(passada); });
    if (nuPassada.pacientes != a.pacientes || qAbs(nuPassada.total - a.total) > 0.005) {
        std::fprintf(stderr, "a receber: %d %.2f, a passada nua: %d %.2f\n", a.pacientes, a.total,
            nuPassada.pacientes, nuPassada.total);
        return false;
    }
    std::snprintf(nome, sizeof nome, "%d pacientes: a receber / uma passada", pacientes);
    Medida::linha(nome, t.produto, t.limite, "-");
    std::snprintf(nome, sizeof nome, "%d pacientes: dias a fechar", pacientes);
    dentro = figura(
                 nome, [] { PainelInicialDados::textoFecharDias(); }, [&] { nu.diasAFechar(hoje); })
        && dentro;
    std::snprintf(nome, sizeof nome, "%d pacientes: consultas de hoje", pacientes);
    dentro = figura(
                 nome, [&] { PainelInicialDados::consultasDoDia(hoje); }, [&] { nu.consultasDoDia(hoje); })
        && dentro;
    std::snprintf(nome, sizeof nome, "%d pacientes: aniversariantes", pacientes);
    return figura(
               nome,
               [&] { AniversariantesDados::grupos(hoje, AniversariantesDados::aberturaAnterior(hoje)); },
               [&] { nu.aniversarios(hoje); })
        && dentro;
}

// The panel with one patient named with a megabyte, whose birthday is today
// and who has a consultation today, next to the same panel with short names.
bool medirNomeLongo(QWidget* hospede)
{
    if (!PraticaGrande::definirAniversarios(100))
        return false;
    QWidget* atual = nullptr;
    const auto mostrarPainel = [&] {
        atual = new PainelInicial(hospede);
        mostrar(hospede, atual);
    };
    // Patient 8's birthday is today, and Monday's eighth slot is theirs.
    const QString longo(1 << 20, QLatin1Char('M'));
    const QString curto = QStringLiteral("Paciente 8 da Conceição Araújo");
    const auto nomear = [](const QString& nome) {
        return Semeadura::executar(
                   QStringLiteral("UPDATE meus_pacientes SET nome = ? WHERE id = 8"), { nome })
            && Semeadura::executar(
                QStringLiteral("UPDATE agenda_semanal SET nome_paciente = ? WHERE id_paciente = 8"),
                { nome });
    };
    // The names change before each run, untimed: short for the bound, long
    // for the program.
    int vez = 0;
    bool ok = true;
    const Medida::Par t = Medida::medirAlternando(kVezes, mostrarPainel, mostrarPainel, [&] {
        descartar(atual);
        ok = nomear(vez++ % 2 == 0 ? curto : longo) && ok;
    });
    descartar(atual);
    return ok && nomear(curto)
        && Medida::imprimir("painel com nomes de 1 MB / nomes curtos", t.produto, t.limite, 1.5);
}

// The start measured on one file or the other: each waits in its own name
// while the other is the program's database.
class Arquivos {
public:
    void guardar(const QString& nome)
    {
        fechar();
        QFile::rename(DbLocal::caminhoBanco(), caminho(nome));
    }
    bool usar(const QString& nome)
    {
        QFile::rename(caminho(nome), DbLocal::caminhoBanco());
        return Semeadura::abrirBanco();
    }

private:
    static QString caminho(const QString& nome)
    {
        return QFileInfo(DbLocal::caminhoBanco()).absolutePath() + QLatin1Char('/') + nome;
    }
    static void fechar()
    {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    }
};

void iniciar(std::unique_ptr<MainWindow>& janela)
{
    janela = std::make_unique<MainWindow>();
    janela->show();
    if (!QTest::qWaitForWindowExposed(janela.get()))
        std::fprintf(stderr, "a janela não apareceu\n");
    QCoreApplication::sendPostedEvents();
    janela->repaint();
}

bool medirInicio()
{
    Arquivos arquivos;
    arquivos.guardar(QStringLiteral("grande.db"));
    if (!Semeadura::abrirBanco() || !PraticaGrande::semear(100, 2000)
        || !PraticaGrande::definirAniversarios(-1))
        return false;
    arquivos.guardar(QStringLiteral("pequeno.db"));

    std::unique_ptr<MainWindow> janela;

    std::vector<double> pequeno, grande, nu;
    for (int i = 0; i < kVezes; ++i) {
        for (const char* nome : { "pequeno.db", "grande.db" }) {
            if (!arquivos.usar(QString::fromLatin1(nome)))
                return false;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const double ms = Medida::detalhe::cronometrar([&] { iniciar(janela); });
            janela.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            (nome[0] == 'p' ? pequeno : grande).push_back(ms);
            if (nome[0] == 'g') {
                PainelNu painel(DbLocal::caminhoBanco());
                nu.push_back(Medida::detalhe::cronometrar([&] { painel.tudo(Relogio::hoje()); }));
            }
            arquivos.guardar(QString::fromLatin1(nome));
        }
    }
    const Medida::Tempos p = Medida::detalhe::resumir(pequeno);
    const Medida::Tempos g = Medida::detalhe::resumir(grande);
    const Medida::Tempos n = Medida::detalhe::resumir(nu);
    Medida::linha("início: 100 pacientes", p, p, "-");
    Medida::linha("início: leituras do painel do grande, nuas", n, n, "-");
    const Medida::Tempos alvo { p.minimo + 2 * n.minimo, p.mediana + 2 * n.mediana };
    return Medida::imprimir("início: 50.000 / pequeno + 2x leituras", g, alvo, 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    AmbienteTeste::aposCriarAplicacao();
    Relogio::parar(PraticaGrande::kAgora);

    QWidget hospede;
    new QVBoxLayout(&hospede);
    hospede.resize(1166, 740);
    hospede.show();
    if (!QTest::qWaitForWindowExposed(&hospede))
        return 1;

    // The register sizes may be given as arguments (no start-up then).
    QList<int> tamanhos;
    for (int i = 1; i < argc; ++i)
        tamanhos << std::atoi(argv[i]);
    const bool inicio = tamanhos.isEmpty();
    if (inicio)
        tamanhos = { 10000, 50000 };
    bool dentro = true;
    for (int pacientes : std::as_const(tamanhos)) {
        AmbienteTeste::limparDados();
        if (!Semeadura::abrirBanco() || !PraticaGrande::semear(pacientes, kRealizadas))
            return 1;
        Medida::Tempos cem, mil;
        dentro = medirPainel(&hospede, pacientes, 100, &cem) && dentro;
        dentro = medirPainel(&hospede, pacientes, 1000, &mil) && dentro;
        char nome[96];
        std::snprintf(nome, sizeof nome, "%d pacientes: painel com 1.000 / com 100", pacientes);
        dentro = Medida::imprimir(nome, mil, cem, 12) && dentro;
        dentro = medirFiguras(pacientes) && dentro;
    }
    dentro = medirNomeLongo(&hospede) && dentro;
    if (inicio) {
        if (!PraticaGrande::definirAniversarios(-1))
            return 1;
        hospede.hide();
        dentro = medirInicio() && dentro;
    }
    AmbienteTeste::limparDados();
    return dentro ? 0 : 1;
}
