// The finance page: every figure against the test's own SQL over one seed,
// in month and all-open mode; sorting; the period checks; month navigation
// through the clock seam; the column memory and its first fit; the Pix
// amount; and what odd stored values and names do to it.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "db/OrdemSemAcento.h"
#include "finance/DebitosDados.h"
#include "finance/DebitosView.h"
#include "finance/Pagamentos.h"
#include "shell/MainWindow.h"
#include "ui/Caixa.h"
#include "ui/RotuloNome.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableWidget>

namespace {

const int kAna = 1;
const int kBruno = 2; // inactive, still owes
const int kZe = 3; // a name with markup
const int kSemCadastro = 99; // register row gone; the name lives on the appointments

// The id is chosen by the caller, so tests can name a patient without reading the id back. `nome`
// fills the nickname as well.
int paciente(int id, const QString& nome, const QString& estado = QStringLiteral("Ativo"))
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_pacientes (id, nome, apelido, estado) VALUES (?, ?, ?, ?)"),
        { id, nome, nome, estado });
}

// QVERIFY contains a plain return, so a helper using it has to be void; a failure marks the test
// as failed, but the caller goes on. The amounts are QVariant so that NULL and text can be stored
// too. `nome` is written on the appointment itself and defaults to "Ana" for any patient, which
// shows only where the register has no name.
void atendimento(int idPaciente, const QString& data, const QString& horario, const QVariant& cobrado,
    const QVariant& pago, bool fechado = true, bool cobrar = true, bool compareceu = true,
    const QString& nome = QStringLiteral("Ana"), const QString& descricao = QStringLiteral("Sessão"))
{
    QVERIFY(BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_paciente, nome_paciente, "
            "descricao_atendimento, compareceu, cobrar, valor_cobrado, valor_pago, fechamento_dia) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { data, horario, idPaciente, nome, descricao, compareceu ? 1 : 0, cobrar ? 1 : 0, cobrado, pago,
            fechado ? 1 : 0 }));
}

// Account 0 stands for none given. The page lists such money as "sem informação", as
// recebidoPorConta() shows.
void pagamento(int idPaciente, const QString& data, double valor, int conta = 0, bool estornado = false)
{
    QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, "
                                                "id_conta_recebimento, estornado) VALUES (?, ?, ?, ?, ?)"),
        { idPaciente, data, valor, conta, estornado ? 1 : 0 }));
}

int conta(const QString& nome)
{
    return BancoTeste::inserir(
        QStringLiteral(
            "INSERT INTO contas_recebimento (nome, tipo, padrao, ativo) VALUES (?, 'pessoal', 0, 1)"),
        { nome });
}

// March 2025 is the month the clock shows.
void semear()
{
    // Open in March: Ana 150 + 100 = 250, Bruno 200, Carla 100. Over all months Ana gains 80,50
    // from February, which makes 330,50, and Zé's 90 from January joins in. Many tests below
    // compare with these sums, so a new row here changes their expected values.
    paciente(kAna, QStringLiteral("Ana"));
    paciente(kBruno, QStringLiteral("Bruno"), QStringLiteral("Inativo"));
    paciente(kZe, QStringLiteral("<b>Zé</b>"));
    paciente(4, QStringLiteral("Duda"));
    atendimento(kAna, "2025-03-03", "14h00", 150, 0);
    atendimento(kAna, "2025-03-10", "14h00", 150, 50, true, true, false); // partly paid, missed
    atendimento(kAna, "2025-03-17", "14h00", 150, 150); // fully paid
    atendimento(kAna, "2025-03-24", "14h00", 150, 0, false); // day not closed
    atendimento(kAna, "2025-03-31", "14h00", 150, 0, true, false); // not charged
    atendimento(kAna, "2025-02-10", "14h00", 80.5, 0);
    atendimento(kBruno, "2025-03-05", "09h00", 200, 0, true, true, true, QStringLiteral("Bruno"));
    atendimento(
        kSemCadastro, "2025-03-06", "09h00", 120, 20, true, true, true, QStringLiteral("Carla Antiga"));
    // The appointment says "Zé" while the register says "<b>Zé</b>"; the page is expected to show
    // the register's name.
    atendimento(kZe, "2025-01-15", "09h00", 90, 0, true, true, true, QStringLiteral("Zé"));
    // Just at the limit: a balance has to be above 0.001 to list a patient, so Duda stays out of
    // the table although valor_pago < valor_cobrado holds for this row.
    atendimento(4, "2025-03-07", "09h00", 0.001, 0, true, true, true, QStringLiteral("Duda"));

    // The angle brackets in the name show whether the page escapes it in rich text. Received in
    // March: 100 in this account, 50 with none and 30 in account 77, which has no row: 180 in all.
    const int caixa = conta(QStringLiteral("Caixa <1>"));
    const int banco = conta(QStringLiteral("Banco"));
    pagamento(kAna, "2025-03-05", 100, caixa);
    pagamento(kAna, "2025-03-12", 50);
    pagamento(kAna, "2025-03-20", 70, caixa, true); // reversed
    pagamento(kBruno, "2025-03-08", 30, 77); // account since deleted
    pagamento(kBruno, "2025-03-09", 0.004, banco); // rounds to nothing
    pagamento(kAna, "2025-02-01", 40, banco);
}

// Brazilian format with grouped thousands: 33050 gives "330,50" and 103900 gives "1.039,00".
QString dinheiro(qint64 centavos)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(centavos / 100.0, 'f', 2);
}

// The test's own reading of the same rules, in whole cents.
qint64 centavosSql(const QString& sql, const QVariantList& valores = {})
{
    // SUM over no rows is NULL in SQL, which becomes 0 here, the same as an amount of nothing.
    return BancoTeste::valor(sql, valores).toLongLong();
}
// A NULL in either amount makes the comparison NULL, so such a row does not count as open.
const char* const kAbertoSql = "cobrar = 1 AND fechamento_dia = 1 AND valor_pago < valor_cobrado";

