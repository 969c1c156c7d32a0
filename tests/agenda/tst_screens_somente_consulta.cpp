/*
 * Drives the three agenda screens through nine kinds of change and checks that each one ends in a
 * single "Somente consulta" box with the database as it was. initTestCase fills the tables first
 * and only then switches the session to consult-only, so every action has a real row to aim at.
 * alteracaoRecusada then runs once per data row, comparing a retrato taken before the screens
 * exist with one taken after the action. The rows share one database and one session, and init
 * clears the recorded boxes between them.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "agenda/AgendaSemanalDialog.h"
#include "agenda/CfgAgenda.h"
#include "agenda/Feriados.h"
#include "agenda/FeriadosDialog.h"
#include "db/DbLocal.h"
#include "server/Sessao.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

// On a computer that is only for consulting, every change offered by the
// agenda screens stops at the badge's question and writes nothing. The whole
// process runs consult-only.
class TesteTelasSomenteConsulta : public QObject {
    Q_OBJECT

    // Everything the agenda screens could write, as one text.
    static QString retrato()
    {
        // Each query is an aggregate without GROUP BY, so it returns one row even for an empty
        // table, whose NULL becomes an empty string; "?" marks a query that gave no row. Columns
        // are joined without separators: Ana, with id 1 and pode_excluir 2, adds "12". In SQL, ||
        // with a NULL operand gives NULL and group_concat skips it, so a row counts only while all
        // its listed columns are filled.
        QStringList partes;
        for (const char* sql : { "SELECT group_concat(id || dia_da_semana || inicio_atendimento || "
                                 "id_atendimento || valor_atendimento) "
                                 "FROM agenda_semanal",
                 "SELECT group_concat(nr_dia_semana || ativo_manha || inicio_manha || fim_manha) FROM "
                 "cfg_agenda",
                 "SELECT group_concat(id || nome || ativo) FROM feriados",
                 "SELECT group_concat(id || data_inicio || data_fim) FROM dias_sem_atendimento",
                 "SELECT group_concat(id || pode_excluir) FROM meus_pacientes",
                 "SELECT group_concat(id || em_uso) FROM meus_atendimentos" }) {
            QSqlQuery q(QString::fromLatin1(sql));
            partes << (q.next() ? q.value(0).toString() : QStringLiteral("?"));
        }
        return partes.join(QLatin1Char('|'));
    }
    static void clicar(QWidget& w, const char* nome)
    {
        // click() runs directly connected slots before returning, so the outcome can be checked on
        // the next line. A disabled button ignores it, which would later show up as zero boxes.
        // The name must exist in the widget, as the result of findChild is used unchecked.
        w.findChild<QPushButton*>(QLatin1String(nome))->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Feriados::cadastrarNacionais();
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, pode_excluir) VALUES (1, 'Ana', 2)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_atendimentos (id, descricao, tempo, valor, periodico, em_uso) "
                           "VALUES (1, 'Sessão', '01h00', 150, 'Semanal', 1)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha) "
                           "VALUES (2, 1, '08h00', '12h00')")));
        // Points at patient 1 and atendimento 1 inserted above, and lies inside the 08h00 to 12h00
        // morning of day 2.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
            "id_paciente, nome_paciente) VALUES (2, 1, 'Sessão', '01h00', '08h00', '09h00', 150, 1, "
            "'Ana')")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes) VALUES ('Padroeira', 8, 9)")));
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) "
                           "VALUES ('2025-07-01', '2025-07-15', 'Férias')")));
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        QVERIFY(Sessao::somenteConsulta());
    }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }
    // Runs before every data row, so the count of one box below covers that row's action alone.
    void init() { Caixa::limpar(); }

    void alteracaoRecusada_data()
    {
        QTest::addColumn<QString>("acao");
        // Each text is both the row's name and the key for the if chain below. Both sides decode
        // it as Latin-1, so the accented ones still match even if "í" turns into two characters;
        // changing the decoding on one side only would send those rows to QFAIL.
        for (const char* acao :
            { "agendar", "alterar", "excluir agendamento", "salvar expediente", "adicionar feriado",
                "excluir feriado", "desligar feriado nacional", "adicionar período", "excluir período" })
            QTest::newRow(acao) << QString::fromLatin1(acao);
    }
    void alteracaoRecusada()
    {
        QFETCH(QString, acao);
        // Taken before the screens are built, so a write made while opening them would also be
        // noticed.
        const QString antes = retrato();
        // Answers that a missing gate would take as a go-ahead.
        Caixa::responder(QMessageBox::Yes);

        AgendaSemanalDialog semanal({ { "id", 1 }, { "nome", QStringLiteral("Ana") } }, nullptr);
        auto* agendamentos = semanal.findChild<QTableWidget*>(QStringLiteral("tabela"));
        CfgAgenda expediente;
        FeriadosDialog feriados(nullptr);
        auto* listaFeriados = feriados.findChild<QTableWidget*>(QStringLiteral("feriados"));
        auto* periodos = feriados.findChild<QTableWidget*>(QStringLiteral("periodos"));

        if (acao == QLatin1String("agendar")) {
            auto* inicio = semanal.findChild<QComboBox*>(QStringLiteral("inicio"));
            semanal.findChild<QComboBox*>(QStringLiteral("atendimento"))->setCurrentIndex(0);
            inicio->setCurrentText(QStringLiteral("10h00"));
            clicar(semanal, "agendar");
        } else if (acao == QLatin1String("alterar")) {
            agendamentos->selectRow(0);
            semanal.findChild<QComboBox*>(QStringLiteral("inicio"))->setCurrentText(QStringLiteral("10h00"));
            clicar(semanal, "alterar");
        } else if (acao == QLatin1String("excluir agendamento")) {
            agendamentos->selectRow(0);
            clicar(semanal, "excluir");
        } else if (acao == QLatin1String("salvar expediente")) {
            // The seeded day has ativo_manha 1, so this is a real change: if saved, its part of
            // the snapshot would go from "2108h0012h00" to "2008h0012h00".
            expediente.findChild<QCheckBox*>(QStringLiteral("ativo_manha_2"))->setChecked(false);
            clicar(expediente, "salvar");
        } else if (acao == QLatin1String("adicionar feriado")) {
            feriados.findChild<QLineEdit*>(QStringLiteral("nomeFeriado"))->setText(QStringLiteral("Festa"));
            feriados.findChild<QLineEdit*>(QStringLiteral("diaFeriado"))->setText(QStringLiteral("25/07"));
            clicar(feriados, "adicionarFeriado");
        } else if (acao == QLatin1String("excluir feriado")) {
            // Found by name, because the national holidays share the list and the row's position
            // depends on them.
            for (int r = 0; r < listaFeriados->rowCount(); ++r)
                if (listaFeriados->item(r, 0)->text() == QLatin1String("Padroeira"))
                    listaFeriados->selectRow(r);
            clicar(feriados, "excluirFeriado");
        } else if (acao == QLatin1String("desligar feriado nacional")) {
            // No button here: the check state itself is the change, so row 0 has to start checked.
            // The item is looked up anew on each try instead of being kept in a pointer, since
            // reading the list again may replace it.
            listaFeriados->item(0, 3)->setCheckState(Qt::Unchecked);
            // The list is read again, so the box shows the stored state.
            QTRY_COMPARE(listaFeriados->item(0, 3)->checkState(), Qt::Checked);
        } else if (acao == QLatin1String("adicionar período")) {
            // Begins after the seeded period, which ends on 15 July 2025, so the two don't
            // overlap.
            feriados.findChild<QLineEdit*>(QStringLiteral("inicioPeriodo"))
                ->setText(QStringLiteral("01/08/2025"));
            feriados.findChild<QLineEdit*>(QStringLiteral("fimPeriodo"))
                ->setText(QStringLiteral("02/08/2025"));
            clicar(feriados, "adicionarPeriodo");
        } else if (acao == QLatin1String("excluir período")) {
            periodos->selectRow(0);
            clicar(feriados, "excluirPeriodo");
        } else {
            QFAIL("ação desconhecida");
        }

        // Zero boxes would mean the action never reached the question, and two that something else
        // was asked or reported as well. A failed QCOMPARE leaves the function, so first() is
        // reached only with one box in the list.
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Somente consulta"));
        QCOMPARE(retrato(), antes);
    }
};

ORVELA_TESTE_MAIN(TesteTelasSomenteConsulta)
#include "tst_screens_somente_consulta.moc"
