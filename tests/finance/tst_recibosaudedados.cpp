// The health receipts' data: the feature's tables and occupation code, which
// payments qualify with their payer and description, the text cleaning, the
// 16-field record with its refusals, and the bookkeeping of exports.
#include "BancoFinanceiro.h"
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "finance/ReciboSaudeDados.h"
#include "finance/ReciboSaudeDialog.h"

#include <QSqlQuery>

using namespace BancoFinanceiro;
using ReciboSaudeDados::PagamentoRecibo;

namespace {

// Punctuated, whereas the finished record expects 12345678909, so the cases that build a line also
// cover the stripping of the punctuation.
const QString kCpfProfissional = QStringLiteral("123.456.789-09");

// A payment that passes all the checks of linhaDoRecibo; the tests start from it and spoil or
// replace single fields. The occupation code is not part of it: that comes from the database, so a
// case that needs it missing has to change the stored profession.
PagamentoRecibo valido()
{
    PagamentoRecibo p;
    p.id = 1;
    p.idPaciente = 1;
    p.data = QDate(2025, 4, 10);
    p.valor = 150;
    p.nome = QStringLiteral("Ana");
    p.cpfPagador = QStringLiteral("11144477735");
    p.nomePagador = QStringLiteral("Ana");
    p.cpfPaciente = QStringLiteral("11144477735");
    p.descricao = QStringLiteral("Psicoterapia - sessão de 10/04/2025");
    return p;
}

// Gives the CREATE statement as SQLite keeps it, or an empty text if there is no such table.
// Spacing inside the parentheses is kept too, so a mere change of layout in the statement makes a
// comparison with it fail.
QString sqlDaTabela(const QString& nome)
{
    return BancoTeste::valor(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), { nome })
        .toString();
}

} // namespace

