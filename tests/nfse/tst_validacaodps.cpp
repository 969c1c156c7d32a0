/*
 * Pins down validarDps, which checks a Dps record and returns its messages joined by newlines, or
 * empty text when the record passes. Each row of the main table holds a small function that
 * changes a fresh valid record from DpsTeste::valida. The result must equal the expected text
 * exactly, so an extra, missing or reordered message fails the row. Separate tests cover a
 * default-built record and two helpers, decimalValido for the form of numbers and acrescentarErro
 * for joining messages.
 */
#include "support/AmbienteTeste.h"
#include "support/DpsTeste.h"

#include "nfse/NfseValidacao.h"

#include <QApplication>

using namespace NfseCore;

namespace {

// The tests compare whole messages, so a change of wording in validarDps needs the same change
// here.
const std::string kMunicipio = "Informe o código IBGE do município (7 dígitos) na configuração da nota.";
const std::string kSerie = "Série inválida.";
const std::string kNumero = "Número da DPS inválido.";
const std::string kNbs = "Informe o código NBS (9 dígitos; psicologia: 123019800) na configuração da nota.";
const std::string kValor = "O valor do serviço deve ser maior que zero.";
// One text covers three cases of the total: missing, written with a comma, and zero.
const std::string kMeTotal
    = "ME/EPP do Simples Nacional: informe o % aproximado dos tributos na configuração da nota (ex.: 8,87).";
const std::string kDescricaoLonga = "A descrição do serviço passou de 2000 caracteres.";
const std::string kMotivoCurto = "Substituição: descreva o motivo (pelo menos 15 letras).";
const std::string kMotivoLongo = "Substituição: a descrição do motivo passou de 255 caracteres.";
const std::string kIndicador = "IBS/CBS: o indicador da operação tem 6 dígitos (presencial: 030101).";

} // namespace

