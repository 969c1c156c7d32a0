/*
 * Checks the monthly billing summary: which appointments count, who is named as holder of the
 * invoice, which note is shown for the month, and the small month and key functions beside it.
 * Tests insert patients, services and appointments straight into the database, then compare the
 * rows from resumoDoMes and sessoesCobradas as lines of text. One test instead lets the agenda
 * close its own days, which ties the hand-written rows to what the application really stores. A
 * new database is opened before each test and the fixed clock is released after it, so tests do
 * not depend on each other.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/RegistroLog.h"

#include "agenda/AgendaDiaDados.h"
#include "app/Relogio.h"
#include "nfse/NfseResumo.h"
#include "nfse/NfseTabelas.h"

#include <QApplication>

namespace {

// A patient as the register stores one; `extras` sets further columns.
int paciente(const QString& nome, const QVariantMap& extras = {})
{
    // Columns and values grow together, so each placeholder meets its own value: with only "cpf"
    // in extras the statement reads "(nome,cpf) VALUES (?,?)". The keys go into the SQL as they
    // are and must be real column names, while the values are bound.
    QStringList colunas { QStringLiteral("nome") };
    QVariantList valores { nome };
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        colunas << it.key();
        valores << it.value();
    }
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_pacientes (%1) VALUES (%2)")
            .arg(colunas.join(QLatin1Char(',')),
                QStringList(colunas.size(), QStringLiteral("?")).join(QLatin1Char(','))),
        valores);
}

// The price of 150 is merely the service's own. The totals expected in these tests follow the
// price stored with each appointment.
int servico(const QString& descricao)
{
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO meus_atendimentos (descricao, valor) VALUES (?, 150)"), { descricao });
}

// One appointment written the way the closing of a day writes it: the
// service, its own description, the price, attendance and charge as marked,
// the charged amount (0 when not charged) and the closed-day mark.
struct Sessao {
    // A QVariant rather than a QDate, so that a test can store text that is not in the usual date
    // shape.
    QVariant data;
    QString horario;
    int idPaciente;
    QVariant valor = 150.0;
    // May also be NULL, which the summary counts as an absence: sessoesDoMes expects "06F" for
    // such a row.
    QVariant compareceu = 1;
    int cobrar = 1;
    // Text here takes the place of the service's description; empty or NULL falls back to the
    // service.
    QVariant descricao = QString();
    // Zero or NULL points to no service. If descricao is empty too, the appointment is still
    // counted, with an empty description.
    QVariant idAtendimento = 0;
};

// The patient id is bound twice, once for the column and once for the subselect that copies the
// name, so the patient must be inserted first. valor_cobrado receives the price when cobrar is 1
// and 0 otherwise.
bool gravar(const Sessao& s)
{
    return BancoTeste::executar(
        QStringLiteral(
            "INSERT INTO agenda_realizada (data, horario, id_atendimento, descricao_atendimento, "
            "tempo_atendimento, valor_atendimento, id_paciente, nome_paciente, compareceu, cobrar, "
            "valor_cobrado, fechamento_dia) VALUES (?, ?, ?, ?, '01h00', ?, ?, "
            "(SELECT nome FROM meus_pacientes WHERE id = ?), ?, ?, ?, 1)"),
        { s.data, s.horario, s.idAtendimento, s.descricao, s.valor, s.idPaciente, s.idPaciente, s.compareceu,
            s.cobrar, s.cobrar == 1 ? s.valor : QVariant(0) });
}

// Fixed notation with six decimals keeps 1e12 from printing with an exponent and makes rounding to
// cents visible: 30.13 prints as "30.130000".
QString numero(double v)
{
    return QString::number(v, 'f', 6);
}

// Every field of a row on one line, so a test compares whole rows.
QString descrever(const Nfse::ResumoMes& r)
{
    // Days and descriptions are joined with commas inside their field, so an empty description
    // still shows: two at the ends of a list print as a leading and a trailing comma.
    return QStringList { r.nome, r.documento, r.pessoaJuridica ? QStringLiteral("pj") : QStringLiteral("pf"),
        r.tomador, r.dias.join(QLatin1Char(',')), r.descricoes.join(QLatin1Char(',')),
        QString::number(r.quantidade), numero(r.valor), QString::number(r.idNota), r.situacaoNota,
        r.chaveNota, r.mensagensNota, r.nDpsNota, numero(r.valorNota), QString::number(r.emitidas),
        numero(r.valorEmitido), QString::number(r.canceladas),
        r.comNota ? QStringLiteral("com") : QStringLiteral("sem") }
        .join(QLatin1Char('|'));
}

QStringList descrever(const QList<Nfse::ResumoMes>& linhas)
{
    QStringList r;
    for (const Nfse::ResumoMes& l : linhas)
        r << descrever(l);
    return r;
}

// Completes a row for a patient without notes in the month. The caller supplies the first eight
// fields, up to the total; this adds the other ten, which are zeros, empty texts and "sem".
QString semNotas(const QString& inicio)
{
    return inicio + QStringLiteral("|0|||||0.000000|0|0.000000|0|sem");
}

int nota(int idPaciente, const QString& competencia, const QString& ambiente, const QString& situacao,
    double valor, const QString& chave = QString())
{
    // Called on each insert because every test starts with a new database and the note table may
    // not exist yet.
    Nfse::garantirTabelas();
    // The situation is bound twice, the second time to build the message, so "rejeitada" gives
    // "msg rejeitada". The n_dps is 40 plus the patient id, which lets a test recognise whose note
    // was read.
    return BancoTeste::inserir(
        QStringLiteral("INSERT INTO nfse_notas (ambiente, id_paciente, competencia, valor, situacao, "
                       "chave_acesso, mensagens, n_dps) VALUES (?, ?, ?, ?, ?, ?, 'msg ' || ?, ?)"),
        { ambiente, idPaciente, competencia, valor, situacao, chave, situacao, 40 + idPaciente });
}

} // namespace

class TesteResumoMes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test also runs init and cleanup around each data row, so every row of a data-driven test
    // gets its own empty database.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    // Released here and not at the end of a test, because a failing QCOMPARE returns early and
    // would leave the clock fixed for the tests that follow.
    void cleanup() { Relogio::liberar(); }

    // What goes into a month: charged appointments of its days only, of
    // patients who take invoices and still exist, with a total above zero.
    void sessoesDoMes()
    {
        // The doubled space is deliberate: the summary must show this description with a single
        // space.
        const int psico = servico(QStringLiteral("Psicoterapia  individual"));
        const int aval = servico(QStringLiteral("Avaliação"));
        const int bruno = paciente(QStringLiteral("Bruno"), { { "cpf", "529.982.247-25" } });
        // Stored before the 08h00 appointment of the same day, so the expected order,
        // "Psicoterapia de casal" and then "Avaliação", can come only from sorting by time.
        QVERIFY(gravar({ "2026-10-14", "09h00", bruno, 150.0, 1, 1, "", aval }));
        QVERIFY(gravar({ "2026-10-14", "08h00", bruno, 150.0, 1, 1, "  Psicoterapia   de casal ", psico }));
        QVERIFY(gravar({ "2026-10-07", "08h00", bruno, 100.0, 0, 1, "", psico }));
        // An absence that is not charged leaves no trace. Bruno's row counts 5 appointments and 10
        // + 100 + 150 + 150 + 10 = 420.
        QVERIFY(gravar({ "2026-10-21", "08h00", bruno, 150.0, 0, 0, "", psico }));
        // The first and last day of October are inside the month, while the two rows dated 30
        // September and 1 November must stay out.
        QVERIFY(gravar({ "2026-10-01", "07h00", bruno, 10.0, 1, 1, "", 0 }));
        QVERIFY(gravar({ "2026-10-31", "20h00", bruno, 10.0, 1, 1, QVariant(), QVariant() }));
        QVERIFY(gravar({ "2026-09-30", "20h00", bruno, 10.0, 1, 1, "", psico }));
        QVERIFY(gravar({ "2026-11-01", "07h00", bruno, 10.0, 1, 1, "", psico }));

        // A NULL in emitir_nf counts as taking invoices, unlike the 0 given to Carla below. The
        // spaces around and inside the name are reduced in the result.
        const int ana = paciente(QStringLiteral(" Ângela   Maria "), { { "emitir_nf", QVariant() } });
        // Half a cent rounds up to 0.01, just enough for a total above zero; Elisa's 0.004 rounds
        // to nothing and her row is left out.
        QVERIFY(gravar({ "2026-10-05", "10h00", ana, 0.005, 1, 1, "", psico }));
        const int angela = paciente(QStringLiteral("Angela"));
        // A negative price lowers the total without removing the row: -50 + 80.125 = 30.125, shown
        // as 30.13.
        QVERIFY(gravar({ "2026-10-05", "11h00", angela, -50.0, 1, 1, "", psico }));
        QVERIFY(gravar({ "2026-10-06", "11h00", angela, 80.125, QVariant(), 1, "", psico }));
        const int bruna = paciente(QStringLiteral("bruna 😀"));
        // The expected result agrees with comparing dates as text. "2026-10-2" falls between
        // "2026-10-01" and "2026-10-31" and is kept, after "2026-10-09"; "2026-10-5" sorts past
        // "2026-10-31" and "14/10/2026" before the month, so both are left out.
        QVERIFY(gravar({ "2026-10-2", "12h00", bruna, 1e12, 1, 1, "", psico }));
        QVERIFY(gravar({ "14/10/2026", "12h00", bruna, 50.0, 1, 1, "", psico }));
        QVERIFY(gravar({ "2026-10-5", "12h00", bruna, 50.0, 1, 1, "", psico }));
        // A NULL price adds nothing to the total, but the appointment still counts, which is why
        // bruna has 2.
        QVERIFY(gravar({ "2026-10-09", "12h00", bruna, QVariant(), 1, 1, "", psico }));

        const int semNota = paciente(QStringLiteral("Carla"), { { "emitir_nf", 0 } });
        QVERIFY(gravar({ "2026-10-08", "08h00", semNota, 150.0, 1, 1, "", psico }));
        const int gratis = paciente(QStringLiteral("Diego"));
        QVERIFY(gravar({ "2026-10-08", "09h00", gratis, 0.0, 1, 1, "", psico }));
        QVERIFY(gravar({ "2026-10-09", "09h00", gratis, 0.0, 0, 1, "", psico }));
        const int quase = paciente(QStringLiteral("Elisa"));
        QVERIFY(gravar({ "2026-10-08", "10h00", quase, 0.004, 1, 1, "", psico }));
        const int negativo = paciente(QStringLiteral("Fábio"));
        QVERIFY(gravar({ "2026-10-08", "11h00", negativo, -20.0, 1, 1, "", psico }));
        const int excluido = paciente(QStringLiteral("Gil"));
        // The appointment is stored while the patient exists, and the patient is deleted
        // afterwards. The summary drops such a row, although sessoesCobradas still finds the
        // appointment by id.
        QVERIFY(gravar({ "2026-10-08", "12h00", excluido, 150.0, 1, 1, "", psico }));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("DELETE FROM meus_pacientes WHERE id = ?"), { excluido }));

        // Names are ordered without regard to case or accents: "Ângela Maria" stands beside
        // "Angela", and "bruna" in lower case comes before "Bruno". A charged absence has "F"
        // after its day, and a date in another shape is shown as stored.
        QCOMPARE(descrever(Nfse::resumoDoMes(2026, 10, QStringLiteral("2"))),
            QStringList({
                semNotas(QStringLiteral("Angela||pf|Angela|05,06F|Psicoterapia individual,Psicoterapia "
                                        "individual|2|30.130000")),
                semNotas(
                    QStringLiteral("Ângela Maria||pf|Ângela Maria|05|Psicoterapia individual|1|0.010000")),
                semNotas(QStringLiteral("bruna 😀||pf|bruna 😀|09,2026-10-2|Psicoterapia individual,"
                                        "Psicoterapia individual|2|1000000000000.000000")),
                semNotas(QStringLiteral("Bruno|52998224725|pf|Bruno|01,07F,14,14,31|,Psicoterapia individual,"
                                        "Psicoterapia de casal,Avaliação,|5|420.000000")),
            }));

        // The appointments of one patient: every charged one of the month, in
        // date and time order, whatever it is worth and whether or not the
        // patient takes invoices.
        const auto ver = [](const QList<Nfse::SessaoCobrada>& sessoes) {
            QStringList r;
            for (const Nfse::SessaoCobrada& s : sessoes)
                r << QStringList { Nfse::chaveSessao(s.data, s.horario),
                    s.falta ? QStringLiteral("falta") : QStringLiteral("veio"), numero(s.valor), s.descricao }
                         .join(QLatin1Char(' '));
            return r;
        };
        QCOMPARE(ver(Nfse::sessoesCobradas(bruno, 2026, 10)),
            QStringList({ "2026-10-01|07h00 veio 10.000000 ",
                "2026-10-07|08h00 falta 100.000000 Psicoterapia individual",
                "2026-10-14|08h00 veio 150.000000 Psicoterapia de casal",
                "2026-10-14|09h00 veio 150.000000 Avaliação", "2026-10-31|20h00 veio 10.000000 " }));
        QCOMPARE(ver(Nfse::sessoesCobradas(gratis, 2026, 10)),
            QStringList({ "2026-10-08|09h00 veio 0.000000 Psicoterapia individual",
                "2026-10-09|09h00 falta 0.000000 Psicoterapia individual" }));
        QCOMPARE(ver(Nfse::sessoesCobradas(semNota, 2026, 10)),
            QStringList({ "2026-10-08|08h00 veio 150.000000 Psicoterapia individual" }));
        // A date stored in another shape reads as no date; the key then
        // starts with the separator.
        QCOMPARE(ver(Nfse::sessoesCobradas(bruna, 2026, 10)),
            QStringList({ "2026-10-09|12h00 veio 0.000000 Psicoterapia individual",
                "|12h00 veio 1000000000000.000000 Psicoterapia individual" }));
        QCOMPARE(Nfse::sessoesCobradas(excluido, 2026, 10).size(), 1);
        // Months outside 1 to 12 give an empty list from both functions.
        QVERIFY(Nfse::sessoesCobradas(bruno, 2026, 13).isEmpty());
        QVERIFY(Nfse::resumoDoMes(2026, 0, QStringLiteral("2")).isEmpty());
    }

    // Who takes the invoice, and whether the register holds enough to write
    // that holder into a note.
    void tomador_data()
    {
        QTest::addColumn<QVariantMap>("cadastro");
        QTest::addColumn<QString>("esperado"); // documento|pf or pj|tomador
        QTest::addColumn<QString>("problema"); // empty when the holder is valid

        // The three messages a holder can get. Rows reuse them, so each states which problem wins
        // for its register data.
        const QString semCpf = QStringLiteral("O paciente está sem CPF válido no cadastro (Meus Pacientes).");
        const QString cnpjRuim = QStringLiteral(
            "O CNPJ da empresa (quem paga) está inválido ou vazio no cadastro (Meus Pacientes > Contato).");
        const QString semRazao = QStringLiteral(
            "A nota é em nome de empresa, mas falta a razão social no cadastro (Meus Pacientes > Contato).");

        QTest::newRow("the patient, CPF with punctuation")
            << QVariantMap { { "cpf", " 529.982.247-25 " } } << "52998224725|pf|Paula  Lima"
            << "";
        QTest::newRow("a parent pays") << QVariantMap { { "cpf", "529.982.247-25" },
            { "nf_nome", "  Maria   Souza " }, { "nf_cpf", "111.444.777-35" } }
                                       << "11144477735|pf|Maria Souza"
                                       << "";
        // Someone else pays only when both the name and the CPF are filled. A blank name, or in
        // the next row a CPF without digits, sends the invoice back to the patient.
        QTest::newRow("payer's CPF without the name goes to the patient")
            << QVariantMap { { "cpf", "529.982.247-25" }, { "nf_nome", "  " },
                   { "nf_cpf", "111.444.777-35" } }
            << "52998224725|pf|Paula  Lima"
            << "";
        QTest::newRow("payer's name without the CPF goes to the patient")
            << QVariantMap { { "cpf", "52998224725" }, { "nf_nome", "Maria" }, { "nf_cpf", "-" } }
            << "52998224725|pf|Paula  Lima"
            << "";
        // The kind is matched exactly as "pj". In capitals it does not select the company, and the
        // CNPJ and company name are ignored.
        QTest::newRow("company in capitals is a person") << QVariantMap { { "cpf", "52998224725" },
            { "nf_tipo", "PJ" }, { "nf_nome", "Empresa" }, { "nf_cnpj", "11.222.333/0001-81" } }
                                                         << "52998224725|pf|Paula  Lima"
                                                         << "";
        QTest::newRow("kind NULL is a person")
            << QVariantMap { { "cpf", "52998224725" }, { "nf_tipo", QVariant() } }
            << "52998224725|pf|Paula  Lima"
            << "";
        QTest::newRow("patient without CPF") << QVariantMap { { "cpf", "" } } << "|pf|Paula  Lima" << semCpf;
        // Equal digits pass the check-digit sum, so they need a rule of their own. For nine ones
        // the first weighted sum is 54, and 540 mod 11 is 1, the very digit typed.
        QTest::newRow("CPF of equal digits")
            << QVariantMap { { "cpf", "111.111.111-11" } } << "11111111111|pf|Paula  Lima" << semCpf;
        QTest::newRow("CPF with a wrong digit")
            << QVariantMap { { "cpf", "529.982.247-24" } } << "52998224724|pf|Paula  Lima" << semCpf;
        QTest::newRow("CPF NULL") << QVariantMap { { "cpf", QVariant() } } << "|pf|Paula  Lima" << semCpf;
        QTest::newRow("company, numeric CNPJ") << QVariantMap { { "nf_tipo", "pj" },
            { "nf_nome", " Clínica  Boa Ltda " }, { "nf_cnpj", "11.222.333/0001-81" } }
                                               << "11222333000181|pj|Clínica Boa Ltda"
                                               << "";
        // Punctuation is removed and letters are raised to capitals before the check, so
        // "12.abc.345/01de-35" becomes "12ABC34501DE35".
        QTest::newRow("company, alphanumeric CNPJ typed in lower case") << QVariantMap { { "nf_tipo", "pj" },
            { "nf_nome", "Empresa 😀" }, { "nf_cnpj", "12.abc.345/01de-35" } }
                                                                        << "12ABC34501DE35|pj|Empresa 😀"
                                                                        << "";
        // Letters are accepted in the body of a CNPJ but not in its last two places, which hold
        // the numeric check digits.
        QTest::newRow("company, CNPJ ending in letters") << QVariantMap { { "nf_tipo", "pj" },
            { "nf_nome", "Empresa" }, { "nf_cnpj", "12.abc.345/0001-AB" } }
                                                         << "12ABC3450001AB|pj|Empresa" << cnpjRuim;
        // The accented letter is dropped rather than turned into "E". That leaves 13 characters
        // instead of 14, and the number is refused.
        QTest::newRow("company, CNPJ of accented letters") << QVariantMap { { "nf_tipo", "pj" },
            { "nf_nome", "Empresa" }, { "nf_cnpj", "1É.222.333/0001-81" } }
                                                           << "1222333000181|pj|Empresa" << cnpjRuim;
        QTest::newRow("company without CNPJ")
            << QVariantMap { { "nf_tipo", "pj" }, { "nf_nome", "Empresa" } } << "|pj|Empresa" << cnpjRuim;
        QTest::newRow("company without a name")
            << QVariantMap { { "nf_tipo", "pj" }, { "nf_nome", " " }, { "nf_cnpj", "11222333000181" } }
            << "11222333000181|pj|" << semRazao;
        // When name and CNPJ are both missing the name is reported first. The payer's CPF is not
        // used for a company, so the document stays empty.
        QTest::newRow("company without name or CNPJ")
            << QVariantMap { { "nf_tipo", "pj" }, { "nf_cpf", "52998224725" } } << "|pj|" << semRazao;
    }
    void tomador()
    {
        QFETCH(QVariantMap, cadastro);
        QFETCH(QString, esperado);
        QFETCH(QString, problema);
        const int id = paciente(QStringLiteral("Paula  Lima"), cadastro);
        QVERIFY(id > 0);
        // resumoDoMes lists patients with charged appointments, so one is needed for the register
        // data to appear at all. The default price of 150 keeps the total above zero.
        QVERIFY(gravar({ "2026-10-14", "08h00", id }));

        const QList<Nfse::ResumoMes> linhas = Nfse::resumoDoMes(2026, 10, QStringLiteral("1"));
        QCOMPARE(linhas.size(), 1);
        const Nfse::ResumoMes& r = linhas.first();
        QCOMPARE(r.nome, QStringLiteral("Paula Lima"));
        // The rows spell the patient's name with the two spaces of the register. They are reduced
        // here before comparing, since the summary must show one.
        QCOMPARE(QStringList({ r.documento, r.pessoaJuridica ? QStringLiteral("pj") : QStringLiteral("pf"),
                                 r.tomador })
                     .join(QLatin1Char('|')),
            QString(esperado).replace(QStringLiteral("Paula  Lima"), QStringLiteral("Paula Lima")));
        QCOMPARE(Nfse::tomadorValido(r), problema.isEmpty());
        // The text is compared just for the rows that expect a problem; for a valid holder
        // tomadorValido alone is the test.
        if (!problema.isEmpty())
            QCOMPARE(Nfse::problemaTomador(r), problema);
    }

    // The month's row carries its latest note and the counts of the chosen
    // environment only.
    void notasDoMes()
    {
        const int id = paciente(QStringLiteral("Renata"), { { "cpf", "52998224725" } });
        QVERIFY(gravar({ "2026-10-14", "08h00", id, 200.0 }));
        const int outro = paciente(QStringLiteral("Sílvia"), { { "cpf", "52998224725" } });
        QVERIFY(gravar({ "2026-10-15", "08h00", outro, 90.0 }));

        // Environment 2 gets two issued notes, 100 + 50.5 = 150.5, one cancelled and lastly one
        // rejected. The row must show the rejected note's own data while the counts cover the
        // issued and cancelled ones.
        nota(id, QStringLiteral("2026-10"), QStringLiteral("2"), QStringLiteral("emitida"), 100);
        nota(id, QStringLiteral("2026-10"), QStringLiteral("2"), QStringLiteral("cancelada"), 80);
        nota(id, QStringLiteral("2026-10"), QStringLiteral("2"), QStringLiteral("emitida"), 50.5);
        const int ultima = nota(id, QStringLiteral("2026-10"), QStringLiteral("2"),
            QStringLiteral("rejeitada"), 200, QStringLiteral("chave-2"));
        nota(id, QStringLiteral("2026-10"), QStringLiteral("1"), QStringLiteral("emitida"), 200,
            QStringLiteral("chave-1"));
        // Notes of other months, one for each patient. Neither the 999 nor Sílvia's September note
        // may enter the October rows.
        nota(id, QStringLiteral("2026-11"), QStringLiteral("2"), QStringLiteral("emitida"), 999);
        nota(outro, QStringLiteral("2026-09"), QStringLiteral("2"), QStringLiteral("emitida"), 90);

        const QList<Nfse::ResumoMes> teste = Nfse::resumoDoMes(2026, 10, QStringLiteral("2"));
        // The final "sem" shows that comNota is false when the latest note is a rejected one, even
        // with two issued notes counted in the same row.
        QCOMPARE(descrever(teste),
            QStringList({ QStringLiteral("Renata|52998224725|pf|Renata|14||1|200.000000|%1|rejeitada|"
                                         "chave-2|msg rejeitada|%2|200.000000|2|150.500000|1|sem")
                              .arg(ultima)
                              .arg(40 + id),
                semNotas(QStringLiteral("Sílvia|52998224725|pf|Sílvia|15||1|90.000000")) }));

        // Taking the first row relies on the name order, which puts Renata before Sílvia. The same
        // month in environment 1 must see its single issued note and none of the others.
        const Nfse::ResumoMes producao = Nfse::resumoDoMes(2026, 10, QStringLiteral("1")).first();
        QCOMPARE(producao.situacaoNota, QStringLiteral("emitida"));
        QCOMPARE(producao.chaveNota, QStringLiteral("chave-1"));
        QCOMPARE(producao.emitidas, 1);
        QCOMPARE(producao.valorEmitido, 200.0);
        QCOMPARE(producao.canceladas, 0);
    }

    // Rows written by the closing of the day itself, not by the test: closed
    // Mondays with attendances, a charged absence, an absence not charged and
    // a patient who takes no invoices.
    void diasFechadosPelaAgenda()
    {
        // The ids are given explicitly because the weekly agenda below and the later
        // sessoesCobradas calls refer to patients 1 to 4 by number.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("INSERT INTO meus_pacientes (id, nome, cpf, emitir_nf) VALUES (1, 'Álvaro', "
                           "'529.982.247-25', 1), "
                           "(2, 'Bia', '111.444.777-35', 1), (3, 'Caio', '', 1), (4, 'Dora', '', 0)")));
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO meus_atendimentos (id, descricao, tempo, valor, "
                                                "periodico) VALUES (1, 'Sessão', '01h00', 120, 'Semanal')")));
        // Weekday 2 is Monday here, matching dia_da_semana in the weekly rows and the date closed
        // below. The morning from 08h00 to 12h00 holds the four one-hour appointments.
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT INTO cfg_agenda (nr_dia_semana, ativo_manha, "
                                                "inicio_manha, fim_manha) VALUES (2, 1, '08h00', '12h00')")));
        // The prices differ from the service's 120 on purpose: the totals show that the weekly
        // price is the one carried into the closed day.
        const struct {
            const char* inicio;
            int paciente;
            const char* nome;
            int valor;
        } semanais[] = { { "08h00", 1, "Álvaro", 150 }, { "09h00", 2, "Bia", 100 },
            { "10h00", 3, "Caio", 100 }, { "11h00", 4, "Dora", 100 } };
        // The end time is the start hour plus one, padded to two digits: "08h00" gives 8 + 1 and
        // so "09h00".
        for (const auto& s : semanais)
            QVERIFY(BancoTeste::executar(
                QStringLiteral(
                    "INSERT INTO agenda_semanal (dia_da_semana, id_atendimento, descricao_atendimento, "
                    "tempo_atendimento, inicio_atendimento, fim_atendimento, valor_atendimento, "
                    "id_paciente, nome_paciente) VALUES (2, 1, 'Sessão', '01h00', ?, ?, ?, ?, ?)"),
                { QString::fromLatin1(s.inicio),
                    QStringLiteral("%1h00").arg(
                        QString::fromLatin1(s.inicio).left(2).toInt() + 1, 2, 10, QLatin1Char('0')),
                    s.valor, s.paciente, QString::fromUtf8(s.nome) }));

        const QDate segunda(2025, 3, 10);
        QString erro;
        // The day is read once and its lines are handed back to marcar, so the absences are
        // recorded before the day is closed. Testing consulta() limits the marks to lines that
        // hold an appointment.
        const AgendaDiaDados::Dia dia = AgendaDiaDados::ler(segunda);
        for (const AgendaDiaDados::Linha& l : dia.linhas) {
            if (l.horario.semanal.inicio == QLatin1String("09h00") && l.consulta())
                QVERIFY2(AgendaDiaDados::marcar(segunda, l, AgendaDiaDados::Marcacao::FaltaCobrada, &erro),
                    qPrintable(erro));
            if (l.horario.semanal.inicio == QLatin1String("10h00") && l.consulta())
                QVERIFY2(AgendaDiaDados::marcar(segunda, l, AgendaDiaDados::Marcacao::Faltou, &erro),
                    qPrintable(erro));
        }
        // Closes 10 March, then 17 March, then 28 days after the first, which is 7 April. Two
        // Mondays thus fall in March and one in April.
        QVERIFY2(AgendaDiaDados::fecharDia(segunda, &erro), qPrintable(erro));
        QVERIFY2(AgendaDiaDados::fecharDia(segunda.addDays(7), &erro), qPrintable(erro));
        QVERIFY2(AgendaDiaDados::fecharDia(segunda.addDays(28), &erro), qPrintable(erro));

        // Bia's charged absence appears as "10F" and is paid for. Caio's uncharged one on the same
        // day is gone, leaving the 17th. Dora takes no invoices and has no row.
        QCOMPARE(descrever(Nfse::resumoDoMes(2025, 3, QStringLiteral("2"))),
            QStringList(
                { semNotas(QStringLiteral("Álvaro|52998224725|pf|Álvaro|10,17|Sessão,Sessão|2|300.000000")),
                    semNotas(QStringLiteral("Bia|11144477735|pf|Bia|10F,17|Sessão,Sessão|2|200.000000")),
                    semNotas(QStringLiteral("Caio||pf|Caio|17|Sessão|1|100.000000")) }));
        QCOMPARE(Nfse::sessoesCobradas(3, 2025, 3).size(), 1);
        // Both of Dora's attendances are still listed, because this function does not look at
        // whether the patient takes invoices.
        QCOMPARE(Nfse::sessoesCobradas(4, 2025, 3).size(), 2);
        const QList<Nfse::SessaoCobrada> bia = Nfse::sessoesCobradas(2, 2025, 3);
        QCOMPARE(bia.size(), 2);
        QCOMPARE(Nfse::chaveSessao(bia.at(0).data, bia.at(0).horario), QStringLiteral("2025-03-10|09h00"));
        QVERIFY(bia.at(0).falta);
        QVERIFY(!bia.at(1).falta);
        QCOMPARE(descrever(Nfse::resumoDoMes(2025, 4, QStringLiteral("2"))),
            QStringList({ semNotas(QStringLiteral("Álvaro|52998224725|pf|Álvaro|07|Sessão|1|150.000000")),
                semNotas(QStringLiteral("Bia|11144477735|pf|Bia|07|Sessão|1|100.000000")),
                semNotas(QStringLiteral("Caio||pf|Caio|07|Sessão|1|100.000000")) }));
    }

    void agendaIlegivel()
    {
        // Renaming the table makes the query fail in a controlled way. The change disappears with
        // this test's database.
        QVERIFY(BancoTeste::executar(QStringLiteral("ALTER TABLE agenda_realizada RENAME TO outra")));
        // Created before the call so that the message written during it is captured. A failed read
        // must give an empty list and a log entry, not stop the program.
        RegistroLog log;
        QVERIFY(Nfse::resumoDoMes(2026, 10, QStringLiteral("2")).isEmpty());
        QVERIFY(log.contem(QStringLiteral("[Nfse] sessões do mês: no such table: agenda_realizada")));
        QVERIFY(Nfse::sessoesCobradas(1, 2026, 10).isEmpty());
    }

    void textoCompetencia_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("March") << 2026 << 3 << "2026-03";
        QTest::newRow("December") << 2026 << 12 << "2026-12";
        // The year is padded to four digits, so 987 becomes "0987" and the text keeps its width.
        QTest::newRow("short year") << 987 << 1 << "0987-01";
    }
    void textoCompetencia()
    {
        QFETCH(int, ano);
        QFETCH(int, mes);
        QFETCH(QString, texto);
        QCOMPARE(Nfse::textoCompetencia(ano, mes), texto);
    }

    void chaveSessao()
    {
        // The time is copied as it stands, with a colon here and an "h" below. An invalid date
        // gives no text, so the key then begins with the separator.
        QCOMPARE(Nfse::chaveSessao(QDate(2026, 10, 14), QStringLiteral("08:00")),
            QStringLiteral("2026-10-14|08:00"));
        QCOMPARE(Nfse::chaveSessao(QDate(), QStringLiteral("08h00")), QStringLiteral("|08h00"));
    }

    void mesesAteAtual_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QList<QDate>>("meses");
        QTest::newRow("current month") << 2026 << 10 << QList<QDate> { QDate(2026, 10, 1) };
        // Both ends are included: from November 2025 to October 2026 there are twelve dates, each
        // the first day of its month.
        QTest::newRow("across the year")
            << 2025 << 11
            << QList<QDate> { QDate(2025, 11, 1), QDate(2025, 12, 1), QDate(2026, 1, 1), QDate(2026, 2, 1),
                   QDate(2026, 3, 1), QDate(2026, 4, 1), QDate(2026, 5, 1), QDate(2026, 6, 1),
                   QDate(2026, 7, 1), QDate(2026, 8, 1), QDate(2026, 9, 1), QDate(2026, 10, 1) };
        // A start after the current month gives an empty list, as do month numbers outside 1 to
        // 12.
        QTest::newRow("next month") << 2026 << 11 << QList<QDate> {};
        QTest::newRow("next year") << 2027 << 1 << QList<QDate> {};
        QTest::newRow("no such month") << 2026 << 13 << QList<QDate> {};
        QTest::newRow("month zero") << 2026 << 0 << QList<QDate> {};
    }
    void mesesAteAtual()
    {
        QFETCH(int, ano);
        QFETCH(int, mes);
        QFETCH(QList<QDate>, meses);
        // The last minute of October is the hardest moment for the upper limit: November must not
        // be listed yet. cleanup releases the clock.
        Relogio::fixar(QDateTime(QDate(2026, 10, 31), QTime(23, 59)));
        QCOMPARE(Nfse::mesesAteAtual(ano, mes), meses);
    }

    void doMesAtual_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QString>("momento");
        QTest::addColumn<bool>("atual");
        QTest::newRow("early in the month") << QDate(2026, 10, 31) << "2026-10-02 09:15:00" << true;
        QTest::newRow("first day") << QDate(2026, 10, 1) << "2026-10-02 09:15:00" << true;
        QTest::newRow("next month") << QDate(2026, 11, 1) << "2026-10-02 09:15:00" << false;
        // The month number alone is not enough, since October 2027 must not match a moment in
        // October 2026.
        QTest::newRow("same month, another year") << QDate(2027, 10, 2) << "2026-10-02" << false;
        // The time of day is optional; a full date in year-month-day form is sufficient. Empty
        // text, day-first dates and a bare year and month all give false.
        QTest::newRow("date only") << QDate(2026, 10, 5) << "2026-10-02" << true;
        QTest::newRow("empty") << QDate(2026, 10, 5) << "" << false;
        QTest::newRow("other shape") << QDate(2026, 10, 5) << "02/10/2026 09:15" << false;
        QTest::newRow("too short") << QDate(2026, 10, 5) << "2026-10" << false;
    }
    void doMesAtual()
    {
        QFETCH(QDate, hoje);
        QFETCH(QString, momento);
        QFETCH(bool, atual);
        // Fixes today to the row's date at noon, so the result depends on the data and not on the
        // day the test is run.
        Relogio::fixar(QDateTime(hoje, QTime(12, 0)));
        QCOMPARE(Nfse::doMesAtual(momento), atual);
    }
};

ORVELA_TESTE_MAIN(TesteResumoMes)
#include "tst_resumomes.moc"
