// The competência choice box, its hint, the stop without a rule and the
// month text.
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/NotasMesTeste.h"

#include "app/Relogio.h"
#include "nfse_ui/Competencia.h"
#include "ui/Caixa.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

// Each test and each data row starts from a newly opened database and an emptied box record, and
// gives the clock back at the end. QtTest calls init() and cleanup() around every row, so rows
// share no state.
class TesteCompetencia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Caixa::ativarModoTeste(); }
    void init()
    {
        // A failed check in init() makes QtTest skip the test body, so no test runs without its
        // database.
        QVERIFY(BancoTeste::abrirNovo());
        Caixa::limpar();
    }
    void cleanup()
    {
        // Undoes the fixar() done in caixa(). It sits here because a failed QCOMPARE returns from
        // the test early and would leave the clock fixed for the next row.
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    void caixa_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QString>("regra");
        QTest::addColumn<QDate>("mes");
        QTest::addColumn<QStringList>("itens");
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("dica");
        // The hint follows the rule alone, whatever months are listed.
        const QString sessoes = QStringLiteral("sugerida pela configuração: mês das sessões");
        const QString emissao = QStringLiteral("sugerida pela configuração: mês da emissão");
        const QString semRegra = QStringLiteral("⚠ escolha a regra da competência na configuração da nota fiscal");
        QTest::newRow("this month") << QDate(2026, 5, 1) << "emissao" << QDate(2026, 5, 1)
                                    << QStringList { "maio/2026" } << "maio/2026" << emissao;
        // This row and the next two share date and months, so only the rule differs: "emissao"
        // picks the last month, "sessoes" the first, and no rule also the first but with the
        // warning.
        QTest::newRow("three back, emissao") << QDate(2026, 5, 20) << "emissao" << QDate(2026, 2, 1)
                                             << QStringList { "fevereiro/2026", "março/2026", "abril/2026", "maio/2026" }
                                             << "maio/2026" << emissao;
        QTest::newRow("three back, sessoes") << QDate(2026, 5, 20) << "sessoes" << QDate(2026, 2, 1)
                                             << QStringList { "fevereiro/2026", "março/2026", "abril/2026", "maio/2026" }
                                             << "fevereiro/2026" << sessoes;
        QTest::newRow("three back, no rule") << QDate(2026, 5, 20) << "" << QDate(2026, 2, 1)
                                             << QStringList { "fevereiro/2026", "março/2026", "abril/2026", "maio/2026" }
                                             << "fevereiro/2026" << semRegra;
        QTest::newRow("across the year") << QDate(2027, 2, 3) << "emissao" << QDate(2026, 12, 1)
                                         << QStringList { "dezembro/2026", "janeiro/2027", "fevereiro/2027" }
                                         << "fevereiro/2027" << emissao;
        // June lies after the fixed May, so nothing is listed or selected, yet the hint still
        // names the rule.
        QTest::newRow("month to come") << QDate(2026, 5, 20) << "sessoes" << QDate(2026, 6, 1) << QStringList {}
                                       << "" << sessoes;
    }
    void caixa()
    {
        QFETCH(QDate, hoje);
        QFETCH(QString, regra);
        QFETCH(QDate, mes);
        QFETCH(QStringList, itens);
        QFETCH(QString, escolhido);
        QFETCH(QString, dica);
        // Has to come before the fill, because the list runs from mes up to the month of this
        // fixed date.
        Relogio::fixar(QDateTime(hoje, QTime(12, 0)));
        NotasMesTeste::configurar(QStringLiteral("2"), regra);
        QComboBox caixa;
        // A leftover item: the fill must replace the old content, or "velho" would turn up in
        // lidos.
        caixa.addItem(QStringLiteral("velho"));
        QLabel rotulo;
        // Created after addItem(), since adding the first item to an empty box already emits
        // currentIndexChanged.
        QSignalSpy mudou(&caixa, &QComboBox::currentIndexChanged);
        preencherCompetencia(&caixa, &rotulo, mes.year(), mes.month());
        // Filling must stay silent for connected slots, and the next check makes sure signals work
        // again afterwards.
        QVERIFY(mudou.isEmpty());
        QVERIFY(!caixa.signalsBlocked());
        QStringList lidos;
        for (int i = 0; i < caixa.count(); ++i) {
            lidos << caixa.itemText(i);
            // The data is the first day of the month. From 2026-12-01, i = 1 gives 2027-01-01, so
            // the year turns over correctly.
            QCOMPARE(caixa.itemData(i).toDate(), mes.addMonths(i));
        }
        QCOMPARE(lidos, itens);
        QCOMPARE(caixa.currentText(), escolhido);
        // With one month or none there is nothing to choose, so the box is disabled.
        QCOMPARE(caixa.isEnabled(), itens.size() > 1);
        QCOMPARE(rotulo.text(), dica);
        QCOMPARE(rotulo.styleSheet(), regra.isEmpty() ? QStringLiteral("color: #b08900; font-weight: bold;")
                                                      : QStringLiteral("color: gray;"));
    }

    void semRegraPara()
    {
        NotasMesTeste::configurar(QStringLiteral("2"), QString());
        QVERIFY(!exigirRegraCompetencia(nullptr, QStringLiteral("em Meu Cadastro → Nota fiscal")));
        const QList<Caixa::Registro> caixas = Caixa::mostradas();
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas.first().icone, QMessageBox::Information);
        QCOMPARE(caixas.first().titulo, QStringLiteral("Nota fiscal"));
        // Only the start and the end of the text are compared. The place passed in as the second
        // argument must appear inside the first sentence.
        QVERIFY(caixas.first().texto.startsWith(QStringLiteral(
            "Antes de emitir, escolha a regra da competência das notas em Meu Cadastro → Nota fiscal:\n\n• mês das "
            "sessões")));
        QVERIFY(caixas.first().texto.endsWith(QStringLiteral(").\n\nNa dúvida, pergunte ao seu contador.")));
        NotasMesTeste::configurar(QStringLiteral("2"), QStringLiteral("emissao"));
        QVERIFY(exigirRegraCompetencia(nullptr, QStringLiteral("x")));
        // No limpar() comes in between, so this relies on the earlier mostradas() having emptied
        // the record when it was read.
        QVERIFY(Caixa::mostradas().isEmpty());
    }

    void mesPorExtenso_data()
    {
        QTest::addColumn<QString>("anoMes");
        QTest::addColumn<QString>("texto");
        QTest::newRow("march") << "2025-03" << "março/2025";
        // Text that is not a valid year and month comes back unchanged instead of empty.
        QTest::newRow("month 13") << "2025-13" << "2025-13";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a month") << "março" << "março";
    }
    void mesPorExtenso()
    {
        QFETCH(QString, anoMes);
        QFETCH(QString, texto);
        // The :: is needed because the test slot of the same name hides the free function inside
        // the class.
        QCOMPARE(::mesPorExtenso(anoMes), texto);
    }
};

ORVELA_TESTE_MAIN(TesteCompetencia)
#include "tst_competencia.moc"
