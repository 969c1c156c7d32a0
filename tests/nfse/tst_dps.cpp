/*
 * Checks the text that the NfseCore functions build from a Dps, the small string helpers, and the
 * validators for CPF and CNPJ numbers. Apart from auxiliares and exemploCompleto the tests are
 * table-driven: a _data slot fills named rows, and Qt Test runs the slot of the same name once per
 * row. The Dps tests start from exemplo(), let the row's AjusteDps alter some fields, and look at
 * what idDps or infDps returns. The record is built anew for each row, so no change carries over
 * to the next.
 */
#include "support/AmbienteTeste.h"
#include "support/DpsTeste.h"

#include "nfse/NfseDps.h"

#include <QApplication>

using namespace NfseCore;

using Verificador = bool (*)(const std::string&);
// Lets a function pointer travel through a QVariant, which is how addColumn and QFETCH carry it in
// the documento rows. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Verificador)

namespace {

// A provider with a CNPJ in the Simples Nacional as ME/EPP, a patient with a
// CPF and no optional field: the shape of the worked example.
Dps exemplo()
{
    Dps d = DpsTeste::valida();
    d.opSimpNac = "3";
    d.regApTribSN = "1";
    d.pTotTribSN = "6.00";
    // The exact text in exemploCompleto has no cNBS element, so the field is emptied here; rows
    // that need it set it again.
    d.cNBS.clear();
    return d;
}

// Decodes UTF-8 into a QString so that a failed QCOMPARE prints both texts. The whole length of
// the string is converted, so a NUL byte left inside would still count as a difference.
QString texto(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

class TesteDps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elemento_data()
    {
        // The cells below are spelled as std::string because the type streamed must match the
        // column: QTest turns a bare literal into a QString.
        QTest::addColumn<std::string>("valor");
        QTest::addColumn<std::string>("escrito");
        QTest::newRow("plain") << std::string("abc") << std::string("<x>abc</x>");
        QTest::newRow("trimmed") << std::string(" \t abc \r\n") << std::string("<x>abc</x>");
        QTest::newRow("empty gives a pair") << std::string() << std::string("<x></x>");
        QTest::newRow("spaces only") << std::string("   ") << std::string("<x></x>");
        // The ampersand must be escaped before the angle brackets or in the same pass; otherwise
        // the & of &lt; would be escaped again and give &amp;lt;.
        QTest::newRow("markup escaped") << std::string("A&B <x>") << std::string("<x>A&amp;B &lt;x&gt;</x>");
        // An XML parser turns a raw carriage return into a line feed, so it is written as a
        // character reference to survive reading. Line feed and tab need no such care in element
        // content.
        QTest::newRow("carriage return inside") << std::string("a\rb") << std::string("<x>a&#xD;b</x>");
        QTest::newRow("line feed and tab kept") << std::string("a\nb\tc") << std::string("<x>a\nb\tc</x>");
        QTest::newRow("quotes kept") << std::string("\"a\" 'b'") << std::string("<x>\"a\" 'b'</x>");
        QTest::newRow("accents untouched") << std::string("Conceição") << std::string("<x>Conceição</x>");
        // The two bytes C2 A0 must survive at the edge of the value, where trimming works. The
        // literal is split because a hex escape swallows each hex digit after it, and "a" is one.
        QTest::newRow("no-break space is not white space") << std::string("\xC2\xA0"
                                                                          "a")
                                                           << std::string("<x>\xC2\xA0"
                                                                          "a</x>");
        // Both characters count as white space at the ends, yet XML 1.0 does not allow them in a
        // document, so the one between a and b is dropped as well.
        QTest::newRow("vertical tab and form feed trimmed, not kept inside")
            << std::string("\va\fb\v") << std::string("<x>ab</x>");
        // The explicit length of 11 covers the ten bytes written, ã being two of them, plus the
        // closing NUL of the literal, which must vanish too.
        QTest::newRow("control bytes dropped") << std::string("Jo\x01\x02\x1f\x0e"
                                                              "ão\x08",
            11) << std::string("<x>João</x>");
        // Without the length of 3 the std::string would end at the NUL, and the row would test a
        // plain "a".
        QTest::newRow("nul byte dropped") << std::string("a\0b", 3) << std::string("<x>ab</x>");
        // Fixes the order of the cleaning: control bytes go first, then spaces. Trimming first
        // would stop at \x01 and \x02 and leave " a " once they were removed.
        QTest::newRow("control bytes before spaces")
            << std::string("\x01 a \x02", 5) << std::string("<x>a</x>");
        // Byte 7F lies outside the range dropped above, and XML 1.0 allows it.
        QTest::newRow("delete kept") << std::string("a\x7f") << std::string("<x>a\x7f</x>");
    }
    void elemento()
    {
        QFETCH(std::string, valor);
        QFETCH(std::string, escrito);
        // The qualifier is needed: inside the class, a bare elemento would name this slot and hide
        // the function under test.
        QCOMPARE(texto(NfseCore::elemento("x", valor)), texto(escrito));
    }

    void auxiliares()
    {
        QCOMPARE(aparar(" \t\n\v\f\rab c\r\n\v "), std::string("ab c"));
        // The last two bytes are the UTF-8 form of an Arabic-Indic five. It is a digit in Unicode,
        // but just ASCII 0 to 9 may pass.
        QCOMPARE(soDigitos("a1.2-3/ 4\xD9\xA5"), std::string("1234"));
        QCOMPARE(zerosAEsquerda("42", 5), std::string("00042"));
        // The width is a minimum: a text already longer comes back whole, not cut to its last five
        // digits.
        QCOMPARE(zerosAEsquerda("123456", 5), std::string("123456"));
        QCOMPARE(zerosAEsquerda("", 3), std::string("000"));
    }

    void idDps_data()
    {
        QTest::addColumn<AjusteDps>("ajuste");
        QTest::addColumn<std::string>("id");
        // The identifier has fixed widths: "DPS", 7 digits of municipality, 1 for the document
        // type, 14 of document, 5 of series and 15 of number, 45 characters in all. Series 1
        // becomes 00001 and number 42 is padded to 15 digits.
        QTest::newRow("CNPJ provider") << AjusteDps([](Dps&) {})
                                       << std::string("DPS"
                                                      "3550308"
                                                      "2"
                                                      "11222333000181"
                                                      "00001"
                                                      "000000000000042");
        // A CPF has 11 digits and the slot holds 14, hence the three zeros in front. The type
        // digit changes from 2 to 1 as well.
        QTest::newRow("CPF provider gets three zeros") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "CPF";
            d.docPrestador = "529.982.247-25";
        })
                                                       << std::string("DPS"
                                                                      "3550308"
                                                                      "1"
                                                                      "00052998224725"
                                                                      "00001"
                                                                      "000000000000042");
        // The type is compared exactly, and what is not "CPF" takes type digit 2. The 11 digits
        // are still padded to 14, so the length of the identifier holds.
        QTest::newRow("lower-case cpf is not CPF") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "cpf";
            d.docPrestador = "52998224725";
        })
                                                   << std::string("DPS"
                                                                  "3550308"
                                                                  "2"
                                                                  "00052998224725"
                                                                  "00001"
                                                                  "000000000000042");
        // Punctuation is removed before padding: "1.234" becomes 1234 and then gets eleven zeros.
        // The series comes in already padded and must not grow.
        QTest::newRow("punctuation dropped") << AjusteDps([](Dps& d) {
            d.cLocEmi = "35.503-08";
            d.docPrestador = "11.222.333/0001-81";
            d.serie = "00003";
            d.nDPS = "1.234";
        })
                                             << std::string("DPS"
                                                            "3550308"
                                                            "2"
                                                            "11222333000181"
                                                            "00003"
                                                            "000000000001234");
        // Sixteen digits in a slot of fifteen make an identifier of 46 characters. Cutting the
        // number could give two documents the same identifier.
        QTest::newRow("over-long number is not cut") << AjusteDps([](Dps& d) { d.nDPS = "1234567890123456"; })
                                                     << std::string("DPS"
                                                                    "3550308"
                                                                    "2"
                                                                    "11222333000181"
                                                                    "00001"
                                                                    "1234567890123456");
    }
    void idDps()
    {
        QFETCH(AjusteDps, ajuste);
        QFETCH(std::string, id);
        Dps d = exemplo();
        ajuste(d);
        QCOMPARE(texto(NfseCore::idDps(d)), texto(id));
    }

    void exemploCompleto()
    {
        // The whole text is compared, so the order of the elements and the lack of white space
        // between them are part of the expectation. A new element that infDps writes by default
        // has to be added here too.
        const std::string esperado
            = "<tpAmb>2</tpAmb><dhEmi>2026-01-15T10:00:00-03:00</dhEmi><verAplic>Orvela "
              "0.3.0</verAplic><serie>1</serie>"
              "<nDPS>42</nDPS><dCompet>2026-01-15</dCompet><tpEmit>1</tpEmit><cLocEmi>3550308</cLocEmi>"
              "<prest><CNPJ>11222333000181</CNPJ><regTrib><opSimpNac>3</opSimpNac><regApTribSN>1</"
              "regApTribSN>"
              "<regEspTrib>0</regEspTrib></regTrib></prest><toma><CPF>52998224725</CPF><xNome>Maria</xNome></"
              "toma>"
              "<serv><locPrest><cLocPrestacao>3550308</cLocPrestacao></locPrest><cServ><cTribNac>041601</"
              "cTribNac>"
              "<xDescServ>Sessão</xDescServ></cServ></serv><valores><vServPrest><vServ>150.00</vServ></"
              "vServPrest>"
              "<trib><tribMun><tribISSQN>1</tribISSQN><tpRetISSQN>1</tpRetISSQN></"
              "tribMun><tribFed><piscofins>"
              "<CST>00</CST><tpRetPisCofins>0</tpRetPisCofins></piscofins></tribFed><totTrib><pTotTribSN>6.00"
              "</pTotTribSN></totTrib></trib></valores>";
        // No adjustment is applied, so a failure here points at infDps or at the base record, not
        // at a row.
        QCOMPARE(texto(infDps(exemplo())), texto(esperado));
    }

    // What each field does to the content: the fragments that must appear
    // and those that must not.
    void conteudo_data()
    {
        QTest::addColumn<AjusteDps>("ajuste");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        // The record still carries regApTribSN "1" and pTotTribSN "6.00" from exemplo(), and both
        // must disappear: opSimpNac decides whether they are written, not whether they are filled.
        // indTotTrib takes the place of the percentage.
        QTest::newRow("defaults, situation 1")
            << AjusteDps([](Dps& d) {
                   d.opSimpNac = "1";
                   // The name stays filled, so this shows that an empty document alone removes the
                   // whole toma group.
                   d.docTomador.clear();
               })
            << QStringList { "<regTrib><opSimpNac>1</opSimpNac><regEspTrib>0</regEspTrib></regTrib>",
                   "</tribMun><tribFed><piscofins><CST>00</CST>",
                   "<totTrib><indTotTrib>0</indTotTrib></totTrib>" }
            << QStringList { "<IM>", "<fone>", "<email>", "<cNBS>", "<pAliq>", "<subst>", "<toma>",
                   "<IBSCBS>", "regApTribSN", "pTotTribSN" };
        // The fragments span neighbouring elements to pin the order. Outer spaces of IM are
        // trimmed, while the space inside the phone number stays.
        QTest::newRow("optional fields in their places")
            << AjusteDps([](Dps& d) {
                   d.IM = " 123 ";
                   d.fone = "11 99999-0000";
                   d.email = "a@b.com";
                   d.cNBS = "123019800";
                   d.pAliq = "2.00";
               })
            << QStringList { "<CNPJ>11222333000181</CNPJ><IM>123</IM><fone>11 "
                             "99999-0000</fone><email>a@b.com</email><regTrib>",
                   "<xDescServ>Sessão</xDescServ><cNBS>123019800</cNBS></cServ>",
                   "<tpRetISSQN>1</tpRetISSQN><pAliq>2.00</pAliq></tribMun>" }
            << QStringList {};
        // Whether an optional field is empty is judged after cleaning. Testing the raw value would
        // write empty pairs such as <IM></IM>.
        QTest::newRow("optional made of spaces or control bytes is left out") << AjusteDps([](Dps& d) {
            d.IM = "   ";
            d.email = "\x01\x02";
            d.cNBS = " \x03 ";
        }) << QStringList {} << QStringList { "<IM>", "<email>", "<cNBS>" };
        QTest::newRow("mandatory made of spaces is an empty pair")
            << AjusteDps([](Dps& d) { d.xDescServ = "   "; }) << QStringList { "<xDescServ></xDescServ>" }
            << QStringList {};
        // These two fall back to a value instead of an empty pair. The percentage is still written
        // because opSimpNac remains "3" from exemplo().
        QTest::newRow("empty special regime and ME/EPP total") << AjusteDps([](Dps& d) {
            d.regEspTrib.clear();
            d.pTotTribSN = "  ";
        }) << QStringList { "<regEspTrib>0</regEspTrib>", "<pTotTribSN>0.00</pTotTribSN>" }
                                                               << QStringList {};
        // The tribFed wrapper goes along with its content, so tribMun is followed directly by
        // totTrib.
        QTest::newRow("no PIS/COFINS")
            << AjusteDps([](Dps& d) { d.pisCofins = false; }) << QStringList { "</tribMun><totTrib>" }
            << QStringList { "<tribFed>" };
        // The document keeps its punctuation in the XML, whereas idDps strips it for the
        // identifier. The name goes through the same escaping as other text.
        QTest::newRow("company holder, document as typed") << AjusteDps([](Dps& d) {
            d.tipoDocTomador = "CNPJ";
            d.docTomador = "11.222.333/0001-81";
            d.nomeTomador = "Clínica & Cia";
        }) << QStringList { "<toma><CNPJ>11.222.333/0001-81</CNPJ><xNome>Clínica &amp; Cia</xNome></toma>" }
                                                           << QStringList { "<toma><CPF>" };
        QTest::newRow("holder type empty is CPF, name always written") << AjusteDps([](Dps& d) {
            d.tipoDocTomador.clear();
            d.nomeTomador.clear();
        }) << QStringList { "<toma><CPF>52998224725</CPF><xNome></xNome></toma>" }
                                                                       << QStringList {};
        // The presence of a holder is judged on the raw text, unlike the optional fields above: "
        // " is not empty, so the group is written, and trimming then leaves an empty CPF pair.
        QTest::newRow("a single space is a holder") << AjusteDps([](Dps& d) { d.docTomador = " "; })
                                                    << QStringList { "<toma><CPF></CPF>" } << QStringList {};
        // Same exact comparison as in idDps, where "cpf" gives type digit 2. The two must agree,
        // or the identifier and the prest group would name different document types.
        QTest::newRow("lower-case provider type")
            << AjusteDps([](Dps& d) { d.tipoDocPrestador = "cpf"; }) << QStringList { "<prest><CNPJ>" }
            << QStringList { "<prest><CPF>" };
        QTest::newRow("CPF provider") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "CPF";
            d.docPrestador = "529.982.247-25";
        }) << QStringList { "<prest><CPF>529.982.247-25</CPF>" }
                                      << QStringList {};
        // The fragment runs from cLocEmi to the opening of prest, which fixes the place of the
        // group. The reason text is trimmed at both ends.
        QTest::newRow("substitution after the municipality")
            << AjusteDps([](Dps& d) {
                   d.chSubstda = std::string(50, '1');
                   d.cMotivo = "99";
                   d.xMotivo = "  valor errado na nota  ";
               })
            << QStringList { "<cLocEmi>3550308</cLocEmi><subst><chSubstda>" + QString(50, '1')
                   + "</chSubstda><cMotivo>99</cMotivo><xMotivo>valor errado na "
                     "nota</xMotivo></subst><prest>" }
            << QStringList {};
        QTest::newRow("substitution without a reason text") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "01";
        }) << QStringList { "</chSubstda><cMotivo>01</cMotivo></subst>" }
                                                            << QStringList { "<xMotivo>" };
        // The group has a valores element of its own, so the fragment starts at the closing tag of
        // the outer one to prove that IBSCBS comes after it, not within it.
        QTest::newRow("IBS/CBS group at the end")
            << AjusteDps([](Dps& d) {
                   d.ibsCbs = true;
                   d.cIndOp = "030101";
               })
            << QStringList { "</valores><IBSCBS><finNFSe>0</finNFSe><cIndOp>030101</cIndOp><indDest>0</"
                             "indDest><valores><trib>"
                             "<CST>200</CST><cClassTrib>200029</cClassTrib></trib></valores></IBSCBS>" }
            << QStringList {};
        // An empty cIndOp is left out altogether, so finNFSe and indDest become neighbours.
        QTest::newRow("IBS/CBS without operation indicator")
            << AjusteDps([](Dps& d) { d.ibsCbs = true; })
            << QStringList { "<finNFSe>0</finNFSe><indDest>0</indDest>" } << QStringList { "<cIndOp>" };
    }
    void conteudo()
    {
        QFETCH(AjusteDps, ajuste);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        Dps d = exemplo();
        ajuste(d);
        const QString xml = texto(infDps(d));
        // The message carries the whole XML, because a missing fragment alone does not tell what
        // was written in its place.
        for (const QString& p : presentes)
            QVERIFY2(xml.contains(p), qPrintable(p + QStringLiteral("\n in \n") + xml));
        for (const QString& a : ausentes)
            QVERIFY2(!xml.contains(a), qPrintable(a));
        // Holds for each row: empty elements are written as a pair, not in the self-closing form.
        // Escaping turns a > in a value into &gt;, so a match could come just from the markup.
        QVERIFY(!xml.contains(QStringLiteral("/>")));
        QVERIFY(!xml.contains(QStringLiteral("> <")));
    }

    void documento_data()
    {
        QTest::addColumn<Verificador>("verificador");
        QTest::addColumn<std::string>("texto");
        QTest::addColumn<bool>("valido");
        // Passing the validator as a cell lets CPF and CNPJ rows share one slot. The typed
        // constants also make each cell match the column type.
        const Verificador cpf = &cpfValido;
        const Verificador cnpj = &cnpjValido;
        QTest::newRow("CPF formatted") << cpf << std::string("529.982.247-25") << true;
        QTest::newRow("CPF bare") << cpf << std::string("52998224725") << true;
        QTest::newRow("CPF with leading zeros") << cpf << std::string("000.000.001-91") << true;
        QTest::newRow("CPF wrong digit") << cpf << std::string("529.982.247-24") << false;
        // The check digits do work out here: the first sum is 54, and 540 mod 11 is 1, as is 650
        // mod 11 for the second. A rule of its own has to refuse repeated digits.
        QTest::newRow("CPF of eleven equal digits") << cpf << std::string("111.111.111-11") << false;
        QTest::newRow("CPF of ten digits") << cpf << std::string("5299822472") << false;
        QTest::newRow("CPF of twelve digits") << cpf << std::string("529982247250") << false;
        QTest::newRow("CPF, letters ignored") << cpf << std::string("CPF 529982247-25") << true;
        QTest::newRow("CPF, multi-byte letters ignored") << cpf << std::string("ção529982247ã25") << true;
        QTest::newRow("CPF empty") << cpf << std::string() << false;
        QTest::newRow("CNPJ formatted") << cnpj << std::string("11.222.333/0001-81") << true;
        QTest::newRow("CNPJ bare") << cnpj << std::string("11222333000181") << true;
        QTest::newRow("CNPJ wrong digit") << cnpj << std::string("11.222.333/0001-82") << false;
        // Each letter counts as its ASCII code minus 48, so A is 17. The weighted sums are 459 and
        // 424, with remainders 8 and 6 modulo 11, which give the check digits 3 and 5.
        QTest::newRow("CNPJ alphanumeric") << cnpj << std::string("12.ABC.345/01DE-35") << true;
        QTest::newRow("CNPJ alphanumeric, lower case") << cnpj << std::string("12.abc.345/01de-35") << true;
        // Letters are allowed in the first twelve places, but the last two must be digits.
        QTest::newRow("CNPJ with a letter in a check digit")
            << cnpj << std::string("12ABC34501DE3A") << false;
        // With all zeros both sums are 0 and both check digits come out as 0, so the arithmetic
        // alone would accept it.
        QTest::newRow("CNPJ of fourteen equal") << cnpj << std::string("00000000000000") << false;
        QTest::newRow("CNPJ of thirteen") << cnpj << std::string("1122233300018") << false;
        // Both bytes of the accented letter are skipped, which leaves the fourteen characters of
        // the valid number above. Turning É into E would make fifteen.
        QTest::newRow("CNPJ, accented letter dropped") << cnpj << std::string("12.ABC.345/01DÉE-35") << true;
        QTest::newRow("CNPJ empty") << cnpj << std::string() << false;
    }
    void documento()
    {
        QFETCH(Verificador, verificador);
        // This local hides the helper texto() for the rest of the slot; the name has to match the
        // column.
        QFETCH(std::string, texto);
        QFETCH(bool, valido);
        QCOMPARE(verificador(texto), valido);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file: its
// meta-object code, through which Qt Test finds the slots, must be compiled where the class is
// visible.
ORVELA_TESTE_MAIN(TesteDps)
#include "tst_dps.moc"
