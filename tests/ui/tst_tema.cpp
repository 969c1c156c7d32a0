// The colour themes: the catalogue and the fall-backs callers rely on.
#include "support/AmbienteTeste.h"

#include "ui/Tema.h"

#include <QRegularExpression>

// Checks the theme lookups through plain strings: keys, roles and colours are compared exactly, so
// a change of case in any of them counts as a change. Qt Test runs the private slots as tests and
// feeds cor() from the rows of cor_data().
class TesteTema : public QObject {
    Q_OBJECT

private slots:
    void catalogo()
    {
        const QStringList chaves = Tema::chaves();
        // QCOMPARE leaves the slot when it fails, so first() and last() run only on a list of 15.
        // A theme added to the catalogue changes this count, and one put at either end changes the
        // keys below.
        QCOMPARE(chaves.size(), 15);
        QCOMPARE(chaves.first(), QStringLiteral("verde_agua"));
        QCOMPARE(chaves.last(), QStringLiteral("doce"));
        QVERIFY(chaves.contains(Tema::padrao()));
        // Every theme names itself and gives every role a colour the palette
        // can parse.
        const QRegularExpression cor(QStringLiteral("^#[0-9A-F]{6}$"));
        for (const QString& c : chaves) {
            // nome() returns an unknown key unchanged, so a name equal to its key would mean a
            // theme without a display name.
            QVERIFY2(Tema::nome(c) != c, qPrintable(c));
            for (const char* papel : { "fundo_principal", "fundo_widget", "texto", "botao_primario",
                     "botao_primario_letra", "botao_secundario", "link" })
                QVERIFY2(cor.match(Tema::cor(c, QString::fromLatin1(papel))).hasMatch(), qPrintable(c));
        }
    }

    void cor_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("papel");
        QTest::addColumn<QString>("esperada");
        // lavanda has no link colour of its own and answers with its primary button's; grafite, in
        // the next row, has one and keeps it.
        QTest::newRow("link ausente usa o botão primário") << "lavanda"
                                                           << "link"
                                                           << "#7C6BB0";
        QTest::newRow("link próprio") << "grafite"
                                      << "link"
                                      << "#7FD0D2";
        // With an unknown key the answer still depends on the role: black for the text, #2F9C82
        // for a link.
        QTest::newRow("chave desconhecida, texto") << "claro"
                                                   << "texto"
                                                   << "#000000";
        QTest::newRow("chave desconhecida, link") << "claro"
                                                  << "link"
                                                  << "#2F9C82";
        QTest::newRow("papel que nenhum tema define") << "praia"
                                                      << "borda"
                                                      << "#000000";
        QTest::newRow("letra do botão do terminal") << "terminal"
                                                    << "botao_primario_letra"
                                                    << "#D9FFE3";
        QTest::newRow("fundo do alto contraste") << "alto_contraste"
                                                 << "fundo_principal"
                                                 << "#FFFFFF";
        // Keys are matched by case: Grafite gets the #2F9C82 of an unknown key, not the #7FD0D2
        // that grafite has above.
        QTest::newRow("chave com maiúscula é desconhecida") << "Grafite"
                                                            << "link"
                                                            << "#2F9C82";
    }

    void cor()
    {
        QFETCH(QString, chave);
        QFETCH(QString, papel);
        QFETCH(QString, esperada);
        QCOMPARE(Tema::cor(chave, papel), esperada);
    }

    void nomesEFontes()
    {
        QCOMPARE(Tema::nome(QStringLiteral("verde_agua")), QStringLiteral("Verde-água"));
        QCOMPARE(Tema::nome(QStringLiteral("terminal")), QStringLiteral("Terminal retrô (escuro)"));
        QCOMPARE(Tema::nome(QStringLiteral("claro")), QStringLiteral("claro"));
        QCOMPARE(Tema::fontes(QStringLiteral("gibi")).first(), QStringLiteral("Comic Sans MS"));
        QCOMPARE(Tema::fontes(QStringLiteral("terminal")).size(), 5);
        // An unknown key yields an empty list, where nome() hands back the key itself.
        QCOMPARE(Tema::fontes(QStringLiteral("Gibi")), QStringList());
        QCOMPARE(Tema::fontes(QStringLiteral("praia")), QStringList());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included after the class
// definition.
ORVELA_TESTE_MAIN(TesteTema)
#include "tst_tema.moc"
