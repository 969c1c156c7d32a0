// The company dialog's tab "Dados da empresa" against the loopback stand-ins:
// the states after each load, registering and editing, validation, the body
// sent, the CNPJ's typing form, the postal-code lookup and the address copied
// from the registration, and the dialog's behaviour with slow and down servers.
#include "EmpresaTeste.h"

#include "support/Digitar.h"

#include "registration/EmpresaApi.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>

using namespace EmpresaTeste;
using Resposta = ServidorHttpTeste::Resposta;
using S = ServidorEmpresaTeste;

namespace {

// Passes the check-digit test. The tests that need an invalid number change its last digit, 1, to
// 2.
const QString kCnpj = QStringLiteral("11222333000181");
// The request deadline where a silent server is met: the silent answer waits
// it out, the real ones of a loaded machine come well within it.
constexpr int kPrazoMs = 2000;

// The address in the server's form, with the CEP as bare digits: "88010000" here is "88010-000" in
// the form, see formularioPreenchido.
QJsonObject enderecoCompleto()
{
    return { { "cep", "88010000" }, { "logradouro", "Rua Felipe Schmidt" }, { "numero", "100" },
        { "complemento", "sala 2" }, { "bairro", "Centro" }, { "cidade", "Florianópolis" }, { "uf", "SC" },
        { "municipio_ibge", "4205407" } };
}

// A company with a value for every key that the form sends, so a field that is lost or filled from
// the wrong key shows up. The phone is bare digits, as in the body of a save, and appears as "(48)
// 3333-4444".
QJsonObject empresaCompleta()
{
    QJsonObject e = S::empresa("Clínica Viva", "Viva Saúde Ltda", kCnpj, enderecoCompleto());
    e.insert("inscricao_municipal", "12345");
    e.insert("crp_pj", "12/3456");
    e.insert("responsavel_tecnico_nome", "Bia");
    e.insert("responsavel_tecnico_crp", "12/345678");
    e.insert("telefone", "4833334444");
    e.insert("email", "contato@viva.com.br");
    e.insert("regime_tributario", "presumido");
    e.insert("codigo_servico", "04.16");
    e.insert("chave_pix", "contato@viva.com.br");
    return e;
}

} // namespace

// Each test prepares the server's answers first, then opens the dialog and works its fields
// through the helpers of EmpresaTeste. "principal" is the one main button: its label tells the
// state the dialog is in, from "Cadastrar minha empresa" or "Alterar" to "Salvar cadastro" or
// "Salvar", and the tests use that label to see where they are.
class TesteMinhaEmpresaDados : public QObject {
    Q_OBJECT

    std::unique_ptr<Servidores> srv;
    // Held by the class and not by the test function, so that a dialog left open by a failed check
    // is still closed in cleanup(), while the servers exist.
    std::unique_ptr<MinhaEmpresaDialog> dialogo;

    // Opens the dialog with `carga` as the answer to its first load. The tests check header,
    // buttons and fields directly after the call, so it has to return only when that load is over,
    // whether it went well or not.
    MinhaEmpresaDialog* abrir(const Resposta& carga)
    {
        return EmpresaTeste::abrir(srv.get(), &dialogo, carga);
    }

    // Enters the registering state and fills a valid form.
    void preencherValido(MinhaEmpresaDialog* d)
    {
        // This click has to find the dialog out of edit mode. Once it is registering, the same
        // button is "Salvar cadastro" and a click would save instead.
        principal(d)->click();
        campo(d, "cnpj")->setText(EmpresaApi::mascararCnpj(kCnpj));
        campo(d, "razao_social")->setText("  Viva Saúde Ltda  ");
    }

private Q_SLOTS:
    void init() { QVERIFY(comecar(&srv)); }
    void cleanup()
    {
        if (dialogo)
            Caixa::responder(QMessageBox::Yes); // a close question, if any
        dialogo.reset();
        srv.reset();
        terminar();
    }

    // Before the first answer the window is up, typing is possible and nothing left yet.
    void primeiraCargaDepoisDeAbrir()
    {
        // The answer has to be in place before the constructor runs, because the dialog loads by
        // itself without being shown.
        srv->api->quandoEmpresa(Resposta::json(200, S::semEmpresa()));
        MinhaEmpresaDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Minha Empresa"));
        QCOMPARE(cabecalho(&d)->text(), QStringLiteral("Carregando..."));
        QCOMPARE(principal(&d)->text(), QStringLiteral("Cadastrar empresa"));
        // The form can be edited only until the first answer; after a load without a company it is
        // read-only until the main button is pressed, see estadosDaCarga.
        QVERIFY(!campo(&d, "cnpj")->isReadOnly());
        QCOMPARE(abasVisiveis(&d), QStringLiteral("D - -"));
        // The same 19 fields are listed in formularioPreenchido. A new line edit in the dialog
        // changes this number and needs an entry there too.
        QCOMPARE(d.findChildren<QLineEdit*>().size(), 19);
        // No event loop has run since the constructor, so the first request cannot have arrived
        // yet. The count of 1 after esperarCarga shows that exactly one follows.
        QVERIFY(srv->api->pedidos().isEmpty());
        QVERIFY(esperarCarga(&d));
        QCOMPARE(srv->quantos("GET", S::kEmpresa), 1);
    }

