/*
 * Pins down the profession catalogue, the lookup by key, and the profession and council read from
 * the meu_cadastro table. Methods ending in _data feed rows to the test of the same name, which
 * runs once per row. The lookup tests touch no table, while those on the current profession start
 * from a fresh database. Psychology is the fallback throughout: for an unknown key, an empty table
 * and a missing one.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"

#include "records/Profissoes.h"

#include <QApplication>
#include <QSqlQuery>

class TesteProfissoes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogo()
    {
        // The keys are stored in the registration and sent to the server:
        // their order and spelling must never drift.
        QStringList chaves, conselhos;
        for (const Profissoes::Profissao& p : Profissoes::todas()) {
            chaves << p.chave;
            conselhos << p.conselho;
            QVERIFY2(!p.anamneses.isEmpty(), qPrintable(p.chave));
            QVERIFY(
                !p.unidadeSingular.isEmpty() && !p.unidadePlural.isEmpty() && !p.descricaoServico.isEmpty());
            // Both sides are booleans, so this works in two directions: psicologia must have a
            // service code, and the other professions must have none.
            QCOMPARE(p.codigoServico.isEmpty(), p.chave != QLatin1String("psicologia"));
        }
        // Comparing whole lists catches a reordered, renamed, added or removed entry at once.
        QCOMPARE(chaves,
            QStringList({ "psicologia", "fisioterapia", "terapia_ocupacional", "nutricao", "fonoaudiologia",
                "outra" }));
        QCOMPARE(conselhos, QStringList({ "CRP", "CREFITO", "CREFITO", "CRN", "CRFa", "" }));
        const Profissoes::Profissao& psicologia = Profissoes::todas().first();
        QCOMPARE(psicologia.anamneses.size(), 2);
        QCOMPARE(psicologia.anamneses.at(0).chave, QStringLiteral("adulto"));
        QCOMPARE(psicologia.anamneses.at(0).titulo, QStringLiteral("Anamnese Adulto"));
        QCOMPARE(psicologia.anamneses.at(1).chave, QStringLiteral("infantil"));
        QCOMPARE(psicologia.anamneses.at(1).titulo, QStringLiteral("Anamnese Infantil"));
        QCOMPARE(psicologia.unidadePlural, QStringLiteral("sessões"));
        QCOMPARE(Profissoes::todas().last().nome, QStringLiteral("Outra"));
    }

    void porChave_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("esperada");
        // Rows built from the catalogue itself make each key find its own entry, so a new
        // profession is covered without editing this table.
        for (const Profissoes::Profissao& p : Profissoes::todas())
            QTest::newRow(qPrintable(p.chave)) << p.chave << p.chave;
        QTest::newRow("vazia") << ""
                               << "psicologia";
        QTest::newRow("nula") << QString() << "psicologia";
        QTest::newRow("desconhecida") << "medicina"
                                      << "psicologia";
        // The match is exact: a capital letter here, or a leading space in the next row, is enough
        // to fall back to psicologia.
        QTest::newRow("maiúsculas") << "Nutricao"
                                    << "psicologia";
        QTest::newRow("com espaços") << " nutricao"
                                     << "psicologia";
    }
    void porChave()
    {
        QFETCH(QString, chave);
        QFETCH(QString, esperada);
        QCOMPARE(Profissoes::porChave(chave).chave, esperada);
    }

    void atual_data()
    {
        QTest::addColumn<QStringList>("cadastros"); // "profissao|conselho" per row, in id order
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("conselho");
        QTest::newRow("sem cadastro") << QStringList() << "psicologia"
                                      << "CRP";
        QTest::newRow("nutrição") << QStringList { "nutricao|" } << "nutricao"
                                  << "CRN";
        // The stored council is ignored here: the fallback profession brings its own, so CRP wins
        // over the typed CRN.
        QTest::newRow("chave vazia") << QStringList { "|CRN" } << "psicologia"
                                     << "CRP";
        QTest::newRow("chave desconhecida") << QStringList { "medicina|CRM" } << "psicologia"
                                            << "CRP";
        // Only outra takes the council from the row, trimmed: "  CRO  " gives CRO, and blanks
        // alone give the word registro.
        QTest::newRow("outra com conselho digitado") << QStringList { "outra|  CRO  " } << "outra"
                                                     << "CRO";
        QTest::newRow("outra sem conselho") << QStringList { "outra|   " } << "outra"
                                            << "registro";
        QTest::newRow("vale o primeiro cadastro")
            << QStringList { "fonoaudiologia|", "nutricao|" } << "fonoaudiologia"
            << "CRFa";
    }
    void atual()
    {
        QFETCH(QStringList, cadastros);
        QFETCH(QString, chave);
        QFETCH(QString, conselho);
        // A fresh database for each data row keeps earlier registrations from becoming the first
        // one.
        QVERIFY(BancoTeste::abrirNovo());
        // The first field is the profession and the rest, spaces included, is the council: "outra|
        // CRO  " inserts "outra" and "  CRO  ".
        for (const QString& c : cadastros)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meu_cadastro (profissao, conselho) VALUES (?, ?)"),
                { c.section(QLatin1Char('|'), 0, 0), c.section(QLatin1Char('|'), 1) }));
        QCOMPARE(Profissoes::atual().chave, chave);
        QCOMPARE(Profissoes::conselhoAtual(), conselho);
    }

    // Both calls must answer with the defaults even when their query cannot run.
    void semTabelaNaoFalha()
    {
        QVERIFY(BancoTeste::abrirNovo());
        QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TABLE meu_cadastro")));
        QCOMPARE(Profissoes::atual().chave, QStringLiteral("psicologia"));
        QCOMPARE(Profissoes::conselhoAtual(), QStringLiteral("CRP"));
    }
};

ORVELA_TESTE_MAIN(TesteProfissoes)
#include "tst_profissoes.moc"