QTableWidget* tabela(DebitosView& p)
{
    return p.findChild<QTableWidget*>(QStringLiteral("tabela"));
}
QString texto(DebitosView& p, const char* nome)
{
    // `nome` has to match the objectName the page gives the label, because the pointer is used
    // directly. Renaming a widget in the page means renaming it here.
    return p.findChild<QLabel*>(QLatin1String(nome))->text();
}
// The grey line under a card's amount, as it reads at the card's width.
RotuloNome* legenda(DebitosView& p, const char* nome)
{
    return p.findChild<RotuloNome*>(QLatin1String(nome));
}
QComboBox* combo(DebitosView& p)
{
    return p.findChild<QComboBox*>(QStringLiteral("comboPaciente"));
}
QLineEdit* campo(DebitosView& p, const char* nome)
{
    return p.findChild<QLineEdit*>(QLatin1String(nome));
}
void escolher(DebitosView& p, int idPaciente)
{
    // Goes through the combo as a user would, so the page reloads by its own signal. The entry for
    // everyone has the data -1. A patient who is not offered, such as Bruno, would clear the
    // selection, since findData() then gives -1 as an index.
    combo(p)->setCurrentIndex(combo(p)->findData(idPaciente));
}
// Reads the rows from top to bottom as they stand after sorting, so comparing the list checks the
// order as well as the content.
QStringList coluna(QTableWidget* t, int c)
{
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l)
        r << t->item(l, c)->text();
    return r;
}
QByteArray guardado(const QString& conjunto)
{
    return Preferencias::loja().value(QStringLiteral("financeiro/colunas_") + conjunto).toByteArray();
}

} // namespace

