// Choosing a patient in a register of tens of thousands, next to the bare
// read it cannot do without. For each register size (arguments, or 45 000
// active patients, one name in a hundred of 200 characters):
// - a double click on a free slot of the weekly grid until the patient
//   picker ("Paciente para Segunda às 08h00:") is painted, against the
//   read of the active patients through SQLite's C API (SQLite's own sort
//   in the picker's order takes longer than the whole opening: the program
//   sorts them itself);
// - "Encaixar" on a free slot of the daily agenda until the fit-in dialog
//   ("Encaixe às 08h00") is painted, against the same read;
// - a press on the fit-in dialog's list of patients until the list is
//   painted, against the same read.
// Each should open within 150 ms of the click.
#include "Medida.h"
#include "PaginaNoMenu.h"
#include "Semeadura.h"
#include "SqliteNu.h"

#include "agenda/AgendaDiaView.h"
#include "agenda/AgendaSemanalView.h"
#include "agenda/EncaixeDialog.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/Transacao.h"
#include "support/AmbienteTeste.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Semeadura::executar;

// A Monday.
const QDate kDia(2025, 3, 3);

// `n` active patients (every hundredth with a name of 200 characters), a
// service, and mornings and afternoons of work from Monday to Friday.
bool semear(int n)
{
    Transacao transacao;
    const QString longo
        = QStringLiteral("Maria Aparecida Conceição dos Santos Oliveira Ferreira ").repeated(4);
    bool ok = executar(Semeadura::serie()
                      + QStringLiteral("INSERT INTO meus_pacientes (nome, apelido, estado) SELECT "
                                       "CASE WHEN i % 100 = 0 THEN substr(?2, 1, 195) || i "
                                       "ELSE printf('Paciente %d da Conceição', i) END, printf('P%d', i), "
                                       "'Ativo' FROM s"),
                  { n, longo })
        && executar(QStringLiteral("INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico) "
                                   "VALUES (1, 'Sessão', '01h00', 150, 'Semanal')"),
            QVariantList {});
    for (int dia = 2; ok && dia <= 6; ++dia)
        ok = executar(
            QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, "
                           "fim_manha, ativo_tarde, inicio_tarde, fim_tarde) VALUES (?, 1, '08h00', "
                           "'12h00', 1, '14h00', '18h00')"),
            dia);
    return ok && transacao.confirmar();
}

