/*
 * Drives the invoice configuration form through its real widgets, found by object name, and
 * compares the result with row 1 of nfse_config and with the recorded message boxes. Each test
 * gets a new database and its own local HTTP server for the CEP lookup, so nothing carries over
 * between them. The usual path is to store a valid configuration, open the form locked, unlock it
 * with "alterar", edit, and save or leave. Answers to boxes have to be queued before the click
 * that opens them, and reading the recorded boxes also empties the list. Whether "certificado" is
 * enabled serves throughout as the sign that the form is unlocked.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Digitar.h"
#include "support/PedidosAbertos.h"
#include "support/ServidorApiTeste.h"
#include "support/ServidorHttpTeste.h"
#include "support/Telas.h"

#include "app/Preferencias.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/NfseConfigDialog.h"
#include "server/Sessao.h"
#include "server/SessaoEstado.h"
#include "ui/Caixa.h"
#include "ui/Cep.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

using Resposta = ServidorHttpTeste::Resposta;
// Lets a whole server answer be a column of a data table, fetched with QFETCH in cepSilencioso and
// cepDemora.
Q_DECLARE_METATYPE(ServidorHttpTeste::Resposta)

namespace {

// The digits alone: a CEP stored as "01310-100" must be asked for without its hyphen to reach this
// route.
const QString kRotaCep = QStringLiteral("/ws/01310100/json/");

// Builds the body of a CEP answer. An undefined value leaves the "ibge" key out altogether, while
// any other goes in with its own JSON type, so a test can send a number where a string is
// expected.
QJsonObject endereco(const QJsonValue& ibge)
{
    QJsonObject o { { "cep", "01310-100" }, { "localidade", QString::fromUtf8("São Paulo") },
        { "uf", "SP" } };
    if (!ibge.isUndefined())
        o.insert(QStringLiteral("ibge"), ibge);
    return o;
}

// Finds a child by object name and aborts the whole run when it is missing, so callers use the
// result without a null check. The names are a contract with the form: renaming a widget there
// stops these tests at once.
template <typename T> T* achar(QWidget* f, const char* nome)
{
    T* w = f->findChild<T*>(QLatin1String(nome));
    if (!w)
        qFatal("widget %s not found", nome);
    return w;
}
QLineEdit* linha(QWidget* f, const char* nome)
{
    return achar<QLineEdit>(f, nome);
}
QComboBox* combo(QWidget* f, const char* nome)
{
    return achar<QComboBox>(f, nome);
}
QPushButton* botao(QWidget* f, const char* nome)
{
    return achar<QPushButton>(f, nome);
}
// Selects by the stored code, not by the visible label. An unknown code gives index -1, which
// leaves the combo with nothing selected.
void escolher(QComboBox* c, const QString& dado)
{
    c->setCurrentIndex(c->findData(dado));
}

// Reads one column of the single configuration row as text; a NULL comes back as an empty string.
// The name is pasted into the SQL because a column name cannot be bound, so pass literals only.
QString coluna(const char* nome)
{
    return BancoTeste::valor(
        QStringLiteral("SELECT %1 FROM nfse_config WHERE id = 1").arg(QLatin1String(nome)))
        .toString();
}

// Every editable widget the form locks.
const char* const kTravaveis[] = { "ambiente", "certificado", "escolher", "ibge", "buscarCep", "inscricao",
    "simples", "regimeApuracao", "percentual", "regimeEspecial", "codigoServico", "nbs", "aliquota",
    "informarIbsCbs", "atendimento", "cst", "classTrib", "ibs", "cbs", "serie", "proximo",
    "competenciaSessoes", "competenciaEmissao", "descricao", "textoPadrao" };

} // namespace

// Forms are shown without exec(), so each test stays in control and checks the widgets between
// steps. Only lookups need the event loop to run, and those tests wait for it explicitly.
class TesteNfseConfigDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<ServidorHttpTeste> cep;
    // Holds the certificate file for the whole class and deletes it at the end. The configurations
    // stored by gravarValida point into it.
    QTemporaryDir pasta;
    QString arquivoPfx;

    // Stores the registration whose CEP the form looks up. Replacing row 1 keeps a single
    // registration however often it is called.
    void gravarCep(const QString& valor)
    {
        QVERIFY(
            BancoTeste::executar(QStringLiteral("INSERT OR REPLACE INTO meu_cadastro (id, nome, cep) VALUES "
                                                "(1, 'Lúcia', ?)"),
                { valor }));
    }

    // A stored configuration that passes every check, with the IBGE code set
    // (no silent lookup).
    void gravarValida()
    {
        Nfse::Config c = Nfse::carregarConfig();
        c.certificado_arquivo = arquivoPfx;
        // With this field empty the form would send a CEP request as it opens, which would disturb
        // the tests that count requests or boxes.
        c.cod_municipio = QStringLiteral("3550308");
        c.c_nbs = QStringLiteral("123019800");
        c.competencia_regra = QStringLiteral("sessoes");
        QVERIFY(c.salvar());
    }

    // Shows the form and hands over its ownership; it is destroyed when the pointer leaves its
    // scope, which cepDepoisDeFechar uses as its way of closing. `embutido` selects the form used
    // inside another window, which locks again where the dialog would close.
    std::unique_ptr<NfseConfigDialog> abrir(bool embutido = false)
    {
        auto f = std::make_unique<NfseConfigDialog>(nullptr, embutido);
        f->show();
        return f;
    }

    void destravar(NfseConfigDialog* f)
    {
        botao(f, "alterar")->click();
        QVERIFY(linha(f, "certificado")->isEnabled());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta.isValid());
        arquivoPfx = pasta.filePath(QStringLiteral("certificado.pfx"));
        QFile f(arquivoPfx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Not a real certificate. Saving works with it all the same, so the form's check looks for
        // the file and does not open it.
        f.write("qualquer coisa");
    }

    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The new database must be open first, since the configuration table is created in it and
        // every gravarValida writes there.
        Nfse::garantirTabelas();
        cep = std::make_unique<ServidorHttpTeste>();
        QVERIFY(cep->iniciar());
        // The server is new for each test and so is its address, so the preference has to be set
        // again before any form opens.
        Preferencias::loja().setValue(QStringLiteral("servidor/url_cep"), cep->url());
        // Long by default, so a slow machine does not bring up the "could not fetch" box in tests
        // about other things. The tests of slow answers shorten these waits themselves.
        NfseConfigDialog::definirEsperaCepMs(10000);
        Cep::definirPrazoMs(10000);
        Caixa::limpar();
    }
    void cleanup()
    {
        cep.reset();
        Caixa::limpar();
    }

    void abreTravado_data()
    {
        QTest::addColumn<bool>("embutido");
        QTest::newRow("embedded") << true;
        QTest::newRow("dialog") << false;
    }
    void abreTravado()
    {
        QFETCH(bool, embutido);
        gravarValida();
        auto f = abrir(embutido);
        for (const char* nome : kTravaveis)
            QVERIFY2(!achar<QWidget>(f.get(), nome)->isEnabled(), nome);
        // Testing the configuration changes nothing in it, so that button works while the form is
        // locked.
        QVERIFY(botao(f.get(), "testar")->isEnabled());
        QVERIFY(botao(f.get(), "alterar")->isEnabled());
        QVERIFY(!botao(f.get(), "salvar")->isEnabled());
        // A locked dialog can still be closed with "cancelar"; a locked embedded form has nothing
        // to undo and nowhere to go.
        QCOMPARE(botao(f.get(), "cancelar")->isEnabled(), !embutido);
        QCOMPARE(f->windowTitle().isEmpty(), embutido);

        destravar(f.get());
        // Unlocking puts the focus on the first field, ready for editing.
        QCOMPARE(f->focusWidget(), combo(f.get(), "ambiente"));
        QVERIFY(!botao(f.get(), "alterar")->isEnabled());
        QVERIFY(botao(f.get(), "cancelar")->isEnabled());
        QCOMPARE(botao(f.get(), "cancelar")->toolTip(), QStringLiteral("Desfaz as mudanças e trava de novo"));
        // The dependants follow their switches: Simples "1" and IBS/CBS off.
        for (const char* nome :
            { "regimeApuracao", "percentual", "atendimento", "cst", "classTrib", "ibs", "cbs" })
            QVERIFY2(!achar<QWidget>(f.get(), nome)->isEnabled(), nome);
        // Simples "3" brings in the first two dependants and the IBS/CBS tick the other five, so
        // both switches are needed before the whole list is enabled.
        escolher(combo(f.get(), "simples"), QStringLiteral("3"));
        achar<QCheckBox>(f.get(), "informarIbsCbs")->setChecked(true);
        for (const char* nome :
            { "regimeApuracao", "percentual", "atendimento", "cst", "classTrib", "ibs", "cbs" })
            QVERIFY2(achar<QWidget>(f.get(), nome)->isEnabled(), nome);
        // The two changes just made are what enable it: before them there was nothing to save.
        QVERIFY(botao(f.get(), "salvar")->isEnabled());
    }

    // "Alterar" asks the badge: a consult-only computer has it disabled, and
    // a press refused by the badge question leaves the form locked.
    void alterarPerguntaOCracha_data()
    {
        QTest::addColumn<QString>("escolha");
        // Whether another computer holds the badge and keeps it when this one asks.
        QTest::addColumn<bool>("outroSegura");
        QTest::addColumn<bool>("liberado");
        QTest::newRow("closed") << "Fechar" << false << false;
        QTest::newRow("open here, the other keeps it") << "Abrir aqui" << true << false;
        QTest::newRow("open here, taken") << "Abrir aqui" << false << true;
    }
    void alterarPerguntaOCracha()
    {
        QFETCH(QString, escolha);
        QFETCH(bool, outroSegura);
        QFETCH(bool, liberado);
        // Made with new and ended by the encerrar call on the last line, after the form that talks
        // to it is gone.
        auto* servidor = new ServidorApiTeste;
        QVERIFY(servidor->ligar());
        ServidorApiTeste::usarToken(QStringLiteral("tok-nfse"));
        if (outroSegura)
            servidor->quandoAbrir(ServidorApiTeste::emOutroComputador(QStringLiteral("Recepção")));
        else
            servidor->concederCracha();
        Nfse::garantirTabelas();
        gravarValida();

        // First half: a computer that is already consult-only when the form opens finds the button
        // disabled.
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        {
            auto travada = abrir();
            QVERIFY(!botao(travada.get(), "alterar")->isEnabled());
        }
        // Second half: the form opens with full rights and the session turns consult-only
        // afterwards. The button is then still enabled, so the question has to come from the press
        // itself.
        Sessao::detalhe::zerar();
        auto f = abrir();
        QVERIFY(botao(f.get(), "alterar")->isEnabled());
        Sessao::entrarSoConsulta(QStringLiteral("Recepção"), QString());
        Caixa::limpar();
        // Queued before the click, because the box is opened and answered inside it.
        Caixa::responder(escolha);
        botao(f.get(), "alterar")->click();
        QCOMPARE(Caixa::mostradas().value(0).titulo, QStringLiteral("Somente consulta"));
        QCOMPARE(linha(f.get(), "certificado")->isEnabled(), liberado);
        // Disabled either way: after a grant because the form is already unlocked, after a refusal
        // because the computer only consults.
        QCOMPARE(botao(f.get(), "alterar")->isEnabled(), false);
        // The form goes before the server it depends on.
        f.reset();
        ServidorApiTeste::encerrar(servidor, nullptr);
    }

    // What a save writes, read back from row 1.
    void salvarNormaliza_data()
    {
        // The series is reduced to its digits without leading zeros, and when nothing but zeros or
        // nothing at all is left it becomes 1: "007" gives "7", "1a2" gives "12", "00000" gives
        // "1".
        QTest::addColumn<QString>("serie");
        QTest::addColumn<QString>("serieGravada");
        QTest::newRow("zero") << "0"
                              << "1";
        QTest::newRow("zeros") << "00000"
                               << "1";
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("letters among digits") << "1a2"
                                              << "12";
    }
    void salvarNormaliza()
    {
        QFETCH(QString, serie);
        QFETCH(QString, serieGravada);
        gravarValida();
        auto f = abrir(true);
        destravar(f.get());
        // Quotes, SQL, a comment mark and a character outside the basic plane must be stored
        // unchanged; only the spaces around them are trimmed.
        const QString estranho = QStringLiteral("Robert'); DROP TABLE nfse_config;-- \"aspas\" 😀");
        linha(f.get(), "inscricao")->setText(QStringLiteral("  ") + estranho + QStringLiteral("  "));
        linha(f.get(), "ibge")->setText(QStringLiteral("35 5030"));
        linha(f.get(), "ibge")->setText(QStringLiteral("3550308"));
        // The dots of the printed form are dropped, leaving the nine digits 123019800.
        linha(f.get(), "nbs")->setText(QStringLiteral("1.2301.98.00"));
        escolher(combo(f.get(), "simples"), QStringLiteral("3"));
        escolher(combo(f.get(), "regimeApuracao"), QStringLiteral("2"));
        linha(f.get(), "percentual")->clear();
        // Typed key by key, because the field formats while typing and takes the last two digits
        // as decimals: "887" reads "8,87" and is stored as "8.87".
        digitar(linha(f.get(), "percentual"), QStringLiteral("887"));
        QCOMPARE(linha(f.get(), "percentual")->text(), QStringLiteral("8,87"));
        linha(f.get(), "aliquota")->setText(QStringLiteral(" 2,00 "));
        achar<QCheckBox>(f.get(), "informarIbsCbs")->setChecked(true);
        // The blank choice is not stored as an empty text but as "-", checked below.
        escolher(combo(f.get(), "atendimento"), QString());
        linha(f.get(), "ibs")->setText(QStringLiteral("0,04"));
        linha(f.get(), "cbs")->setText(QStringLiteral("3,48"));
        linha(f.get(), "serie")->setText(serie);
        achar<QRadioButton>(f.get(), "competenciaEmissao")->setChecked(true);
        // Trimming removes the line breaks and spaces at both ends and stops at the control
        // character, which is not white space. The tab before it is therefore inside the text and
        // survives.
        achar<QPlainTextEdit>(f.get(), "descricao")
            ->setPlainText(QStringLiteral("\n  Sessões {dias}\t\x01  \n"));
        botao(f.get(), "salvar")->click();

        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Nota fiscal | ✅ Configuração da nota fiscal salva.")));
        // An embedded form locks again after a save instead of closing.
        QVERIFY(!linha(f.get(), "certificado")->isEnabled());
        QCOMPARE(coluna("inscricao_municipal"), estranho);
        QCOMPARE(coluna("c_nbs"), QStringLiteral("123019800"));
        QCOMPARE(coluna("op_simp_nac"), QStringLiteral("3"));
        QCOMPARE(coluna("reg_ap_trib_sn"), QStringLiteral("2"));
        QCOMPARE(coluna("p_tot_trib_sn"), QStringLiteral("8.87"));
        QCOMPARE(coluna("p_aliq"), QStringLiteral("2.00"));
        QCOMPARE(coluna("informar_ibs_cbs"), QStringLiteral("1"));
        QCOMPARE(coluna("c_ind_op"), QStringLiteral("-"));
        QCOMPARE(coluna("p_ibs"), QStringLiteral("0.04"));
        QCOMPARE(coluna("p_cbs"), QStringLiteral("3.48"));
        QCOMPARE(coluna("serie"), serieGravada);
        QCOMPARE(coluna("competencia_regra"), QStringLiteral("emissao"));
        QCOMPARE(coluna("descricao_modelo"), QStringLiteral("Sessões {dias}\t\x01"));
        // A save updates the one row and adds no second.
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT COUNT(*) FROM nfse_config")).toInt(), 1);
    }

    void percentualMostrado_data()
    {
        QTest::addColumn<QString>("gravado");
        // A null string means that nothing is typed and the stored value is what gets checked; an
        // empty one would count as typing.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("stored with point") << "8.87" << QString() << "8,87";
        QTest::newRow("stored whole") << "5" << QString() << "5,00";
        // A stored text that is no number is shown as an empty field.
        QTest::newRow("stored unreadable") << "abc" << QString() << "";
        QTest::newRow("typed digits") << ""
                                      << "887"
                                      << "8,87";
        QTest::newRow("typed letters") << ""
                                       << "abc"
                                       << "";
        // Only the first four digits are taken: "123456" stops at "12,34".
        QTest::newRow("typed too many") << ""
                                        << "123456"
                                        << "12,34";
    }
    void percentualMostrado()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        gravarValida();
        Nfse::Config c = Nfse::carregarConfig();
        // The percentage field is enabled only under this regime, and a disabled field would take
        // no typing.
        c.op_simp_nac = QStringLiteral("3");
        c.p_tot_trib_sn = gravado;
        c.p_aliq = QStringLiteral("2.00");
        QVERIFY(c.salvar());
        auto f = abrir();
        if (!digitado.isNull()) {
            destravar(f.get());
            digitar(linha(f.get(), "percentual"), digitado);
        }
        QCOMPARE(linha(f.get(), "percentual")->text(), mostrado);
        // The aliquot keeps the text as stored, with its point; only the percentage is
        // reformatted.
        QCOMPARE(linha(f.get(), "aliquota")->text(), QStringLiteral("2.00"));
    }

    // Every failing check in one box, in order, the focus on the first.
    void checagens_data()
    {
        QTest::addColumn<QString>("simples");
        // Names are the object names of line edits, except "informar", which stands for the
        // IBS/CBS tick.
        QTest::addColumn<QStringList>("campos"); // objectName=value pairs
        QTest::addColumn<bool>("semCompetencia");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("foco");
        QTest::newRow("MEI without IBGE and NBS")
            << "2" << QStringList { "ibge=", "nbs=" } << false
            << "Para o regime \"MEI\", falta preencher:\n\n• Município: o código IBGE tem 7 dígitos.\n"
               "• Código NBS: 9 dígitos (psicologia: 123019800 = 1.2301.98.00)."
            << "ibge";
        // The certificate holds only spaces, which count as nothing chosen, so the message asks
        // for a file instead of saying it was not found.
        QTest::newRow("no certificate, short service code")
            << "1" << QStringList { "certificado=  ", "codigoServico=4160" } << false
            << "Para o regime \"Não optante (autônomo ou empresa fora do Simples)\", falta preencher:\n\n"
               "• Certificado A1: escolha o arquivo (.pfx ou .p12).\n"
               "• Código do serviço: 6 dígitos (psicologia: 041601)."
            << "certificado";
        QTest::newRow("missing certificate file, IBGE with a letter")
            << "1" << QStringList { "certificado=/nao/existe.pfx", "ibge=355030x" } << false
            << "Para o regime \"Não optante (autônomo ou empresa fora do Simples)\", falta preencher:\n\n"
               "• Certificado A1: o arquivo não foi encontrado.\n• Município: o código IBGE tem 7 dígitos."
            << "certificado";
        // The only thing missing is the percentage: gravarValida leaves it empty, and choosing
        // regime "3" makes it required.
        QTest::newRow("ME/EPP without percentage")
            << "3" << QStringList {} << false
            << "Para o regime \"ME/EPP optante do Simples Nacional\", falta preencher:\n\n• ME/EPP do "
               "Simples: "
               "o % aproximado dos tributos (a alíquota efetiva do Simples, ex.: 8,87; peça ao contador)."
            << "percentual";
        QTest::newRow("IBS/CBS codes short")
            << "1" << QStringList { "informar=1", "cst=20", "classTrib=2000" } << false
            << "Para o regime \"Não optante (autônomo ou empresa fora do Simples)\", falta preencher:\n\n"
               "• IBS/CBS: o CST tem 3 dígitos (psicologia: 200).\n"
               "• IBS/CBS: o cClassTrib tem 6 dígitos (psicologia: 200029)."
            << "cst";
        QTest::newRow("no competência rule")
            << "1" << QStringList {} << true
            << "Para o regime \"Não optante (autônomo ou empresa fora do Simples)\", falta preencher:\n\n"
               "• Competência das notas: escolha mês das sessões ou mês da emissão (se vinha emitindo pelo "
               "gov.br, "
               "a mesma regra que usava lá)."
            << "competenciaSessoes";
    }
    void checagens()
    {
        QFETCH(QString, simples);
        QFETCH(QStringList, campos);
        QFETCH(bool, semCompetencia);
        QFETCH(QString, texto);
        QFETCH(QString, foco);
        gravarValida();
        // Done after gravarValida, which always stores a rule.
        if (semCompetencia)
            QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_config SET competencia_regra = ''")));
        // A snapshot of several columns joined in one text, compared again after the refused save
        // to show that the typed values did not reach the database.
        const QString antes
            = BancoTeste::valor(QStringLiteral("SELECT group_concat(ambiente || certificado_arquivo "
                                               "|| cod_municipio || c_nbs || cst) FROM nfse_config"))
                  .toString();
        auto f = abrir();
        // With no rule stored neither option may be preselected, so that the user has to choose.
        if (semCompetencia) {
            QVERIFY(!achar<QRadioButton>(f.get(), "competenciaSessoes")->isChecked());
            QVERIFY(!achar<QRadioButton>(f.get(), "competenciaEmissao")->isChecked());
        }
        destravar(f.get());
        // Makes sure there is a change: a row that edits nothing else, such as the one without a
        // rule, would otherwise leave "salvar" disabled and the click without effect.
        linha(f.get(), "inscricao")->setText(QStringLiteral("123"));
        escolher(combo(f.get(), "simples"), simples);
        for (const QString& par : campos) {
            const QString nome = par.section(QLatin1Char('='), 0, 0);
            // Everything after the first "=", which may be empty: "ibge=" clears the field.
            const QString valor = par.section(QLatin1Char('='), 1);
            if (nome == QLatin1String("informar"))
                achar<QCheckBox>(f.get(), "informarIbsCbs")->setChecked(true);
            else
                linha(f.get(), nome.toLatin1().constData())->setText(valor);
        }
        botao(f.get(), "salvar")->click();
        QCOMPARE(caixasVistas(), QStringList(QStringLiteral("Configuração da nota fiscal | ") + texto));
        // The focus goes to the field of the first item in the message, whatever else fails.
        QCOMPARE(f->focusWidget(), achar<QWidget>(f.get(), foco.toLatin1().constData()));
        QVERIFY(linha(f.get(), "certificado")->isEnabled());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT group_concat(ambiente || certificado_arquivo || "
                                                  "cod_municipio || c_nbs || cst) FROM nfse_config"))
                     .toString(),
            antes);
        // Zero is QDialog::Rejected, also the initial value: a refused save must not accept the
        // dialog.
        QCOMPARE(f->result(), 0);
    }

    // With IBS/CBS off its codes are not checked, but a save still needs
    // them whole.
    void cstCurtoComIbsDesligado()
    {
        gravarValida();
        auto f = abrir(true);
        destravar(f.get());
        achar<QCheckBox>(f.get(), "informarIbsCbs")->setChecked(true);
        // Edited while the tick is on and then hidden behind it. The save is refused all the same,
        // by a second check with its own title, and the stored code stays 200.
        linha(f.get(), "cst")->setText(QStringLiteral("20"));
        achar<QCheckBox>(f.get(), "informarIbsCbs")->setChecked(false);
        botao(f.get(), "salvar")->click();
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral(
                "Configuração | IBS/CBS: o CST tem 3 dígitos e o cClassTrib 6 (psicologia: 200 e 200029).")));
        QCOMPARE(coluna("cst"), QStringLiteral("200"));
        QVERIFY(linha(f.get(), "certificado")->isEnabled());
    }

    // Each environment keeps the number typed for it; production is asked
    // before it is first stored.
    void numeroPorAmbiente_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void numeroPorAmbiente()
    {
        QFETCH(bool, confirma);
        gravarValida();
        auto f = abrir();
        destravar(f.get());
        QSpinBox* proximo = achar<QSpinBox>(f.get(), "proximo");
        // The form opens on the test environment, so 41 belongs to test. Switching to production
        // shows that environment's own 1, and switching back must bring 41 again.
        proximo->setValue(41);
        escolher(combo(f.get(), "ambiente"), QStringLiteral("1"));
        QCOMPARE(proximo->value(), 1);
        proximo->setValue(900);
        escolher(combo(f.get(), "ambiente"), QStringLiteral("2"));
        QCOMPARE(proximo->value(), 41);
        escolher(combo(f.get(), "ambiente"), QStringLiteral("1"));
        QCOMPARE(proximo->value(), 900);
        // The question comes up during the save, after the field checks, so its answer has to be
        // waiting.
        Caixa::responder(confirma ? QMessageBox::Yes : QMessageBox::No);
        botao(f.get(), "salvar")->click();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].titulo, QStringLiteral("Produção"));
        QCOMPARE(caixas[0].texto,
            QStringLiteral("Em Produção as notas valem DE VERDADE (vão para a prefeitura e a Receita).\n\n"
                           "Já testou no ambiente de teste? Mudar para Produção?"));
        if (!confirma) {
            // A "no" writes nothing at all: even the test number typed earlier stays at 1, and the
            // form stays open and unlocked.
            QCOMPARE(coluna("ambiente"), QStringLiteral("2"));
            QCOMPARE(coluna("proximo_teste"), QStringLiteral("1"));
            QVERIFY(f->isVisible());
            QVERIFY(linha(f.get(), "certificado")->isEnabled());
            return;
        }
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QCOMPARE(coluna("ambiente"), QStringLiteral("1"));
        QCOMPARE(coluna("proximo_producao"), QStringLiteral("900"));
        // One save stores the numbers of both environments, not only of the one on screen.
        QCOMPARE(coluna("proximo_teste"), QStringLiteral("41"));

        // Production stored: the next save does not ask again.
        auto outra = abrir();
        QCOMPARE(achar<QSpinBox>(outra.get(), "proximo")->value(), 900);
        destravar(outra.get());
        achar<QSpinBox>(outra.get(), "proximo")->setValue(901);
        botao(outra.get(), "salvar")->click();
        // The list was emptied when the first question was read, so an empty one means this save
        // was silent. A dialog also shows no success box, unlike the embedded form.
        QCOMPARE(caixasVistas(), QStringList());
        QCOMPARE(coluna("proximo_producao"), QStringLiteral("901"));
    }

    // Values stored outside every list show without a crash and go back
    // only through the checks.
    void valoresForaDasListas()
    {
        gravarValida();
        // Written straight to the table, past every check of the form, to get values that no combo
        // offers.
        QVERIFY(BancoTeste::executar(QStringLiteral(
            "UPDATE nfse_config SET ambiente = '3', op_simp_nac = '7', reg_esp_trib = 'x', c_ind_op = 'zzz', "
            "competencia_regra = 'qualquer', proximo_teste = -5")));
        auto f = abrir();
        // An unknown environment falls back to test, so a damaged value never selects the one
        // where notes count.
        QCOMPARE(combo(f.get(), "ambiente")->currentData().toString(), QStringLiteral("2"));
        QCOMPARE(combo(f.get(), "simples")->currentIndex(), 0);
        QCOMPARE(combo(f.get(), "regimeEspecial")->currentIndex(), 0);
        QCOMPARE(combo(f.get(), "atendimento")->currentIndex(), 0);
        // A negative number is raised to 1, the lowest the field shows.
        QCOMPARE(achar<QSpinBox>(f.get(), "proximo")->value(), 1);
        QVERIFY(!achar<QRadioButton>(f.get(), "competenciaSessoes")->isChecked());
        QVERIFY(!achar<QRadioButton>(f.get(), "competenciaEmissao")->isChecked());
        destravar(f.get());
        // Gives the form a change, so that "salvar" can be pressed.
        linha(f.get(), "inscricao")->setText(QStringLiteral("123"));
        botao(f.get(), "salvar")->click();
        QVERIFY(caixasVistas().value(0).contains(QStringLiteral("Competência das notas")));
        // The first save was refused for the missing rule, so the unknown values are still in the
        // table.
        QCOMPARE(coluna("op_simp_nac"), QStringLiteral("7"));
        achar<QRadioButton>(f.get(), "competenciaSessoes")->setChecked(true);
        // Now the save passes and writes what the widgets show: regime '7' becomes "1", 'x'
        // becomes "0" and 'zzz' becomes "-", the first entry of each list.
        botao(f.get(), "salvar")->click();
        QCOMPARE(coluna("ambiente"), QStringLiteral("2"));
        QCOMPARE(coluna("op_simp_nac"), QStringLiteral("1"));
        QCOMPARE(coluna("reg_esp_trib"), QStringLiteral("0"));
        QCOMPARE(coluna("c_ind_op"), QStringLiteral("-"));
        QCOMPARE(coluna("competencia_regra"), QStringLiteral("sessoes"));
    }

    // A failed write keeps the form unlocked with what was typed.
    void gravacaoFalha()
    {
        gravarValida();
        // The trigger makes every update of the table fail while reads go on working, so the form
        // opens normally and only the save breaks.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER trava BEFORE UPDATE ON nfse_config BEGIN "
                                                    "SELECT RAISE(ABORT, 'sem escrita'); END")));
        auto f = abrir(true);
        destravar(f.get());
        linha(f.get(), "inscricao")->setText(QStringLiteral("123"));
        botao(f.get(), "salvar")->click();
        QCOMPARE(caixasVistas(),
            QStringList(QStringLiteral("Configuração | Não foi possível salvar a configuração.")));
        QVERIFY(linha(f.get(), "certificado")->isEnabled());
        QCOMPARE(linha(f.get(), "inscricao")->text(), QStringLiteral("123"));
        // Cancelling afterwards still brings back the stored values and locks, so a failed save
        // does not trap the user in the form.
        botao(f.get(), "cancelar")->click();
        QCOMPARE(linha(f.get(), "inscricao")->text(), QString());
        QVERIFY(!linha(f.get(), "certificado")->isEnabled());
    }

    // Leaving with unsaved edits asks; each answer does what it says.
    void saida_data()
    {
        QTest::addColumn<bool>("embutido");
        QTest::addColumn<QString>("resposta");
        // Always false for an embedded form: whatever the answer, it stays visible.
        QTest::addColumn<bool>("fechado");
        QTest::addColumn<bool>("gravado");
        QTest::addColumn<bool>("liberado");
        QTest::newRow("dialog, save") << false << "Salvar" << true << true << false;
        QTest::newRow("dialog, discard") << false << "Descartar" << true << false << false;
        QTest::newRow("dialog, cancel") << false << "Cancelar" << false << false << true;
        QTest::newRow("embedded, save") << true << "Salvar" << false << true << false;
        QTest::newRow("embedded, discard") << true << "Descartar" << false << false << false;
        QTest::newRow("embedded, cancel") << true << "Cancelar" << false << false << true;
    }
    void saida()
    {
        QFETCH(bool, embutido);
        QFETCH(QString, resposta);
        QFETCH(bool, fechado);
        QFETCH(bool, gravado);
        QFETCH(bool, liberado);
        gravarValida();
        auto f = abrir(embutido);
        destravar(f.get());
        linha(f.get(), "inscricao")->setText(QStringLiteral("9876"));
        Caixa::responder(resposta);
        // What Escape calls on a dialog. The box is opened and answered inside this call, so the
        // outcome can be checked right after it.
        f->reject();
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        // Not compared with one, since saving an embedded form adds its own success box after the
        // question.
        QVERIFY(!caixas.isEmpty());
        QCOMPARE(caixas[0].titulo, QStringLiteral("Configuração da nota fiscal"));
        QCOMPARE(caixas[0].texto, QStringLiteral("Há mudanças que não foram salvas."));
        QStringList botoes = caixas[0].botoes;
        // The order of the buttons is not part of what is checked, only which ones there are.
        botoes.sort();
        QCOMPARE(botoes, QStringList({ "Cancelar", "Descartar", "Salvar" }));
        QCOMPARE(f->isVisible(), !fechado);
        QCOMPARE(coluna("inscricao_municipal"), gravado ? QStringLiteral("9876") : QString());
        // A closed dialog has no lock left to look at, so this is checked only where the form
        // stays open.
        if (!fechado)
            QCOMPARE(linha(f.get(), "certificado")->isEnabled(), liberado);
        if (embutido && resposta == QLatin1String("Descartar"))
            QCOMPARE(linha(f.get(), "inscricao")->text(), QString());
    }

    // Nothing changed: Escape closes the dialog at once, "Cancelar" too
    // while locked; the embedded form stays.
    void saidaSemMudanca()
    {
        gravarValida();
        auto f = abrir();
        botao(f.get(), "cancelar")->click();
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        auto e = abrir(true);
        destravar(e.get());
        // Unlocked but with no edits: there is nothing to ask about, and the embedded form neither
        // closes nor shows a box.
        e->reject();
        QVERIFY(e->isVisible());
        QCOMPARE(caixasVistas(), QStringList());
    }

    // A reload keeps edits over an unchanged store, and drops them (and
    // locks) when the stored values changed.
    void recarregar()
    {
        gravarValida();
        auto f = abrir(true);
        destravar(f.get());
        linha(f.get(), "inscricao")->setText(QStringLiteral("editando"));
        // The tax-reform answer alone does not count as a change.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_config SET reforma_2027_respondida = 1")));
        f->recarregar();
        QCOMPARE(linha(f.get(), "inscricao")->text(), QStringLiteral("editando"));
        QVERIFY(linha(f.get(), "certificado")->isEnabled());
        // This column does belong to the form. Keeping the edits now would let a later save write
        // the old code over the new one.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_config SET cst = '201'")));
        f->recarregar();
        QCOMPARE(linha(f.get(), "inscricao")->text(), QString());
        QCOMPARE(linha(f.get(), "cst")->text(), QStringLiteral("201"));
        QVERIFY(!linha(f.get(), "certificado")->isEnabled());
        // A later save keeps the tax-reform answer stored meanwhile.
        destravar(f.get());
        linha(f.get(), "inscricao")->setText(QStringLiteral("1"));
        botao(f.get(), "salvar")->click();
        // Proves that the save does not write back an older copy of the column.
        QCOMPARE(coluna("reforma_2027_respondida"), QStringLiteral("1"));
    }

    // The IBGE code from the registration's CEP.
    void cepSilencioso_data()
    {
        QTest::addColumn<QString>("ibgeGravado");
        QTest::addColumn<QString>("cepCadastro");
        QTest::addColumn<Resposta>("resposta");
        // Requests expected at the server. Zero means that the form decided on its own not to ask.
        QTest::addColumn<int>("pedidos");
        QTest::addColumn<QString>("ibge");
        QTest::newRow("empty field filled")
            << ""
            << "01310-100" << Resposta::json(200, endereco("3550308")) << 1 << "3550308";
        QTest::newRow("stored code kept")
            << "1234567"
            << "01310-100" << Resposta::json(200, endereco("3550308")) << 0 << "1234567";
        // Eight digits are needed before a request is made.
        QTest::newRow("CEP of 7 digits") << ""
                                         << "0131010" << Resposta::json(200, endereco("3550308")) << 0 << "";
        // The answer must hold exactly seven digits; an eighth makes it unusable and the field
        // stays empty.
        QTest::newRow("an 8-character code")
            << ""
            << "01310100" << Resposta::json(200, endereco("35503080")) << 1 << "";
        QTest::newRow("no ibge") << ""
                                 << "01310100" << Resposta::json(200, endereco(QJsonValue::Undefined)) << 1
                                 << "";
        // The right digits as a JSON number are refused too: only a string is accepted.
        QTest::newRow("a number") << ""
                                  << "01310100" << Resposta::json(200, endereco(3550308)) << 1 << "";
        // The body contains a valid code but is not JSON, so the digits must not be picked out of
        // the text.
        QTest::newRow("HTML") << ""
                              << "01310100" << Resposta::texto(200, "<html>3550308</html>") << 1 << "";
        QTest::newRow("an array") << ""
                                  << "01310100" << Resposta::texto(200, R"([{"ibge":"3550308"}])") << 1 << "";
    }
    void cepSilencioso()
    {
        QFETCH(QString, ibgeGravado);
        QFETCH(QString, cepCadastro);
        QFETCH(Resposta, resposta);
        QFETCH(int, pedidos);
        QFETCH(QString, ibge);
        gravarValida();
        QVERIFY(BancoTeste::executar(
            QStringLiteral("UPDATE nfse_config SET cod_municipio = ?"), { ibgeGravado }));
        gravarCep(cepCadastro);
        // Scripted before the form opens, because the lookup starts with it.
        cep->quando("GET", kRotaCep, resposta);
        auto f = abrir();
        if (pedidos > 0)
            QVERIFY(cep->esperarPedidos(pedidos));
        // Time for the answer to be handled and, in the rows that expect none, for an unwanted
        // request to show up.
        QTest::qWait(100);
        QCOMPARE(cep->pedidos().size(), pedidos);
        QCOMPARE(linha(f.get(), "ibge")->text(), ibge);
        // No box in any row: this lookup was not asked for by the user, so its failures stay
        // silent.
        QCOMPARE(caixasVistas(), QStringList());
        // A filled field counts as a change once unlocked.
        destravar(f.get());
        // In the first row the field went from "" to "3550308" and can be saved at once; where it
        // still equals the stored code there is nothing to save.
        QCOMPARE(botao(f.get(), "salvar")->isEnabled(), ibge != ibgeGravado);
    }

    void cepPeloBotao()
    {
        gravarValida();
        gravarCep(QStringLiteral("01310-100"));
        cep->quando("GET", kRotaCep, Resposta::json(200, endereco("3550308")));
        auto f = abrir();
        destravar(f.get());
        // The button replaces even a complete code, where the lookup at opening leaves a stored
        // one alone.
        linha(f.get(), "ibge")->setText(QStringLiteral("1111111"));
        botao(f.get(), "buscarCep")->click();
        // Disabled while the lookup runs, so a second press cannot start another.
        QVERIFY(!botao(f.get(), "buscarCep")->isEnabled());
        QTRY_COMPARE(linha(f.get(), "ibge")->text(), QStringLiteral("3550308"));
        QVERIFY(botao(f.get(), "buscarCep")->isEnabled());
        QCOMPARE(caixasVistas(), QStringList());
    }

    void cepSemCadastro()
    {
        gravarValida();
        // Seven digits count as no CEP at all, so the box sends the user to the registration.
        gravarCep(QStringLiteral("0131010"));
        auto f = abrir();
        destravar(f.get());
        botao(f.get(), "buscarCep")->click();
        QCOMPARE(caixasVistas(),
            QStringList(
                QStringLiteral("Código IBGE | Não há CEP no Meu Cadastro → Dados. Preencha o CEP lá, ou "
                               "digite o código aqui (consulte em https://www.ibge.gov.br/explica/"
                               "codigos-dos-municipios.php).")));
        // Gives the event loop a moment, so that a request sent by mistake would reach the server
        // and be counted.
        QTest::qWait(50);
        QCOMPARE(cep->pedidos().size(), 0);
    }

    // No answer in time: one box and the button back; an answer after
    // the box still fills the field. Once the lookup has ended (answered, or
    // at its deadline) nothing more comes.
    void cepDemora_data()
    {
        QTest::addColumn<Resposta>("resposta");
        // Deadline of the lookup itself. It is separate from the 200 ms the form waits before its
        // box: passing that wait gives the button back, but only this deadline ends the request.
        QTest::addColumn<int>("prazoMs");
        QTest::addColumn<QString>("ibge");
        // The answer takes 600 ms: the box comes at 200 ms, and the field is still filled because
        // the lookup has until 10000.
        QTest::newRow("late answer") << Resposta::json(200, endereco("3550308"), 600) << 10000 << "3550308";
        QTest::newRow("HTML") << Resposta::texto(200, "<html></html>") << 10000 << "";
        QTest::newRow("not found") << Resposta::json(404, QJsonObject { { "erro", true } }) << 10000 << "";
        // The box comes at 200 ms and the lookup gives up at 400, which must not bring a second
        // box.
        QTest::newRow("never answers") << Resposta::nenhuma() << 400 << "";
    }
    void cepDemora()
    {
        QFETCH(Resposta, resposta);
        QFETCH(int, prazoMs);
        QFETCH(QString, ibge);
        NfseConfigDialog::definirEsperaCepMs(200);
        Cep::definirPrazoMs(prazoMs);
        gravarValida();
        gravarCep(QStringLiteral("01310100"));
        cep->quando("GET", kRotaCep, resposta);
        auto f = abrir();
        destravar(f.get());
        // A code of its own, so a failed lookup can be seen to leave the field untouched.
        linha(f.get(), "ibge")->setText(QStringLiteral("1111111"));
        botao(f.get(), "buscarCep")->click();
        QTRY_VERIFY(botao(f.get(), "buscarCep")->isEnabled());
        QCOMPARE(caixasVistas(),
            QStringList(
                QStringLiteral("Código IBGE | Não consegui buscar o código pelo CEP (sem internet ou CEP "
                               "não encontrado).\nConfira o CEP no Meu Cadastro, ou digite o código "
                               "(consulte em https://www.ibge.gov.br/explica/codigos-dos-municipios.php).")));
        // Waits for the request to end, whichever way it does. Checking the field sooner would
        // miss the late answer.
        QTRY_VERIFY_WITH_TIMEOUT(!pedidoAberto(f.get()), PrazosTeste::kLongoMs);
        QCOMPARE(linha(f.get(), "ibge")->text(), ibge.isEmpty() ? QStringLiteral("1111111") : ibge);
        // Reading the first box emptied the list, so anything found here would be a second one for
        // the same press.
        QCOMPARE(caixasVistas(), QStringList());
    }

    // A form closed while its lookup runs is left alone.
    void cepDepoisDeFechar()
    {
        NfseConfigDialog::definirEsperaCepMs(200);
        gravarValida();
        gravarCep(QStringLiteral("01310100"));
        // The answer comes at 400 ms, after the 200 ms wait of the form, so both events fall after
        // the close.
        cep->quando("GET", kRotaCep, Resposta::json(200, endereco("3550308"), 400));
        {
            auto f = abrir();
            destravar(f.get());
            botao(f.get(), "buscarCep")->click();
            // The request must be on its way before the form is destroyed, or there would be no
            // late answer to test.
            QVERIFY(cep->esperarPedidos(1));
            // A machine slow to deliver the request may have passed the wait
            // while the form was open, and said so: only what comes after the
            // close counts.
            Caixa::mostradas();
        }
        // Longer than both the wait and the answer, so each has had its chance to touch the
        // destroyed form or open a box.
        QTest::qWait(700);
        QCOMPARE(caixasVistas(), QStringList());
    }
};

ORVELA_TESTE_MAIN(TesteNfseConfigDialog)
#include "tst_nfseconfigdialog.moc"
