/*
 * Checks how the registration form is validated, saved and loaded, mostly through table-driven
 * tests run against a database that is opened anew before each test function and each data row.
 * The rows start from one valid form and change only the fields under test, so a result can be
 * traced to that change. Validation is compared by title, part of the text and field, while the
 * saving tests read the columns back with SQL to see what was really stored. Other tests make the
 * database fail part way through a save and plant a raw row that loading has to tidy up.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "registration/MeuCadastroDados.h"

#include <QApplication>
#include <QRegularExpression>

using namespace MeuCadastroDados;

// Qt Test carries row values through QVariant, so both types must be known to the meta-type system
// before addColumn and QFETCH can use them. The macro has to stand at global scope, outside any
// namespace.
Q_DECLARE_METATYPE(MeuCadastroDados::Formulario)
Q_DECLARE_METATYPE(MeuCadastroDados::Campo)

namespace {

// A form every rule accepts.
Formulario valido()
{
    Formulario f;
    f.nome = QStringLiteral("Lúcia Ramos");
    f.profissao = QStringLiteral("psicologia");
    f.registro = QStringLiteral("06/1234");
    // Only the separators, with no digit typed: this counts as an empty CPF and passes, unlike the
    // half typed one in rule 5. The CEP below follows the same pattern.
    f.cpf = QStringLiteral("..-");
    f.cep = QStringLiteral("-");
    f.email = QStringLiteral("lucia@exemplo.com.br");
    // Day first: this is 3 February, and the save test expects it as 2025-02-03.
    f.inicioUso = QStringLiteral("03/02/2025");
    f.diaVencimento = QStringLiteral("10");
    f.celular = QStringLiteral("(11) 98888-7777");
    f.pedirConfirmacao = true;
    // The three periods fit together: 48 is at least 6 hours more than the reminder's 24 and also
    // more than the 24 of the cancellation rule. A row that changes one of them has to keep the
    // other relation intact, or switch it off, to reach the rule it means to test.
    f.confirmacaoHoras = 48;
    f.regraCancelamento = true;
    f.cancelamentoHoras = 24;
    f.lembreteAtivo = true;
    f.lembreteHoras = 24;
    return f;
}

// Each call starts from a fresh valido(), so changes made for one row cannot leak into the next.
template <typename Mudar> Formulario com(Mudar mudar)
{
    Formulario f = valido();
    mudar(f);
    return f;
}

// There is no WHERE, so this suits tests that keep a single row in the table. The column name is
// spliced into the SQL because names cannot be bound as parameters; pass only literals.
QVariant coluna(const char* nome)
{
    return BancoTeste::valor(QStringLiteral("SELECT %1 FROM meu_cadastro").arg(QLatin1String(nome)));
}

} // namespace

class TesteMeuCadastroDados : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row too, so no row sees what an earlier one saved. If the
    // check fails here, the test itself is skipped.
    void init() { QVERIFY(BancoTeste::abrirNovo()); }
    void cleanup() { AmbienteTeste::limparDados(); }

    // One row per rule (in the order they are tried), and the borders that
    // must still pass.
    void validacao_data()
    {
        // The column names and types must match the QFETCH calls in validacao(). An empty title
        // together with Campo::Nenhum stands for a form that is accepted.
        QTest::addColumn<Formulario>("f");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("texto"); // a part of the text
        QTest::addColumn<Campo>("campo");
        const QString obrigatorio = QStringLiteral("Campo obrigatório");

        QTest::newRow("1 name blank")
            << com([](Formulario& f) { f.nome = QStringLiteral("   "); }) << obrigatorio
            << QStringLiteral("O nome é obrigatório.") << Campo::Nome;
        // Three characters are typed but only one is left after trimming, so the length has to be
        // judged on the trimmed text.
        QTest::newRow("2 other council one letter") << com([](Formulario& f) {
            f.profissao = QStringLiteral("outra");
            f.conselho = QStringLiteral(" M ");
        }) << obrigatorio << QStringLiteral("Escreva o seu conselho")
                                                    << Campo::Conselho;
        QTest::newRow("3 psychology registration blank")
            << com([](Formulario& f) { f.registro.clear(); }) << obrigatorio
            << QStringLiteral("O CRP é obrigatório (formato RR/SSSSSS, por exemplo 07/31529).")
            << Campo::Registro;
        // Same rule as the row above, but the profession decides which council and which wording
        // the message uses.
        QTest::newRow("3 physio registration blank") << com([](Formulario& f) {
            f.profissao = QStringLiteral("fisioterapia");
            f.registro.clear();
        }) << obrigatorio << QStringLiteral("O número do registro no CREFITO é obrigatório.")
                                                     << Campo::Registro;
        QTest::newRow("4 e-mail blank")
            << com([](Formulario& f) { f.email = QStringLiteral(" "); }) << obrigatorio
            << QStringLiteral("O e-mail é obrigatório") << Campo::Email;
        // Some digits are present, so this no longer counts as empty. The failure names no field,
        // hence Campo::Nenhum even though the CPF is at fault.
        QTest::newRow("5 CPF half typed") << com([](Formulario& f) { f.cpf = QStringLiteral("123.45.-"); })
                                          << QStringLiteral("CPF inválido")
                                          << QStringLiteral("O CPF informado não é válido.") << Campo::Nenhum;
        // One past the highest region, 24; the rest of the number is the same shape as the valid
        // one.
        QTest::newRow("6 psychology region 25")
            << com([](Formulario& f) { f.registro = QStringLiteral("25/1234"); })
            << QStringLiteral("CRP inválido") << QStringLiteral("região (01 a 24)") << Campo::Registro;
        // The council is long enough to get past rule 2, and its typed name must turn up in the
        // message. Adding a dash and a digit, as in the accepted AB-1 further down, is enough to
        // pass.
        QTest::newRow("6 other two letters") << com([](Formulario& f) {
            f.profissao = QStringLiteral("outra");
            f.conselho = QStringLiteral("CRM");
            f.registro = QStringLiteral("AB");
        }) << QStringLiteral("Registro inválido")
                                             << QStringLiteral("O número do registro no CRM não parece certo")
                                             << Campo::Registro;
        QTest::newRow("6 other without digit") << com([](Formulario& f) {
            f.profissao = QStringLiteral("nutricao");
            f.registro = QStringLiteral("ABC-DEF");
        }) << QStringLiteral("Registro inválido")
                                               << QStringLiteral("com pelo menos um número")
                                               << Campo::Registro;
        // Digits are present, so it is the other characters that must cause the refusal here, not
        // a missing number.
        QTest::newRow("6 other with a quote") << com([](Formulario& f) {
            f.profissao = QStringLiteral("nutricao");
            f.registro = QStringLiteral("12'; DROP");
        }) << QStringLiteral("Registro inválido")
                                              << QStringLiteral("não parece certo") << Campo::Registro;
        QTest::newRow("7 state XX") << com([](Formulario& f) { f.uf = QStringLiteral("XX"); })
                                    << QStringLiteral("UF inválida")
                                    << QStringLiteral("A UF informada não é válida.") << Campo::Nenhum;
        QTest::newRow("8 e-mail without dot")
            << com([](Formulario& f) { f.email = QStringLiteral("lucia@exemplo"); })
            << QStringLiteral("Email inválido") << QStringLiteral("O e-mail informado não é válido.")
            << Campo::Email;
        // The automatic notices must be on, since the due day is not examined without them. Days 0
        // and 29 lie just outside the accepted 1 to 28.
        QTest::newRow("9 due day 0") << com([](Formulario& f) {
            f.avisosAutomaticos = true;
            f.diaVencimento = QStringLiteral("0");
        }) << QStringLiteral("Dia de vencimento inválido")
                                     << QStringLiteral("entre 1 e 28") << Campo::DiaVencimento;
        QTest::newRow("9 due day 29") << com([](Formulario& f) {
            f.avisosAutomaticos = true;
            f.diaVencimento = QStringLiteral("29");
        }) << QStringLiteral("Dia de vencimento inválido")
                                      << QStringLiteral("entre 1 e 28") << Campo::DiaVencimento;
        // 2 + 4 + 3 = 9 digits, one short of the 10 that a later row shows to be enough. The due
        // day stays at 10 so that rule 9 does not answer first.
        QTest::newRow("10 mobile of 9 digits") << com([](Formulario& f) {
            f.avisosAutomaticos = true;
            f.celular = QStringLiteral("(11) 9888-777");
        }) << QStringLiteral("Celular (WhatsApp)")
                                               << QStringLiteral("preencha o campo \"Celular (WhatsApp)\"")
                                               << Campo::Celular;
        // 29 - 24 = 5 hours, one less than the 6 required. The cancellation rule is off so that
        // only the distance to the reminder is tested.
        QTest::newRow("11 confirmation 29 with reminder 24")
            << com([](Formulario& f) {
                   f.confirmacaoHoras = 29;
                   f.regraCancelamento = false;
               })
            << QStringLiteral("Mensagens antes da consulta")
            << QStringLiteral("pelo menos 6 horas antes do lembrete") << Campo::ConfirmacaoHoras;
        // Equal hours are refused: the confirmation must go out earlier than the deadline for
        // cancelling. The reminder is off because 24 - 24 = 0 would already break rule 11, which
        // is tried first.
        QTest::newRow("12 rule 24 with confirmation 24") << com([](Formulario& f) {
            f.confirmacaoHoras = 24;
            f.lembreteAtivo = false;
        }) << QStringLiteral("Mensagens antes da consulta")
                                                         << QStringLiteral(
                                                                "sai 24 horas antes, mas a regra pede "
                                                                "para desmarcar com 24 horas")
                                                         << Campo::ConfirmacaoHoras;
        // The mobile is needed here because of the chosen channel. The automatic notices are not
        // switched on, so rule 10 does not report the missing number first.
        QTest::newRow("13 WhatsApp notice without mobile") << com([](Formulario& f) {
            f.avisoProfissional = true;
            f.canalAviso = QStringLiteral("whatsapp");
            f.celular.clear();
        }) << QStringLiteral("Aviso de desmarcação") << QStringLiteral("preencha o seu Celular (aba Dados)")
                                                           << Campo::Celular;

        QTest::newRow("all fine") << valido() << QString() << QString() << Campo::Nenhum;
        // The state is trimmed and upper-cased before it is looked up, so this counts as SC.
        QTest::newRow("state in lower case") << com([](Formulario& f) { f.uf = QStringLiteral(" sc"); })
                                             << QString() << QString() << Campo::Nenhum;
        QTest::newRow("other: two letters, dash, digit") << com([](Formulario& f) {
            f.profissao = QStringLiteral("outra");
            f.conselho = QStringLiteral("CRM");
            f.registro = QStringLiteral("AB-1");
        }) << QString() << QString() << Campo::Nenhum;
        // Both the due day and the mobile would fail if the notices were on, which shows that
        // rules 9 and 10 depend on that switch.
        QTest::newRow("notices off: due day 29 unexamined") << com([](Formulario& f) {
            f.diaVencimento = QStringLiteral("29");
            f.celular.clear();
        }) << QString() << QString() << Campo::Nenhum;
        // With the last day of the month chosen, the typed day is not used, so even 40 must not
        // block the form.
        QTest::newRow("last day: due day unexamined") << com([](Formulario& f) {
            f.avisosAutomaticos = true;
            f.vencimentoUltimoDia = true;
            f.diaVencimento = QStringLiteral("40");
        }) << QString() << QString() << Campo::Nenhum;
        QTest::newRow("mobile of 10 digits") << com([](Formulario& f) {
            f.avisosAutomaticos = true;
            f.celular = QStringLiteral("(11) 9888-7777");
        }) << QString() << QString() << Campo::Nenhum;
        // 30 - 24 = 6, exactly the smallest distance allowed to the reminder.
        QTest::newRow("confirmation 30 with reminder 24")
            << com([](Formulario& f) { f.confirmacaoHoras = 30; }) << QString() << QString() << Campo::Nenhum;
        // One hour more than the rule is enough, as 24 > 23. The reminder is off for the same
        // reason as in row 12.
        QTest::newRow("rule 23 with confirmation 24") << com([](Formulario& f) {
            f.confirmacaoHoras = 24;
            f.cancelamentoHoras = 23;
            f.lembreteAtivo = false;
        }) << QString() << QString() << Campo::Nenhum;
        QTest::newRow("no rule: hours unexamined") << com([](Formulario& f) {
            f.confirmacaoHoras = 24;
            f.cancelamentoHoras = 100;
            f.regraCancelamento = false;
            f.lembreteAtivo = false;
        }) << QString() << QString() << Campo::Nenhum;
        // With the confirmation on, 3 hours would break both rule 11 (reminder at 24) and rule 12
        // (cancellation at 168). Switching it off must skip both.
        QTest::newRow("no confirmation: message rules unexamined") << com([](Formulario& f) {
            f.pedirConfirmacao = false;
            f.confirmacaoHoras = 3;
            f.cancelamentoHoras = 168;
        }) << QString() << QString() << Campo::Nenhum;
        // The check digits are right: the weighted sums 295 and 347 leave 9 and 6 when divided by
        // 11, and 11 - 9 = 2 and 11 - 6 = 5 give the final 25.
        QTest::newRow("complete valid CPF")
            << com([](Formulario& f) { f.cpf = QStringLiteral("529.982.247-25"); }) << QString() << QString()
            << Campo::Nenhum;
    }
    void validacao()
    {
        QFETCH(Formulario, f);
        QFETCH(QString, titulo);
        QFETCH(QString, texto);
        QFETCH(Campo, campo);
        const Falha falha = validar(f);
        QCOMPARE(falha.titulo, titulo);
        // Every string contains the empty string, so for accepted forms this check always holds
        // and the title and field decide the result.
        QVERIFY2(falha.texto.contains(texto), qPrintable(falha.texto));
        QCOMPARE(falha.campo, campo);
    }

    // The forms the columns keep.
    void formasGravadas_data()
    {
        // Here esperado is what the column must hold after a save, and an invalid QVariant stands
        // for NULL.
        QTest::addColumn<Formulario>("f");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("name trimmed") << com([](Formulario& f) { f.nome = QStringLiteral("  Lúcia  "); })
                                      << "nome" << QVariant(QStringLiteral("Lúcia"));
        QTest::newRow("untouched CPF: separators") << valido() << "cpf" << QVariant(QStringLiteral("..-"));
        QTest::newRow("CPF as the mask shows it")
            << com([](Formulario& f) { f.cpf = QStringLiteral("529.982.247-25"); }) << "cpf"
            << QVariant(QStringLiteral("529.982.247-25"));
        QTest::newRow("empty CEP") << valido() << "cep" << QVariant(QStringLiteral("-"));
        QTest::newRow("state upper-cased") << com([](Formulario& f) { f.uf = QStringLiteral(" sc "); })
                                           << "uf" << QVariant(QStringLiteral("SC"));
        QTest::newRow("start date") << valido() << "inicio_uso" << QVariant(QStringLiteral("2025-02-03"));
        // February has no 31st. The save must still succeed and store NULL, not fail or keep the
        // raw text.
        QTest::newRow("start date unreadable: NULL")
            << com([](Formulario& f) { f.inicioUso = QStringLiteral("31/02/2025"); }) << "inicio_uso"
            << QVariant();
        // Saving does not refuse a day outside 1 to 28 but replaces it with 10. This matters
        // because validation lets such a day through when the notices are off.
        QTest::newRow("due day 29 kept as 10")
            << com([](Formulario& f) { f.diaVencimento = QStringLiteral("29"); }) << "dia_vencimento"
            << QVariant(10);
        QTest::newRow("due day 28") << com([](Formulario& f) { f.diaVencimento = QStringLiteral("28"); })
                                    << "dia_vencimento" << QVariant(28);
        // The council text only counts for the profession "outra"; for a listed one, a leftover
        // value must not reach the column.
        QTest::newRow("catalogue profession: council NULL")
            << com([](Formulario& f) { f.conselho = QStringLiteral("CRM"); }) << "conselho" << QVariant();
        QTest::newRow("other: council trimmed") << com([](Formulario& f) {
            f.profissao = QStringLiteral("outra");
            f.conselho = QStringLiteral(" CREF ");
        }) << "conselho" << QVariant(QStringLiteral("CREF"));
        QTest::newRow("confirmation off")
            << com([](Formulario& f) { f.pedirConfirmacao = false; }) << "pedir_confirmacao" << QVariant(0);
        QTest::newRow("lock period") << com([](Formulario& f) { f.minutosBloqueio = 1; })
                                     << "periodo_inatividade_bloqueio" << QVariant(1);
        QTest::newRow("notices on") << com([](Formulario& f) { f.avisosAutomaticos = true; })
                                    << "avisos_automaticos_ativo" << QVariant(1);
        // valido() sets no mail server data, so this row and the next ones pin the values that a
        // save writes by itself.
        QTest::newRow("SMTP port fixed") << valido() << "smtp_porta" << QVariant(587);
        QTest::newRow("SMTP host NULL") << valido() << "smtp_host" << QVariant();
        QTest::newRow("self-signed switch fixed")
            << valido() << "smtp_certificado_autoassinado" << QVariant(0);
        QTest::newRow("WhatsApp token NULL") << valido() << "whatsapp_token" << QVariant();
        // The text holds a quote and a whole statement. It must come back unchanged, and the table
        // must still be there to read it from.
        QTest::newRow("quotes and SQL as typed") << com([](Formulario& f) {
            f.complemento = QStringLiteral("sala 2'); DROP TABLE meu_cadastro; --");
        }) << "complemento" << QVariant(QStringLiteral("sala 2'); DROP TABLE meu_cadastro; --"));
        QTest::newRow("emoji as typed")
            << com([](Formulario& f) { f.bairro = QStringLiteral("Centro 🌳 \"alto\""); }) << "bairro"
            << QVariant(QStringLiteral("Centro 🌳 \"alto\""));
    }
    void formasGravadas()
    {
        QFETCH(Formulario, f);
        QFETCH(QString, coluna);
        QFETCH(QVariant, esperado);
        // An id of 0 means there is no row yet, so gravar() inserts one and hands back its id.
        int id = 0;
        QString idSistema;
        QString erro;
        QVERIFY2(gravar(f, &id, &idSistema, &erro), qPrintable(erro));
        // The column name has to be spliced in, while the id is bound. The local coluna hides the
        // helper function of the same name.
        const QVariant guardado = BancoTeste::valor(
            QStringLiteral("SELECT %1 FROM meu_cadastro WHERE id = ?").arg(coluna), { id });
        // NULL needs its own check, because as text it would look the same as an empty string. The
        // other values are compared as text, so 587 matches whether the column returns a number or
        // a string.
        if (!esperado.isValid())
            QVERIFY2(guardado.isNull(), qPrintable(guardado.toString()));
        else
            QCOMPARE(guardado.toString(), esperado.toString());
    }

    // The first save draws the ID; later saves update the same row and keep it.
    void idSistema()
    {
        int id = 0;
        // On a first save the ID passed in must be replaced. This one has 8 characters, so it
        // would fail the 12-character pattern below if it were left in place.
        QString idSistema = QStringLiteral("IGNORADO");
        QString erro;
        QVERIFY2(gravar(valido(), &id, &idSistema, &erro), qPrintable(erro));
        QVERIFY(id > 0);
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{12}$")).match(idSistema).hasMatch(),
            qPrintable(idSistema));
        QCOMPARE(coluna("id_sistema").toString(), idSistema);

        // Copied before the next save, because gravar() receives pointers to both variables and
        // could change them.
        const QString primeiro = idSistema;
        const int primeiroId = id;
        QVERIFY(gravar(com([](Formulario& f) { f.nome = QStringLiteral("Outra"); }), &id, &idSistema, &erro));
        QCOMPARE(id, primeiroId);
        QCOMPARE(idSistema, primeiro);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")).toInt(), 1);
        QCOMPARE(coluna("nome").toString(), QStringLiteral("Outra"));

        // An existing row with an empty ID never gets a new one.
        idSistema.clear();
        // The row held an ID until now, so an empty column shows that an update writes the ID it
        // is given. Callers must pass the one they loaded, or the stored one is lost.
        QVERIFY(gravar(valido(), &id, &idSistema, &erro));
        QCOMPARE(coluna("id_sistema").toString(), QString());

        QVERIFY(novoIdSistema() != novoIdSistema());
    }

    // Each statement of the save failing in turn leaves the row, the id and
    // the ID as they were.
    void falhaDesfazTudo_data()
    {
        QTest::addColumn<bool>("existente");
        // SQLite fires an UPDATE OF trigger when the statement's SET list names that column, even
        // if the value stays the same. The column therefore selects which statement of the save
        // fails.
        QTest::addColumn<QString>("gatilho");
        QTest::newRow("insert") << false << QStringLiteral("BEFORE INSERT ON meu_cadastro");
        // The insert has already succeeded when this trigger fires, so the new row must be taken
        // back as well.
        QTest::newRow("profession on insert")
            << false << QStringLiteral("BEFORE UPDATE OF profissao ON meu_cadastro");
        QTest::newRow("confirmation on insert")
            << false << QStringLiteral("BEFORE UPDATE OF periodo_inatividade_bloqueio ON meu_cadastro");
        QTest::newRow("update") << true << QStringLiteral("BEFORE UPDATE OF nome ON meu_cadastro");
        QTest::newRow("profession on update")
            << true << QStringLiteral("BEFORE UPDATE OF conselho ON meu_cadastro");
        QTest::newRow("confirmation on update")
            << true << QStringLiteral("BEFORE UPDATE OF pedir_confirmacao ON meu_cadastro");
    }
    void falhaDesfazTudo()
    {
        QFETCH(bool, existente);
        QFETCH(QString, gatilho);
        int id = 0;
        QString idSistema;
        QString erro;
        // The first save has to come before the trigger is created, or it would fail too.
        if (existente)
            QVERIFY(gravar(valido(), &id, &idSistema, &erro));
        const int idAntes = id;
        const QString idSistemaAntes = idSistema;
        // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open
        // transaction as it is. Earlier statements of the same save disappear only if gravar()
        // rolls back itself. The message must also arrive in erro.
        QVERIFY(BancoTeste::executar(
            QStringLiteral("CREATE TRIGGER falha %1 BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")
                .arg(gatilho)));

        // These values differ from valido() in the fields checked at the end, so any part of the
        // save that survived would show.
        const Formulario novo = com([](Formulario& f) {
            f.nome = QStringLiteral("Nome novo");
            f.profissao = QStringLiteral("outra");
            f.conselho = QStringLiteral("CRM");
            f.registro = QStringLiteral("AB-1");
            f.pedirConfirmacao = false;
            f.minutosBloqueio = 33;
        });
        QVERIFY(!gravar(novo, &id, &idSistema, &erro));
        QVERIFY2(erro.contains(QStringLiteral("disco cheio")), qPrintable(erro));
        // The caller's variables must not change on failure. After a failed first save the id is
        // still 0, so a retry inserts again instead of updating a row that does not exist.
        QCOMPARE(id, idAntes);
        QCOMPARE(idSistema, idSistemaAntes);
        if (!existente) {
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM meu_cadastro")).toInt(), 0);
            return;
        }
        // The values from the first save. The lock period of 10 is not set in valido(), so it
        // comes from the form's own default.
        QCOMPARE(coluna("nome").toString(), QStringLiteral("Lúcia Ramos"));
        QCOMPARE(coluna("profissao").toString(), QStringLiteral("psicologia"));
        QCOMPARE(coluna("pedir_confirmacao").toInt(), 1);
        QCOMPARE(coluna("periodo_inatividade_bloqueio").toInt(), 10);
    }

    void carregamento()
    {
        QVERIFY(!carregar().existe);
        // Written with plain SQL because gravar() would not store such values: month 13, due day
        // 31 and a NULL switch. Loading has to cope with them on its own.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT INTO meu_cadastro (id, nome, profissao, crp, "
                                                    "inicio_uso, dia_vencimento, pedir_confirmacao, "
                                                    "avisos_automaticos_ativo, id_sistema) VALUES (1, 'Ana', "
                                                    "'fisioterapia', '123-F', '2024-13-01', 31, NULL, 1, "
                                                    "'ABCDEF123456')")));
        const Registro r = carregar();
        QVERIFY(r.existe);
        QCOMPARE(r.id, 1);
        QCOMPARE(r.campos.profissao, QStringLiteral("fisioterapia"));
        QCOMPARE(r.campos.inicioUso, QString()); // not a valid date
        // 31 lies outside 1 to 28, so the form gets the same replacement, 10, that saving uses.
        QCOMPARE(r.campos.diaVencimento, QStringLiteral("10"));
        QCOMPARE(r.campos.pedirConfirmacao, true); // NULL counts as asking
        QCOMPARE(r.campos.avisosAutomaticos, true);
        QCOMPARE(r.idSistema, QStringLiteral("ABCDEF123456"));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// otherwise its meta-object code would be missing at link time.
ORVELA_TESTE_MAIN(TesteMeuCadastroDados)
#include "tst_meucadastro_dados.moc"
