/*
 * Checks how Pix keys are validated, how free text is cleaned, and how the copy and paste code is
 * put together. The codes are built by Pix::montarCopiaECola, or by Pix::copiaEColaDoCadastro from
 * the stored record, then taken apart by decodificar from BrCodeTeste and compared field by field.
 * Most tests are tables: a _data slot gives the rows and the slot of the same name runs once for
 * each. The tests on the stored record also depend on a new database and, where a code is
 * expected, on a fixed clock; cleanup resets the shared state between rows.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/BrCodeTeste.h"

#include "app/Relogio.h"
#include "receiving/Pix.h"

#include <QApplication>

namespace {

using namespace BrCodeTeste;

// Already in the form validarChave returns, lowercase with hyphens, so it serves both as input and
// as expected result.
const QString kUuid = QStringLiteral("123e4567-e89b-42d3-a456-426614174000");

// The longest key that still fits in a code. It is all lowercase, so validation gives it back
// unchanged, and one more letter in front makes the refused case of 78.
QString email77()
{
    return QString(65, QLatin1Char('a')) + QStringLiteral("@exemplo.com"); // 65 + 12
}

} // namespace

class TestePix : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every data row, not once per slot, and also after a failed one.
    // Without it, the time fixed by copiaEColaDoCadastro would leak into the rows and tests that
    // follow.
    void cleanup()
    {
        Relogio::liberar();
        AmbienteTeste::limparDados();
    }

    // Ties the crc helper to the known check value of CRC-16 with polynomial 0x1021 and initial
    // value 0xFFFF. The helper is used below to judge generated codes, so it needs a reference
    // that doesn't come from Pix.
    void crcDoTesteConfereComOValorPublicado() { QCOMPARE(crc("123456789"), quint16(0x29B1)); }

    void tiposDeChave_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("cpf") << 0 << "CPF"
                             << "cpf";
        QTest::newRow("cnpj") << 1 << "CNPJ"
                              << "cnpj";
        QTest::newRow("celular") << 2 << "Celular"
                                 << "celular";
        QTest::newRow("email") << 3 << "E-mail"
                               << "email";
        QTest::newRow("aleatoria") << 4 << QStringLiteral("Chave aleatória") << "aleatoria";
        // Outside 0 to 4 the two lookups differ: the name is empty, but the code falls back to
        // "cpf".
        QTest::newRow("abaixo") << -1 << ""
                                << "cpf";
        QTest::newRow("acima") << 5 << ""
                               << "cpf";
    }
    void tiposDeChave()
    {
        QFETCH(int, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, codigo);
        QCOMPARE(Pix::nomeDoTipo(tipo), nome);
        QCOMPARE(Pix::codigoDoTipo(tipo), codigo);
        // The way back is checked just for real types: -1 gives "cpf", which would return as 0.
        if (tipo >= 0 && tipo <= 4)
            QCOMPARE(int(Pix::tipoDoCodigo(codigo)), tipo);
    }

    void codigoDesconhecidoEhCpf_data()
    {
        QTest::addColumn<QString>("codigo");
        // The match is exact. Uppercase, an empty string or a leading space is not normalised, and
        // ends as CPF like an unknown word.
        QTest::newRow("maiusculas") << "CNPJ";
        QTest::newRow("vazio") << "";
        QTest::newRow("outro") << "telefone";
        QTest::newRow("com espaço") << " email";
    }
    void codigoDesconhecidoEhCpf()
    {
        QFETCH(QString, codigo);
        QCOMPARE(Pix::tipoDoCodigo(codigo), Pix::Cpf);
    }

    void validarChave_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QString>("esperada"); // empty: refused
        QTest::addColumn<QString>("mensagem");

        // These are compared in full, so a change of wording in Pix has to be made here too.
        const QString cpf = QStringLiteral("CPF inválido. Confira os 11 números.");
        const QString cnpj = QStringLiteral("CNPJ inválido. Confira os 14 caracteres.");
        const QString cel
            = QStringLiteral("Celular inválido. Use DDD + número com o 9 (ex.: (49) 99999-0000).");
        const QString email = QStringLiteral("E-mail inválido.");
        const QString aleat = QStringLiteral("Chave aleatória inválida. Ela tem 36 caracteres, no formato "
                                             "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx (copie do app do banco).");

        // Dots, hyphens, blanks and emoji are dropped before the digits are checked, and the
        // result is the bare number. For 529982247 the weighted sums are 295 and 347; they leave 9
        // and 6 when divided by 11, and 11 minus each gives the check digits 2 and 5.
        QTest::newRow("cpf com pontos") << 0 << "529.982.247-25"
                                        << "52998224725"
                                        << "";
        QTest::newRow("cpf com brancos e emoji")
            << 0 << QStringLiteral("  529 982 247 25 😀 ") << "52998224725"
            << "";
        QTest::newRow("cpf dígito errado") << 0 << "529.982.247-26"
                                           << "" << cpf;
        // Equal digits satisfy the check digit arithmetic (the sums 54 and 65 both leave 10, which
        // gives 1 and 1), so they need a rule of their own.
        QTest::newRow("cpf iguais") << 0 << "111.111.111-11"
                                    << "" << cpf;
        // A valid CPF with one digit more: the input must be refused, not cut to 11.
        QTest::newRow("cpf de 12 dígitos") << 0 << "529982247250"
                                           << "" << cpf;
        QTest::newRow("cpf de mil caracteres") << 0 << QString(1000, QLatin1Char('5')) << "" << cpf;
        // The same valid number in Arabic-Indic digits. QChar::isDigit accepts these, so a filter
        // built on it would let them through; a key takes ASCII digits.
        QTest::newRow("cpf com algarismos não ascii") << 0 << QStringLiteral("٥٢٩٩٨٢٢٤٧٢٥") << "" << cpf;

        QTest::newRow("cnpj numérico") << 1 << "11.222.333/0001-81"
                                       << "11222333000181"
                                       << "";
        // Letters are raised to uppercase and count as their ASCII code minus 48, so A is 17. For
        // 12ABC34501DE the sums are 459 and 424, which leave 8 and 6 and give the check digits 3
        // and 5.
        QTest::newRow("cnpj alfanumérico minúsculo") << 1 << " 12.abc.345/01de-35 "
                                                     << "12ABC34501DE35"
                                                     << "";
        QTest::newRow("cnpj com emoji") << 1 << QStringLiteral("12ABC🎉34501DE35") << "12ABC34501DE35"
                                        << "";
        QTest::newRow("cnpj dígito errado") << 1 << "11.222.333/0001-82"
                                            << "" << cnpj;
        // All zeros also pass the arithmetic, since a sum of 0 gives the check digits 00.
        QTest::newRow("cnpj iguais") << 1 << "00000000000000"
                                     << "" << cnpj;
        // Letters are accepted in the first 12 places but not in the two check digits.
        QTest::newRow("cnpj letra nos verificadores") << 1 << "12ABC34501DE3A"
                                                      << "" << cnpj;
        QTest::newRow("cnpj de mil caracteres") << 1 << QString(1000, QLatin1Char('A')) << "" << cnpj;

        // Both forms, 13 digits with the country code and 11 without it, end as the same key with
        // +55 in front.
        QTest::newRow("celular com país") << 2 << "+55 (11) 90000-0000"
                                          << "+5511900000000"
                                          << "";
        QTest::newRow("celular sem país") << 2 << "(11) 90000-0000"
                                          << "+5511900000000"
                                          << "";
        // The area code is not looked up: even 00 goes through.
        QTest::newRow("celular qualquer ddd") << 2 << "00 91234 5678"
                                              << "+5500912345678"
                                              << "";
        // The three short refusals each break a different rule: 10 digits here, then 11 digits
        // whose third is 8 rather than 9, then 13 digits that start with 44 instead of 55.
        QTest::newRow("celular fixo") << 2 << "(11) 3000-0000"
                                      << "" << cel;
        QTest::newRow("celular sem o 9") << 2 << "11 80000 0000"
                                         << "" << cel;
        QTest::newRow("celular 13 sem 55") << 2 << "4411900000000"
                                           << "" << cel;
        QTest::newRow("celular de mil dígitos") << 2 << QString(1000, QLatin1Char('9')) << "" << cel;

        // Outer blanks go and the whole address becomes lowercase, so two spellings of one address
        // give one key.
        QTest::newRow("email maiúsculo") << 3 << "  Ana.Souza@Exemplo.COM "
                                         << "ana.souza@exemplo.com"
                                         << "";
        QTest::newRow("email de 77") << 3 << email77() << email77() << "";
        QTest::newRow("email de 78") << 3 << QStringLiteral("a") + email77() << "" << email;
        // Unlike in a CPF, a blank or an emoji inside an e-mail is not dropped, because that would
        // turn it into a different address.
        QTest::newRow("email com espaço dentro") << 3 << "ana souza@exemplo.com"
                                                 << "" << email;
        QTest::newRow("email com emoji") << 3 << QStringLiteral("ana😀@exemplo.com") << "" << email;
        QTest::newRow("email sem domínio") << 3 << "ana@"
                                           << "" << email;
        QTest::newRow("email de mil caracteres") << 3 << QString(990, QLatin1Char('a')) + "@exemplo.com"
                                                 << "" << email;

        QTest::newRow("aleatória maiúscula") << 4 << kUuid.toUpper() << kUuid << "";
        QTest::newRow("aleatória com brancos em volta") << 4 << "\t" + kUuid + "  " << kUuid << "";
        // The edits below work on a copy, since remove and replace change the string in place and
        // kUuid is shared. Hyphens are required and not put back.
        QTest::newRow("aleatória sem hífens") << 4 << QString(kUuid).remove(QLatin1Char('-')) << "" << aleat;
        // Index 8 is the first hyphen. The length stays 36, so it is the format that refuses this
        // key, not its size.
        QTest::newRow("aleatória com espaço dentro") << 4 << QString(kUuid).replace(8, 1, " ") << "" << aleat;
        // Again 36 characters with the hyphens in place; the g alone makes it invalid.
        QTest::newRow("aleatória com letra fora do hexa")
            << 4 << QString(kUuid).replace(0, 1, "g") << "" << aleat;
        QTest::newRow("aleatória com emoji") << 4 << kUuid + QStringLiteral("😀") << "" << aleat;

        QTest::newRow("tipo desconhecido") << 5 << "qualquer"
                                           << ""
                                           << "Tipo de chave desconhecido.";
        // The key is a valid CPF, so this shows that an unknown type is refused here and does not
        // fall back to CPF as codigoDoTipo does.
        QTest::newRow("tipo negativo") << -1 << "529.982.247-25"
                                       << ""
                                       << "Tipo de chave desconhecido.";
    }
    void validarChave()
    {
        QFETCH(int, tipo);
        QFETCH(QString, digitada);
        QFETCH(QString, esperada);
        QFETCH(QString, mensagem);
        // A marker that tells an untouched message from an emptied one: validarChave may write to
        // it on refusal, and must leave it alone when the key is accepted.
        QString recebida = QStringLiteral("intocada");
        QCOMPARE(Pix::validarChave(tipo, digitada, &recebida), esperada);
        // An empty result is the sign of refusal, so the expected message is picked by it. For
        // accepted rows the mensagem column is not compared.
        QCOMPARE(recebida, esperada.isEmpty() ? mensagem : QStringLiteral("intocada"));
    }

    void limparTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("esperado");
        // Accented letters become their base letter. The apostrophe disappears without leaving a
        // space, so d'Oeste becomes dOeste.
        QTest::newRow("acentos e apóstrofo")
            << QStringLiteral("Santa Bárbara d'Oeste") << 30 << "Santa Barbara dOeste";
        // Dropping the & leaves two spaces side by side, so blanks have to be collapsed after the
        // symbols are removed.
        QTest::newRow("pontuação") << "Dra. Zaz & Cia." << 25 << "Dra Zaz Cia";
        QTest::newRow("30 letras") << QString(30, QLatin1Char('x')) << 25 << QString(25, QLatin1Char('x'));
        // The limit counts cleaned characters: "Sao Jose dos Ca" is exactly 15.
        QTest::newRow("cidade cortada") << QStringLiteral("São José dos Campos") << 15 << "Sao Jose dos Ca";
        // The cut at 15 falls just after the space, which is then trimmed, leaving 14. Trimming
        // before the cut alone would keep a space at the end.
        QTest::newRow("corte num espaço") << "Abcdefghijklmn opq" << 15 << "Abcdefghijklmn";
        QTest::newRow("brancos simplificados") << "  Ana    Maria  " << 25 << "Ana Maria";
        QTest::newRow("só símbolos") << QStringLiteral("★ — !!! ☺") << 25 << "";
        QTest::newRow("emoji em volta") << QStringLiteral("😀 Ana 🎉") << 25 << "Ana";
        // Ł, Æ and ø have no decomposition into an ASCII letter plus an accent, so they are lost,
        // while ó and ź keep their base letter.
        QTest::newRow("letras sem base ascii") << QStringLiteral("Łódź Ærø") << 25 << "odz r";
        QTest::newRow("cedilha e til") << QStringLiteral("Conceição") << 25 << "Conceicao";
    }
    void limparTexto()
    {
        QFETCH(QString, texto);
        QFETCH(int, maximo);
        QFETCH(QString, esperado);
        QCOMPARE(Pix::limparTexto(texto, maximo), esperado);
    }

    void campoETxid()
    {
        // A field is its id, the length of the value in two digits, and the value: 00 + 02 + 01.
        QCOMPARE(Pix::campo(QStringLiteral("00"), QStringLiteral("01")), QStringLiteral("000201"));
        QCOMPARE(Pix::campo(QStringLiteral("59"), QString()), QStringLiteral("5900"));
        // 99 is the largest length two digits can hold. With 100 the whole field comes back empty,
        // instead of a length that would shift everything after it.
        const QString v99(99, QLatin1Char('v'));
        QCOMPARE(Pix::campo(QStringLiteral("26"), v99), QStringLiteral("2699") + v99);
        QCOMPARE(Pix::campo(QStringLiteral("26"), v99 + 'v'), QString());

        // P, the patient in at least six digits, M, the year in four and the month in two.
        QCOMPARE(Pix::txid(42, 2026, 5), QStringLiteral("P000042M202605"));
        QCOMPARE(Pix::txid(0, 2026, 12), QStringLiteral("P000000M202612"));
        // Padding sets a minimum width and cuts nothing: a seven digit patient keeps every digit,
        // and year 987 becomes 0987.
        QCOMPARE(Pix::txid(1234567, 987, 1), QStringLiteral("P1234567M098701"));
    }

    void copiaECola_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("txid");
        QTest::addColumn<QString>("valor"); // "<ausente>": no field 54
        QTest::addColumn<QString>("nomeEsperado");
        QTest::addColumn<QString>("cidadeEsperada");
        QTest::addColumn<QString>("txidEsperado");

        const QString cpf = QStringLiteral("52998224725");
        const QString ausente = QStringLiteral("<ausente>");
        // Amounts come in as whole centavos and go out with a dot and two decimals, so 1 becomes
        // 0.01 and 5 becomes 0.05, not 0.5.
        QTest::newRow("1 centavo") << cpf << "Ana"
                                   << "Chapeco" << qint64(1) << "P000042M202605"
                                   << "0.01"
                                   << "Ana"
                                   << "Chapeco"
                                   << "P000042M202605";
        QTest::newRow("5 centavos") << cpf << "Ana"
                                    << "Chapeco" << qint64(5) << "x"
                                    << "0.05"
                                    << "Ana"
                                    << "Chapeco"
                                    << "x";
        QTest::newRow("1 real") << cpf << "Ana"
                                << "Chapeco" << qint64(100) << "x"
                                << "1.00"
                                << "Ana"
                                << "Chapeco"
                                << "x";
        QTest::newRow("milhões sem separador") << cpf << "Ana"
                                               << "Chapeco" << qint64(123456789) << "x"
                                               << "1234567.89"
                                               << "Ana"
                                               << "Chapeco"
                                               << "x";
        // Without a positive amount field 54 is left out, yet there is still a code.
        // copiaEColaDoCadastro is stricter and gives no code for the same amounts.
        QTest::newRow("valor zero") << cpf << "Ana"
                                    << "Chapeco" << qint64(0) << "x" << ausente << "Ana"
                                    << "Chapeco"
                                    << "x";
        QTest::newRow("valor negativo") << cpf << "Ana"
                                        << "Chapeco" << qint64(-150) << "x" << ausente << "Ana"
                                        << "Chapeco"
                                        << "x";
        // The name stops at 25 characters and the city, further down, at 15, the same cuts shown
        // in limparTexto.
        QTest::newRow("nome de 30 letras")
            << cpf << QString(30, QLatin1Char('N')) << "Chapeco" << qint64(150) << "x"
            << "1.50" << QString(25, QLatin1Char('N')) << "Chapeco"
            << "x";
        QTest::newRow("nome com pontuação") << cpf << "Dra. Zaz & Cia."
                                            << "Chapeco" << qint64(150) << "x"
                                            << "1.50"
                                            << "Dra Zaz Cia"
                                            << "Chapeco"
                                            << "x";
        // Nothing survives the cleaning, so a fixed word takes the place of the name. The fallback
        // has to be chosen after cleaning, since the original text is not empty. The city does the
        // same with BRASIL.
        QTest::newRow("nome de símbolos") << cpf << QStringLiteral("★☺ 🎉") << "Chapeco" << qint64(150) << "x"
                                          << "1.50"
                                          << "RECEBEDOR"
                                          << "Chapeco"
                                          << "x";
        QTest::newRow("cidade longa")
            << cpf << "Ana" << QStringLiteral("São José dos Campos") << qint64(150) << "x"
            << "1.50"
            << "Ana"
            << "Sao Jose dos Ca"
            << "x";
        QTest::newRow("cidade de emoji")
            << cpf << "Ana" << QStringLiteral("🏙️🌆") << qint64(150) << "x"
            << "1.50"
            << "Ana"
            << "BRASIL"
            << "x";
        QTest::newRow("nome e cidade vazios") << cpf << ""
                                              << "" << qint64(150) << "x"
                                              << "1.50"
                                              << "RECEBEDOR"
                                              << "BRASIL"
                                              << "x";
        // The identifier keeps its letters and digits and loses the punctuation between them.
        QTest::newRow("identificador com pontuação") << cpf << "Ana"
                                                     << "Chapeco" << qint64(150) << "abc-123/x"
                                                     << "1.50"
                                                     << "Ana"
                                                     << "Chapeco"
                                                     << "abc123x";
        QTest::newRow("identificador de 40 letras")
            << cpf << "Ana"
            << "Chapeco" << qint64(150) << QString(40, QLatin1Char('t')) << "1.50"
            << "Ana"
            << "Chapeco" << QString(25, QLatin1Char('t'));
        // Punctuation alone cleans down to nothing and is treated like an empty identifier: ***
        // goes into the code.
        QTest::newRow("identificador só pontuação") << cpf << "Ana"
                                                    << "Chapeco" << qint64(150) << "-/.-"
                                                    << "1.50"
                                                    << "Ana"
                                                    << "Chapeco"
                                                    << "***";
        QTest::newRow("identificador vazio") << cpf << "Ana"
                                             << "Chapeco" << qint64(150) << ""
                                             << "1.50"
                                             << "Ana"
                                             << "Chapeco"
                                             << "***";
        // The tightest fit. Inside field 26, the 14 characters of br.gov.bcb.pix take 4 + 14 = 18
        // and the key takes 4 + 77 = 81, which adds up to exactly 99.
        QTest::newRow("chave e-mail de 77") << email77() << "Ana"
                                            << "Chapeco" << qint64(150) << "x"
                                            << "1.50"
                                            << "Ana"
                                            << "Chapeco"
                                            << "x";
        QTest::newRow("chave aleatória") << kUuid << "Ana"
                                         << "Chapeco" << qint64(150) << "x"
                                         << "1.50"
                                         << "Ana"
                                         << "Chapeco"
                                         << "x";
        // The key is written as given: the + survives, though cleaning a name or an identifier
        // would drop such a sign.
        QTest::newRow("chave celular") << "+5511900000000"
                                       << "Ana"
                                       << "Chapeco" << qint64(150) << "x"
                                       << "1.50"
                                       << "Ana"
                                       << "Chapeco"
                                       << "x";
    }
    void copiaECola()
    {
        QFETCH(QString, chave);
        QFETCH(QString, nome);
        QFETCH(QString, cidade);
        QFETCH(qint64, centavos);
        QFETCH(QString, txid);
        QFETCH(QString, valor);
        QFETCH(QString, nomeEsperado);
        QFETCH(QString, cidadeEsperada);
        QFETCH(QString, txidEsperado);

        const QString texto = Pix::montarCopiaECola(chave, nome, cidade, centavos, txid);
        Codigo c;
        QString porque;
        // The code itself is added to the failure message, since the later comparisons mean
        // nothing if it can't be split into fields.
        QVERIFY2(decodificar(texto, &c, &porque), qPrintable(porque + ": " + texto));

        // The full list in order, so an extra, repeated or misplaced field fails as much as a
        // missing one.
        QStringList ordem { "00", "26", "52", "53", "54", "58", "59", "60", "62", "63" };
        if (valor == QLatin1String("<ausente>"))
            ordem.removeOne(QStringLiteral("54"));
        QCOMPARE(ids(c.campos), ordem);
        QCOMPARE(valorDe(c.campos, "00"), QStringLiteral("01"));
        QCOMPARE(valorDe(c.campos, "52"), QStringLiteral("0000"));
        QCOMPARE(valorDe(c.campos, "53"), QStringLiteral("986"));
        // For a missing field valorDe gives "<ausente>", the same mark used in the table, so rows
        // without an amount need no separate branch.
        QCOMPARE(valorDe(c.campos, "54"), valor);
        QCOMPARE(valorDe(c.campos, "58"), QStringLiteral("BR"));
        QCOMPARE(valorDe(c.campos, "59"), nomeEsperado);
        QCOMPARE(valorDe(c.campos, "60"), cidadeEsperada);

        // Fields 26 and 62 hold nested fields of the same form, which decodificar hands over as
        // conta and adicionais.
        QCOMPARE(ids(c.conta), QStringList({ "00", "01" }));
        QCOMPARE(valorDe(c.conta, "00"), QStringLiteral("br.gov.bcb.pix"));
        QCOMPARE(valorDe(c.conta, "01"), chave);
        QCOMPARE(ids(c.adicionais), QStringList({ "05" }));
        QCOMPARE(valorDe(c.adicionais, "05"), txidEsperado);
        // Lowercase hexadecimal digits would fail here.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{4}$")).match(c.crc).hasMatch());
    }

    // A CRC below 0x1000 keeps its four digits.
    void crcPequenoTemQuatroDigitos()
    {
        // The CRC can't be chosen, so the amount is varied until one falls low enough. About one
        // in 16 values is below 0x1000, so 1999 tries leave ample room.
        for (qint64 centavos = 1; centavos < 2000; ++centavos) {
            const QString texto = Pix::montarCopiaECola(QStringLiteral("52998224725"), QStringLiteral("Ana"),
                QStringLiteral("Chapeco"), centavos, QStringLiteral("x"));
            // chopped(4) takes off the CRC digits but leaves the 6304 before them, because the
            // checksum also covers the id and length of its own field.
            if (crc(texto.chopped(4).toUtf8()) >= 0x1000)
                continue;
            Codigo c;
            QString porque;
            QVERIFY2(decodificar(texto, &c, &porque), qPrintable(porque));
            // A CRC of 0xA3F, for instance, has to be written 0A3F.
            QVERIFY(c.crc.startsWith(QLatin1Char('0')));
            return;
        }
        // Reached when no amount gave a small CRC. Without this the test would pass having checked
        // nothing.
        QFAIL("nenhum código com CRC abaixo de 0x1000");
    }

    // A stored key that was never checked again may be too long for field 26;
    // there is then no code at all rather than one no bank can read.
    void chaveLongaDemaisNaoGeraCodigo_data()
    {
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("temCodigo");
        QTest::newRow("77") << 77 << true;
        // 18 + 4 + 78 = 100, one more than field 26 can hold. At 99 the key still fits in its own
        // nested field but not in field 26, and at 100 it no longer fits in its own, so the rows
        // cover both limits.
        QTest::newRow("78") << 78 << false;
        QTest::newRow("99") << 99 << false;
        QTest::newRow("100") << 100 << false;
        QTest::newRow("mil") << 1000 << false;
    }
    void chaveLongaDemaisNaoGeraCodigo()
    {
        QFETCH(int, tamanho);
        QFETCH(bool, temCodigo);
        const QString chave(tamanho, QLatin1Char('k'));
        const QString texto = Pix::montarCopiaECola(
            chave, QStringLiteral("Ana"), QStringLiteral("Chapeco"), 150, QStringLiteral("x"));
        // The result is all or nothing: an empty string, not a code with the account field
        // missing.
        QCOMPARE(!texto.isEmpty(), temCodigo);
        if (temCodigo) {
            Codigo c;
            QString porque;
            QVERIFY2(decodificar(texto, &c, &porque), qPrintable(porque));
            // The key that fits must arrive whole, not shortened to make room.
            QCOMPARE(valorDe(c.conta, "01"), chave);
        }
    }

    void copiaEColaDoCadastro_data()
    {
        QTest::addColumn<bool>("comLinha");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<int>("idPaciente");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("chaveNoCodigo"); // empty: no code
        QTest::addColumn<QString>("txid");
        QTest::newRow("com chave") << true << "52998224725" << 42 << qint64(15000) << "52998224725"
                                   << "P000042M202605";
        // Blanks around the stored key are trimmed before it goes into the code.
        QTest::newRow("chave com brancos")
            << true << "  ana@exemplo.com " << 7 << qint64(1) << "ana@exemplo.com"
            << "P000007M202605";
        // The stored key is not validated or changed to lowercase here; what was saved is what the
        // code carries.
        QTest::newRow("chave guardada sem conferir")
            << true << "Chave Qualquer" << 7 << qint64(1) << "Chave Qualquer"
            << "P000007M202605";
        // A negative patient counts as 0 in the identifier, which keeps a minus sign out of it.
        QTest::newRow("paciente negativo") << true << "52998224725" << -3 << qint64(100) << "52998224725"
                                           << "P000000M202605";
        QTest::newRow("valor zero") << true << "52998224725" << 42 << qint64(0) << ""
                                    << "";
        QTest::newRow("valor negativo") << true << "52998224725" << 42 << qint64(-1) << ""
                                        << "";
        // From here on, no key, a key of blanks, no record and a key too long all end the same
        // way, with an empty string. The caller can't tell them apart from the result.
        QTest::newRow("sem chave") << true << "" << 42 << qint64(100) << ""
                                   << "";
        QTest::newRow("chave só de brancos") << true << "   " << 42 << qint64(100) << ""
                                             << "";
        QTest::newRow("sem cadastro") << false << "" << 42 << qint64(100) << ""
                                      << "";
        QTest::newRow("chave longa demais")
            << true << QString(90, QLatin1Char('k')) << 42 << qint64(100) << ""
            << "";
    }
    void copiaEColaDoCadastro()
    {
        QFETCH(bool, comLinha);
        QFETCH(QString, chave);
        QFETCH(int, idPaciente);
        QFETCH(qint64, centavos);
        QFETCH(QString, chaveNoCodigo);
        QFETCH(QString, txid);

        QVERIFY(BancoTeste::abrirNovo());
        // Leaves the table empty, so that the row without comLinha finds no record and the insert
        // below can't collide with an existing id 1.
        QVERIFY(BancoTeste::executar(QStringLiteral("DELETE FROM meu_cadastro")));
        if (comLinha)
            QVERIFY(BancoTeste::executar(
                QStringLiteral("INSERT INTO meu_cadastro (id, nome, cidade, pix_chave) VALUES (1, ?, ?, ?)"),
                { QStringLiteral("Dra. Ana Conceição"), QStringLiteral("São José dos Campos"), chave }));
        // The identifier takes its month from this clock, hence 202605 in the table. The last hour
        // of the month is a sharp choice: where local time is behind UTC by an hour or more, a
        // conversion to UTC would already give June.
        Relogio::fixar(QDateTime(QDate(2026, 5, 31), QTime(23, 0)));

        const QString texto = Pix::copiaEColaDoCadastro(idPaciente, centavos);
        // An empty expected key means no code at all, so there is nothing to decode and the row
        // ends here.
        if (chaveNoCodigo.isEmpty()) {
            QCOMPARE(texto, QString());
            return;
        }
        Codigo c;
        QString porque;
        QVERIFY2(decodificar(texto, &c, &porque), qPrintable(porque));
        QCOMPARE(valorDe(c.conta, "01"), chaveNoCodigo);
        QCOMPARE(valorDe(c.adicionais, "05"), txid);
        // The name and city come from the inserted record and pass through the same cleaning:
        // accents and the dot go, and the city is cut at 15.
        QCOMPARE(valorDe(c.campos, "59"), QStringLiteral("Dra Ana Conceicao"));
        QCOMPARE(valorDe(c.campos, "60"), QStringLiteral("Sao Jose dos Ca"));
    }

    void copiaEColaDoCadastroComConsultaFalha()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // With the table gone the query itself fails, unlike the earlier row where it runs and
        // finds nothing. Both must give an empty string.
        QVERIFY(BancoTeste::executar(QStringLiteral("DROP TABLE meu_cadastro")));
        QCOMPARE(Pix::copiaEColaDoCadastro(1, 100), QString());
    }
};

ORVELA_TESTE_MAIN(TestePix)
#include "tst_pix.moc"
