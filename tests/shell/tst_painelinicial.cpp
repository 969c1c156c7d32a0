// The home panel: the greeting by the hour, today's consultations from the
// day's agenda, the amounts receivable and what it does when a read fails.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"
#include "db/DbLocal.h"
#include "shell/PainelInicial.h"
#include "ui/Caixa.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>

// Days are described with small texts, on Monday 10 March 2025:
//  working hours  "08h00-12h00|14h00-15h00" (morning|afternoon, empty = closed)
//  weekly rows    "08h00-08h50 Ana" (service "Sessão")
//  exceptions     "08h00-08h50 Ana>" cancels Ana; "08h00-08h50 Ana>Bia" fits Bia in
//                 Ana's place; "10h00-10h30 >Caio" fits Caio into a free slot (the
//                 substitute's service is "Avaliação")
//  no attendance  "feriado <name>" (a holiday on the date) or "folga <reason>"
// and today's consultations as "start-end name service".
namespace {

const QDate kSegunda(2025, 3, 10);
const QStringList kPacientes = { QString(), QStringLiteral("Ana"), QStringLiteral("Bia"),
    QStringLiteral("Caio"), QStringLiteral("Davi") };

int idDe(const QString& nome)
{
    return nome.isEmpty() ? 0 : int(kPacientes.indexOf(nome));
}

void gravarExpediente(int nrDia, const QString& expediente)
{
    const QStringList periodos = expediente.split(QLatin1Char('|'));
    QVariantList v = { nrDia };
    for (int i = 0; i < 2; ++i) {
        const QStringList horas = periodos.value(i).split(QLatin1Char('-'));
        v << int(horas.size() == 2) << horas.value(0) << horas.value(1);
    }
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, inicio_manha, fim_manha, "
                       "ativo_tarde, inicio_tarde, fim_tarde) VALUES (?,?,?,?,?,?,?)"),
        v));
}

void gravarSemanal(const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    const QStringList horas = p.at(0).split(QLatin1Char('-'));
    QVERIFY(BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
            "data_referencia, id_paciente, nome_paciente) VALUES (2,1,'Sessão','00h50',?,?,150,'',?,?)"),
        { horas.at(0), horas.at(1), idDe(p.at(1)), p.at(1) }));
}

void gravarExcecao(const QString& linha)
{
    const QStringList p = linha.split(QLatin1Char(' '));
    const QStringList horas = p.at(0).split(QLatin1Char('-'));
    const QStringList quem = p.at(1).split(QLatin1Char('>'));
    const QString original = quem.at(0), substituto = quem.at(1);
    QVERIFY(BancoTeste::executar(
        QStringLiteral("INSERT INTO agenda_excecoes (data, inicio_atendimento, fim_atendimento, "
                       "id_paciente_original, nome_paciente_original, id_atendimento_original, "
                       "id_paciente_substituto, nome_paciente_substituto, id_atendimento_substituto, "
                       "descricao_atendimento_substituto) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        { kSegunda.toString(Qt::ISODate), horas.at(0), horas.at(1), idDe(original), original,
            int(!original.isEmpty()), idDe(substituto), substituto, substituto.isEmpty() ? 0 : 2,
            substituto.isEmpty() ? QString() : QStringLiteral("Avaliação") }));
}

void gravarSemAtendimento(const QString& texto)
{
    if (texto.isEmpty())
        return;
    const QString tipo = texto.section(QLatin1Char(' '), 0, 0);
    const QString nome = texto.section(QLatin1Char(' '), 1);
    if (tipo == QLatin1String("feriado")) {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO feriados (nome, dia, mes, nacional, ativo) VALUES (?,?,?,0,1)"),
            { nome, kSegunda.day(), kSegunda.month() }));
    } else {
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO dias_sem_atendimento (data_inicio, data_fim, motivo) VALUES (?,?,?)"),
            { kSegunda.addDays(-1).toString(Qt::ISODate), kSegunda.addDays(1).toString(Qt::ISODate), nome }));
    }
}

void gravarNome(const QVariant& nome)
{
    if (nome.isValid())
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meu_cadastro (id, nome) VALUES (1, ?)"), { nome }));
}

QString textoSimples(const QString& html)
{
    QTextDocument d;
    d.setHtml(html);
    return d.toPlainText();
}

QString rotulo(PainelInicial& painel, const QString& nome)
{
    auto* l = painel.findChild<QLabel*>(nome);
    return l ? l->text() : QStringLiteral("(sem o rótulo %1)").arg(nome);
}

