/*
 * Runs the form-field checks over tables of accepted and refused texts. Each _data slot fills the
 * rows that the slot of the same name fetches, so column names and types must agree between the
 * two. The verdict on a CNPJ is asked of both Fmt, on a QString, and Cnpj, on UTF-8 bytes, and a
 * row passes only if both give the expected answer. Many rows sit at the edge of a rule: a length
 * one short or one over, a check digit off by one, blank input.
 */
#include "support/AmbienteTeste.h"

#include "ui/Cnpj.h"
#include "ui/Fmt.h"

#include <QApplication>

using Predicado = bool (*)(const QString&);
// Test columns are stored by meta-type, so the function pointer type is declared here before
// campos_data() uses it as a column.
Q_DECLARE_METATYPE(Predicado)

class TesteValidacao : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cpf_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("with dots and dash") << "529.982.247-25" << true;
        QTest::newRow("bare digits") << "52998224725" << true;
        QTest::newRow("other separators") << "529 982/247 25" << true;
        // The weighted sum for the first check digit is 1*10 + 1*2 = 12, and 120 mod 11 = 10,
        // which is written as 0. The second sum is 1*11 + 1*3 = 14, and 140 mod 11 = 8, hence 08.
        QTest::newRow("first check digit from 10") << "100.000.001-08" << true;
        QTest::newRow("wrong second digit") << "529.982.247-24" << false;
        QTest::newRow("wrong first digit") << "529.982.247-15" << false;
        QTest::newRow("ten digits") << "529.982.247-2" << false;
        QTest::newRow("twelve digits") << "529.982.247-251" << false;
        // Repeated digits satisfy the check-digit arithmetic: for all ones the first sum is 54,
        // and 540 mod 11 = 1. Only a separate rule can refuse this row and the next.
        QTest::newRow("all zeros") << "000.000.000-00" << false;
        QTest::newRow("all ones") << "111.111.111-11" << false;
        QTest::newRow("empty") << "" << false;
        // U+0665 is the Arabic-Indic five, placed where the valid number has its 5.
        // QChar::isDigit() accepts such characters, so a filter built on it would not drop this
        // one.
        QTest::newRow("non-ASCII digits are not digits") << QString::fromUtf8("529.982.247-2\u0665") << false;
    }
    void cpf()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(Fmt::cpfValido(texto), valido);
    }

    // Both CNPJ families must give the same verdict on any ASCII text.
    void cnpj_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("numeric") << "11.222.333/0001-81" << true;
        QTest::newRow("numeric, wrong digit") << "11.222.333/0001-82" << false;
        QTest::newRow("numeric, bare") << "11222333000181" << true;
        // Each character counts as its ASCII code minus 48, so A is 17 and E is 21. The first
        // weighted sum is 459, with 459 mod 11 = 8 and 11 - 8 = 3; the second is 424, with
        // remainder 6, giving 5.
        QTest::newRow("alphanumeric") << "12.ABC.345/01DE-35" << true;
        QTest::newRow("alphanumeric, lower case") << "12abc34501de35" << true;
        // Letters are allowed in the first twelve places only; the two check digits must be
        // numeric.
        QTest::newRow("letter among check digits") << "12.ABC.345/01DE-3A" << false;
        QTest::newRow("all zeros") << "00.000.000/0000-00" << false;
        QTest::newRow("thirteen characters") << "1122233300018" << false;
        QTest::newRow("fifteen characters") << "112223330001811" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The same text goes in once as UTF-16 and once as UTF-8, so a rule changed in one family
    // alone shows up as a failing row.
    void cnpj()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(Fmt::cnpjValido(texto), valido);
        QCOMPARE(Cnpj::valido(texto.toUtf8()), valido);
    }

    // The length has to be counted after the accented letter is dropped: the first row holds 15
    // letters and digits with its É and 14 without. In UTF-8 that É takes two bytes, and the byte
    // version must drop both.
    void cnpjComAcentos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("normalizado");
        QTest::addColumn<QByteArray>("bytes");
        // Both drop accented letters, so these numbers are read without them.
        QTest::newRow("accented letter dropped")
            << QString::fromUtf8("12.ABC.345/01DÉE-35") << "12ABC34501DE35" << QByteArray("12ABC34501DE35");
        QTest::newRow("lower-case accented")
            << QString::fromUtf8("ç12abc34501de35") << "12ABC34501DE35" << QByteArray("12ABC34501DE35");
    }
    void cnpjComAcentos()
    {
        QFETCH(QString, texto);
        QFETCH(QString, normalizado);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Fmt::normalizarCnpj(texto), normalizado);
        QCOMPARE(Cnpj::normalizar(texto.toUtf8()), bytes);
        QVERIFY(Fmt::cnpjValido(texto));
        QVERIFY(Cnpj::valido(texto.toUtf8()));
    }

    void cnpjFormatar_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArray>("esperado");
        QTest::newRow("alphanumeric, lower case")
            << QByteArray("12abc34501de35") << QByteArray("12.ABC.345/01DE-35");
        QTest::newRow("already laid out")
            << QByteArray("11.222.333/0001-81") << QByteArray("11.222.333/0001-81");
        // Formatting depends on the length and not on the check digits: a wrong number of 14
        // characters still gets its punctuation.
        QTest::newRow("wrong digits still laid out")
            << QByteArray("11222333000182") << QByteArray("11.222.333/0001-82");
        // Any other length comes back normalised but without a layout, so even the dot that was
        // typed is gone.
        QTest::newRow("short") << QByteArray("12.345") << QByteArray("12345");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void cnpjFormatar()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArray, esperado);
        QCOMPARE(Cnpj::formatar(texto), esperado);
    }

    // The other field checks: council registration, state, e-mail, date.
    void campos_data()
    {
        QTest::addColumn<Predicado>("predicado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // Blank input is judged per field: the council registration and the e-mail are optional
        // and accept an empty text, while the state and the date refuse it.
        QTest::newRow("crp empty is optional") << &Fmt::crpValido << "" << true;
        QTest::newRow("crp blank") << &Fmt::crpValido << "   " << true;
        QTest::newRow("crp 06/1234") << &Fmt::crpValido << "06/1234" << true;
        QTest::newRow("crp 24/1234567") << &Fmt::crpValido << "24/1234567" << true;
        QTest::newRow("crp trimmed") << &Fmt::crpValido << " 06/123456 " << true;
        // Regions run from 01 to 24 and need both digits, so 00, 25 and a bare 6 all fail.
        QTest::newRow("crp region 00") << &Fmt::crpValido << "00/1234" << false;
        QTest::newRow("crp region 25") << &Fmt::crpValido << "25/1234" << false;
        QTest::newRow("crp one-digit region") << &Fmt::crpValido << "6/1234" << false;
        // The number after the slash takes 4 to 7 digits; this row and the next lie just outside
        // that range.
        QTest::newRow("crp three digits") << &Fmt::crpValido << "06/123" << false;
        QTest::newRow("crp eight digits") << &Fmt::crpValido << "06/12345678" << false;
        QTest::newRow("uf lower case") << &Fmt::ufValida << "sp" << true;
        QTest::newRow("uf upper case") << &Fmt::ufValida << "SP" << true;
        // A text that starts with the two-letter code may go on with the state's name, but the
        // name alone is refused.
        QTest::newRow("uf with the state name")
            << &Fmt::ufValida << QString::fromUtf8("SP - São Paulo") << true;
        QTest::newRow("uf state name only") << &Fmt::ufValida << QString::fromUtf8("São Paulo") << false;
        QTest::newRow("uf one letter") << &Fmt::ufValida << "S" << false;
        QTest::newRow("uf unknown") << &Fmt::ufValida << "XX" << false;
        QTest::newRow("uf empty") << &Fmt::ufValida << "" << false;
        QTest::newRow("email empty is optional") << &Fmt::emailValido << "" << true;
        QTest::newRow("email plain") << &Fmt::emailValido << "ana.silva+agenda@clinica-x.com.br" << true;
        // The e-mail is checked as typed: a trailing blank makes it invalid, whereas the
        // registration above is trimmed first.
        QTest::newRow("email trailing blank") << &Fmt::emailValido << "ana@clinica.com.br " << false;
        QTest::newRow("email one-letter top level") << &Fmt::emailValido << "ana@clinica.b" << false;
        QTest::newRow("email without at") << &Fmt::emailValido << "ana.clinica.com" << false;
        QTest::newRow("email accented")
            << &Fmt::emailValido << QString::fromUtf8("joão@clinica.com") << false;
        QTest::newRow("date leap 2024") << &Fmt::dataValida << "29/02/2024" << true;
        QTest::newRow("date 29/02/2023") << &Fmt::dataValida << "29/02/2023" << false;
        QTest::newRow("date iso layout") << &Fmt::dataValida << "2024-02-29" << false;
        QTest::newRow("date incomplete mask") << &Fmt::dataValida << "12/0_/____" << false;
        QTest::newRow("date empty") << &Fmt::dataValida << "" << false;
    }
    void campos()
    {
        QFETCH(Predicado, predicado);
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(predicado(texto), valido);
    }

    // The two failure texts separate shape from value: 32/01 has the DD/MM shape but names no real
    // day, while 1/05 already fails on the shape. With no year to check against, 29/02 is
    // accepted.
    void diaMes_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("mensagem");
        const QString invalida = QStringLiteral("Data inválida. Verifique o dia ou mês");
        const QString formato = QStringLiteral("Formato inválido. Use DD/MM (ex.: 31/12)");
        QTest::newRow("leap day") << "29/02" << true << "Data válida: 29/02";
        QTest::newRow("31/12") << "31/12" << true << "Data válida: 31/12";
        QTest::newRow("32/01") << "32/01" << false << invalida;
        QTest::newRow("31/04") << "31/04" << false << invalida;
        QTest::newRow("00/05") << "00/05" << false << invalida;
        QTest::newRow("one-digit day") << "1/05" << false << formato;
        QTest::newRow("dash") << "01-05" << false << formato;
        QTest::newRow("with year") << "01/05/2024" << false << formato;
        QTest::newRow("empty") << "" << false << formato;
    }
    void diaMes()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QFETCH(QString, mensagem);
        QString recebida;
        QCOMPARE(Fmt::diaMesValido(texto, &recebida), valido);
        QCOMPARE(recebida, mensagem);
        // The message pointer is optional, and leaving it out must not change the verdict.
        QCOMPARE(Fmt::diaMesValido(texto), valido);
    }
};

ORVELA_TESTE_MAIN(TesteValidacao)
#include "tst_validacao.moc"