// Watches for the first paint of a dialog window and closes it once control
// is back in its event loop.
class PrimeiraPintura : public QObject {
public:
    QElapsedTimer relogio;
    double ms = -1;
    QString titulo;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        if (ms >= 0 || evento->type() != QEvent::Paint || !alvo->isWidgetType())
            return false;
        auto* dialogo = qobject_cast<QDialog*>(static_cast<QWidget*>(alvo)->window());
        if (!dialogo)
            return false;
        ms = double(relogio.nsecsElapsed()) / 1e6;
        titulo = dialogo->windowTitle();
        QMetaObject::invokeMethod(dialogo, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

// The milliseconds from `clique` until a dialog it opens is painted; -1 when
// none came.
double ateAPintura(const std::function<void()>& clique, QString* titulo)
{
    PrimeiraPintura pintura;
    qApp->installEventFilter(&pintura);
    pintura.relogio.start();
    clique();
    qApp->removeEventFilter(&pintura);
    *titulo = pintura.titulo;
    return pintura.ms;
}

Medida::Tempos medirCliques(int vezes, const std::function<void()>& clique, const char* esperado)
{
    std::vector<double> ms;
    for (int i = 0; i < vezes; ++i) {
        QString titulo;
        const double t = ateAPintura(clique, &titulo);
        if (t < 0 || !titulo.startsWith(QString::fromUtf8(esperado))) {
            std::fprintf(stderr, "o diálogo \"%s\" não abriu (%s)\n", esperado, qPrintable(titulo));
            std::exit(1);
        }
        ms.push_back(t);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return Medida::detalhe::resumir(ms);
}

int linhaDe(QTableWidget* t, const QString& inicio, int coluna, bool cabecalho)
{
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* item = cabecalho ? t->verticalHeaderItem(r) : t->item(r, coluna);
        if (item && item->text() == inicio)
            return r;
    }
    return -1;
}

void medirTamanho(int n)
{
    AmbienteTeste::limparDados();
    if (!Semeadura::abrirBanco() || !semear(n))
        std::exit(1);
    Relogio::fixar(QDateTime(kDia, QTime(7, 0)));

    SqliteNu banco(DbLocal::caminhoBanco());
    sqlite3_stmt* ativos = banco.preparar(
        "SELECT id, nome FROM meus_pacientes WHERE estado IS NULL OR estado = '' OR estado = 'Ativo'");
    SqliteNu::executar(ativos); // warms the page cache
    const int vezes = 7;
    const Medida::Tempos nua = Medida::medir(vezes, [ativos] { SqliteNu::executar(ativos); });

    char figura[80];
    {
        AgendaSemanalView semana;
        semana.resize(1366, 700);
        semana.show();
        if (!QTest::qWaitForWindowExposed(&semana))
            std::exit(1);
        auto* grade = semana.findChild<QTableWidget*>(QStringLiteral("grade"));
        const int linha = linhaDe(grade, QStringLiteral("08h00"), 0, true);
        int coluna = -1;
        for (int c = 0; c < grade->columnCount(); ++c)
            if (grade->horizontalHeaderItem(c)->text().contains(kDia.toString(QStringLiteral("dd/MM"))))
                coluna = c;
        if (linha < 0 || coluna < 0) {
            std::fprintf(stderr, "a grade não tem 08h00 de segunda\n");
            std::exit(1);
        }
        const Medida::Tempos escolha = medirCliques(
            vezes, [&] { Q_EMIT grade->cellDoubleClicked(linha, coluna); }, "Agenda Semanal");
        std::snprintf(figura, sizeof figura, "%6d pacientes: escolha do paciente na grade", n);
        Medida::imprimirAbsoluto(figura, escolha, nua, 150);
    }
    {
        AgendaDiaView dia;
        dia.resize(1366, 700);
        dia.show();
        if (!QTest::qWaitForWindowExposed(&dia))
            std::exit(1);
        auto* tabela = dia.findChild<QTableWidget*>(QStringLiteral("tabela"));
        auto* encaixar = dia.findChild<QPushButton*>(QStringLiteral("encaixar"));
        const int linha = linhaDe(tabela, QStringLiteral("08h00"), 0, false);
        if (linha < 0 || !encaixar) {
            std::fprintf(stderr, "o dia não tem 08h00 livre\n");
            std::exit(1);
        }
        tabela->selectRow(linha);
        const Medida::Tempos encaixe = medirCliques(
            vezes, [&] { encaixar->click(); }, "Encaixe às 08h00");
        std::snprintf(figura, sizeof figura, "%6d pacientes: encaixe no dia", n);
        Medida::imprimirAbsoluto(figura, encaixe, nua, 150);

        EncaixeDialog dialogo(QStringLiteral("08h00"));
        dialogo.show();
        if (!QTest::qWaitForWindowExposed(&dialogo))
            std::exit(1);
        auto* pacientes = dialogo.findChild<QComboBox*>(QStringLiteral("paciente"));
        if (!pacientes) {
            std::fprintf(stderr, "o encaixe não tem a lista de pacientes\n");
            std::exit(1);
        }
        std::vector<double> lista;
        for (int i = 0; i < vezes; ++i) {
            lista.push_back(PaginaNoMenu::abrirLista(pacientes));
            if (lista.back() < 0) {
                std::fprintf(stderr, "a lista do encaixe não foi pintada\n");
                std::exit(1);
            }
        }
        std::snprintf(figura, sizeof figura, "%6d pacientes: lista do encaixe aberta", n);
        Medida::imprimirAbsoluto(figura, Medida::detalhe::resumir(lista), nua, 150);
    }
}

} // namespace

int main(int argc, char** argv)
{
    AmbienteTeste::preparar();
    QApplication app(argc, argv);
    Caixa::ativarModoTeste();
    for (const int n : Medida::tamanhos(argc, argv, { 45000 }))
        medirTamanho(n);
    Relogio::liberar();
    AmbienteTeste::limparDados();
    return 0;
}