class TesteDebitosView : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The saved columns and the clock outlive a page, so both are reset before each test. The
        // clock has to be set before a DebitosView is built, as the page opens on the clock's
        // month, here March 2025.
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
        Preferencias::loja().remove(QStringLiteral("financeiro"));
        Relogio::fixar(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    }
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Every figure of the page, for everyone and for the partly paid patient,
    // in the month and over everything open, against the test's own SQL.
    void figuras_data()
    {
        QTest::addColumn<int>("idPaciente");
        QTest::addColumn<bool>("todosEmAberto");
        QTest::newRow("todos, mês") << -1 << false;
        QTest::newRow("todos, em aberto") << -1 << true;
        QTest::newRow("paciente, mês") << kAna << false;
        QTest::newRow("paciente, em aberto") << kAna << true;
    }
    void figuras()
    {
        QFETCH(int, idPaciente);
        QFETCH(bool, todosEmAberto);
        semear();
        DebitosView pagina;
        escolher(pagina, idPaciente);
        if (todosEmAberto)
            Telas::botao(&pagina, QStringLiteral("Todos em aberto"))->click();
        // Dates are stored as ISO text, which sorts like the dates themselves, so these two bounds
        // take in every four-digit year.
        const QString de = todosEmAberto ? QStringLiteral("0000-01-01") : QStringLiteral("2025-03-01");
        const QString ate = todosEmAberto ? QStringLiteral("9999-12-31") : QStringLiteral("2025-03-31");
        const QString doPaciente
            = idPaciente >= 1 ? QStringLiteral(" AND id_paciente = %1").arg(idPaciente) : QString();

        QTableWidget* t = tabela(pagina);
        qint64 somaTabela = 0;
        // The amount is the last column in both layouts, the third for all patients and the fourth
        // for one.
        const int colValor = t->columnCount() - 1;
        for (int l = 0; l < t->rowCount(); ++l)
            somaTabela += qRound64(t->item(l, colValor)->data(Qt::UserRole + 10).toDouble() * 100);

        qint64 esperado = 0;
        if (idPaciente >= 1) {
            // With one patient each table row is an appointment, so each is rounded before the
            // sum. For Ana that gives 25000 cents in two rows for March, and 33050 in three over
            // everything open.
            esperado
                = centavosSql(QStringLiteral("SELECT SUM(CAST(ROUND((valor_cobrado - valor_pago) * 100) AS "
                                             "INTEGER)) FROM agenda_realizada WHERE %1 AND data BETWEEN ? "
                                             "AND ?%2")
                                  .arg(QLatin1String(kAbertoSql), doPaciente),
                    { de, ate });
            QCOMPARE(t->rowCount(),
                BancoTeste::valor(
                    QStringLiteral("SELECT COUNT(*) FROM agenda_realizada WHERE %1 AND data BETWEEN "
                                   "? AND ?%2")
                        .arg(QLatin1String(kAbertoSql), doPaciente),
                    { de, ate })
                    .toInt());
        } else {
            // With all patients a table row is one patient, so the rounding comes after each
            // patient's sum. March gives 25000 + 20000 + 10000 = 55000 cents; everything open
            // gives 72050. Duda's group falls out at the HAVING limit.
            esperado = centavosSql(
                QStringLiteral(
                    "SELECT SUM(t) FROM (SELECT CAST(ROUND(SUM(valor_cobrado - valor_pago) * 100) AS "
                    "INTEGER) AS t FROM agenda_realizada WHERE cobrar = 1 AND fechamento_dia = 1 AND "
                    "data BETWEEN ? AND ? GROUP BY id_paciente HAVING SUM(valor_cobrado - valor_pago) "
                    "> 0.001)"),
                { de, ate });
        }
        QCOMPARE(somaTabela, esperado);
        const QString devido = texto(pagina, "lblDevido");
        QVERIFY2(devido.contains(QStringLiteral("color:#C0392B;'>R$ %1</span>").arg(dinheiro(esperado))),
            qPrintable(devido));

        // This line ignores the chosen month and rounds once, after the whole sum: 720.501 with
        // Duda's fraction gives "720,50".
        const QString linhaGeral
            = QStringLiteral("em aberto, de todos os meses: R$ %1")
                  .arg(dinheiro(
                      centavosSql(QStringLiteral("SELECT CAST(ROUND(SUM(valor_cobrado - valor_pago) * "
                                                 "100) AS INTEGER) FROM agenda_realizada WHERE %1%2")
                                      .arg(QLatin1String(kAbertoSql), doPaciente))));
        // isHidden() is asked because the page is not shown in this test: isVisible() would be
        // false for every widget, whatever the page decided about it.
        QCOMPARE(!pagina.findChild<QLabel*>(QStringLiteral("lblDevidoGeral"))->isHidden(), !todosEmAberto);
        if (!todosEmAberto)
            QCOMPARE(texto(pagina, "lblDevidoGeral"), linhaGeral);

        const QString recebido = texto(pagina, "lblRecebido");
        // In the all-open mode no period has been chosen for the received money, so the card shows
        // a prompt instead of a sum and its caption is hidden.
        if (todosEmAberto) {
            QCOMPARE(recebido,
                QStringLiteral("<span style='color:gray;'>escolha o período e clique em Consultar</span>"));
            QVERIFY(legenda(pagina, "legendaRecebido")->isHidden());
        } else {
            // Reversed payments are left out. For March this gives 18000 cents for everyone and
            // 15000 for Ana; Bruno's 0.004 disappears in the rounding.
            const qint64 r = centavosSql(
                QStringLiteral(
                    "SELECT CAST(ROUND(SUM(valor_pago) * 100) AS INTEGER) FROM mp_pagamentos WHERE "
                    "estornado = 0 AND data BETWEEN ? AND ?%1")
                    .arg(doPaciente),
                { de, ate });
            QVERIFY2(recebido.contains(QStringLiteral("color:#27AE60;'>R$ %1</span>").arg(dinheiro(r))),
                qPrintable(recebido));
            QVERIFY(legenda(pagina, "legendaRecebido")->texto().endsWith(QStringLiteral(" · março de 2025")));
        }
    }

    // The sums read the unsettled rows alone (through their index) and give
    // what reading every charged row of a closed day gave, whatever odd
    // amount a row holds; a patient missing from the register keeps the name
    // of every charged row of the period, a settled one included.
    void somasComoNoHistoricoTodo_data()
    {
        QTest::addColumn<QVariant>("cobrado");
        QTest::addColumn<QVariant>("pago");
        QTest::addColumn<bool>("compareceu");
        // A typed but empty QVariant, which is bound to the query as NULL.
        const QVariant nulo(QMetaType(QMetaType::Double));
        // The overpayment lowers the patient's balance in the list: Ana owes 250 - 30 = 220 in
        // March. Reading just the rows with valor_pago < valor_cobrado would miss the -30 and give
        // 250.
        QTest::newRow("pago a mais") << QVariant(100) << QVariant(130) << true;
        QTest::newRow("quitado") << QVariant(100) << QVariant(100) << true;
        // The whole number 100 and the real 100.0 must count as equal, so the row is settled and
        // adds neither an amount nor a day.
        QTest::newRow("quitado, inteiro e real") << QVariant(100) << QVariant(100.0) << true;
        QTest::newRow("centavos") << QVariant(33.33) << QVariant(11.11) << true;
        // Adds 60 to the balance, 250 + 60 = 310 for Ana in March, and its day is listed as
        // "26/03F".
        QTest::newRow("falta cobrada") << QVariant(100) << QVariant(40) << false;
        // NULL in either amount makes the difference NULL and SUM skips it, so the balances stay
        // as seeded in this row and the next two.
        QTest::newRow("cobrado nulo") << nulo << QVariant(50) << true;
        QTest::newRow("pago nulo") << QVariant(100) << nulo << true;
        QTest::newRow("ambos nulos") << nulo << nulo << true;
        // The subtraction takes the empty text as 0, so the balance rises by 100. SQLite ranks
        // text above numbers, though, so valor_pago < valor_cobrado is false and the day is not
        // listed as open.
        QTest::newRow("pago em texto vazio") << QVariant(100) << QVariant(QString("")) << true;
        // The other way round: 0 < 'cem' holds, because text ranks above numbers, so the day is
        // listed, while the subtraction takes the text as 0 and adds nothing.
        QTest::newRow("cobrado em texto") << QVariant(QString("cem")) << QVariant(0) << true;
    }
    void somasComoNoHistoricoTodo()
    {
        QFETCH(QVariant, cobrado);
        QFETCH(QVariant, pago);
        QFETCH(bool, compareceu);
        semear();
        // The same odd row goes to two patients, so a wrong sum shows for Ana, who has several
        // open rows, and for Bruno, who has one.
        atendimento(kAna, "2025-03-26", "10h00", cobrado, pago, true, true, compareceu);
        atendimento(
            kBruno, "2025-03-26", "11h00", cobrado, pago, true, true, compareceu, QStringLiteral("Bruno"));
        // Fully paid, so it changes no amount, but it does change the name: without a register row
        // the name is the MAX over the appointments, and "Carla Nova" sorts after "Carla Antiga".
        atendimento(
            kSemCadastro, "2025-03-27", "09h00", 60, 60, true, true, true, QStringLiteral("Carla Nova"));

        for (const DebitosDados::Periodo& p :
            { DebitosDados::periodo(QDate(2025, 3, 1)), DebitosDados::periodo(QDate()) }) {
            QList<DebitosDados::Devedor> devedores;
            QVERIFY(DebitosDados::devedores(p, &devedores));
            QStringList lidos;
            // One line of text per debtor, holding id, name, cents and days, so a single list
            // comparison covers all four and the order of the debtors.
            for (const DebitosDados::Devedor& d : std::as_const(devedores))
                lidos << QStringLiteral("%1 %2 %3 %4")
                             .arg(d.id)
                             .arg(d.nome)
                             .arg(d.centavos)
                             .arg(d.dias.join(QLatin1Char(',')));

            // The expected days per patient, by date and then time, with an "F" on a missed
            // appointment. Ana's seeded March gives "03/03" and "10/03F".
            QHash<int, QStringList> dias;
            QSqlQuery q;
            QVERIFY(q.prepare(QStringLiteral("SELECT id_paciente, data, compareceu FROM agenda_realizada "
                                             "WHERE %1 AND data BETWEEN ? AND ? ORDER BY data, horario")
                                  .arg(QLatin1String(kAbertoSql))));
            q.addBindValue(p.de);
            q.addBindValue(p.ate);
            QVERIFY(q.exec());
            while (q.next())
                dias[q.value(0).toInt()]
                    << QDate::fromString(q.value(1).toString(), Qt::ISODate).toString(QStringLiteral("dd/MM"))
                        + (q.value(2).toInt() != 1 ? QStringLiteral("F") : QString());
            // The reference reads each charged row of a closed day, settled and overpaid ones
            // included, with no test of paid against charged. The register's name wins unless it
            // is missing or empty.
            QVERIFY(q.prepare(
                QStringLiteral(
                    "SELECT id_paciente, nome_paciente, total FROM (SELECT ar.id_paciente AS id_paciente, "
                    "COALESCE(NULLIF(mp.nome, ''), MAX(ar.nome_paciente)) AS nome_paciente, "
                    "SUM(ar.valor_cobrado - ar.valor_pago) AS total FROM agenda_realizada ar LEFT JOIN "
                    "meus_pacientes mp ON mp.id = ar.id_paciente WHERE ar.cobrar = 1 AND ar.fechamento_dia = "
                    "1 "
                    "AND ar.data BETWEEN ? AND ? GROUP BY ar.id_paciente HAVING total > 0.001) ORDER BY ")
                + DbLocal::ordemSemAcento(QStringLiteral("nome_paciente"))));
            q.addBindValue(p.de);
            q.addBindValue(p.ate);
            QVERIFY(q.exec());
            QStringList esperados;
            while (q.next())
                esperados << QStringLiteral("%1 %2 %3 %4")
                                 .arg(q.value(0).toInt())
                                 .arg(q.value(1).toString())
                                 .arg(Pagamentos::centavos(q.value(2).toDouble()))
                                 .arg(dias.value(q.value(0).toInt()).join(QLatin1Char(',')));
            QCOMPARE(lidos, esperados);
            // Equal lists alone would not show that the settled row was read for its name; this
            // asks for that name itself.
            QVERIFY(lidos.join(QLatin1Char('|')).contains(QStringLiteral("Carla Nova")));
        }

        for (const int id : { -1, kAna, kBruno }) {
            const QString doPaciente = id >= 1 ? QStringLiteral(" AND id_paciente = %1").arg(id) : QString();
            // Unlike the list above, this figure counts just the rows still open, so an
            // overpayment does not lower it: in the "pago a mais" row Ana stays at 330,50 here.
            // The rounding comes once, after the sum.
            QCOMPARE(DebitosDados::emAbertoCentavos(id),
                Pagamentos::centavos(BancoTeste::valor(QStringLiteral("SELECT COALESCE(SUM(valor_cobrado - "
                                                                      "valor_pago), 0) FROM agenda_realizada "
                                                                      "WHERE %1%2")
                                                           .arg(QLatin1String(kAbertoSql), doPaciente))
                                         .toDouble()));
        }
    }

    // What the all-patients table lists and how, and who the filter offers.
    void tabelaDeTodos()
    {
        semear();
        DebitosView pagina;
        QTableWidget* t = tabela(pagina);
        // Zé owes nothing in March and Duda's balance is too small, so neither is listed. Bruno
        // is, although inactive, and so is Carla, who has no register row.
        QCOMPARE(coluna(t, 0), (QStringList { "Ana", "Bruno", "Carla Antiga" }));
        QCOMPARE(coluna(t, 1), (QStringList { "03/03, 10/03F", "05/03", "06/03" }));
        QCOMPARE(coluna(t, 2), (QStringList { "250,00", "200,00", "100,00" }));
        QCOMPARE(t->item(0, 1)->toolTip(),
            QStringLiteral("2 sessão(ões) em aberto, que somam o Total Devido. \"F\" = falta cobrada."));
        // The first cell carries the patient's id and, one role further, the balance in cents. The
        // id is there even for a patient without a register row, and the amount needs no parsing
        // of the formatted text.
        QCOMPARE(t->item(2, 0)->data(Qt::UserRole).toInt(), kSemCadastro);
        QCOMPARE(t->item(0, 0)->data(Qt::UserRole + 1).toLongLong(), 25000);
        QCOMPARE(t->item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

        QStringList oferecidos;
        for (int i = 0; i < combo(pagina)->count(); ++i)
            oferecidos << combo(pagina)->itemText(i);
        // The filter offers active patients of the register, whether they owe or not: Duda is in,
        // Bruno (inactive) and Carla (not registered) are out. "<" sorts before the letters, which
        // puts Zé ahead of Ana.
        QCOMPARE(oferecidos, (QStringList { "Todos os pacientes", "<b>Zé</b>", "Ana", "Duda" }));

        Telas::botao(&pagina, QStringLiteral("Todos em aberto"))->click();
        QCOMPARE(coluna(t, 0), (QStringList { "<b>Zé</b>", "Ana", "Bruno", "Carla Antiga" }));
        QCOMPARE(coluna(t, 1), (QStringList { "15/01", "10/02, 03/03, 10/03F", "05/03", "06/03" }));
    }

    // Received money: reversed payments out, split per account largest first,
    // an account summing to less than a cent left out, names escaped.
    void recebidoPorConta()
    {
        semear();
        DebitosView pagina;
        // The two "sem informação" parts come from different payments: 50 without an account and
        // 30 in an account that has no row. They stay apart, each in its place by size. With the
        // reversed 70 the first account would show 170.
        QCOMPARE(texto(pagina, "lblRecebidoContas"),
            QStringLiteral("Caixa &lt;1&gt;: <b>R$ 100,00</b> &nbsp;·&nbsp; sem informação: "
                           "<b>R$ 50,00</b> &nbsp;·&nbsp; sem informação: <b>R$ 30,00</b>"));
    }

    // A patient with markup in the name, nothing open this month: green zero,
    // the line of all months still there, the name escaped in the caption.
    void pacienteSemDebitoNoMes()
    {
        semear();
        DebitosView pagina;
        escolher(pagina, kZe);
        QCOMPARE(tabela(pagina)->rowCount(), 0);
        // Zero is shown in green, while an amount owed appears in red in figuras().
        QCOMPARE(texto(pagina, "lblDevido"),
            QStringLiteral("<span style='font-size:20pt; font-weight:600; color:#27AE60;'>R$ 0,00</span>"));
        // The caption gives the name back with its tags as plain characters, not as bold text and
        // not as &lt;b&gt;.
        QCOMPARE(legenda(pagina, "legendaDevido")->texto(), QStringLiteral("<b>Zé</b> · março de 2025"));
        QCOMPARE(texto(pagina, "lblDevidoGeral"), QStringLiteral("em aberto, de todos os meses: R$ 90,00"));
    }

    // Each column's order, by clicking its title.
    void ordenacao_data()
    {
        // `secao` is the column sorted and `colunaLida` the one read back. They differ where the
        // sorted column would not tell clearly which row came first.
        QTest::addColumn<int>("idPaciente");
        QTest::addColumn<int>("secao");
        QTest::addColumn<int>("ordem");
        QTest::addColumn<int>("colunaLida");
        QTest::addColumn<QStringList>("esperado");
        const int asc = Qt::AscendingOrder;
        const int desc = Qt::DescendingOrder;
        // A plain text comparison would put "Paciente 10" first, for its capital, and "álvaro"
        // last, for its accent. Here 9 comes before 10 because the digits are read as a number.
        QTest::newRow("Paciente: acentos, caixa e números")
            << -1 << 0 << asc << 0 << QStringList { "álvaro", "paciente 9", "Paciente 10" };
        // The patients have four, two and one open appointments, in that order. Comparing the
        // cells as text would sort by the first date written in them.
        QTest::newRow("Dias em aberto: pela contagem")
            << -1 << 1 << desc << 0 << QStringList { "paciente 9", "álvaro", "Paciente 10" };
        // The sums are 5, 15 + 15 = 30 and 20 + 10 + 1000 + 9 = 1039. As text, "1.039,00" would
        // come first.
        QTest::newRow("Total Devido: como número")
            << -1 << 2 << asc << 2 << QStringList { "5,00", "30,00", "1.039,00" };
        // The times identify the rows: 20/03 at 10h00, then 10/03 at 14h00 and 09h00, then 03/03
        // at 08h00. The two of 10/03 show that the time decides within a day.
        QTest::newRow("Data: por data e hora")
            << 11 << 0 << desc << 1 << QStringList { "10h00", "14h00", "09h00", "08h00" };
        // As text in descending order "9,00" would come first and "1.000,00" last.
        QTest::newRow("Valor: como número")
            << 11 << 3 << desc << 3 << QStringList { "1.000,00", "20,00", "10,00", "9,00" };
        QTest::newRow("Atendimento: caixa e números")
            << 11 << 2 << asc << 2 << QStringList { "sessão 2", "Sessão 3", "sessão 10", "Sessão 11" };
    }
    void ordenacao()
    {
        QFETCH(int, idPaciente);
        QFETCH(int, secao);
        QFETCH(int, ordem);
        QFETCH(int, colunaLida);
        QFETCH(QStringList, esperado);
        paciente(11, QStringLiteral("paciente 9"));
        paciente(12, QStringLiteral("Paciente 10"));
        paciente(13, QStringLiteral("álvaro"));
        // These ids have a name in the register, so the "p" written on the appointments must not
        // reach the table.
        const QString p = QStringLiteral("p");
        atendimento(11, "2025-03-10", "14h00", 20, 0, true, true, true, p, QStringLiteral("Sessão 3"));
        atendimento(11, "2025-03-10", "09h00", 10, 0, true, true, true, p, QStringLiteral("sessão 10"));
        atendimento(11, "2025-03-20", "10h00", 1000, 0, true, true, true, p, QStringLiteral("Sessão 11"));
        atendimento(11, "2025-03-03", "08h00", 9, 0, true, true, true, p, QStringLiteral("sessão 2"));
        atendimento(12, "2025-03-11", "09h00", 5, 0);
        atendimento(13, "2025-03-12", "09h00", 15, 0);
        atendimento(13, "2025-03-13", "09h00", 15, 0);
        DebitosView pagina;
        escolher(pagina, idPaciente);
        // Setting the indicator makes the header announce the new order, as a click on the title
        // does, so the table is sorted by the page's own rules.
        tabela(pagina)->horizontalHeader()->setSortIndicator(secao, Qt::SortOrder(ordem));
        QCOMPARE(coluna(tabela(pagina), colunaLida), esperado);
    }

    // Each bad period gets its own box, checked in this order, and leaves
    // both cards as they were; a one-day period is fine.
    void periodo_data()
    {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("mensagem");
        const QString incompletas = QStringLiteral("Informe as duas datas do período completas.");
        const QString invalidas = QStringLiteral("Informe datas válidas para o período.");
        QTest::newRow("vazia") << ""
                               << "31/03/2025"
                               << "Datas inválidas" << incompletas;
        QTest::newRow("meio digitada") << "01/03/2025"
                                       << "31/03"
                                       << "Datas inválidas" << incompletas;
        // All digits are typed, so it passes as complete, but the day does not exist. That is why
        // the message differs from that of a half-typed date.
        QTest::newRow("impossível") << "31/02/2025"
                                    << "31/03/2025"
                                    << "Datas inválidas" << invalidas;
        // Two things are wrong here, and the invalid date must be reported: an order between the
        // dates means nothing until both exist.
        QTest::newRow("impossível e invertida") << "31/03/2025"
                                                << "31/02/2025"
                                                << "Datas inválidas" << invalidas;
        QTest::newRow("até antes de De") << "02/03/2025"
                                         << "01/03/2025"
                                         << "Período inválido"
                                         << "A data \"De\" não pode ser depois da data \"Até\".";
        // An empty title means that no box is expected and the period has to load. It is the
        // smallest period, with both ends on the same day.
        QTest::newRow("um dia só") << "05/03/2025"
                                   << "05/03/2025"
                                   << ""
                                   << "";
    }
    void periodo()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, titulo);
        QFETCH(QString, mensagem);
        semear();
        DebitosView pagina;
        // Starting from the all-open mode gives both cards a known content, a sum and a prompt,
        // that no period has produced. A bad period loaded by mistake would change them.
        Telas::botao(&pagina, QStringLiteral("Todos em aberto"))->click();
        const QString devido = texto(pagina, "lblDevido");
        const QString recebido = texto(pagina, "lblRecebido");
        campo(pagina, "editDe")->setText(de);
        campo(pagina, "editAte")->setText(ate);
        // Clears the record just before the click, so that the boxes counted afterwards come from
        // this consultation.
        Caixa::limpar();
        Telas::botao(&pagina, QStringLiteral("Consultar"))->click();
        if (titulo.isEmpty()) {
            QVERIFY(Caixa::mostradas().isEmpty());
            // On 05/03 the seed has a single payment, Ana's 100 in "Caixa <1>". The payments of
            // 08/03 and 12/03 must stay out.
            QCOMPARE(texto(pagina, "lblRecebido"),
                QStringLiteral(
                    "<span style='font-size:20pt; font-weight:600; color:#27AE60;'>R$ 100,00</span>"));
            QCOMPARE(legenda(pagina, "legendaRecebido")->texto(),
                QStringLiteral("todos os pacientes · de 05/03/2025 até 05/03/2025"));
            QCOMPARE(texto(pagina, "lblRecebidoContas"), QStringLiteral("Caixa &lt;1&gt;: <b>R$ 100,00</b>"));
            return;
        }
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // Exactly one box: the checks stop at the first that fails, even where a second would fail
        // as well.
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Warning);
        QCOMPARE(caixas.first().titulo, titulo);
        QCOMPARE(caixas.first().texto, mensagem);
        QCOMPARE(texto(pagina, "lblDevido"), devido);
        QCOMPARE(texto(pagina, "lblRecebido"), recebido);
        // The caption is still hidden, so the page is still in the state from before the click and
        // shows no period it did not load.
        QVERIFY(legenda(pagina, "legendaRecebido")->isHidden());
    }

    // Month arithmetic across the turn of the year, from the clock's month.
    void navegacao_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("passo");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        // The last day of the year is the hard case: both month and year have to move, from
        // 12/2024 to 01/2025.
        QTest::newRow("dezembro para janeiro") << QDate(2024, 12, 31) << 1 << "janeiro de 2025"
                                               << "01/01/2025"
                                               << "31/01/2025";
        QTest::newRow("janeiro para dezembro") << QDate(2025, 1, 1) << -1 << "dezembro de 2024"
                                               << "01/12/2024"
                                               << "31/12/2024";
        // Moving from 31 January must land in February, although it has no 31st, and must not run
        // over into March. The last day is the 29th, as 2024 is a leap year.
        QTest::newRow("fevereiro bissexto") << QDate(2024, 1, 31) << 1 << "fevereiro de 2024"
                                            << "01/02/2024"
                                            << "29/02/2024";
    }
    void navegacao()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, passo);
        QFETCH(QString, mes);
        QFETCH(QString, de);
        QFETCH(QString, ate);
        // Replaces the clock set by init(), and has to come before the page is built, because the
        // page takes its starting month from it.
        Relogio::fixar(QDateTime(hoje, QTime(23, 59)));
        DebitosView pagina;
        Telas::botao(&pagina, passo > 0 ? QStringLiteral("▶") : QStringLiteral("◀"))->click();
        QCOMPARE(texto(pagina, "lblMes"), mes);
        // The two date fields follow the month, from its first day to its last, even though the
        // arrow alone was used.
        QCOMPARE(campo(pagina, "editDe")->text(), de);
        QCOMPARE(campo(pagina, "editAte")->text(), ate);
        QCOMPARE(legenda(pagina, "legendaRecebido")->texto(), QStringLiteral("todos os pacientes · ") + mes);
    }

    // Moving the month while everything open is shown goes back to that one
    // month, loading it once.
    void setaSaiDeTodosEmAberto()
    {
        semear();
        DebitosView pagina;
        QPushButton* todos = Telas::botao(&pagina, QStringLiteral("Todos em aberto"));
        todos->click();
        QWidget* periodo = pagina.findChild<QWidget*>(QStringLiteral("caixaPeriodo"));
        QVERIFY(!periodo->isHidden());
        QVERIFY(!pagina.findChild<QLabel*>(QStringLiteral("lblMes"))->isEnabled());
        QSignalSpy cargas(tabela(pagina)->model(), &QAbstractItemModel::rowsInserted);
        Telas::botao(&pagina, QStringLiteral("◀"))->click();
        QVERIFY(!todos->isChecked());
        QVERIFY(periodo->isHidden());
        QCOMPARE(texto(pagina, "lblMes"), QStringLiteral("fevereiro de 2025"));
        QCOMPARE(coluna(tabela(pagina), 0), QStringList { "Ana" });
        QCOMPARE(cargas.count(), 1);
    }

    // "Gerar PIX" charges what the table shows: the patient's total of the
    // month, or the selected row's total; nothing without an open amount. The
    // button is usable exactly then.
    void cobrancaPix()
    {
        semear();
        DebitosView pagina;
        QPushButton* botao = Telas::botao(&pagina, QStringLiteral("Gerar PIX"));
        QStringList abertos; // "title = amount" of each Pix dialog opened
        // The closer is set up first, because the call that opens the dialog does not return until
        // the dialog is closed. It notes the title and the amount, the text of the first line
        // edit.
        const auto gerar = [&] {
            Telas::fecharModal([&abertos](QWidget* w) {
                abertos << w->windowTitle() + QStringLiteral(" = ") + w->findChild<QLineEdit*>()->text();
            });
            // Calls gerarPix by name and not through the button, since a disabled button ignores
            // clicks. That way the method itself is shown to refuse when there is nothing to
            // charge.
            QVERIFY(QMetaObject::invokeMethod(&pagina, "gerarPix"));
            QTest::qWait(20);
        };
        gerar(); // all patients, nothing selected
        QVERIFY(abertos.isEmpty());
        QVERIFY(!botao->isEnabled());
        // The second row is Bruno, with 200,00 open in March. Selecting a row is what makes a
        // charge possible while all patients are listed.
        tabela(pagina)->selectRow(1);
        QVERIFY(botao->isEnabled());
        gerar();
        // takeFirst() also empties the list, so each check sees the dialog of its own round and
        // isEmpty() at the end means that no further one opened.
        QCOMPARE(abertos.takeFirst(), QStringLiteral("PIX para Bruno = 200,00"));
        escolher(pagina, kAna);
        QVERIFY(botao->isEnabled());
        gerar();
        QCOMPARE(abertos.takeFirst(), QStringLiteral("PIX para Ana = 250,00"));
        Telas::botao(&pagina, QStringLiteral("Todos em aberto"))->click();
        gerar();
        // The mode changes the amount charged: March's 250,00 plus 80,50 from February.
        QCOMPARE(abertos.takeFirst(), QStringLiteral("PIX para Ana = 330,50"));
        escolher(pagina, kZe);
        // The second click releases the button and goes back to March, where Zé has nothing open;
        // his 90,00 are from January.
        Telas::botao(&pagina, QStringLiteral("Todos em aberto"))->click();
        gerar(); // nothing open this month
        QVERIFY(abertos.isEmpty());
        QVERIFY(!botao->isEnabled());
    }

    // The first fit of the all-patients columns waits for a shown table whose
    // viewport is at least 200 px wide, and nothing is saved meanwhile.
    void primeiroAjuste_data()
    {
        QTest::addColumn<bool>("mostrar");
        QTest::addColumn<int>("largura");
        QTest::addColumn<bool>("ajusta");
        // This row and the next lie on either side of the limit: 200 is wide enough, 199 is not.
        // The third has width to spare and lacks only being shown.
        QTest::newRow("200 px, à vista") << true << 200 << true;
        QTest::newRow("199 px, à vista") << true << 199 << false;
        QTest::newRow("escondida") << false << 400 << false;
    }
    void primeiroAjuste()
    {
        QFETCH(bool, mostrar);
        QFETCH(int, largura);
        QFETCH(bool, ajusta);
        semear();
        QWidget janela;
        auto* pagina = new DebitosView(&janela);
        QTableWidget* t = tabela(*pagina);
        QCOMPARE(guardado(QStringLiteral("todos3")), QByteArray());
        janela.resize(900, 600);
        // The frame takes its width on both sides, so adding it twice leaves the viewport exactly
        // `largura` wide. Without that the rows for 200 and 199 would miss the limit they test.
        t->setFixedWidth(largura + 2 * t->frameWidth());
        if (mostrar) {
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            // Checked for a shown window alone, because a hidden one has not been laid out and its
            // viewport width says nothing yet.
            QCOMPARE(t->viewport()->width(), largura);
        }
        // Gives the event loop time to run, so that a fit put off until after the showing has
        // happened, or has had its chance to.
        QTest::qWait(20);
        if (ajusta) {
            // What the fit stored; on a table this narrow the titles take
            // more on screen.
            QStandardItemModel tres(0, 3);
            // A separate header reads the saved state back free of the live table's minimum
            // widths. It gets a model with three sections, as many as the saved layout has; the
            // model is declared first so that it outlives the header.
            QHeaderView fitado(Qt::Horizontal);
            fitado.setModel(&tres);
            QVERIFY(fitado.restoreState(guardado(QStringLiteral("todos3"))));
            // Half of the width for the name and 30 percent for the days: at 200 px that is 100
            // and 60.
            QCOMPARE(fitado.sectionSize(0), largura / 2);
            QCOMPARE(fitado.sectionSize(1), largura * 30 / 100);
            return;
        }
        // A changed width would normally be saved. Before the first fit it must not be, or the
        // next opening would take this provisional layout for the user's own and skip the fit.
        t->setColumnWidth(0, 77); // the user drags a divider meanwhile
        QTest::qWait(20);
        QCOMPARE(guardado(QStringLiteral("todos3")), QByteArray());
    }

    // Widths and sort order of each set come back at the next opening;
    // settings that cannot be restored count as none.
    void memoriaDasColunas()
    {
        semear();
        {
            // The inner block destroys the first page before the second is built, so what the
            // second one shows can come only from the settings.
            DebitosView pagina;
            escolher(pagina, kAna); // one patient: fitted to the contents and saved at the first rows
            QVERIFY(!guardado(QStringLiteral("paciente")).isEmpty());
            QTableWidget* t = tabela(pagina);
            // Changing the width in code sends the same signal as dragging the divider, so the
            // page has to save it without being asked.
            t->setColumnWidth(2, 123);
            t->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        }
        DebitosView pagina;
        escolher(pagina, kAna);
        QHeaderView* cabecalho = tabela(pagina)->horizontalHeader();
        QCOMPARE(tabela(pagina)->columnWidth(2), 123);
        QCOMPARE(cabecalho->sortIndicatorSection(), 3);
        QCOMPARE(cabecalho->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(coluna(tabela(pagina), 3), (QStringList { "150,00", "100,00" }));

        // Two kinds of unusable setting: bytes that are no header state, and a value of another
        // type. Both have to be treated as if nothing were stored.
        for (const QVariant& lixo :
            { QVariant(QByteArray("não é um cabeçalho")), QVariant(QStringLiteral("x")) }) {
            Preferencias::loja().setValue(QStringLiteral("financeiro/colunas_paciente"), lixo);
            Preferencias::loja().setValue(QStringLiteral("financeiro/colunas_todos3"), lixo);
            DebitosView outra;
            QTableWidget* t = tabela(outra);
            // This page is not shown, so its three columns are still unfitted and the stored junk
            // must stay as it is. One patient's table is fitted at its first rows even when
            // hidden, which is why the junk under "paciente" is replaced below.
            t->setColumnWidth(0, 55); // still waiting for the first fit: not saved
            QCOMPARE(Preferencias::loja().value(QStringLiteral("financeiro/colunas_todos3")), lixo);
            escolher(outra, kAna);
            QVERIFY(guardado(QStringLiteral("paciente")) != lixo.toByteArray());
            // Being different from the junk is not enough: the new bytes have to be a state that a
            // header accepts.
            QVERIFY(QHeaderView(Qt::Horizontal).restoreState(guardado(QStringLiteral("paciente"))));
        }
    }

    // NULL, text and huge numbers of open rows in the stored amounts: no
    // crash, and the figures still agree with the table. (How quick the load
    // is, the finance benchmark measures.)
    void valoresEstranhos()
    {
        paciente(kAna, QStringLiteral("Ana"));
        atendimento(kAna, "2025-03-03", "08h00", QVariant(), 0);
        // Both amounts are text and are compared as text; 'x' sorts after 'abc', so the row does
        // not count as open.
        atendimento(kAna, "2025-03-04", "08h00", QStringLiteral("abc"), QStringLiteral("x"));
        atendimento(kAna, "2025-03-05", "08h00", 50, QVariant());
        // In cents this is far above what a qint64 can hold, about 9.2e18, so it tries every
        // conversion and format on the way to the page.
        atendimento(kAna, "2025-03-06", "08h00", 1e300, 0);
        // Makes 30,000 open rows of 10 each for patient 1, Ana. The days run through March and
        // start again (i = 31 is 01/03 once more), and 'x' with the number gives each row a time
        // of its own.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
            "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, valor_cobrado, valor_pago, "
            "fechamento_dia) SELECT date('2025-03-01', '+' || (i % 31) || ' days'), 'x' || i, 1, 1, 10, 0, 1 "
            "FROM n")));
        DebitosView pagina;
        escolher(pagina, kAna);
        // The generated rows must all be listed, one for each appointment. The odd rows above may
        // add to them, so the count is a lower bound.
        QVERIFY(tabela(pagina)->rowCount() >= 30000);
        escolher(pagina, -1);
        // Back with all patients, the same rows fold into a single line for Ana, whose total
        // includes the huge amount.
        QCOMPARE(coluna(tabela(pagina), 0), QStringList { "Ana" });
    }

    // The main window opens the page from its menu and closes it on "Voltar".
    void abertaPeloMenu()
    {
        MainWindow janela;
        janela.show();
        // Qt reports a focus widget only while one of its windows is active, so the check of the
        // cursor below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        Telas::botao(&janela, QStringLiteral("Financeiro"))->click();
        auto* pagina = qobject_cast<DebitosView*>(janela.telaAtual());
        QVERIFY(pagina);
        // The focus may arrive after the page is shown, so the comparison is repeated for a while
        // instead of being made once.
        QTRY_COMPARE(QApplication::focusWidget(), combo(*pagina)); // the cursor starts in the filter
        Telas::botao(pagina, QStringLiteral("Voltar"))->click();
        // Only the address is compared. The page may already be destroyed here, so `pagina` must
        // not be used for anything else.
        QVERIFY(janela.telaAtual() != pagina);
    }

    // The receipts buttons open their dialogs over the page.
    void dialogosDosBotoes_data()
    {
        QTest::addColumn<QString>("botao");
        // The dialogs are known here by class name alone, so renaming one of the classes means
        // changing its row too.
        QTest::addColumn<QString>("classe");
        QTest::newRow("relatório") << "Relatório de recebimentos"
                                   << "RelatorioRecebimentosDialog";
        QTest::newRow("receita saúde") << "Receita Saúde"
                                       << "ReciboSaudeDialog";
    }
    void dialogosDosBotoes()
    {
        QFETCH(QString, botao);
        QFETCH(QString, classe);
        DebitosView pagina;
        QString aberto;
        QWidget* pai = nullptr;
        // Set up before the click, which does not return while the dialog is open. The name is
        // copied inside the callback, where the dialog is certain to exist.
        Telas::fecharModal([&](QWidget* w) {
            aberto = QString::fromLatin1(w->metaObject()->className());
            pai = w->parentWidget();
        });
        Telas::botao(&pagina, botao)->click();
        QCOMPARE(aberto, classe);
        // The page must be the dialog's parent, which keeps the dialog above it and ties its
        // lifetime to the page's.
        QCOMPARE(pai, &pagina);
    }
};

ORVELA_TESTE_MAIN(TesteDebitosView)
#include "tst_debitosview.moc"