// The tests follow a payment on its way to the file: loading it with payer and description,
// cleaning the texts, building or refusing the record, naming and joining the file, and noting
// what was exported. Rows are set up with the helpers of BancoFinanceiro, except where a case
// needs values they don't offer, which are written by SQL.
class TesteReciboSaudeDados : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fresh database matters most to the first test below, which requires that the feature's
    // tables don't exist yet.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanupTestCase() { AmbienteTeste::limparDados(); }

    void tabelasCriadasNoPrimeiroUso()
    {
        QVERIFY(sqlDaTabela(QStringLiteral("recibo_saude_cfg")).isEmpty());
        // Asking for the code is the first use: it creates both tables, the one for exports
        // included, and gives the default although nothing has been saved.
        QCOMPARE(ReciboSaudeDados::ocupacao(), QStringLiteral("255"));
        QCOMPARE(sqlDaTabela(QStringLiteral("recibo_saude_cfg")),
            QStringLiteral(
                "CREATE TABLE recibo_saude_cfg ( id INTEGER PRIMARY KEY CHECK (id = 1), ocupacao TEXT "
                "DEFAULT '')"));
        QCOMPARE(sqlDaTabela(QStringLiteral("recibo_saude_exportados")),
            QStringLiteral(
                "CREATE TABLE recibo_saude_exportados ( id_pagamento INTEGER PRIMARY KEY, exportado_em "
                "DATETIME DEFAULT '', arquivo TEXT DEFAULT '')"));
        // Reading never writes the row.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM recibo_saude_cfg")).toInt(), 0);
    }

    void codigoDaOcupacao_data()
    {
        QTest::addColumn<QString>("profissao");
        QTest::addColumn<QStringList>("gravados"); // saved in order
        QTest::addColumn<QString>("esperado");
        QTest::newRow("psychology default") << "psicologia" << QStringList {} << "255";
        // The leading zero survives, so the code is handled as text and not as a number; only the
        // spaces around it go.
        QTest::newRow("typed code, trimmed") << "psicologia" << QStringList { "  0123 " } << "0123";
        // Saving an empty code does not store "no code" for good: reading falls back to the
        // profession's default.
        QTest::newRow("emptied: the default again") << "psicologia" << QStringList { "999", "" } << "255";
        // There is no fallback to another profession's code. The result stays empty, which
        // linhaDoRecibo later refuses.
        QTest::newRow("profession without a default") << "fisioterapia" << QStringList {} << "";
        QTest::newRow("profession without a default, typed")
            << "fisioterapia" << QStringList { "2236" } << "2236";
    }
    void codigoDaOcupacao()
    {
        QFETCH(QString, profissao);
        QFETCH(QStringList, gravados);
        QFETCH(QString, esperado);
        QVERIFY(profissional(kCpfProfissional, QString(), profissao));
        for (const QString& g : gravados)
            QVERIFY(ReciboSaudeDados::salvarOcupacao(g));
        QCOMPARE(ReciboSaudeDados::ocupacao(), esperado);
        // Repeated saves must update the one row allowed by CHECK (id = 1). Cases that save
        // nothing leave the table empty, hence "at most one".
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM recibo_saude_cfg")).toInt() <= 1);
    }

    void falhaAoGuardarOcupacao()
    {
        // The trigger can only be created on a table that exists, so the tables are made first,
        // without reading or saving a code.
        ReciboSaudeDados::garantirTabelas();
        QVERIFY(
            BancoTeste::executar(QStringLiteral("CREATE TRIGGER bloqueia BEFORE INSERT ON recibo_saude_cfg "
                                                "BEGIN SELECT RAISE(ABORT, 'sem espaço'); END")));
        QString erro;
        QVERIFY(!ReciboSaudeDados::salvarOcupacao(QStringLiteral("999"), &erro));
        QVERIFY2(erro.contains(QStringLiteral("sem espaço")), qPrintable(erro));
        // After the failed save the old answer stands: the refused 999 must not show up from
        // memory or from a half-written row.
        QCOMPARE(ReciboSaudeDados::ocupacao(), QStringLiteral("255"));
    }

    void quemPagou_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("nfNome");
        QTest::addColumn<QString>("nfCpf");
        QTest::addColumn<QString>("nfTipo");
        QTest::addColumn<bool>("empresa");
        QTest::addColumn<QString>("nomePagador");
        QTest::addColumn<QString>("cpfPagador");
        QTest::addColumn<QString>("cpfPaciente");
        QTest::newRow("the patient") << "111.444.777-35"
                                     << ""
                                     << ""
                                     << "pf" << false << "Ana Lima"
                                     << "11144477735"
                                     << "11144477735";
        // The payer becomes the responsible person, but the patient's CPF stays the patient's own.
        // Names lose surplus spaces and CPFs their punctuation.
        QTest::newRow("a responsible person") << "529.982.247-25"
                                              << "  Márcia   Souza "
                                              << "390.533.447-05"
                                              << "pf" << false << "Márcia Souza"
                                              << "39053344705"
                                              << "52998224725";
        // Nine digits are no complete CPF, so name and number both fall back to the patient; the
        // two are never mixed from different people.
        QTest::newRow("responsible with an incomplete CPF: the patient") << "52998224725"
                                                                         << "Márcia"
                                                                         << "390.533.447"
                                                                         << "pf" << false << "Ana Lima"
                                                                         << "52998224725"
                                                                         << "52998224725";
        QTest::newRow("responsible CPF without a name: the patient") << "52998224725"
                                                                     << ""
                                                                     << "39053344705"
                                                                     << "pf" << false << "Ana Lima"
                                                                     << "52998224725"
                                                                     << "52998224725";
        // For a company the payer's CPF is left empty, and the flag makes linhaDoRecibo refuse the
        // payment later with a reason of its own.
        QTest::newRow("a company") << "52998224725"
                                   << "Clínica Sol"
                                   << ""
                                   << "pj" << true << "Clínica Sol"
                                   << ""
                                   << "52998224725";
        // Just the lower-case "pj" marks a company; "PJ" is treated as a person, and with no
        // responsible given the patient is the payer.
        QTest::newRow("kind is case-sensitive") << "52998224725"
                                                << ""
                                                << ""
                                                << "PJ" << false << "Ana Lima"
                                                << "52998224725"
                                                << "52998224725";
        QTest::newRow("letters and punctuation in the CPF") << "cpf 111a444b777/35"
                                                            << ""
                                                            << ""
                                                            << "pf" << false << "Ana Lima"
                                                            << "11144477735"
                                                            << "11144477735";
        // Arabic-Indic digits are turned into ASCII ones, not merely accepted, since the number is
        // later written to the file.
        QTest::newRow("digits of another script") << QString::fromUtf8("١١١٤٤٤٧٧٧٣٥") << ""
                                                  << ""
                                                  << "pf" << false << "Ana Lima"
                                                  << "11144477735"
                                                  << "11144477735";
        // Loading does not judge the length: the six digits are handed on, and it is linhaDoRecibo
        // that refuses an incomplete CPF.
        QTest::newRow("too few digits") << "111.444"
                                        << ""
                                        << ""
                                        << "pf" << false << "Ana Lima"
                                        << "111444"
                                        << "111444";
    }
    void quemPagou()
    {
        QFETCH(QString, cpf);
        QFETCH(QString, nfNome);
        QFETCH(QString, nfCpf);
        QFETCH(QString, nfTipo);
        // The stored name has spaces around and inside it, so each row also checks that the loaded
        // name is simplified.
        const int ana = paciente(QStringLiteral(" Ana  Lima "), cpf, nfNome, nfCpf, nfTipo);
        QVERIFY(pagamento(ana, QStringLiteral("2025-04-10"), 150) > 0);
        const QList<PagamentoRecibo> lista
            = ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 1), QDate(2025, 4, 30), 0);
        // This check comes before first(), which must not be called on an empty list; a failed
        // QCOMPARE leaves the test at once.
        QCOMPARE(lista.size(), 1);
        const PagamentoRecibo& p = lista.first();
        QCOMPARE(p.nome, QStringLiteral("Ana Lima"));
        QTEST(p.pagoPorEmpresa, "empresa");
        QTEST(p.nomePagador, "nomePagador");
        QTEST(p.cpfPagador, "cpfPagador");
        QTEST(p.cpfPaciente, "cpfPaciente");
    }

    void pagamentosQueQualificam()
    {
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("11144477735"));
        const int bia = paciente(QStringLiteral("Bia"), QStringLiteral("52998224725"));
        // One payment per line with the verdict in the last field, so a new rule needs a new line
        // and not new code. The name is shown if the insert fails.
        struct Caso {
            const char* nome;
            int paciente;
            const char* data;
            double valor;
            bool estornado;
            const char* origem;
            bool entra;
        };
        // Both ends of the period count: 1 and 30 April are in, 31 March and 1 May are out. A
        // reversed payment, one of origin "pix_teste", a zero amount and a patient who doesn't
        // exist each shut a payment out on their own, as the rest of those lines is in order.
        const Caso casos[] = {
            { "by hand", ana, "2025-04-10", 150, false, "", true },
            { "bank pix", bia, "2025-04-10", 80, false, "pix", true },
            { "first day", bia, "2025-04-01", 10, false, "", true },
            { "last day", ana, "2025-04-30", 10, false, "", true },
            { "reversed", ana, "2025-04-11", 150, true, "", false },
            { "test pix", ana, "2025-04-12", 150, false, "pix_teste", false },
            { "zero", ana, "2025-04-13", 0, false, "", false },
            { "deleted patient", 999, "2025-04-14", 150, false, "", false },
            { "before", ana, "2025-03-31", 150, false, "", false },
            { "after", ana, "2025-05-01", 150, false, "", false },
        };
        QList<int> esperados;
        QList<int> daAna;
        for (const Caso& c : casos) {
            const int id = pagamento(
                c.paciente, QString::fromLatin1(c.data), c.valor, c.estornado, QString::fromLatin1(c.origem));
            QVERIFY2(id > 0, c.nome);
            if (c.entra)
                esperados << id;
            // Ana's share is collected apart, to check the filter by patient against the same
            // table.
            if (c.entra && c.paciente == ana)
                daAna << id;
        }
        // A NULL origin counts as a payment by hand.
        const int semOrigem = pagamento(ana, QStringLiteral("2025-04-20"), 5);
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE mp_pagamentos SET origem = NULL WHERE id = ?"), { semOrigem }));
        esperados << semOrigem;
        daAna << semOrigem;

        // The loader sorts by date and name, while the expected ids are gathered in table order.
        // Sorting both sides by id makes this a comparison of which payments came, not of their
        // order.
        auto ids = [](const QList<PagamentoRecibo>& lista) {
            QList<int> r;
            for (const PagamentoRecibo& p : lista)
                r << p.id;
            std::sort(r.begin(), r.end());
            return r;
        };
        std::sort(esperados.begin(), esperados.end());
        std::sort(daAna.begin(), daAna.end());
        QCOMPARE(
            ids(ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 1), QDate(2025, 4, 30), 0)), esperados);
        QCOMPARE(
            ids(ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 1), QDate(2025, 4, 30), ana)), daAna);

        // By date, then by name.
        const QList<PagamentoRecibo> lista
            = ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 10), QDate(2025, 4, 10), -1);
        // The patient argument was -1 here and 0 above; both mean all patients, and only a
        // positive id filters. Of the table's lines, two fall on 10 April.
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista.at(0).nome, QStringLiteral("Ana"));
        QCOMPARE(lista.at(1).nome, QStringLiteral("Bia"));

        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE meus_pacientes")));
        // A query that cannot run gives an empty list, so a caller cannot tell this failure from a
        // period without payments by the list alone.
        QVERIFY(ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 1), QDate(2025, 4, 30), 0).isEmpty());
    }

    void descricao_data()
    {
        QTest::addColumn<QString>("profissao");
        QTest::addColumn<QStringList>("atendimentos"); // "data|horario|descricao[|id do serviço]"
        QTest::addColumn<QString>("esperada");
        // Without an application there are no days to name, so the profession's general phrase
        // stands by itself.
        QTest::newRow("not applied yet") << "psicologia" << QStringList {} << "Atendimento psicológico";
        // The days are sorted whatever the order of insertion, parted by commas with "e" before
        // the last, and the year is written once at the end.
        QTest::newRow("three days of one service")
            << "psicologia"
            << QStringList { "2025-04-17|08h00|Psicoterapia", "2025-04-03|08h00|Psicoterapia",
                   "2025-04-10|08h00|Psicoterapia" }
            << "Psicoterapia - sessões de 03/04, 10/04 e 17/04/2025";
        // Two appointments at 08h00 and 09h00 on 3 April name one day, and the wording is chosen
        // by days, not appointments: "sessão", in the singular.
        QTest::newRow("two appointments on one day")
            << "psicologia"
            << QStringList { "2025-04-03|08h00|Psicoterapia", "2025-04-03|09h00|Psicoterapia" }
            << "Psicoterapia - sessão de 03/04/2025";
        // The evaluation is inserted second but took place first, on 3 April, so it is named
        // first.
        QTest::newRow("two services, in appointment order")
            << "psicologia" << QStringList { "2025-04-10|08h00|Psicoterapia", "2025-04-03|08h00|Avaliação" }
            << "Avaliação e Psicoterapia - sessões de 03/04 e 10/04/2025";
        // Three spaces count as no text, so the name of service 1, inserted in the test below, is
        // used instead. The next case has service 0 and falls through to the profession's phrase.
        QTest::newRow("blank text: the service's own")
            << "psicologia" << QStringList { "2025-04-03|08h00|   |1" }
            << "Terapia de casal - sessão de 03/04/2025";
        QTest::newRow("no text anywhere: the profession's")
            << "psicologia" << QStringList { "2025-04-03|08h00||0" }
            << "Atendimento psicológico - sessão de 03/04/2025";
        QTest::newRow("service text simplified")
            << "psicologia" << QStringList { "2025-04-03|08h00|  Psico   terapia " }
            << "Psico terapia - sessão de 03/04/2025";
        // One date is not in year-month-day form and the other, 31 April, does not exist. With no
        // usable day left, the part about sessions is dropped altogether and the service alone
        // remains.
        QTest::newRow("malformed dates are left out")
            << "psicologia"
            << QStringList { "03/04/2025|08h00|Psicoterapia", "2025-04-31|08h00|Psicoterapia" }
            << "Psicoterapia";
        // Only the last day carries a year, so 20/12 appears without its 2024.
        QTest::newRow("the year of the last day")
            << "psicologia"
            << QStringList { "2024-12-20|08h00|Psicoterapia", "2025-01-03|08h00|Psicoterapia" }
            << "Psicoterapia - sessões de 20/12 e 03/01/2025";
        // The profession changes both the general phrase and the noun for the days: "atendimentos"
        // here, "sessões" for psychology.
        QTest::newRow("another profession's words")
            << "fisioterapia" << QStringList { "2025-04-03|08h00|", "2025-04-04|08h00|" }
            << "Atendimento de fisioterapia - atendimentos de 03/04 e 04/04/2025";
    }
    void descricao()
    {
        QFETCH(QString, profissao);
        QFETCH(QStringList, atendimentos);
        QVERIFY(profissional(kCpfProfissional, QString(), profissao));
        // Gives service 1 a name for the case that refers to it. The other cases pass no service
        // id or 0.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_atendimentos (id, descricao) VALUES (1, 'Terapia de casal')")));
        const int ana = paciente(QStringLiteral("Ana"), QStringLiteral("11144477735"));
        const int pago = pagamento(ana, QStringLiteral("2025-04-20"), 300);
        // Another payment's appointment never shows.
        const int outro = pagamento(ana, QStringLiteral("2025-03-20"), 100);
        QVERIFY(atendimentoPago(outro, ana, QStringLiteral("2025-03-20"), QStringLiteral("08h00"),
                    QStringLiteral("Outra coisa"))
            > 0);
        for (const QString& a : atendimentos) {
            // The fourth piece is optional; without it the service id is 0, the same as a case
            // that writes 0.
            const QStringList c = a.split(QLatin1Char('|'));
            QVERIFY(atendimentoPago(pago, ana, c.at(0), c.at(1), c.at(2), c.size() > 3 ? c.at(3).toInt() : 0)
                > 0);
        }
        // The period is the single day of the payment under test, so the one of 20 March is not
        // listed; what is left to prove is that its appointment text doesn't leak into this
        // description.
        const QList<PagamentoRecibo> lista
            = ReciboSaudeDados::carregarPagamentos(QDate(2025, 4, 20), QDate(2025, 4, 20), 0);
        QCOMPARE(lista.size(), 1);
        QTEST(lista.first().descricao, "esperada");
    }

    void limparTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("limpo");
        // The semicolon parts the fields of the record, so one left in a text would shift all the
        // fields after it.
        QTest::newRow("accents and separator") << "Avaliação; retorno" << 255 << "Avaliacao retorno";
        // A line break would end the record early. Breaks and tabs become spaces, and several in a
        // row shrink to one.
        QTest::newRow("line breaks and tabs") << "linha1\nlinha2\r\tfim" << 255 << "linha1 linha2 fim";
        QTest::newRow("emoji dropped, never a question mark")
            << QString::fromUtf8("Sessão 🙂 online") << 255 << "Sessao online";
        QTest::newRow("other scripts dropped") << QString::fromUtf8("Терапия ok") << 255 << "ok";
        // Letters with an accent keep their base letter, ç to c and Ñ to N, while º, ½ and ß have
        // none that is used and are dropped. The gaps they leave close up to single spaces.
        QTest::newRow("Latin-1 without a base letter") << QString::fromUtf8("nº ½ ß ç Ñ") << 255 << "n c N";
        QTest::newRow("whitespace simplified") << "  a   b  " << 255 << "a b";
        // The fifteenth character is the "e" of "extra": the cut is by count and takes no care of
        // words.
        QTest::newRow("cut to the limit") << "CRP 06/123456 extra" << 15 << "CRP 06/123456 e";
        QTest::newRow("empty") << "" << 15 << "";
    }
    void limparTexto()
    {
        QFETCH(QString, texto);
        QFETCH(int, limite);
        QTEST(ReciboSaudeDados::limparTexto(texto, limite), "limpo");
    }

    void digitosECpf_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("exibido");
        QTest::newRow("punctuated") << "111.444.777-35"
                                    << "11144477735"
                                    << "111.444.777-35";
        QTest::newRow("bare") << "11144477735"
                              << "11144477735"
                              << "111.444.777-35";
        // Letters and spaces are skipped wherever they stand, and the eleven digits left over are
        // then punctuated as usual.
        QTest::newRow("letters between") << "a1b1c1 444 777 35"
                                         << "11144477735"
                                         << "111.444.777-35";
        QTest::newRow("other script") << QString::fromUtf8("١١١٤٤٤٧٧٧٣٥") << "11144477735"
                                      << "111.444.777-35";
        // The two functions part ways here: the digits come out bare, but the display keeps the
        // text as typed, because fewer than eleven digits cannot be put into the pattern.
        QTest::newRow("too few kept as typed") << "111.444"
                                               << "111444"
                                               << "111.444";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void digitosECpf()
    {
        QFETCH(QString, texto);
        QTEST(ReciboSaudeDados::soDigitos(texto), "digitos");
        QTEST(ReciboSaudeDialog::formatarCpf(texto), "exibido");
    }

    void recusas_data()
    {
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<QString>("motivo");
        // Each case breaks more than one rule where it can, to show which one is told.
        QTest::newRow("invalid date") << "data valor"
                                      << "data do pagamento inválida";
        QTest::newRow("0,004") << "valor=0.004 empresa"
                               << "valor zerado";
        QTest::newRow("zero") << "valor=0"
                              << "valor zerado";
        // 0.0049 is 0.49 of a cent and rounds to zero, so it is refused like a true zero; 0.005,
        // in the test of the record, is accepted as 0,01.
        QTest::newRow("rounds to no cent") << "valor=0.0049"
                                           << "valor zerado";
        QTest::newRow("company") << "empresa pagador"
                                 << "pago por empresa (o Recibo Saúde só aceita pessoa física)";
        QTest::newRow("payer without CPF") << "pagador paciente"
                                           << "sem o CPF de quem pagou";
        QTest::newRow("patient without CPF") << "paciente profissional"
                                             << "sem o CPF do paciente";
        QTest::newRow("professional without CPF") << "profissional ocupacao"
                                                  << "sem o CPF do profissional (Meu Cadastro)";
        QTest::newRow("no occupation code")
            << "ocupacao"
            << "falta o código da sua ocupação (no alto da janela; confirme com a sua contabilidade)";
    }
    void recusas()
    {
        QFETCH(QString, mudanca);
        const QStringList m = mudanca.split(QLatin1Char(' '));
        PagamentoRecibo p = valido();
        QString cpfProfissional = kCpfProfissional;
        // The steps change a copy of the valid payment or the professional's CPF. Both spoiled
        // CPFs have ten digits, one too few, so it is the length that fails and not just an empty
        // field.
        for (const QString& passo : m) {
            if (passo == QLatin1String("data"))
                p.data = QDate();
            else if (passo == QLatin1String("valor"))
                p.valor = 0;
            else if (passo.startsWith(QLatin1String("valor=")))
                p.valor = passo.mid(6).toDouble();
            else if (passo == QLatin1String("empresa"))
                p.pagoPorEmpresa = true;
            else if (passo == QLatin1String("pagador"))
                p.cpfPagador = QStringLiteral("1114447773");
            else if (passo == QLatin1String("paciente"))
                p.cpfPaciente.clear();
            else if (passo == QLatin1String("profissional"))
                cpfProfissional = QStringLiteral("123.456.789-0");
            else if (passo == QLatin1String("ocupacao"))
                QVERIFY(profissional(kCpfProfissional, QString(), QStringLiteral("nutricao")));
        }
        QString motivo;
        // The empty line is what tells a refusal; the reason is an extra. The last call leaves the
        // reason out and must refuse all the same.
        QCOMPARE(ReciboSaudeDados::linhaDoRecibo(p, cpfProfissional, QStringLiteral("06/123456"), &motivo),
            QString());
        QTEST(motivo, "motivo");
        QCOMPARE(ReciboSaudeDados::linhaDoRecibo(p, cpfProfissional, QString()), QString());
    }

    void registro_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<QString>("linha");
        // Sixteen fields: the fifth and the tenth to thirteenth are empty but keep their
        // separators. The amount has a decimal comma, and the professional's CPF has lost its
        // punctuation.
        QTest::newRow("plain") << 150.0 << "Psicoterapia - sessão de 10/04/2025"
                               << "06/123456"
                               << "10/04/2025;R01.001.001;255;150,00;;Psicoterapia - sessao de 10/04/2025;PF;"
                                  "11144477735;52998224725;;;;;S;12345678909;06/123456";
        // 1234.5 becomes 1234,50, with two decimals and no point after the thousands. The missing
        // registration leaves the last field empty, yet its separator stays.
        QTest::newRow("thousands without a separator")
            << 1234.5 << "x"
            << ""
            << "10/04/2025;R01.001.001;255;1234,50;;x;PF;11144477735;52998224725;;;;;S;12345678909;";
        QTest::newRow("half a cent rounds up")
            << 0.005 << "x"
            << ""
            << "10/04/2025;R01.001.001;255;0,01;;x;PF;11144477735;52998224725;;;;;S;12345678909;";
        // Cleaning comes before cutting: "CRP n 06/123456 SP" is what cleaning leaves, and its
        // first 15 characters are "CRP n 06/123456". Cutting first would spend part of the limit
        // on characters that are dropped anyway.
        QTest::newRow("registration cleaned and cut")
            << 1000000.0 << QString::fromUtf8("Sessão; 🙂\nonline")
            << QString::fromUtf8("CRP nº 06/123456 🙂 SP")
            << "10/04/2025;R01.001.001;255;1000000,00;;Sessao online;PF;"
               "11144477735;52998224725;;;;;S;12345678909;CRP n 06/123456";
    }
    void registro()
    {
        QFETCH(double, valor);
        QFETCH(QString, descricao);
        QFETCH(QString, registro);
        PagamentoRecibo p = valido();
        p.valor = valor;
        p.descricao = descricao;
        // Differs from the payer's CPF, so a line with the eighth and ninth fields swapped would
        // not pass.
        p.cpfPaciente = QStringLiteral("52998224725");
        // On success the reason is left as the caller had it, not emptied. A caller who reuses the
        // variable must therefore go by the returned line and not by the reason.
        QString motivo = QStringLiteral("intocado");
        const QString linha = ReciboSaudeDados::linhaDoRecibo(p, kCpfProfissional, registro, &motivo);
        QTEST(linha, "linha");
        // Fifteen separators make sixteen fields, whatever the texts contain.
        QCOMPARE(linha.count(QLatin1Char(';')), 15);
        QCOMPARE(motivo, QStringLiteral("intocado"));
    }

    void arquivo()
    {
        // Each record ends in CR LF, the last one included.
        QCOMPARE(ReciboSaudeDados::conteudoDoArquivo({ QStringLiteral("a;b"), QStringLiteral("c") }),
            QByteArray("a;b\r\nc\r\n"));
        // The dates are given in reverse and still appear from earlier to later. Id 0 stands for
        // all patients and adds nothing to the name; 12 in the next check adds its own ending, so
        // the two exports don't share a file name.
        QCOMPARE(ReciboSaudeDados::nomeDoArquivo(QDate(2025, 4, 30), QDate(2025, 4, 1), 0),
            QStringLiteral("receita-saude_2025-04-01_a_2025-04-30.csv"));
        QCOMPARE(ReciboSaudeDados::nomeDoArquivo(QDate(2025, 4, 1), QDate(2025, 4, 30), 12),
            QStringLiteral("receita-saude_2025-04-01_a_2025-04-30_paciente-12.csv"));
    }

    void registroDasExportacoes()
    {
        // Payment 4 is in both exports. Its second entry must replace the first, with the new time
        // and file, instead of failing on the primary key; payment 3 keeps its old one.
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { 3, 4 }, QStringLiteral("a.csv"), QStringLiteral("2025-04-30 10:00:00")));
        QVERIFY(ReciboSaudeDados::registrarExportados(
            { 4, 5 }, QStringLiteral("b.csv"), QStringLiteral("2025-05-02 11:00:00")));
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT group_concat(id_pagamento || '=' || exportado_em || '=' || "
                                    "arquivo, ' ') FROM (SELECT * FROM recibo_saude_exportados "
                                    "ORDER BY id_pagamento)"))
                     .toString(),
            QStringLiteral(
                "3=2025-04-30 10:00:00=a.csv 4=2025-05-02 11:00:00=b.csv 5=2025-05-02 11:00:00=b.csv"));

        // A failure on the second row leaves not even the first recorded.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON recibo_saude_exportados "
                           "WHEN NEW.id_pagamento = 7 BEGIN SELECT RAISE(ABORT, 'disco "
                           "cheio'); END")));
        QString erro;
        // The trigger lets 6 through and stops at 7, so at the time of the failure there is a row
        // to undo. The count of zero below shows that the whole batch is taken back.
        QVERIFY(!ReciboSaudeDados::registrarExportados(
            { 6, 7 }, QStringLiteral("c.csv"), QStringLiteral("2025-05-03 09:00:00"), &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(
                     QStringLiteral("SELECT COUNT(*) FROM recibo_saude_exportados WHERE id_pagamento = 6"))
                     .toInt(),
            0);
    }
};

ORVELA_TESTE_MAIN(TesteReciboSaudeDados)
#include "tst_recibosaudedados.moc"