class TesteValidacaoDps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A default-built record fails eight checks at once, which also fixes the order of their
    // messages. Environment, series and tax code raise none, so their default values already pass.
    void registroPadrao()
    {
        const std::string esperado = kMunicipio + "\nO CNPJ do profissional (do certificado) é inválido.\n"
            + kNumero + "\n" + kNbs + "\nA descrição do serviço está vazia.\n" + kValor
            + "\nVersão do aplicativo inválida.\nData de emissão ou de competência inválida.";
        QCOMPARE(QString::fromStdString(validarDps(Dps())), QString::fromStdString(esperado));
    }

    // Each case changes a valid record and gives exactly the messages of the
    // checks that fail, in their order; empty when it still passes.
    void verificacoes_data()
    {
        // A row carries a function rather than a finished record, so it shows just the fields that
        // differ from the valid one.
        QTest::addColumn<AjusteDps>("ajuste");
        QTest::addColumn<std::string>("erros");
        QTest::newRow("valid") << AjusteDps([](Dps&) {}) << std::string();
        QTest::newRow("production environment") << AjusteDps([](Dps& d) { d.tpAmb = "1"; }) << std::string();
        QTest::newRow("environment 3")
            << AjusteDps([](Dps& d) { d.tpAmb = "3"; }) << std::string("Ambiente inválido.");
        // Punctuation is dropped before the digits are counted: "35.503-08" leaves 3550308, which
        // has the seven required.
        QTest::newRow("municipality with punctuation")
            << AjusteDps([](Dps& d) { d.cLocEmi = "35.503-08"; }) << std::string();
        QTest::newRow("municipality of 6 digits")
            << AjusteDps([](Dps& d) { d.cLocEmi = "355030"; }) << kMunicipio;
        // For 529982247 the weighted sums are 295 and 347. Divided by 11 they leave 9 and 6, so
        // the check digits are 11 - 9 = 2 and 11 - 6 = 5. The ending 24 is therefore wrong, while
        // the next row has 25 and passes without punctuation.
        QTest::newRow("CPF provider, wrong digit") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "CPF";
            d.docPrestador = "529.982.247-24";
        }) << std::string("O CPF do profissional (do certificado) é inválido.");
        QTest::newRow("CPF provider") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "CPF";
            d.docPrestador = "52998224725";
        }) << std::string();
        // The type is compared exactly: "cpf" is not "CPF", so the CNPJ rule applies and 11 digits
        // fail it. The message repeats the type as it was given.
        QTest::newRow("provider type in lower case is checked as CNPJ") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "cpf";
            d.docPrestador = "52998224725";
        }) << std::string("O cpf do profissional (do certificado) é inválido.");
        // Lower case and punctuation are both accepted. A letter counts as its character code less
        // 48, so A is 17; the sums 459 and 424 leave 8 and 6 when divided by 11, which gives the
        // check digits 3 and 5.
        QTest::newRow("alphanumeric CNPJ provider")
            << AjusteDps([](Dps& d) { d.docPrestador = "12.abc.345/01de-35"; }) << std::string();
        QTest::newRow("Simples situation 4") << AjusteDps([](Dps& d) { d.opSimpNac = "4"; })
                                             << std::string("Informe a situação no Simples Nacional.");
        QTest::newRow("ME/EPP complete") << AjusteDps([](Dps& d) {
            d.opSimpNac = "3";
            d.regApTribSN = "1";
            d.pTotTribSN = "8.87";
        }) << std::string();
        // Situation 3 makes two more fields necessary. Each adds its own message, the regime
        // first.
        QTest::newRow("ME/EPP without regime and total")
            << AjusteDps([](Dps& d) { d.opSimpNac = "3"; })
            << "ME/EPP do Simples Nacional: informe o regime de apuração.\n" + kMeTotal;
        QTest::newRow("ME/EPP total with comma") << AjusteDps([](Dps& d) {
            d.opSimpNac = "3";
            d.regApTribSN = "1";
            d.pTotTribSN = "8,87";
        }) << kMeTotal;
        // Zero is refused for this total, whereas the ISS rate further down accepts it.
        QTest::newRow("ME/EPP total zero") << AjusteDps([](Dps& d) {
            d.opSimpNac = "3";
            d.regApTribSN = "1";
            d.pTotTribSN = "0.00";
        }) << kMeTotal;
        // The text is not even a number and still passes, because the total matters only when the
        // situation calls for it.
        QTest::newRow("total not looked at in situation 1")
            << AjusteDps([](Dps& d) { d.pTotTribSN = "x"; }) << std::string();
        // Leading zeros are fine in the series but not in the number: "00001" passes here, "01"
        // fails below. Five digits pass and six do not.
        QTest::newRow("series 00001") << AjusteDps([](Dps& d) { d.serie = "00001"; }) << std::string();
        QTest::newRow("series of 6 digits") << AjusteDps([](Dps& d) { d.serie = "123456"; }) << kSerie;
        QTest::newRow("series empty") << AjusteDps([](Dps& d) { d.serie.clear(); }) << kSerie;
        QTest::newRow("series with a letter") << AjusteDps([](Dps& d) { d.serie = "1A"; }) << kSerie;
        QTest::newRow("number 1") << AjusteDps([](Dps& d) { d.nDPS = "1"; }) << std::string();
        QTest::newRow("number with leading zero") << AjusteDps([](Dps& d) { d.nDPS = "01"; }) << kNumero;
        // This row and the next mark the upper limit: 15 digits pass, 16 fail.
        QTest::newRow("number of 15 digits")
            << AjusteDps([](Dps& d) { d.nDPS = "123456789012345"; }) << std::string();
        QTest::newRow("number of 16 digits")
            << AjusteDps([](Dps& d) { d.nDPS = "1234567890123456"; }) << kNumero;
        QTest::newRow("number with a dot") << AjusteDps([](Dps& d) { d.nDPS = "1.2"; }) << kNumero;
        QTest::newRow("tax code of 5 digits")
            << AjusteDps([](Dps& d) { d.cTribNac = "04160"; })
            << std::string("O código de tributação nacional deve ter 6 dígitos (psicologia: 041601).");
        QTest::newRow("tax code with punctuation")
            << AjusteDps([](Dps& d) { d.cTribNac = "04.16.01"; }) << std::string();
        // As with the tax code above, the digits alone count: "1.2301.98.00" leaves 123019800,
        // nine digits.
        QTest::newRow("NBS with punctuation")
            << AjusteDps([](Dps& d) { d.cNBS = "1.2301.98.00"; }) << std::string();
        QTest::newRow("NBS of 8 digits") << AjusteDps([](Dps& d) { d.cNBS = "12301980"; }) << kNbs;
        // Spaces, tabs and line breaks by themselves count as an empty description.
        QTest::newRow("description of spaces") << AjusteDps([](Dps& d) { d.xDescServ = " \t\n "; })
                                               << std::string("A descrição do serviço está vazia.");
        QTest::newRow("description of 2000 bytes")
            << AjusteDps([](Dps& d) { d.xDescServ = std::string(2000, 'a'); }) << std::string();
        QTest::newRow("description of 2001 bytes")
            << AjusteDps([](Dps& d) { d.xDescServ = std::string(2001, 'a'); }) << kDescricaoLonga;
        // The limit is measured in bytes: 1000 times "ã" at two bytes each in UTF-8, plus one "a",
        // makes 2001 bytes, though these are only 1001 characters.
        QTest::newRow("accented letters count two bytes") << AjusteDps([](Dps& d) {
            d.xDescServ.clear();
            for (int i = 0; i < 1000; ++i)
                d.xDescServ += "ã";
            d.xDescServ += "a";
        }) << kDescricaoLonga;
        QTest::newRow("value 0.01") << AjusteDps([](Dps& d) { d.vServ = "0.01"; }) << std::string();
        QTest::newRow("value 150") << AjusteDps([](Dps& d) { d.vServ = "150"; }) << std::string();
        // Zero is refused however it is spelled, as the next three rows show. A badly formed
        // value, with a comma or three decimals, gets the same message.
        QTest::newRow("value 0") << AjusteDps([](Dps& d) { d.vServ = "0"; }) << kValor;
        QTest::newRow("value 0.00") << AjusteDps([](Dps& d) { d.vServ = "0.00"; }) << kValor;
        QTest::newRow("value 0.0") << AjusteDps([](Dps& d) { d.vServ = "0.0"; }) << kValor;
        QTest::newRow("value 00") << AjusteDps([](Dps& d) { d.vServ = "00"; }) << kValor;
        QTest::newRow("value with comma") << AjusteDps([](Dps& d) { d.vServ = "1,50"; }) << kValor;
        QTest::newRow("value with three decimals") << AjusteDps([](Dps& d) { d.vServ = "1.505"; }) << kValor;
        // 400 nines exceed the largest double, about 1.8e308. The value must still count as above
        // zero, so a test for zero that goes through a double has to cope with the overflow.
        QTest::newRow("value far beyond a double")
            << AjusteDps([](Dps& d) { d.vServ = std::string(400, '9'); }) << std::string();
        QTest::newRow("rate 2.00") << AjusteDps([](Dps& d) { d.pAliq = "2.00"; }) << std::string();
        // A rate of zero is taken as a given rate and passes, unlike a zero in vServ.
        QTest::newRow("rate 0 is a rate") << AjusteDps([](Dps& d) { d.pAliq = "0"; }) << std::string();
        QTest::newRow("rate with comma") << AjusteDps([](Dps& d) { d.pAliq = "2,00"; })
                                         << std::string("Alíquota do ISS inválida (ex.: 2.00).");
        QTest::newRow("patient CPF wrong") << AjusteDps([](Dps& d) { d.docTomador = "529.982.247-24"; })
                                           << std::string("O CPF do paciente é inválido.");
        // With type CNPJ the message speaks of the company and not of the patient. For
        // 112223330001 the sums 102 and 120 leave 3 and 10 when divided by 11, so the check digits
        // are 8 and 1: 82 fails here, 81 passes below.
        QTest::newRow("company CNPJ wrong") << AjusteDps([](Dps& d) {
            d.tipoDocTomador = "CNPJ";
            d.docTomador = "11.222.333/0001-82";
        }) << std::string("O CNPJ da empresa (tomador) é inválido.");
        QTest::newRow("company CNPJ") << AjusteDps([](Dps& d) {
            d.tipoDocTomador = "CNPJ";
            d.docTomador = "11.222.333/0001-81";
        }) << std::string();
        QTest::newRow("holder without name") << AjusteDps([](Dps& d) { d.nomeTomador = "  "; })
                                             << std::string("O nome do paciente está vazio.");
        // An empty document means that there is no holder, which switches off the name check seen
        // in the row above.
        QTest::newRow("no holder, no name needed") << AjusteDps([](Dps& d) {
            d.docTomador.clear();
            d.nomeTomador.clear();
        }) << std::string();
        // A filled chSubstda turns the substitution checks on. The short key and the missing code
        // each add a message, so one does not hide the other.
        QTest::newRow("substitution, short key and no reason code")
            << AjusteDps([](Dps& d) { d.chSubstda = "123"; })
            << std::string("Substituição: a chave da nota substituída deve ter 50 caracteres.\n"
                           "Substituição: escolha o motivo.");
        // The reason is trimmed before it is measured: 18 bytes as written, 14 without the blanks,
        // one short of the minimum that the next row meets.
        QTest::newRow("substitution 99, 14-byte reason") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "99";
            d.xMotivo = "  abcdefghijklmn  ";
        }) << kMotivoCurto;
        QTest::newRow("substitution 99, 15-byte reason") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "99";
            d.xMotivo = "abcdefghijklmno";
        }) << std::string();
        // Code 01 stands without a description, while code 99 needs one.
        QTest::newRow("substitution 01, no reason") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "01";
        }) << std::string();
        // A description that code 01 does not require is still held to the upper limit once it is
        // given.
        QTest::newRow("substitution 01, reason of 256 bytes") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "01";
            d.xMotivo = std::string(256, 'r');
        }) << kMotivoLongo;
        // 257 bytes as written, 255 after trimming, which is exactly the limit.
        QTest::newRow("substitution 01, reason of 255 bytes") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "01";
            d.xMotivo = " " + std::string(255, 'r') + " ";
        }) << std::string();
        // "6" lacks the leading zero of codes such as "01" and is answered as if no reason had
        // been chosen.
        QTest::newRow("substitution reason code 6") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '1');
            d.cMotivo = "6";
        }) << std::string("Substituição: escolha o motivo.");
        QTest::newRow("IBS/CBS defaults") << AjusteDps([](Dps& d) { d.ibsCbs = true; }) << std::string();
        // The NBS code is checked for the record in general and again under IBS/CBS, so an empty
        // one gives two messages, the general one first.
        QTest::newRow("IBS/CBS with wrong NBS gives both NBS messages") << AjusteDps([](Dps& d) {
            d.ibsCbs = true;
            d.cNBS.clear();
        }) << kNbs + "\nIBS/CBS: informe o código NBS (9 dígitos; psicologia: 123019800) na configuração.";
        QTest::newRow("operation indicator of 5 digits") << AjusteDps([](Dps& d) {
            d.ibsCbs = true;
            d.cIndOp = "03010";
        }) << kIndicador;
        // Six characters long, so a length check alone would let it pass; all of them must be
        // digits.
        QTest::newRow("operation indicator with a letter") << AjusteDps([](Dps& d) {
            d.ibsCbs = true;
            d.cIndOp = "03010A";
        }) << kIndicador;
        // Without ibsCbs the indicator is not read, so even "x" passes.
        QTest::newRow("operation indicator not looked at without IBS/CBS")
            << AjusteDps([](Dps& d) { d.cIndOp = "x"; }) << std::string();
        // "2.0" has three characters and "20.029" has six, so both match the required length but
        // fail for want of digits.
        QTest::newRow("CST and classification with punctuation")
            << AjusteDps([](Dps& d) {
                   d.ibsCbs = true;
                   d.CST = "2.0";
                   d.cClassTrib = "20.029";
               })
            << std::string("IBS/CBS: o CST tem 3 dígitos (saúde: 200).\nIBS/CBS: o cClassTrib tem 6 dígitos "
                           "(saúde: 200029).");
        // A version that is too long gives the same message that registroPadrao expects for a
        // default record.
        QTest::newRow("application version of 21 bytes")
            << AjusteDps([](Dps& d) { d.verAplic = std::string(21, 'v'); })
            << std::string("Versão do aplicativo inválida.");
        // The eight digits do name a day, 2026-01-15, but the dashes are part of the required
        // form. One message serves both dates and does not tell which of them failed.
        QTest::newRow("competence date without dashes")
            << AjusteDps([](Dps& d) { d.dCompet = "20260115"; })
            << std::string("Data de emissão ou de competência inválida.");
    }
    void verificacoes()
    {
        QFETCH(AjusteDps, ajuste);
        QFETCH(std::string, erros);
        // Built anew for each row, because the row's function changes the record in place.
        Dps d = DpsTeste::valida();
        ajuste(d);
        QCOMPARE(QString::fromStdString(validarDps(d)), QString::fromStdString(erros));
    }

    // The accepted form is digits, optionally followed by a dot and one or two more digits.
    // Nothing is trimmed or converted first, so a leading space, a sign, an exponent or a comma is
    // enough to refuse the text.
    void decimal_data()
    {
        QTest::addColumn<std::string>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("integer") << std::string("150") << true;
        QTest::newRow("one decimal") << std::string("1.5") << true;
        QTest::newRow("two decimals") << std::string("1.50") << true;
        QTest::newRow("three decimals") << std::string("1.505") << false;
        // A dot needs digits on both sides: "1." fails here and ".50" in the next row.
        QTest::newRow("dot without decimals") << std::string("1.") << false;
        QTest::newRow("no integer part") << std::string(".50") << false;
        QTest::newRow("comma") << std::string("1,50") << false;
        QTest::newRow("sign") << std::string("-1.50") << false;
        QTest::newRow("space") << std::string(" 1.50") << false;
        QTest::newRow("exponent") << std::string("1e5") << false;
        QTest::newRow("two dots") << std::string("1.5.0") << false;
        QTest::newRow("empty") << std::string() << false;
    }
    void decimal()
    {
        QFETCH(std::string, texto);
        QFETCH(bool, valido);
        QCOMPARE(decimalValido(texto), valido);
    }

    void listaDeErros()
    {
        std::string lista;
        acrescentarErro(lista, "um");
        QCOMPARE(lista, std::string("um"));
        // The newline is added only when the list already holds a message. A single message
        // therefore has none, and a joined list neither begins nor ends with one.
        acrescentarErro(lista, "dois");
        QCOMPARE(lista, std::string("um\ndois"));
    }
};

ORVELA_TESTE_MAIN(TesteValidacaoDps)
#include "tst_validacaodps.moc"
