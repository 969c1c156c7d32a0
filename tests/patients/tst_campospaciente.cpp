// Text rules of the patient fields: phones, nicknames, the invoice e-mail.
#include "patients/CamposPaciente.h"
#include "support/AmbienteTeste.h"

#include <QtTest>

// Table tests of the pure text functions in CamposPaciente, with no database. Each pair of slots
// shares a name: the `_data` one fills rows of input and expected result, and QtTest runs the
// other once per row. Phones are checked in both directions, reading a stored number and writing a
// foreign one. Nicknames are compared through their keys, since two of them collide exactly when
// the keys are equal.
class TesteCamposPaciente : public QObject {
    Q_OBJECT

private slots:
    void telefoneGuardado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("numero");
        QTest::newRow("brasileiro") << QStringLiteral("(11) 98765-4321") << QStringLiteral("55")
                                    << QStringLiteral("(11) 98765-4321");
        QTest::newRow("com espaço") << QStringLiteral("+351 912345678") << QStringLiteral("351")
                                    << QStringLiteral("912345678");
        // The space is what allows a code of one digit: everything before it is the code, however
        // short.
        QTest::newRow("código de um dígito")
            << QStringLiteral("+7 9123456789") << QStringLiteral("7") << QStringLiteral("9123456789");
        // With no space to mark the end of the code, three digits are taken: 351 and then
        // 912345678.
        QTest::newRow("sem espaço: três primeiros")
            << QStringLiteral("+351912345678") << QStringLiteral("351") << QStringLiteral("912345678");
        // Fewer than three digits after the plus all go to the code, and the number comes back
        // empty.
        QTest::newRow("curto") << QStringLiteral("+44") << QStringLiteral("44") << QString();
        // A code part without a single digit falls back to 55, while the number after the space is
        // still kept.
        QTest::newRow("sem dígitos no código")
            << QStringLiteral("+ab 123") << QStringLiteral("55") << QStringLiteral("123");
    }

    void telefoneGuardado()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, codigo);
        QFETCH(QString, numero);
        const CamposPaciente::Telefone t = CamposPaciente::lerTelefone(guardado);
        QCOMPARE(t.codigo, codigo);
        QCOMPARE(t.numero, numero);
    }

    void telefoneEstrangeiroSemZerosNaFrente()
    {
        // Punctuation goes first and then the leading zero: 0912-345-678 becomes 0912345678 and
        // then 912345678.
        QCOMPARE(CamposPaciente::telefoneEstrangeiro(QStringLiteral("351"), QStringLiteral("0912-345-678")),
            QStringLiteral("+351 912345678"));
        // Once its zeros are dropped nothing is left, so the result is empty rather than a lone
        // "+351".
        QCOMPARE(
            CamposPaciente::telefoneEstrangeiro(QStringLiteral("351"), QStringLiteral("000")), QString());
        // What it writes reads back the same.
        const CamposPaciente::Telefone t = CamposPaciente::lerTelefone(QStringLiteral("+351 912345678"));
        QCOMPARE(CamposPaciente::telefoneEstrangeiro(t.codigo, t.numero), QStringLiteral("+351 912345678"));
    }

    void apelidosQueColidem_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("iguais");
        QTest::newRow("caixa") << QStringLiteral("Zeca") << QStringLiteral("zECA") << true;
        QTest::newRow("acento") << QStringLiteral("José") << QStringLiteral("Jose") << true;
        QTest::newRow("cedilha") << QStringLiteral("Conceição") << QStringLiteral("conceicao") << true;
        QTest::newRow("espaços") << QStringLiteral("  Ana   Maria ") << QStringLiteral("ana maria") << true;
        // Folding covers case, accents and spacing, but a doubled letter still makes a different
        // nickname.
        QTest::newRow("diferentes") << QStringLiteral("Ana") << QStringLiteral("Anna") << false;
    }

    void apelidosQueColidem()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, iguais);
        QCOMPARE(CamposPaciente::chaveDoApelido(a) == CamposPaciente::chaveDoApelido(b), iguais);
    }

    void apelidoAsciiDobraComoOsOutros()
    {
        // Plain ASCII takes a shorter way to its key; with one accented
        // letter after it, the same text goes the long way.
        for (ushort c = 1; c < 0x80; ++c) {
            // Each character lands between "A" and "b", followed by a mixed run of spaces and a
            // tab, so case and spacing rules are exercised together with it. The "ç" folds to "c",
            // hence the key of the longer text must be the short key plus one "c".
            const QString t = QStringLiteral("A") + QChar(c) + QStringLiteral("b \t C");
            QCOMPARE(CamposPaciente::chaveDoApelido(t + QStringLiteral("ç")),
                CamposPaciente::chaveDoApelido(t) + QStringLiteral("c"));
        }
    }

    void apelidoEmBrancoNaoTemChave()
    {
        // All blank nicknames share this empty key, so comparing keys alone would call two
        // patients without a nickname equal.
        QVERIFY(CamposPaciente::chaveDoApelido(QStringLiteral("   ")).isEmpty());
    }

    void emailDaNota_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("bom") << QStringLiteral("ana@exemplo.com.br") << true;
        QTest::newRow("vazio") << QString() << false;
        QTest::newRow("sem arroba") << QStringLiteral("ana.exemplo.com") << false;
        QTest::newRow("arroba no início") << QStringLiteral("@exemplo.com") << false;
        // A dot before the at sign does not count; the domain itself needs one.
        QTest::newRow("sem ponto depois") << QStringLiteral("ana.silva@exemplo") << false;
        // The dot may not be the first character of the domain, nor the last one of the address.
        QTest::newRow("ponto logo depois") << QStringLiteral("ana@.com") << false;
        QTest::newRow("com espaço") << QStringLiteral("ana @exemplo.com") << false;
        QTest::newRow("termina em ponto") << QStringLiteral("ana@exemplo.com.") << false;
    }

    void emailDaNota()
    {
        QFETCH(QString, email);
        QFETCH(bool, aceito);
        QCOMPARE(CamposPaciente::enderecoEmailAceito(email), aceito);
    }
};

ORVELA_TESTE_MAIN(TesteCamposPaciente)
#include "tst_campospaciente.moc"
