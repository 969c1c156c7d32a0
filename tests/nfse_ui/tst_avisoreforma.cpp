/*
 * Runs the 2027 tax notice against a fresh database and a fixed clock, checking when it appears,
 * what it says and what its buttons store. A test saves a configuration with gravar(), queues the
 * button to press in Caixa, calls the notice, then reads the recorded boxes and the raw columns of
 * nfse_config. The clock, the environment variable and Caixa's queue belong to the whole process,
 * so init() and cleanup() both reset them. The last test goes through the registration page, whose
 * invoice tab has to pick up what the notice stored.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/CaixasVistas.h"
#include "support/Telas.h"

#include "app/Relogio.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseTabelas.h"
#include "nfse_ui/AvisoReforma.h"
#include "nfse_ui/NfseConfigDialog.h"
#include "registration/MeuCadastro.h"
#include "ui/Caixa.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kTitulo = QStringLiteral("Nota fiscal — reforma tributária");

// The column name is pasted into the SQL because a bound parameter can stand for a value but not
// for an identifier, so callers pass literals. Reading the column directly shows what was stored,
// without Nfse::Config in between.
QString coluna(const char* nome)
{
    return BancoTeste::valor(
        QStringLiteral("SELECT %1 FROM nfse_config WHERE id = 1").arg(QLatin1String(nome)))
        .toString();
}

// Every stored column but the ones named, to see what an answer left alone.
QString restoGravado()
{
    // One joined string lets a single comparison cover all these columns. Left out are the ones an
    // answer may change: c_nbs, informar_ibs_cbs, cst, c_class_trib, p_ibs, p_cbs and
    // reforma_2027_respondida.
    return BancoTeste::valor(
        QStringLiteral(
            "SELECT ambiente || '|' || certificado_arquivo || '|' || cod_municipio || '|' || "
            "inscricao_municipal || '|' "
            "|| op_simp_nac || '|' || reg_ap_trib_sn || '|' || p_tot_trib_sn || '|' || reg_esp_trib || '|' "
            "|| c_trib_nac "
            "|| '|' || p_aliq || '|' || serie || '|' || proximo_teste || '|' || proximo_producao || '|' || "
            "descricao_modelo || '|' || c_ind_op || '|' || competencia_regra FROM nfse_config WHERE id = 1"))
        .toString();
}

} // namespace

// Qt Test runs a slot once per row of its _data twin, with init() and cleanup() around every row,
// so no row sees the database or the answers of the one before.
class TesteAvisoReforma : public QObject {
    Q_OBJECT

    void gravar(bool comCertificado = true)
    {
        Nfse::Config c = Nfse::carregarConfig();
        // No test here creates this file: the stored path is enough for the notice to appear, and
        // an empty one keeps it away.
        c.certificado_arquivo = comCertificado ? QStringLiteral("/tmp/a1.pfx") : QString();
        c.cod_municipio = QStringLiteral("3550308");
        c.c_nbs = QStringLiteral("123019800");
        c.c_ind_op = QStringLiteral("030101");
        // The apostrophe would break an UPDATE built by pasting values into the text;
        // abaDoCadastroRecarrega() reads it back unchanged.
        c.inscricao_municipal = QStringLiteral("12'3");
        c.competencia_regra = QStringLiteral("emissao");
        // A counter that the answers must leave alone; restoGravado() includes it, so a reset
        // would show.
        c.proximo_producao = 77;
        QVERIFY(c.salvar());
    }

private Q_SLOTS:
    void init()
    {
        // The database has to be open before garantirTabelas() can create the tables that gravar()
        // loads from and saves to.
        QVERIFY(BancoTeste::abrirNovo());
        Nfse::garantirTabelas();
        // A date inside 2027, so the notice is due unless a test fixes another one.
        Relogio::fixar(QDateTime(QDate(2027, 1, 4), QTime(9, 0)));
        qunsetenv("ORVELA_REFORMA_AGORA");
        Caixa::limpar();
    }
    void cleanup()
    {
        Relogio::liberar();
        qunsetenv("ORVELA_REFORMA_AGORA");
        Caixa::limpar();
    }

    void devido_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QByteArray>("ambiente");
        QTest::addColumn<bool>("certificado");
        QTest::addColumn<QString>("pIbs");
        QTest::addColumn<bool>("mostra");
        // This row and the next sit on both sides of the limit: 1 January 2027 shows the notice,
        // 31 December 2026 does not.
        QTest::newRow("from 2027") << QDate(2027, 1, 1) << QByteArray() << true << "" << true;
        QTest::newRow("before 2027") << QDate(2026, 12, 31) << QByteArray() << true << "" << false;
        // The variable overrides the date with the value 1; "yes" in the next row leaves the date
        // rule in force.
        QTest::newRow("before 2027, brought forward")
            << QDate(2026, 12, 31) << QByteArray("1") << true << "" << true;
        QTest::newRow("other value of the variable")
            << QDate(2026, 12, 31) << QByteArray("yes") << true << "" << false;
        QTest::newRow("no certificate") << QDate(2027, 2, 1) << QByteArray() << false << "" << false;
        QTest::newRow("already the new values")
            << QDate(2027, 2, 1) << QByteArray() << true << "0.04" << false;
        // 0.040 equals 0.04 as a number but not as text, and the notice still appears: a stored
        // value counts as new only when written exactly like the new one.
        QTest::newRow("new values, one written otherwise")
            << QDate(2027, 2, 1) << QByteArray() << true << "0.040" << true;
    }
    void devido()
    {
        QFETCH(QDate, hoje);
        QFETCH(QByteArray, ambiente);
        QFETCH(bool, certificado);
        QFETCH(QString, pIbs);
        QFETCH(bool, mostra);
        Relogio::fixar(QDateTime(hoje, QTime(10, 0)));
        // An empty array leaves the variable unset, which is not the same as setting it to an
        // empty value.
        if (!ambiente.isEmpty())
            qputenv("ORVELA_REFORMA_AGORA", ambiente);
        gravar(certificado);
        // Runs after gravar(), which already stored the new c_nbs. With p_ibs at 0.04 the five
        // values then match and no box is due; the direct UPDATE also stores spellings such as
        // 0.040 as they are.
        if (!pIbs.isEmpty())
            QVERIFY(BancoTeste::executar(
                QStringLiteral("UPDATE nfse_config SET informar_ibs_cbs = 1, cst = '200', "
                               "c_class_trib = '200029', p_ibs = ?, p_cbs = '3.48'"),
                { pIbs }));
        Caixa::responder(QStringLiteral("Depois"));
        Nfse::avisoReforma2027(nullptr);
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), mostra ? 1 : 0);
        if (!mostra)
            return;
        QCOMPARE(caixas[0].titulo, kTitulo);
        QCOMPARE(caixas[0].formato, Qt::RichText);
        // The box is rich text, so it is reduced to plain text first. The wording also fixes the
        // formatting: 123019800 is shown as 1.2301.98.00, and 3.48 as 3,48%.
        QCOMPARE(Telas::textoSimples(caixas[0].texto),
            QStringLiteral("A partir de janeiro de 2027 a nota fiscal precisa das informações do IBS/CBS.\n\n"
                           "Os novos valores são:\n  • NBS: 1.2301.98.00\n  • CST: 200\n"
                           "  • cClassTrib: 200029\n  • IBS: 0,04%\n  • CBS: 3,48%\n\n"
                           "Atualizar a configuração da nota fiscal com estes valores agora?"));
        QCOMPARE(caixas[0].informativo,
            QStringLiteral("Dá para conferir ou mudar depois em Meu Cadastro → Nota fiscal."));
        QCOMPARE(caixas[0].botoes, QStringList({ "Atualizar agora", "Depois", "Não perguntar mais" }));
    }

    // What each answer stores; c_ind_op and the other fields stay as loaded.
    void respostas_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<bool>("respondida");
        QTest::addColumn<bool>("valoresNovos");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("update now")
            << "Atualizar agora" << true << true
            << QStringList(
                   QStringLiteral("Nota fiscal | Configuração atualizada: as próximas notas saem com o "
                                  "IBS/CBS.\n\nSugestão: emita a primeira nota do ano e confira na consulta "
                                  "pública."));
        QTest::newRow("never ask again") << "Não perguntar mais" << true << false << QStringList();
        QTest::newRow("later") << "Depois" << false << false << QStringList();
    }
    void respostas()
    {
        QFETCH(QString, botao);
        QFETCH(bool, respondida);
        QFETCH(bool, valoresNovos);
        QFETCH(QStringList, depois);
        gravar();
        // Values that differ from the new ones, so an overwritten column can be told from an
        // untouched one: "Atualizar agora" turns 201 into 200 and 0.1 into 0.04, the other answers
        // keep them.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_config SET cst = '201', p_ibs = '0.1'")));
        const QString resto = restoGravado();
        Caixa::responder(botao);
        Nfse::avisoReforma2027(nullptr);
        QStringList vistas = caixasVistas();
        // The first box is the notice, whose text devido() checks; here its title is enough, and
        // what remains in the list is the follow-up message, if there is one.
        QCOMPARE(vistas.takeFirst().section(QStringLiteral(" | "), 0, 0), kTitulo);
        QCOMPARE(vistas, depois);
        QCOMPARE(restoGravado(), resto);
        QCOMPARE(coluna("c_ind_op"), QStringLiteral("030101"));
        QCOMPARE(coluna("reforma_2027_respondida"), respondida ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(coluna("informar_ibs_cbs"), valoresNovos ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(coluna("cst"), valoresNovos ? QStringLiteral("200") : QStringLiteral("201"));
        QCOMPARE(coluna("p_ibs"), valoresNovos ? QStringLiteral("0.04") : QStringLiteral("0.1"));
        if (valoresNovos) {
            QCOMPARE(coluna("c_nbs"), QStringLiteral("123019800"));
            QCOMPARE(coluna("c_class_trib"), QStringLiteral("200029"));
            QCOMPARE(coluna("p_cbs"), QStringLiteral("3.48"));
        }
        // Answered once, never again; "Depois" asks at the next start.
        Caixa::responder(QStringLiteral("Depois"));
        // caixasVistas() has already taken the earlier boxes, so the count below covers this
        // second call alone.
        Nfse::avisoReforma2027(nullptr);
        QCOMPARE(Caixa::mostradas().size(), respondida ? 0 : 1);
    }

    void gravacaoFalha_data()
    {
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QStringList>("depois");
        QTest::newRow("update now") << "Atualizar agora"
                                    << QStringList(QStringLiteral(
                                           "Nota fiscal | Não foi possível gravar a configuração."));
        // A refusal that cannot be stored brings no message; the flag stays 0.
        QTest::newRow("never ask again") << "Não perguntar mais" << QStringList();
    }
    void gravacaoFalha()
    {
        QFETCH(QString, botao);
        QFETCH(QStringList, depois);
        gravar();
        // RAISE(ABORT) makes an UPDATE of the table fail with an error while reads go on working.
        // The trigger comes after gravar(), whose own save it would block.
        QVERIFY(BancoTeste::executar(QStringLiteral("CREATE TRIGGER trava BEFORE UPDATE ON nfse_config BEGIN "
                                                    "SELECT RAISE(ABORT, 'sem escrita'); END")));
        Caixa::responder(botao);
        Nfse::avisoReforma2027(nullptr);
        QStringList vistas = caixasVistas();
        vistas.removeFirst();
        QCOMPARE(vistas, depois);
        QCOMPARE(coluna("reforma_2027_respondida"), QStringLiteral("0"));
    }

    // The registration page's invoice tab: after "Atualizar agora" its form
    // shows the stored values and locks the next time the tab is shown.
    void abaDoCadastroRecarrega()
    {
        gravar();
        MeuCadastro pagina;
        pagina.show();
        auto* abas = pagina.findChild<QTabWidget*>();
        int indice = -1;
        for (int i = 0; i < abas->count(); ++i)
            if (abas->tabText(i) == QLatin1String("Nota fiscal"))
                indice = i;
        // If no tab has the title, indice is still -1 and isTabEnabled() returns false, so the
        // test stops here before using a null widget.
        QVERIFY(abas->isTabEnabled(indice));
        abas->setCurrentIndex(indice);
        QWidget* forma = abas->widget(indice);
        Telas::botao(forma, QStringLiteral("Alterar"))->click();
        auto* cst = forma->findChild<QLineEdit*>(QStringLiteral("cst"));
        cst->setText(QStringLiteral("999"));
        auto* inscricao = forma->findChild<QLineEdit*>(QStringLiteral("inscricao"));
        inscricao->setText(QStringLiteral("editado"));
        // Leaving and returning without the notice must keep the unsaved text. This is the
        // counterpart of the reload below, which would prove little if the form reloaded at each
        // visit.
        abas->setCurrentIndex(0);
        abas->setCurrentIndex(indice);
        QCOMPARE(inscricao->text(), QStringLiteral("editado"));

        Caixa::responder(QStringLiteral("Atualizar agora"));
        Nfse::avisoReforma2027(&pagina);
        Caixa::limpar();
        // The form reloads when its tab is shown, so the test has to leave the tab and come back
        // before looking at the fields.
        abas->setCurrentIndex(0);
        abas->setCurrentIndex(indice);
        // The stored 12'3 replaces the typed "editado", and 200 replaces the typed 999: the reload
        // drops unsaved edits.
        QCOMPARE(inscricao->text(), QStringLiteral("12'3"));
        QCOMPARE(cst->text(), QStringLiteral("200"));
        QVERIFY(!inscricao->isEnabled());
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output is included after it; without
// that its meta-object would be missing at link time.
ORVELA_TESTE_MAIN(TesteAvisoReforma)
#include "tst_avisoreforma.moc"