// The rows of "Consultas de hoje" as "start-end name service".
QStringList consultas(PainelInicial& painel)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* grade = painel.findChild<QWidget*>(QStringLiteral("gradeConsultas"));
    if (!grade)
        return { QStringLiteral("(sem a grade)") };
    auto* layout = qobject_cast<QGridLayout*>(grade->layout());
    QStringList linhas;
    for (int r = 0; r < layout->rowCount(); ++r) {
        QStringList colunas;
        for (int c = 0; c < 3; ++c) {
            QLayoutItem* item = layout->itemAtPosition(r, c);
            if (auto* l = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                colunas << l->text();
        }
        if (!colunas.isEmpty())
            linhas << colunas.join(QLatin1Char(' '));
    }
    return linhas;
}

} // namespace

class TestePainelInicial : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QString erro;
        QVERIFY2(DbLocal::abrir(&erro), qPrintable(erro));
        Caixa::limpar();
        Preferencias::loja().remove(QStringLiteral("aniversarios"));
        Relogio::fixar(QDateTime(kSegunda, QTime(9, 0)));
    }
    void cleanup()
    {
        Relogio::liberar();
        QVERIFY(Caixa::mostradas().isEmpty());
        AmbienteTeste::limparDados();
    }

    void saudacao_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QVariant>("nome"); // invalid: no registration row
        QTest::addColumn<QString>("esperada");
        const QVariant semCadastro;
        QTest::newRow("midnight") << QTime(0, 0) << semCadastro << "Bom dia";
        QTest::newRow("11:59") << QTime(11, 59) << semCadastro << "Bom dia";
        QTest::newRow("12:00") << QTime(12, 0) << semCadastro << "Boa tarde";
        QTest::newRow("17:59") << QTime(17, 59) << semCadastro << "Boa tarde";
        QTest::newRow("18:00") << QTime(18, 0) << semCadastro << "Boa noite";
        QTest::newRow("23:59") << QTime(23, 59, 59) << semCadastro << "Boa noite";
        QTest::newRow("first word of the trimmed name")
            << QTime(9, 0) << QVariant("  Zaz Vevir Rodo") << "Bom dia, Zaz";
        QTest::newRow("empty name") << QTime(9, 0) << QVariant("") << "Bom dia";
        QTest::newRow("blank name") << QTime(9, 0) << QVariant("   ") << "Bom dia";
        QTest::newRow("NULL name") << QTime(9, 0) << QVariant(QMetaType(QMetaType::QString)) << "Bom dia";
        QTest::newRow("markup shown as typed")
            << QTime(13, 0) << QVariant("<b>Zé</b>&amp; <img src=x>") << "Boa tarde, <b>Zé</b>&amp;";
        QTest::newRow("emoji") << QTime(19, 0) << QVariant("🌟Lua Nova") << "Boa noite, 🌟Lua";
    }
    void saudacao()
    {
        QFETCH(QTime, hora);
        QFETCH(QVariant, nome);
        QFETCH(QString, esperada);
        gravarNome(nome);
        Relogio::fixar(QDateTime(kSegunda, hora));
        PainelInicial painel;
        const QString cabecalho = rotulo(painel, QStringLiteral("cabecalho"));
        QCOMPARE(textoSimples(cabecalho), esperada + QStringLiteral("\nsegunda-feira, 10 de março de 2025"));
        QVERIFY(!cabecalho.contains(QStringLiteral("<img")));
    }

    // A refresh follows the clock: a new date and hour after midnight.
    void atualizarSegueORelogio()
    {
        gravarNome(QStringLiteral("Zaz"));
        Relogio::fixar(QDateTime(QDate(2025, 12, 31), QTime(23, 50)));
        PainelInicial painel;
        Relogio::fixar(QDateTime(QDate(2026, 1, 1), QTime(0, 10)));
        painel.atualizar();
        QCOMPARE(textoSimples(rotulo(painel, QStringLiteral("cabecalho"))),
            QStringLiteral("Bom dia, Zaz\nquinta-feira, 1 de janeiro de 2026"));
    }

    void consultasDeHoje_data()
    {
        QTest::addColumn<QString>("expediente");
        QTest::addColumn<QStringList>("semanais");
        QTest::addColumn<QStringList>("excecoes");
        QTest::addColumn<QString>("semAtendimento");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QString>("resumo");

        const QStringList nada;
        const QString manha = QStringLiteral("08h00-12h00|");
        QTest::newRow("no working period")
            << "" << nada << nada << "" << nada << "Hoje não há expediente na agenda.";
        QTest::newRow("working period shorter than an hour, nothing booked")
            << "08h00-08h45|" << nada << nada << "" << nada << "Hoje não há expediente na agenda.";
        QTest::newRow("working period, nothing booked")
            << manha << nada << nada << "" << nada << "Nenhuma consulta marcada para hoje.";
        QTest::newRow("one booked") << manha << QStringList { "09h00-09h50 Ana" } << nada << ""
                                    << QStringList { "09h00-09h50 Ana Sessão" } << "1 consulta";
        QTest::newRow("booked without working hours")
            << "" << QStringList { "19h00-19h50 Ana", "18h00-18h50 Bia" } << nada << ""
            << QStringList { "18h00-18h50 Bia Sessão", "19h00-19h50 Ana Sessão" } << "2 consultas";
        QTest::newRow("cancelled without substitute is left out")
            << manha << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" }
            << QStringList { "08h00-08h50 Ana>" } << "" << QStringList { "09h00-09h50 Bia Sessão" }
            << "1 consulta";
        QTest::newRow("only booking cancelled")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>" } << "" << nada
            << "Nenhuma consulta marcada para hoje.";
        QTest::newRow("substitute in a cancelled slot")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "08h00-08h50 Ana>Davi" } << ""
            << QStringList { "08h00-08h50 Davi Avaliação" } << "1 consulta";
        QTest::newRow("fit-in into a free slot")
            << manha << QStringList { "08h00-08h50 Ana" } << QStringList { "10h00-10h30 >Caio" } << ""
            << QStringList { "08h00-08h50 Ana Sessão", "10h00-10h30 Caio Avaliação" } << "2 consultas";
        QTest::newRow("holiday with two bookings")
            << manha << QStringList { "08h00-08h50 Ana", "09h00-09h50 Bia" } << nada
            << "feriado Dia da Cidade" << QStringList { "08h00-08h50 Ana Sessão", "09h00-09h50 Bia Sessão" }
            << "🚫 Feriado: Dia da Cidade · 2 consultas";
        QTest::newRow("holiday without bookings") << manha << nada << nada << "feriado Dia da Cidade" << nada
                                                  << "🚫 Feriado: Dia da Cidade: não há atendimento hoje.";
        QTest::newRow("holiday on a day without working hours")
            << "" << nada << nada << "feriado Dia da Cidade" << nada
            << "🚫 Feriado: Dia da Cidade: não há atendimento hoje.";
        QTest::newRow("day off with a reason, one booking")
            << manha << QStringList { "08h00-08h50 Ana" } << nada << "folga Congresso <CBP>"
            << QStringList { "08h00-08h50 Ana Sessão" } << "🚫 Sem atendimento: Congresso <CBP> · 1 consulta";
        QTest::newRow("day off without a reason")
            << manha << nada << nada << "folga " << nada << "🚫 Sem atendimento: não há atendimento hoje.";
    }
    void consultasDeHoje()
    {
        QFETCH(QString, expediente);
        QFETCH(QStringList, semanais);
        QFETCH(QStringList, excecoes);
        QFETCH(QString, semAtendimento);
        QFETCH(QStringList, esperadas);
        QFETCH(QString, resumo);
        if (!expediente.isEmpty())
            gravarExpediente(2, expediente);
        for (const QString& s : semanais)
            gravarSemanal(s);
        for (const QString& e : excecoes)
            gravarExcecao(e);
        gravarSemAtendimento(semAtendimento);

        PainelInicial painel;
        QCOMPARE(consultas(painel), esperadas);
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")), resumo);
    }

    // Each refresh rebuilds the rows from the database, nothing kept.
    void atualizarRefazAsLinhas()
    {
        gravarExpediente(2, QStringLiteral("08h00-12h00|"));
        gravarSemanal(QStringLiteral("08h00-08h50 Ana"));
        PainelInicial painel;
        gravarExcecao(QStringLiteral("08h00-08h50 Ana>"));
        gravarSemanal(QStringLiteral("10h00-10h50 Bia"));
        painel.atualizar();
        QCOMPARE(consultas(painel), QStringList { "10h00-10h50 Bia Sessão" });
    }

    void aReceber_data()
    {
        // "patient charged closed amount paid"
        QTest::addColumn<QStringList>("realizadas");
        QTest::addColumn<QString>("esperado");
        const QString nenhum = QStringLiteral("Nenhum valor em aberto.");
        QTest::newRow("nothing") << QStringList() << nenhum;
        QTest::newRow("one open patient")
            << QStringList { "1 1 1 150 0", "1 1 1 150 100" } << "R$ 200,00\n1 paciente com valor em aberto";
        QTest::newRow("thousands and cents over two patients") << QStringList { "1 1 1 1000 0",
            "2 1 1 234.50 0", "2 1 1 80 80" } << "R$ 1.234,50\n2 pacientes com valor em aberto";
        QTest::newRow("0.001 or less open, or rounding noise, is not counted")
            << QStringList { "1 1 1 0.001 0", "2 1 1 0.3 0.30000000000000004", "3 1 1 50 0" }
            << "R$ 50,00\n1 paciente com valor em aberto";
        QTest::newRow("not charged, or on a day still open")
            << QStringList { "1 0 1 150 0", "2 1 0 150 0" } << nenhum;
        QTest::newRow("paid in full") << QStringList { "1 1 1 150 150" } << nenhum;
        QTest::newRow("credit on one appointment offsets another")
            << QStringList { "1 1 1 150 200", "1 1 1 50 0" } << nenhum;
    }
    void aReceber()
    {
        QFETCH(QStringList, realizadas);
        QFETCH(QString, esperado);
        int n = 0;
        for (const QString& r : realizadas) {
            const QStringList c = r.split(QLatin1Char(' '));
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO agenda_realizada (data, horario, id_paciente, cobrar, fechamento_dia, "
                    "valor_cobrado, valor_pago) VALUES ('2025-03-03', ?, ?, ?, ?, ?, ?)"),
                { QStringLiteral("%1h00").arg(8 + n++, 2, 10, QLatin1Char('0')), c.at(0).toInt(),
                    c.at(1).toInt(), c.at(2).toInt(), c.at(3).toDouble(), c.at(4).toDouble() }));
        }
        PainelInicial painel;
        QCOMPARE(textoSimples(rotulo(painel, QStringLiteral("valorAReceber"))), esperado);
    }

    // A failing read is nothing to show, never a box, and the other parts
    // keep working.
    void leiturasQueFalham()
    {
        gravarNome(QStringLiteral("Zaz"));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE agenda_realizada RENAME TO realizada_fora")));
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^\\[PainelInicial\\] leitura dos valores em aberto falhou")));
        {
            PainelInicial painel;
            QCOMPARE(
                rotulo(painel, QStringLiteral("valorAReceber")), QStringLiteral("Nenhum valor em aberto."));
            QVERIFY(textoSimples(rotulo(painel, QStringLiteral("cabecalho")))
                        .startsWith(QStringLiteral("Bom dia, Zaz\n")));
        }
        QVERIFY(
            BancoTeste::executar(QStringLiteral("ALTER TABLE realizada_fora RENAME TO agenda_realizada")));
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE meu_cadastro RENAME TO cadastro_fora")));
        PainelInicial painel;
        QVERIFY(textoSimples(rotulo(painel, QStringLiteral("cabecalho")))
                    .startsWith(QStringLiteral("Bom dia\n")));
        QCOMPARE(rotulo(painel, QStringLiteral("resumoConsultas")),
            QStringLiteral("Hoje não há expediente na agenda."));
    }

    // On a day with nothing to say the notice frames and the birthday box
    // stay hidden.
    void diaCalmoEscondeOsQuadros()
    {
        QWidget janela;
        auto* painel = new PainelInicial(&janela);
        janela.show();
        for (const char* nome : { "quadroFalhas", "quadroFecharDias", "aniversarios" }) {
            auto* quadro = painel->findChild<QFrame*>(QString::fromLatin1(nome));
            QVERIFY2(quadro && !quadro->isVisible(), nome);
        }
        QVERIFY(painel->findChild<QFrame*>(QStringLiteral("cartao"))->isVisible());
    }

    void botoesPedemAsPaginas_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("sinal");
        QTest::newRow("daily agenda") << "Abrir a Agenda do Dia" << 0;
        QTest::newRow("weekly agenda") << "Agenda Semanal" << 1;
        QTest::newRow("patients") << "Pacientes" << 2;
        QTest::newRow("finance") << "Abrir o Financeiro" << 3;
    }
    void botoesPedemAsPaginas()
    {
        QFETCH(QString, botao);
        QFETCH(int, sinal);
        PainelInicial painel;
        QList<QSignalSpy*> espioes = { new QSignalSpy(&painel, &PainelInicial::pedirAgendaDia),
            new QSignalSpy(&painel, &PainelInicial::pedirAgendaSemanal),
            new QSignalSpy(&painel, &PainelInicial::pedirPacientes),
            new QSignalSpy(&painel, &PainelInicial::pedirFinanceiro) };
        QPushButton* b = Telas::botao(&painel, botao);
        QVERIFY(b);
        b->click();
        for (int i = 0; i < espioes.size(); ++i)
            QCOMPARE(espioes.at(i)->count(), i == sinal ? 1 : 0);
        qDeleteAll(espioes);
    }
};

ORVELA_TESTE_MAIN(TestePainelInicial)
#include "tst_painelinicial.moc"