    void estadosDaCarga_data()
    {
        // The header is compared by its beginning, so a row may give only the first words. Rows
        // with a company expect "D P -", for the owner and the associate alike, and rows without
        // one "D - -".
        QTest::addColumn<QJsonObject>("resposta");
        QTest::addColumn<QString>("cabecalhoEsperado");
        QTest::addColumn<QString>("botao"); // empty: hidden
        QTest::addColumn<QString>("abasEsperadas");

        QTest::newRow("no company, no invitation") << S::semEmpresa()
                                                   << "Você ainda não participa de nenhuma empresa.<br>Para "
                                                      "cadastrar a sua (você será o responsável), "
                                                      "clique em <b>Cadastrar minha empresa</b>."
                                                   << "Cadastrar minha empresa"
                                                   << "D - -";
        // An answer without the key "empresa" reads like one that says there is no company.
        QTest::newRow("no key at all") << QJsonObject() << "Você ainda não participa"
                                       << "Cadastrar minha empresa"
                                       << "D - -";
        QTest::newRow("owner")
            << S::resposta(empresaCompleta(), "dono")
            << "<b>Clínica Viva</b> — CNPJ 11.222.333/0001-81<br>Você é o <b>responsável</b> pela empresa."
            << "Alterar"
            << "D P -";
        // With an empty trade name the header falls back to the registered one. The number comes
        // from the server in lower case and without separators, and is shown in upper case and
        // formatted. The empty button text means that an associate gets no way to edit.
        QTest::newRow("associate, registered name when no trade name")
            << S::resposta(S::empresa("", "Viva Saúde Ltda", "12abc34501de35"), "profissional")
            << "<b>Viva Saúde Ltda</b> — CNPJ 12.ABC.345/01DE-35<br>Você participa como <b>profissional "
               "associado</b>."
            << ""
            << "D P -";
        // The header is rich text, so a name put in as it came would be drawn as markup: "<i>A</i>
        // & B" would show an italic A instead of the characters of the name.
        QTest::newRow("markup in the name is escaped")
            << S::resposta(S::empresa("Clínica <i>A</i> & B", "x", kCnpj), "dono")
            << "<b>Clínica &lt;i&gt;A&lt;/i&gt; &amp; B</b>"
            << "Alterar"
            << "D P -";
        // The role says owner, but a company that is no JSON object counts as none, and the role
        // alone opens nothing.
        QTest::newRow("company as a text reads as none")
            << QJsonObject { { "empresa", "Clínica" }, { "papel", "dono" } } << "Você ainda não participa"
            << "Cadastrar minha empresa"
            << "D - -";
    }
    void estadosDaCarga()
    {
        QFETCH(QJsonObject, resposta);
        QFETCH(QString, cabecalhoEsperado);
        QFETCH(QString, botao);
        QFETCH(QString, abasEsperadas);
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, resposta));
        QVERIFY2(cabecalho(d)->text().startsWith(cabecalhoEsperado), qPrintable(cabecalho(d)->text()));
        QCOMPARE(cabecalho(d)->textFormat(), Qt::RichText);
        QPushButton* b = principal(d);
        // A hidden button compares as an empty text, which is how the associate's row asks for it.
        // isVisible() is true only inside a window that is shown, so this needs the dialog opened
        // by abrir().
        QCOMPARE(b->isVisible() ? b->text() : QString(), botao);
        QCOMPARE(abasVisiveis(d), abasEsperadas);
        // The form is read-only after every load; the CNPJ always.
        for (QLineEdit* c : d->findChildren<QLineEdit*>())
            QVERIFY2(c->isReadOnly(), qPrintable(c->objectName()));
        QVERIFY(!regime(d)->isEnabled());
        QVERIFY(!Telas::botao(d, "Usar o endereço do Meu Cadastro")->isEnabled());
        QVERIFY(!Telas::botao(d, "Cancelar")->isVisible());
    }

    void formularioPreenchido()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::resposta(empresaCompleta(), "dono")));
        // The pairs are a field's key and the text it must show; parts of the address are reached
        // as "endereco/...". CNPJ, CEP and phone arrive as digits and are shown formatted, the
        // other values as they came.
        const QList<QPair<QString, QString>> esperado { { "cnpj", "11.222.333/0001-81" },
            { "razao_social", "Viva Saúde Ltda" }, { "nome_fantasia", "Clínica Viva" },
            { "crp_pj", "12/3456" }, { "responsavel_tecnico_nome", "Bia" },
            { "responsavel_tecnico_crp", "12/345678" }, { "endereco/cep", "88010-000" },
            { "endereco/logradouro", "Rua Felipe Schmidt" }, { "endereco/numero", "100" },
            { "endereco/complemento", "sala 2" }, { "endereco/bairro", "Centro" },
            { "endereco/cidade", "Florianópolis" }, { "endereco/uf", "SC" },
            { "endereco/municipio_ibge", "4205407" }, { "telefone", "(48) 3333-4444" },
            { "email", "contato@viva.com.br" }, { "inscricao_municipal", "12345" },
            { "codigo_servico", "04.16" }, { "chave_pix", "contato@viva.com.br" } };
        for (const auto& [chave, texto] : esperado)
            QCOMPARE(campo(d, chave)->text(), texto);
        QCOMPARE(regime(d)->currentText(), QStringLiteral("Lucro Presumido"));
        // Entry 0 stands for no value. donoEditaSalvaECancela selects it by its index, and
        // regimeDesconhecidoViraNulo expects an unknown code to land there.
        QCOMPARE(regime(d)->count(), 5);
        QCOMPARE(regime(d)->itemText(0), QStringLiteral("(não informado)"));
    }

    // Registering: POST with the body of the form, its reply shown as it came.
    void cadastrarMostraARespostaDoPost()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        QCOMPARE(principal(d)->text(), QStringLiteral("Salvar cadastro"));
        QVERIFY(Telas::botao(d, "Cancelar")->isVisible());
        QVERIFY(!campo(d, "cnpj")->isReadOnly());
        QVERIFY(campo(d, "cnpj")->hasFocus());

        // Typed key by key, so the field formats the number while it grows; the body further down
        // must hold the bare digits again.
        digitar(campo(d, "cnpj"), kCnpj);
        // The values from here on are untidy on purpose, and the body must not be: outer blanks
        // go, "48 3333-4444" becomes "4833334444", "sc" becomes "SC", and an e-mail of blanks only
        // becomes null.
        campo(d, "razao_social")->setText("  Viva Saúde Ltda ");
        campo(d, "nome_fantasia")->setText("Clínica <Viva>");
        campo(d, "telefone")->setText("48 3333-4444");
        campo(d, "endereco/cep")->setText("88010000");
        campo(d, "endereco/uf")->setText("sc");
        campo(d, "email")->setText("   ");
        regime(d)->setCurrentIndex(regime(d)->findData("mei"));

        srv->api->quando("POST", S::kEmpresa,
            Resposta::json(201,
                S::resposta(S::empresa("Clínica <Viva>", "Viva Saúde Ltda", kCnpj), "dono", true, true)));
        // Drops the requests of the first load, so the counts below belong to the save alone.
        srv->api->limparPedidos();
        principal(d)->click();
        // The button is locked before click() returns, so a second click cannot send a second POST
        // while the first is under way.
        QVERIFY(!principal(d)->isEnabled());
        QVERIFY(esperar([d] { return principal(d)->text() == QLatin1String("Alterar"); }));
        QVERIFY(principal(d)->isEnabled());
        // Leaves time for a reload that should not come. The POST's answer already holds the
        // company and is shown directly, so the GET count must stay 0.
        QTest::qWait(50);
        QCOMPARE(srv->quantos("POST", S::kEmpresa), 1);
        QCOMPARE(srv->quantos("GET", S::kEmpresa), 0);
        QCOMPARE(caixas(),
            QStringList { "Cadastrar empresa | Empresa cadastrada! Você é o responsável por ela.\n\nNa aba "
                          "\"Profissionais\", você pode convidar outros profissionais pelo ID Sistema." });
        QVERIFY(cabecalho(d)->text().startsWith("<b>Clínica &lt;Viva&gt;</b>"));
        QCOMPARE(abasVisiveis(d), QStringLiteral("D P -"));

        const QJsonObject corpo = srv->api->pedidosDe("POST", S::kEmpresa).value(0).json();
        // Fields left blank are expected as null, not left out: comparing the two objects fails on
        // a missing key as well as on a wrong value.
        const QJsonObject endereco { { "cep", "88010000" }, { "logradouro", QJsonValue() },
            { "numero", QJsonValue() }, { "complemento", QJsonValue() }, { "bairro", QJsonValue() },
            { "cidade", QJsonValue() }, { "uf", "SC" }, { "municipio_ibge", QJsonValue() } };
        const QJsonObject esperado { { "cnpj", kCnpj }, { "razao_social", "Viva Saúde Ltda" },
            { "nome_fantasia", "Clínica <Viva>" }, { "crp_pj", QJsonValue() },
            { "responsavel_tecnico_nome", QJsonValue() }, { "responsavel_tecnico_crp", QJsonValue() },
            { "endereco", endereco }, { "telefone", "4833334444" }, { "email", QJsonValue() },
            { "inscricao_municipal", QJsonValue() }, { "regime_tributario", "mei" },
            { "codigo_servico", QJsonValue() }, { "chave_pix", QJsonValue() } };
        QCOMPARE(corpo, esperado);
    }

    void salvarRecusadoMantemODigitado_data()
    {
        QTest::addColumn<bool>("temEmpresa");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("registering") << false << "Cadastrar empresa";
        QTest::newRow("editing") << true << "Salvar empresa";
    }
    void salvarRecusadoMantemODigitado()
    {
        QFETCH(bool, temEmpresa);
        QFETCH(QString, titulo);
        MinhaEmpresaDialog* d = abrir(
            Resposta::json(200, temEmpresa ? S::resposta(empresaCompleta(), "dono") : S::semEmpresa()));
        // Editing starts with one click on "Alterar", registering with a filled form. Both roads
        // end in edit mode with a form that passes the check, so the save really reaches the
        // server and is refused there.
        if (temEmpresa)
            principal(d)->click();
        else
            preencherValido(d);
        campo(d, "nome_fantasia")->setText("Novo nome");
        // The state decides the method: a new company goes out with POST, a change to an existing
        // one with PUT.
        srv->api->quando(
            temEmpresa ? "PUT" : "POST", S::kEmpresa, ServidorApiTeste::erro(409, "cnpj_ja_cadastrado"));
        // Taken before the click, because the label differs between the two rows. After the
        // refusal it has to be the same again, which shows that the dialog is still in edit mode.
        const QString botao = principal(d)->text();
        principal(d)->click();
        QVERIFY(esperar([d] { return principal(d)->isEnabled(); }));
        // A short pause for a second box that should not come; the list is checked to hold exactly
        // one.
        QTest::qWait(30);
        const QStringList vistas = caixas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas[0].startsWith(titulo + " | Já existe uma empresa cadastrada com este CNPJ."),
            qPrintable(vistas[0]));
        QCOMPARE(principal(d)->text(), botao);
        QCOMPARE(campo(d, "nome_fantasia")->text(), QStringLiteral("Novo nome"));
        QVERIFY(!campo(d, "nome_fantasia")->isReadOnly());
    }

    // The owner edits everything but the CNPJ; PUT reloads, Cancelar restores.
    void donoEditaSalvaECancela()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::resposta(empresaCompleta(), "dono")));
        principal(d)->click();
        QCOMPARE(principal(d)->text(), QStringLiteral("Salvar"));
        QVERIFY(campo(d, "cnpj")->isReadOnly());
        QVERIFY(!campo(d, "razao_social")->isReadOnly());
        QVERIFY(regime(d)->isEnabled());

        // Changes a text field and the list, since "Cancelar" has to bring back both kinds. The
        // change to the list matters again in the PUT below.
        campo(d, "razao_social")->setText("Outra Razão");
        regime(d)->setCurrentIndex(0);
        Telas::botao(d, "Cancelar")->click();
        QCOMPARE(campo(d, "razao_social")->text(), QStringLiteral("Viva Saúde Ltda"));
        QCOMPARE(regime(d)->currentText(), QStringLiteral("Lucro Presumido"));
        QCOMPARE(principal(d)->text(), QStringLiteral("Alterar"));
        QVERIFY(campo(d, "razao_social")->isReadOnly());

        principal(d)->click();
        // Clearing a field has to reach the server as null; if the key were left out, the body
        // would not say that the value is to go.
        campo(d, "endereco/complemento")->setText("");
        // The answer to the PUT carries no company, so the dialog has to load again to show what
        // was stored. A POST needs no reload, because its answer does.
        srv->api->quando("PUT", S::kEmpresa, Resposta::json(200, {}));
        // Without this the GET of the first load would already satisfy the wait for the reload.
        srv->api->limparPedidos();
        principal(d)->click();
        QVERIFY(esperar([this] { return srv->quantos("GET", S::kEmpresa) == 1; }));
        QVERIFY(esperarCarga(d));
        QCOMPARE(caixas(), QStringList { "Salvar empresa | Dados da empresa salvos com sucesso!" });
        const QJsonObject corpo = srv->api->pedidosDe("PUT", S::kEmpresa).value(0).json();
        // The CNPJ goes out with the PUT even though its field is read-only while editing.
        QCOMPARE(corpo.value("cnpj").toString(), kCnpj);
        // The cancelled edit had set the list to "(não informado)". A null here would mean that
        // the cancelled choice had come back into the save.
        QCOMPARE(corpo.value("regime_tributario").toString(), QStringLiteral("presumido"));
        QVERIFY(corpo.value("endereco").toObject().value("complemento").isNull());
        QCOMPARE(principal(d)->text(), QStringLiteral("Alterar"));
    }

    // A CNPJ the server holds that fails the check does not hold the focus of
    // a field that cannot be changed; while registering it does.
    void cnpjInvalidoSoAvisaQuandoEditavel()
    {
        MinhaEmpresaDialog* d
            = abrir(Resposta::json(200, S::resposta(S::empresa("A", "B", "11222333000182"), "dono")));
        // A widget has the keyboard focus only in the active window, so the checks below would
        // fail at random without waiting for this.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QLineEdit* cnpj = campo(d, "cnpj");
        cnpj->setFocus();
        QVERIFY(esperar([cnpj] { return cnpj->hasFocus(); }));
        campo(d, "razao_social")->setFocus();
        // Bringing the focus back may take a turn of the event loop. The pause lets it happen, if
        // it is going to, before the focus and the boxes are checked.
        QTest::qWait(50);
        QVERIFY(campo(d, "razao_social")->hasFocus());
        QCOMPARE(caixas(), QStringList());

        // The same dialog now loads an answer without a company, which makes the CNPJ editable
        // once the main button is pressed. The field is the same object as before, so the pointer
        // stays good.
        srv->api->quandoEmpresa(Resposta::json(200, S::semEmpresa()));
        d->carregar();
        QVERIFY(esperar([d] { return principal(d)->text() == QLatin1String("Cadastrar minha empresa"); }));
        principal(d)->click();
        cnpj->setText("11.222.333/0001-82");
        QVERIFY(esperar([cnpj] { return cnpj->hasFocus(); }));
        // Leaving the field with a wrong check digit must bring the focus back and show one box,
        // the opposite of the read-only case above.
        campo(d, "razao_social")->setFocus();
        QVERIFY(esperar([cnpj] { return cnpj->hasFocus(); }));
        QCOMPARE(caixas(), QStringList { "CNPJ Inválido ! | CNPJ Inválido !" });
    }

    // A code the list does not know selects "(não informado)" and goes back as null.
    void regimeDesconhecidoViraNulo()
    {
        QJsonObject e = empresaCompleta();
        // The known codes are lower-case words such as "mei" and "presumido"; this one is not in
        // the list.
        e.insert("regime_tributario", "Simples");
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::resposta(e, "dono")));
        QCOMPARE(regime(d)->currentIndex(), 0);
        principal(d)->click();
        QVERIFY(d->montarCorpo().value("regime_tributario").isNull());
    }

    void validacao_data()
    {
        // Each row changes one field of a form that is otherwise valid. "caixa" is the complete
        // "title | text" of the box, and an empty one means that the check has to pass.
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("caixa");

        QTest::newRow("CNPJ with a wrong digit") << "cnpj"
                                                 << "11.222.333/0001-82"
                                                 << "CNPJ inválido | Informe um CNPJ válido.";
        QTest::newRow("CNPJ empty") << "cnpj"
                                    << ""
                                    << "CNPJ inválido | Informe um CNPJ válido.";
        QTest::newRow("blank registered name") << "razao_social"
                                               << "   "
                                               << "Razão social | Informe a razão social da empresa.";
        QTest::newRow("e-mail domain without a dot") << "email"
                                                     << "a@b"
                                                     << "E-mail inválido | Confira o e-mail da empresa.";
        // The e-mail is optional and blanks count as empty; the CEP below may be empty too. The
        // CNPJ and the registered name are required.
        QTest::newRow("e-mail blank passes") << "email"
                                             << "  "
                                             << "";
        QTest::newRow("state that does not exist") << "endereco/uf"
                                                   << "XX"
                                                   << "UF inválida | Confira a UF (ex.: SC).";
        // The field keeps "sp" as typed and the check accepts it; the capitals are put in when the
        // body is made, as cadastrarMostraARespostaDoPost shows.
        QTest::newRow("state in lower case passes") << "endereco/uf"
                                                    << "sp"
                                                    << "";
        QTest::newRow("CEP of 7 digits") << "endereco/cep"
                                         << "8801000"
                                         << "CEP inválido | O CEP deve ter 8 dígitos.";
        QTest::newRow("CEP empty passes") << "endereco/cep"
                                          << ""
                                          << "";
        // The field takes seven digits at most but lets a shorter code stand, so the length has to
        // be checked here.
        QTest::newRow("IBGE of 6 digits") << "endereco/municipio_ibge"
                                          << "420540"
                                          << "Código IBGE | O código IBGE do município tem 7 dígitos.";
    }
    void validacao()
    {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, caixa);
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        preencherValido(d);
        campo(d, chave)->setText(valor);
        // Drops what opening and filling the dialog may have shown, so the comparison below sees
        // only the boxes of validar().
        Caixa::limpar();
        QCOMPARE(d->validar(), caixa.isEmpty());
        QCOMPARE(caixas(), caixa.isEmpty() ? QStringList() : QStringList { caixa });
        // A failed check also takes the user to the field at fault, not only to a message.
        if (!caixa.isEmpty())
            QVERIFY(campo(d, chave)->hasFocus());
    }

    // The first failing check is the one shown, and nothing leaves.
    void validacaoEmOrdemNadaSai()
    {
        // Four things are wrong at the first save: CNPJ and registered name are empty, the e-mail
        // has no dot in its domain and the IBGE code has one digit. Only the CNPJ may be reported.
        // With the first two filled in, the e-mail has to come before the IBGE code.
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        campo(d, "email")->setText("x@y");
        campo(d, "endereco/municipio_ibge")->setText("1");
        srv->api->limparPedidos();
        principal(d)->click();
        QCOMPARE(caixas(), QStringList { "CNPJ inválido | Informe um CNPJ válido." });
        campo(d, "cnpj")->setText(kCnpj);
        campo(d, "razao_social")->setText("R");
        principal(d)->click();
        QCOMPARE(caixas(), QStringList { "E-mail inválido | Confira o e-mail da empresa." });
        QTest::qWait(50);
        // Only a save would change anything: a look-up or a badge renewal that
        // a loaded machine delays into this moment is not the form leaving.
        QStringList enviados;
        for (const ServidorHttpTeste::Pedido& p : srv->api->pedidos())
            if (p.metodo != "GET" && !p.caminho.startsWith(QLatin1String("/v1/sessao/")))
                enviados << QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
        QVERIFY2(enviados.isEmpty(), qPrintable(enviados.join(QStringLiteral(", "))));
        // A save stopped by the check sent nothing, so no answer would ever come to release the
        // button; it must not be locked in the first place.
        QVERIFY(principal(d)->isEnabled());
    }

    // Digit by digit, the cursor is always right after the last one typed.
    void cnpjDigitadoMantemOCursor()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        QLineEdit* c = campo(d, "cnpj");
        const QString digitos = QStringLiteral("12345678000100");
        for (int i = 0; i < digitos.size(); ++i) {
            digitar(c, digitos.mid(i, 1));
            // The expected text comes from the formatter itself, applied to the digits typed so
            // far, so this loop checks the field against it and the cursor. The fixed text after
            // the loop checks the formatter.
            QCOMPARE(c->text(), EmpresaApi::mascararCnpj(digitos.left(i + 1)));
            QCOMPARE(c->cursorPosition(), int(c->text().size()));
        }
        QCOMPARE(c->text(), QStringLiteral("12.345.678/0001-00"));
        QVERIFY(!c->styleSheet().isEmpty()); // complete and invalid: marked

        // Deleting a digit in the middle leaves the cursor after the one before it.
        c->setCursorPosition(5); // after "12.34"
        // Takes the 4 out of "12.345.678/0001-00". The 13 digits left are grouped anew as 12, 356,
        // 780, 0010 and 0. Three digits stood before the cursor, and the third now ends at
        // position 4, after "12.3".
        QTest::keyClick(c, Qt::Key_Backspace);
        QCOMPARE(c->text(), QStringLiteral("12.356.780/0010-0"));
        QCOMPARE(c->cursorPosition(), 4);
        // Deleting a separator changes nothing.
        c->setCursorPosition(2);
        // The key hits the first dot. The digits are the same as before, so formatting puts the
        // dot back, and the cursor must not jump.
        QTest::keyClick(c, Qt::Key_Delete);
        QCOMPARE(c->text(), QStringLiteral("12.356.780/0010-0"));
        QCOMPARE(c->cursorPosition(), 2);
        // Letters go in upper case, in the same shape.
        c->clear();
        digitar(c, QStringLiteral("12abc34501de35"));
        QCOMPARE(c->text(), QStringLiteral("12.ABC.345/01DE-35"));
        // No mark on a complete number means that it passed the check, so letters are valid in a
        // CNPJ and not only tolerated while typing.
        QVERIFY(c->styleSheet().isEmpty());
    }

    void cnpjColado_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("colado");
        QTest::addColumn<QString>("depois");
        QTest::addColumn<int>("cursorDepois");
        QTest::newRow("bare digits") << "" << 0 << "11222333000181"
                                     << "11.222.333/0001-81" << 18;
        QTest::newRow("already formatted") << "" << 0 << "11.222.333/0001-81"
                                           << "11.222.333/0001-81" << 18;
        // The digits 11|222 become 1199222, formatted as "11.992.22". Four digits stand before the
        // cursor after the paste, and "11.99" puts it at position 5.
        QTest::newRow("in the middle") << "11.222" << 2 << "99"
                                       << "11.992.22" << 5;
        // Only 14 characters are kept; with the four separators the text is 18 long, which is also
        // where the cursor ends.
        QTest::newRow("very long, cut")
            << "" << 0 << QString(5000, QLatin1Char('7')) << "77.777.777/7777-77" << 18;
        QTest::newRow("emoji refused") << "11.2" << 4 << "\U0001F600"
                                       << "11.2" << 4;
        // One character that does not fit refuses the whole paste: the 3 and the 4 are not taken
        // either, and text and cursor stay as they were.
        QTest::newRow("blanks refused") << "11.2" << 4 << "3 4"
                                        << "11.2" << 4;
    }
    void cnpjColado()
    {
        QFETCH(QString, antes);
        QFETCH(int, cursor);
        QFETCH(QString, colado);
        QFETCH(QString, depois);
        QFETCH(int, cursorDepois);
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        QLineEdit* c = campo(d, "cnpj");
        c->setText(antes);
        // Comes after setText(), which moves the cursor to the end of the new text.
        c->setCursorPosition(cursor);
        QApplication::clipboard()->setText(colado);
        // Pastes through the keyboard shortcut, so the text takes the way of a user's paste;
        // setText() would go round it.
        QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c->text(), depois);
        QCOMPARE(c->cursorPosition(), cursorDepois);
    }

    void outrosCamposSeguramOQueCabe()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        // Typed one by one, the characters that do not fit are dropped and the rest stay: "s" and
        // "c" remain. Only plain letters are taken, so "ç" is refused too.
        digitar(campo(d, "endereco/uf"), QStringLiteral("s1ç\U0001F600c"));
        QCOMPARE(campo(d, "endereco/uf")->text(), QStringLiteral("sc"));
        digitar(campo(d, "endereco/municipio_ibge"), QStringLiteral("42a05407999"));
        QCOMPARE(campo(d, "endereco/municipio_ibge")->text(), QStringLiteral("4205407"));
        // The slash comes by itself after the second digit, seven more digits fit behind it, and
        // the last two of the eleven typed are dropped.
        digitar(campo(d, "responsavel_tecnico_crp"), QStringLiteral("12345678901"));
        QCOMPARE(campo(d, "responsavel_tecnico_crp")->text(), QStringLiteral("12/3456789"));
        // The limit holds for text set by the program as well: 400 characters are cut to 150 and
        // not refused.
        campo(d, "razao_social")->setText(QString(400, QLatin1Char('a')));
        QCOMPARE(campo(d, "razao_social")->text().size(), 150);
    }

    // The CEP lookup fills the address and the IBGE code, in edit mode only.
    void buscaDoCep()
    {
        // The empty district is part of the test: it must replace what was typed, while the
        // number, which the service does not send, must stay.
        srv->conhecerCep("88010000",
            { { "logradouro", "Rua Felipe Schmidt" }, { "bairro", "" }, { "localidade", "Florianópolis" },
                { "uf", "SC" }, { "ibge", "4205407" } });
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        QLineEdit* cep = campo(d, "endereco/cep");

        cep->setText("88010000");
        // setText() does not emit this signal, so the test emits it to act as a user leaving the
        // field.
        Q_EMIT cep->editingFinished();
        QTest::qWait(100);
        QVERIFY(srv->cep->pedidos().isEmpty()); // read-only: no lookup

        principal(d)->click();
        campo(d, "endereco/bairro")->setText("antigo");
        campo(d, "endereco/numero")->setText("7");
        cep->setFocus();
        // The code from the read-only part is still in the field; without clearing it the typed
        // digits would be added to a full field.
        cep->clear();
        digitar(cep, "88010000");
        QTest::keyClick(cep, Qt::Key_Return);
        // The IBGE code starts out empty and comes only with the answer, so its arrival tells that
        // the other fields can be checked.
        QVERIFY(
            esperar([d] { return campo(d, "endereco/municipio_ibge")->text() == QLatin1String("4205407"); }));
        QCOMPARE(campo(d, "endereco/logradouro")->text(), QStringLiteral("Rua Felipe Schmidt"));
        QCOMPARE(campo(d, "endereco/bairro")->text(), QString()); // overwritten, even empty
        QCOMPARE(campo(d, "endereco/cidade")->text(), QStringLiteral("Florianópolis"));
        QCOMPARE(campo(d, "endereco/uf")->text(), QStringLiteral("SC"));
        QCOMPARE(campo(d, "endereco/numero")->text(), QStringLiteral("7"));
    }

    void enderecoDoMeuCadastro_data()
    {
        QTest::addColumn<QString>("linha"); // "completa", "vazia", "nenhuma"
        QTest::addColumn<QString>("rua");
        QTest::addColumn<QString>("ibge");
        QTest::addColumn<int>("buscas");
        QTest::addColumn<QStringList>("vistas");
        // The registration has no IBGE code, so the dialog looks it up by the copied CEP: one
        // request, and the typed "1234567" is replaced.
        QTest::newRow("full row, IBGE looked up") << "completa"
                                                  << "Rua das Flores"
                                                  << "4205407" << 1 << QStringList();
        // The row exists, so its empty values do overwrite the typed street. Without a CEP there
        // is nothing to look up, and the typed IBGE code stays.
        QTest::newRow("empty row, no lookup") << "vazia"
                                              << ""
                                              << "1234567" << 0 << QStringList();
        QTest::newRow("no row") << "nenhuma"
                                << "Rua digitada"
                                << "1234567" << 0
                                << QStringList { "Endereço | Não encontrei o seu endereço no Meu Cadastro." };
    }
    void enderecoDoMeuCadastro()
    {
        QFETCH(QString, linha);
        QFETCH(QString, rua);
        QFETCH(QString, ibge);
        QFETCH(int, buscas);
        QFETCH(QStringList, vistas);
        if (linha == QLatin1String("vazia"))
            QVERIFY(
                BancoTeste::executar("UPDATE meu_cadastro SET endereco = '', nr = '', bairro = '', cep = '', "
                                     "cidade = '', uf = '' WHERE id = 1"));
        else if (linha == QLatin1String("nenhuma"))
            QVERIFY(BancoTeste::executar("DELETE FROM meu_cadastro"));
        // The service knows another street for this CEP. The first row expects "Rua das Flores"
        // all the same, so this lookup may bring only the IBGE code and must leave the copied
        // street alone.
        srv->conhecerCep("88010000", { { "logradouro", "outra" }, { "ibge", "4205407" } });
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        campo(d, "endereco/logradouro")->setText("Rua digitada");
        campo(d, "endereco/complemento")->setText("fundos");
        campo(d, "endereco/municipio_ibge")->setText("1234567");
        Caixa::limpar();
        Telas::botao(d, "Usar o endereço do Meu Cadastro")->click();
        // Waits for the lookup that the copy may have started, so the counts and fields below are
        // final.
        QVERIFY(esperarRespostas(d));
        QCOMPARE(campo(d, "endereco/logradouro")->text(), rua);
        QCOMPARE(campo(d, "endereco/municipio_ibge")->text(), ibge);
        // The complement is not copied in any of the rows: what was typed stays.
        QCOMPARE(campo(d, "endereco/complemento")->text(), QStringLiteral("fundos"));
        QCOMPARE(int(srv->cep->pedidos().size()), buscas);
        QCOMPARE(caixas(), vistas);
        if (linha == QLatin1String("completa")) {
            QCOMPARE(campo(d, "endereco/numero")->text(), QStringLiteral("12"));
            QCOMPARE(campo(d, "endereco/cep")->text(), QStringLiteral("88010-000"));
            QCOMPARE(campo(d, "endereco/uf")->text(), QStringLiteral("SC"));
        }
    }

    void cargaQueFalha_data()
    {
        QTest::addColumn<Resposta>("resposta");
        QTest::addColumn<QString>("cabecalhoEsperado");
        QTest::newRow("refused")
            << ServidorApiTeste::erro(403, "consultorio_inativo")
            << "Não foi possível carregar a empresa: Este consultório está inativo no servidor.";
        // Neither the markup nor the rest of the body may reach the header, which is rich text;
        // only the status number does.
        QTest::newRow("server error, markup in the body") << Resposta::texto(
            502, "<b>bad</b>") << "Não foi possível carregar a empresa: Erro no servidor (código 502).";
        // Of the two 401 answers only this one has a text of its own; any other error name with
        // the same status, as in the next row, reads like a plain server error.
        QTest::newRow("offline, no token on the server") << ServidorApiTeste::erro(
            401, "token_ausente") << "Não foi possível carregar a empresa: " + ApiHttp::textoSemAcesso();
        QTest::newRow("another 401") << ServidorApiTeste::erro(401, "token_invalido")
                                     << "Não foi possível carregar a empresa: Erro no servidor (código 401).";
        // The expected text stops at the bracket because the detail inside it depends on how the
        // connection ended. The test compares the beginning only.
        QTest::newRow("no answer within the deadline")
            << Resposta::nenhuma()
            << "Não foi possível carregar a empresa: Sem conexão com o servidor do Orvela da Dolvek (";
    }
    void cargaQueFalha()
    {
        QFETCH(Resposta, resposta);
        QFETCH(QString, cabecalhoEsperado);
        // Set before the dialog opens, because the first load is the request meant to run into it.
        // Only the last row waits the time out; the others are answered at once.
        ApiHttp::definirTempoLimiteMs(kPrazoMs);
        MinhaEmpresaDialog* d = abrir(resposta);
        QVERIFY2(cabecalho(d)->text().startsWith(cabecalhoEsperado), qPrintable(cabecalho(d)->text()));
        // The initial state stays, and its main button works.
        QCOMPARE(principal(d)->text(), QStringLiteral("Cadastrar empresa"));
        QVERIFY(!campo(d, "cnpj")->isReadOnly());
        QCOMPARE(abasVisiveis(d), QStringLiteral("D - -"));
        // After a failed load it is still possible to register: the click only enters that state,
        // it saves nothing.
        principal(d)->click();
        QCOMPARE(principal(d)->text(), QStringLiteral("Salvar cadastro"));
    }

    // A save that gets no answer ends with the main button usable again.
    void salvarSemResposta_data()
    {
        QTest::addColumn<QString>("endereco"); // empty: the stand-in, which never answers
        QTest::newRow("server silent") << "";
        // Nothing is expected to listen on that loopback port, so the connection itself fails,
        // while in the first row it is made and no answer follows.
        QTest::newRow("server down") << "http://127.0.0.1:1";
    }
    void salvarSemResposta()
    {
        QFETCH(QString, endereco);
        ApiHttp::definirTempoLimiteMs(kPrazoMs);
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        preencherValido(d);
        srv->api->quando("POST", S::kEmpresa, Resposta::nenhuma());
        // Changed only after the first load has succeeded, so the dialog is in its normal state
        // and the save alone meets the dead address.
        if (!endereco.isEmpty())
            Preferencias::loja().setValue(QStringLiteral("servidor/url_api"), endereco);
        principal(d)->click();
        QVERIFY(!principal(d)->isEnabled());
        // The window keeps working meanwhile.
        Telas::botao(d, "Cancelar")->isVisible();
        QVERIFY(esperar([d] { return principal(d)->isEnabled(); }));
        const QStringList vistas = caixas();
        QCOMPARE(vistas.size(), 1);
        QVERIFY2(vistas[0].startsWith("Cadastrar empresa | Sem conexão com o servidor do Orvela da Dolvek ("),
            qPrintable(vistas[0]));
        // Still registering, with the same label as before the click, so the save can simply be
        // pressed again.
        QCOMPARE(principal(d)->text(), QStringLiteral("Salvar cadastro"));
    }

    // Replies that come after the dialog closed reach nothing.
    void respostaDepoisDeFechar()
    {
        srv->api->quandoEmpresa(Resposta::json(200, S::resposta(empresaCompleta(), "dono"), 200));
        {
            MinhaEmpresaDialog d;
            d.show();
            // Makes sure that the request has reached the server before the dialog closes;
            // otherwise the test could pass without any answer being under way.
            QVERIFY(srv->api->esperarPedidos(1));
            d.accept();
            // Twice the 200 ms for which the answer is held back, so it has certainly come. The
            // dialog object is still alive but closed, and must keep its loading header and empty
            // fields.
            QTest::qWait(400);
            QCOMPARE(cabecalho(&d)->text(), QStringLiteral("Carregando..."));
            QCOMPARE(campo(&d, "razao_social")->text(), QString());
        }
        // Deleted while a request is in flight: nothing crashes, nothing follows.
        srv->api->limparPedidos();
        srv->api->quandoEmpresa(Resposta::json(200, S::semEmpresa(), 200));
        // Created with new so that the test can destroy it while the answer is still to come; the
        // first half only closed the dialog.
        auto* d = new MinhaEmpresaDialog;
        QVERIFY(srv->api->esperarPedidos(1));
        delete d;
        QTest::qWait(400);
        QCOMPARE(srv->quantos("GET", S::kConvites), 0);
    }

    // Closing while typing asks first; a "No" keeps the dialog open.
    void fecharComDigitadoPergunta()
    {
        MinhaEmpresaDialog* d = abrir(Resposta::json(200, S::semEmpresa()));
        principal(d)->click();
        d->accept();
        QVERIFY(!d->isVisible()); // nothing typed: no question
        QVERIFY(caixas().isEmpty());
        // Closing without a question left the dialog in edit mode, so the field can be filled
        // without pressing the main button again.
        d->show(); // still in edit mode
        campo(d, "razao_social")->setText("X");
        // The answer is set before reject(), which asks and reads it within the call; afterwards
        // it would be too late.
        Caixa::responder(QMessageBox::No);
        d->reject();
        QVERIFY(d->isVisible());
        const QStringList vistas = caixas();
        QVERIFY2(vistas == QStringList { "Minha Empresa | Descartar os dados digitados da empresa?" },
            qPrintable(vistas.join("\n")));
        Caixa::responder(QMessageBox::Yes);
        d->reject();
        QVERIFY(!d->isVisible());
    }
};

// The test class and its Q_OBJECT live in this .cpp, so the meta-object code is included below,
// where the class is already known.
ORVELA_TESTE_MAIN(TesteMinhaEmpresaDados)
#include "tst_minhaempresa_dados.moc"
