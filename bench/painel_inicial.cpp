// The home panel of a practice at scale, next to the bare work it needs
// (bench/PraticaGrande.h: 10,000 and 50,000 patients, 1,000,000 closed
// appointments):
// - the panel built and shown with 100 and with 1,000 birthdays in the week,
//   against its own statements replayed through SQLite's C API plus the same
//   widgets built before they are shown and laid out once; and the time at
//   1,000 birthdays against the time at 100;
// - each figure the panel reads (the amounts receivable, the month's open
//   days, today's consultations, the birthdays) against its statements
//   replayed bare, and the amounts receivable against one pass of the C API
//   over the columns they need;
// - the start from the login accepted to the first painted home panel, on
//   the 50,000-patient file (birthdays over the year, as in any register)
//   and on a 100-patient one, against the small start plus twice the bare
//   time of the reads the large start runs.
#include "Medida.h"
#include "PraticaGrande.h"
#include "RastroNu.h"
#include "Semeadura.h"
#include "SqliteNu.h"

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

// The reads `trabalho` runs, recorded once.
QList<QByteArray> leiturasDe(const std::function<void()>& trabalho)
{
    RastroNu rastro;
    trabalho();
    rastro.parar();
    return rastro.leituras();
}

// One figure of the panel's data against the replay of its own reads.
bool figura(const char* nome, SqliteNu& banco, const std::function<void()>& trabalho)
{
    const QList<QByteArray> leituras = leiturasDe(trabalho);
    const Medida::Par t
        = Medida::medirAlternando(kVezes, trabalho, [&] { RastroNu::repetir(banco, leituras); });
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

bool medirPainel(QWidget* hospede, int pacientes, int aniversariantes, Medida::Tempos* programa)
{
    if (!PraticaGrande::definirAniversarios(aniversariantes))
        return false;
    Preferencias::loja().remove(QStringLiteral("aniversarios"));
    QWidget* atual = nullptr;
    QList<QByteArray> leituras;
    Textos textos;
    {
        RastroNu rastro;
        auto* p = new PainelInicial;
        rastro.parar();
        leituras = rastro.leituras();
        textos = textosDe(*p);
        delete p;
    }
    const int mostrados = int(textos.aniversarios.hoje.size() + textos.aniversarios.emBreve.size());
    if (mostrados != aniversariantes) {
        std::fprintf(stderr, "o painel listou %d aniversariantes de %d\n", mostrados, aniversariantes);
        return false;
    }
    SqliteNu banco(DbLocal::caminhoBanco());
    const Medida::Par t = Medida::medirAlternando(
        kVezes,
        [&] {
            atual = new PainelInicial(hospede);
            mostrar(hospede, atual);
        },
        [&] {
            RastroNu::repetir(banco, leituras);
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
    char nome[96];
    const QDate hoje = Relogio::hoje();
    bool dentro = true;
    std::snprintf(nome, sizeof nome, "%d pacientes: a receber", pacientes);
    PainelInicialDados::AReceber a;
    dentro = figura(nome, banco, [&] { PainelInicialDados::aReceber(&a); }) && dentro;
    sqlite3_stmt* passada = banco.preparar(
        "SELECT id_paciente, valor_cobrado, valor_pago FROM agenda_realizada WHERE cobrar = 1 AND "
        "fechamento_dia = 1 AND valor_cobrado <> valor_pago");
    PainelInicialDados::AReceber nu;
    const Medida::Par t = Medida::medirAlternando(
        kVezes, [&] { PainelInicialDados::aReceber(&a); }, [&] { nu = aReceberNu(passada); });
    if (nu.pacientes != a.pacientes || qAbs(nu.total - a.total) > 0.005) {
        std::fprintf(stderr, "a receber: %d %.2f, a passada nua: %d %.2f\n", a.pacientes, a.total,
            nu.pacientes, nu.total);
        return false;
    }
    std::snprintf(nome, sizeof nome, "%d pacientes: a receber / uma passada", pacientes);
    dentro = Medida::imprimir(nome, t.produto, t.limite, 2) && dentro;
    std::snprintf(nome, sizeof nome, "%d pacientes: dias a fechar", pacientes);
    dentro = figura(nome, banco, [] { PainelInicialDados::textoFecharDias(); }) && dentro;
    std::snprintf(nome, sizeof nome, "%d pacientes: consultas de hoje", pacientes);
    dentro = figura(nome, banco, [&] { PainelInicialDados::consultasDoDia(hoje); }) && dentro;
    std::snprintf(nome, sizeof nome, "%d pacientes: aniversariantes", pacientes);
    return figura(nome, banco, [&] {
        AniversariantesDados::grupos(hoje, AniversariantesDados::aberturaAnterior(hoje));
    }) && dentro;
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
    QList<QByteArray> leituras;
    if (!arquivos.usar(QStringLiteral("grande.db")))
        return false;
    {
        RastroNu rastro;
        iniciar(janela);
        rastro.parar();
        leituras = rastro.leituras();
        janela.reset();
    }
    arquivos.guardar(QStringLiteral("grande.db"));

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
                SqliteNu banco(DbLocal::caminhoBanco());
                nu.push_back(Medida::detalhe::cronometrar([&] { RastroNu::repetir(banco, leituras); }));
            }
            arquivos.guardar(QString::fromLatin1(nome));
        }
    }
    const Medida::Tempos p = Medida::detalhe::resumir(pequeno);
    const Medida::Tempos g = Medida::detalhe::resumir(grande);
    const Medida::Tempos n = Medida::detalhe::resumir(nu);
    Medida::linha("início: 100 pacientes", p, p, "-");
    Medida::linha("início: consultas do grande, nuas", n, n, "-");
    const Medida::Tempos alvo { p.minimo + 2 * n.minimo, p.mediana + 2 * n.mediana };
    return Medida::imprimir("início: 50.000 / pequeno + 2x consultas", g, alvo, 1.0);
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
