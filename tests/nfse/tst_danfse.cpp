/*
 * Checks the path from a stored NFS-e document to its printed form: the text in a note's row is
 * decoded into a DadosDanfse record, and that record is turned into HTML, a PDF and a file name.
 * The helpers edit one XML fixture by text replacement, store it in a new row and load it back, so
 * a test states only what differs from the fixture. Tests of the layout and of the file name fill
 * the record by hand instead. Every test and every data row starts on a database opened by init(),
 * so rows left by one case cannot reach the next. The PDF checks run external command-line tools
 * on the bytes and read back what those tools see.
 */
#include "support/AmbienteTeste.h"
#include "support/BancoTeste.h"
#include "support/FerramentasTeste.h"
#include "support/NotaDanfseTeste.h"
#include "support/TextoPdf.h"

#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseDanfseHtml.h"
#include "nfse/NfseDanfsePdf.h"
#include "nfse/NfseNotas.h"
#include "records/ModelosDocumento.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace NotaDanfseTeste;

namespace {

// These are the digits that follow "NFS" in the Id attribute of the fixture. The reader is
// expected to return them without that prefix, and the QR code of the PDF is compared with the
// address built from them.
const QString kChave = QStringLiteral("35503082212345678000199000000000012325031234567890");

// The fixture document with one text replaced.
QByteArray trocado(const QByteArray& de, const QByteArray& para)
{
    // QByteArray::replace changes every occurrence, and a text that is not found leaves the
    // document as it was. The text to replace must therefore be written exactly as the raw XML has
    // it, with entities such as &amp;amp; still encoded.
    return xml().replace(de, para);
}

// Inserts a new patient and a new note on each call, then reads the note back by its id. The last
// two arguments go to columns of the row, not into the document: the environment here can differ
// from the document's tpAmb, which is what colunasDaLinha plays on.
bool carregar(const QByteArray& documento, Nfse::DadosDanfse* d, QString* erro = nullptr,
    const QString& situacao = QStringLiteral("emitida"), const QString& ambiente = QStringLiteral("1"))
{
    const int p = paciente(QStringLiteral("Maria"), QString());
    return Nfse::carregarDanfse(nota(p, guardado(documento), situacao, ambiente), d, erro);
}

// The QR codes zbarimg finds on the PDF's first page.
QString qrDoPdf(const QByteArray& pdf, const QString& pasta)
{
    // Writes the PDF to a file, renders it to an image and looks for codes in that image, so the
    // result is what a reader of the printed page would get. A failed write or a failed rendering
    // gives a null string.
    const QString arquivo = pasta + QStringLiteral("/nota.pdf");
    if (!FerramentasTeste::gravar(arquivo, pdf))
        return QString();
    // With -singlefile pdftoppm renders only the first page and adds no page number to the name.
    // Without it the image would not be called pagina.png, the name read below.
    if (FerramentasTeste::rodar(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                arquivo, pasta + QStringLiteral("/pagina") })
        != 0)
        return QString();
    return FerramentasTeste::lerQrCode(QImage(pasta + QStringLiteral("/pagina.png")), pasta);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". A _data slot runs before the init() of its first row, so these tables only build
// values and insert nothing in the database.
class TesteDanfse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(BancoTeste::abrirNovo());
        // The row with id 1 has to exist because layoutSegueOsDados changes the registration with
        // an UPDATE on that id, which would succeed without touching anything if there were no
        // row. OR IGNORE covers a new database that already has it.
        QVERIFY(BancoTeste::executar(QStringLiteral("INSERT OR IGNORE INTO meu_cadastro (id) VALUES (1)")));
    }

    void leTodosOsCamposDoDocumento()
    {
        Nfse::DadosDanfse d;
        QString erro;
        QVERIFY2(carregar(xml(), &d, &erro), qPrintable(erro));
        // The month stays as year and month, the form that nomeArquivoPdf later turns into
        // "março-2025". The dates below are already day-first text for display.
        QCOMPARE(d.competencia, QStringLiteral("2025-03"));
        QVERIFY(!d.teste);
        QVERIFY(!d.cancelada);
        QCOMPARE(d.chaveAcesso, kChave); // from the Id, the column being empty
        QCOMPARE(d.numeroNfse, QStringLiteral("123")); // the signature's text does not count
        QCOMPARE(d.nDps, QStringLiteral("45"));
        QCOMPARE(d.serie, QStringLiteral("1"));
        QCOMPARE(d.dataProcessamento, QStringLiteral("10/03/2025 14:22:31"));
        QCOMPARE(d.dataCompetencia, QStringLiteral("01/03/2025"));
        QCOMPARE(d.localEmissao, QStringLiteral("São Paulo"));
        QCOMPARE(d.emitenteNome, QStringLiteral("Clínica Exemplo Ltda"));
        QCOMPARE(d.emitenteDocumento, QStringLiteral("12.345.678/0001-99"));
        QCOMPARE(d.emitenteInscricao, QStringLiteral("1234567"));
        // The address is one line made of parts joined by " — ". Street and number share a part,
        // city and state are joined by a slash, and the postal code gains its hyphen: 01001000 in
        // the document becomes 01001-000.
        QCOMPARE(d.emitenteEndereco,
            QStringLiteral("Rua das Flores, 100 — Sala 2 — Centro — São Paulo/SP — CEP 01001-000"));
        QCOMPARE(d.emitenteFone, QStringLiteral("11987654321"));
        QCOMPARE(d.emitenteEmail, QStringLiteral("clinica@exemplo.com.br"));
        QCOMPARE(d.regime, QStringLiteral("Simples Nacional — ME/EPP"));
        // The entities of the XML are decoded here, so the record holds a real "&" and "<b>".
        // Escaping for display is left to the HTML, and the PDF test looks for this same text on
        // the page.
        QCOMPARE(d.tomadorNome, QStringLiteral("Maria & Filhos <b>"));
        QCOMPARE(d.tomadorDocumento, QStringLiteral("123.456.789-09"));
        QCOMPARE(d.tomadorEmail, QStringLiteral("maria@exemplo.com.br"));
        // The code keeps its plain digits in the record. The dots of 04.16.01 are added when the
        // HTML is built, as layoutSegueOsDados checks.
        QCOMPARE(d.codigoTributacao, QStringLiteral("041601"));
        QCOMPARE(d.descricaoTributacao, QStringLiteral("Psicologia e psicanálise"));
        QCOMPARE(d.codigoNbs, QStringLiteral("123019800"));
        QCOMPARE(d.localPrestacao, QStringLiteral("São Paulo"));
        QCOMPARE(d.descricao, QStringLiteral("Sessões de psicoterapia\nMarço"));
        QCOMPARE(d.valorServico, 150.0);
        QCOMPARE(d.valorLiquido, 150.0);
        // The fixture has both pAliqAplic with 2.00 and pAliq with 5.00, so 2.0 shows that the
        // applied rate has priority.
        QCOMPARE(d.aliquota, 2.0);
        QCOMPARE(d.valorIss, 3.0);
        QCOMPARE(d.valorRetencoes, 0.0);
        QCOMPARE(d.issRetido, QStringLiteral("Não retido"));
        // Unlike the amounts above, this value stays as text with the document's own decimal
        // point.
        QCOMPARE(d.tributosSimples, QStringLiteral("6.00"));
    }

    // Each row replaces one text of the fixture and names the field that must react. The expected
    // value is always text: numbers go through QString::number, so 5.00 is written "5" and 9.5
    // stays "9.5".
    void camposDerivados_data()
    {
        QTest::addColumn<QByteArray>("de");
        QTest::addColumn<QByteArray>("para");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sem pAliqAplic usa pAliq") << QByteArray("<pAliqAplic>2.00</pAliqAplic>") << QByteArray()
                                                 << "aliquota" << "5";
        // -1 means that the document does not carry the value. It has to be different from 0,
        // which is a real amount or rate and is printed as one.
        QTest::newRow("sem vISSQN") << QByteArray("<vISSQN>3.00</vISSQN>") << QByteArray() << "valorIss" << "-1";
        // The edit takes the net value out and puts a withholding of 9.5 in. The net value then
        // falls back to the 150 of the service and is not reduced to 140.5; the next row makes the
        // same edit and checks that the 9.5 was read.
        QTest::newRow("sem vLiq") << QByteArray("<vLiq>150.00</vLiq>") << QByteArray("<vTotalRet>9.5</vTotalRet>")
                                  << "valorLiquido" << "150";
        QTest::newRow("retenção") << QByteArray("<vLiq>150.00</vLiq>") << QByteArray("<vTotalRet>9.5</vTotalRet>")
                                  << "valorRetencoes" << "9.5";
        // The pattern includes the "<" of the closing tag, so only an element whose whole content
        // is 1 is changed.
        QTest::newRow("ISS retido") << QByteArray("<tpRetISSQN>1<") << QByteArray("<tpRetISSQN>2<") << "issRetido"
                                    << "Retido";
        QTest::newRow("MEI") << QByteArray("<opSimpNac>3<") << QByteArray("<opSimpNac>2<") << "regime"
                             << "Simples Nacional — MEI";
        QTest::newRow("não optante") << QByteArray("<opSimpNac>3<") << QByteArray("<opSimpNac>1<") << "regime"
                                     << "Não optante do Simples Nacional";
        // A code outside the known ones gives an empty text, not an error, so the rest of the note
        // still loads.
        QTest::newRow("regime desconhecido") << QByteArray("<opSimpNac>3<") << QByteArray("<opSimpNac>9<")
                                             << "regime" << "";
        // The text replaced includes the time and the offset, which leaves a bare date. A value
        // that is not a complete date and time is shown as it came, without being turned into
        // day-first form.
        QTest::newRow("dhProc curto") << QByteArray("2025-03-10T14:22:31-03:00") << QByteArray("2025-03-10")
                                      << "dataProcessamento" << "2025-03-10";
        // Month 13 cannot be parsed, so the original text comes back whole. The replaced text
        // stops before the offset, which is why the expected value still ends in -03:00.
        QTest::newRow("dhProc inválido") << QByteArray("2025-03-10T14:22:31") << QByteArray("2025-13-10T14:22:31")
                                         << "dataProcessamento" << "2025-13-10T14:22:31-03:00";
        QTest::newRow("CEP já com hífen") << QByteArray("01001000") << QByteArray("01001-000") << "emitenteEndereco"
                                          << "Rua das Flores, 100 — Sala 2 — Centro — São Paulo/SP — CEP 01001-000";
        // The number means nothing without its street, so removing xLgr also drops the "100" and
        // the address starts at the next part, with no separator left at its beginning.
        QTest::newRow("sem rua, sem número")
            << QByteArray("<xLgr>Rua das Flores</xLgr>") << QByteArray() << "emitenteEndereco"
            << "Sala 2 — Centro — São Paulo/SP — CEP 01001-000";
        QTest::newRow("elemento repetido: o primeiro vale")
            << QByteArray("<nNFSe>123</nNFSe>") << QByteArray("<nNFSe>123</nNFSe><nNFSe>456</nNFSe>") << "numeroNfse"
            << "123";
        QTest::newRow("texto direto na raiz ignorado")
            << QByteArray("versao=\"1.00\">") << QByteArray("versao=\"1.00\">solto") << "numeroNfse" << "123";
        // Elements are matched by local name, so the x: prefix makes no difference and 777 is
        // read. The prefix is declared on the element itself to keep the document well formed.
        QTest::newRow("prefixos não contam")
            << QByteArray("<nNFSe>123</nNFSe>") << QByteArray("<x:nNFSe xmlns:x=\"urn:x\">777</x:nNFSe>")
            << "numeroNfse" << "777";
        QTest::newRow("CDATA") << QByteArray("<nNFSe>123</nNFSe>") << QByteArray("<nNFSe><![CDATA[<88>]]></nNFSe>")
                               << "numeroNfse" << "<88>";
        // The key is taken from the Id only when it begins with NFS. With the column empty as
        // well, the key stays empty and nothing is guessed from the other text.
        QTest::newRow("Id sem NFS não dá chave")
            << QByteArray("Id=\"NFS") << QByteArray("Id=\"XYZ") << "chaveAcesso" << "";
        // Fourteen characters take the CNPJ mask even with letters among them, and the letters
        // become capitals: 12abc45601de35 is shown as 12.ABC.456/01DE-35.
        QTest::newRow("CNPJ alfanumérico do tomador")
            << QByteArray("<CPF>12345678909</CPF>") << QByteArray("<CNPJ>12abc45601de35</CNPJ>") << "tomadorDocumento"
            << "12.ABC.456/01DE-35";
    }
    void camposDerivados()
    {
        QFETCH(QByteArray, de);
        QFETCH(QByteArray, para);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        const QByteArray documento = trocado(de, para);
        Nfse::DadosDanfse d;
        QString erro;
        QVERIFY2(carregar(documento, &d, &erro), qPrintable(erro));
        // QHash::value returns an empty string for a name that is not in the table. Each field
        // named in the rows needs its entry here, above all for rows that expect an empty value,
        // which would otherwise match without testing anything.
        const QHash<QString, QString> valores {
            { QStringLiteral("aliquota"), QString::number(d.aliquota) },
            { QStringLiteral("valorIss"), QString::number(d.valorIss) },
            { QStringLiteral("valorLiquido"), QString::number(d.valorLiquido) },
            { QStringLiteral("valorRetencoes"), QString::number(d.valorRetencoes) },
            { QStringLiteral("issRetido"), d.issRetido },
            { QStringLiteral("regime"), d.regime },
            { QStringLiteral("dataProcessamento"), d.dataProcessamento },
            { QStringLiteral("emitenteEndereco"), d.emitenteEndereco },
            { QStringLiteral("numeroNfse"), d.numeroNfse },
            { QStringLiteral("chaveAcesso"), d.chaveAcesso },
            { QStringLiteral("tomadorDocumento"), d.tomadorDocumento },
        };
        QCOMPARE(valores.value(campo), esperado);
    }

    void semAliquotaNenhuma()
    {
        Nfse::DadosDanfse d;
        // With both rates removed there is nothing to fall back on, so the rate is -1 and its line
        // disappears from the HTML. A rate of 0 is different: layoutSegueOsDados expects it
        // printed as 0,00 %.
        QVERIFY(carregar(trocado("<pAliqAplic>2.00</pAliqAplic>", "").replace("<pAliq>5.00</pAliq>", ""), &d));
        QCOMPARE(d.aliquota, -1.0);
        QVERIFY(!Nfse::htmlDanfse(d).contains(QStringLiteral("Alíquota do ISS")));
    }

    void colunasDaLinha_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QByteArray>("tpAmb");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<bool>("cancelada");
        QTest::addColumn<bool>("substituida");
        // The tpAmb of the document decides whether the note is a test one, whatever the column
        // says. The column counts only when the document has no tpAmb, as the third row shows.
        QTest::newRow("produção, tpAmb 2") << "emitida" << "1" << QByteArray("2") << true << false << false;
        QTest::newRow("teste, tpAmb 1") << "emitida" << "2" << QByteArray("1") << false << false << false;
        QTest::newRow("teste, sem tpAmb") << "emitida" << "2" << QByteArray() << true << false << false;
        QTest::newRow("cancelada") << "cancelada" << "1" << QByteArray("1") << false << true << false;
        // A substituted note counts as cancelled too, so code that only asks about cancellation
        // still catches it.
        QTest::newRow("substituída") << "substituida" << "1" << QByteArray("1") << false << true << true;
        // The state is compared exactly. A value with a capital letter matches none of the known
        // states and leaves the note as an ordinary one.
        QTest::newRow("maiúsculas não contam") << "Cancelada" << "1" << QByteArray("1") << false << false << false;
    }
    void colunasDaLinha()
    {
        QFETCH(QString, situacao);
        QFETCH(QString, ambiente);
        QFETCH(QByteArray, tpAmb);
        QFETCH(bool, teste);
        QFETCH(bool, cancelada);
        QFETCH(bool, substituida);
        // An empty tpAmb in the table means that the element is removed, not that it is left in
        // place with no content.
        const QByteArray documento = tpAmb.isEmpty() ? trocado("<tpAmb>1</tpAmb>", "")
                                                     : trocado("<tpAmb>1</tpAmb>", "<tpAmb>" + tpAmb + "</tpAmb>");
        Nfse::DadosDanfse d;
        QVERIFY(carregar(documento, &d, nullptr, situacao, ambiente));
        QCOMPARE(d.teste, teste);
        QCOMPARE(d.cancelada, cancelada);
        QCOMPARE(d.substituida, substituida);
    }

    void colunasPreenchidasVencemODocumento()
    {
        const int p = paciente(QStringLiteral("Maria"), QString());
        const int id = nota(p, guardado(xml()), QStringLiteral("cancelada"));
        // These columns were empty in the tests above, which made the reader take the values from
        // the document. Once filled, they win over it, and the cancellation date is shown day
        // first with its time dropped.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET chave_acesso = 'CHAVE', n_dps = '7', "
                                                    "serie = '900', cancelada_em = '2025-04-02 10:11:12' WHERE id = ?"),
            { id }));
        Nfse::DadosDanfse d;
        QVERIFY(Nfse::carregarDanfse(id, &d, nullptr));
        QCOMPARE(d.idNota, id);
        QCOMPARE(d.idPaciente, p);
        QCOMPARE(d.chaveAcesso, QStringLiteral("CHAVE"));
        QCOMPARE(d.nDps, QStringLiteral("7"));
        QCOMPARE(d.serie, QStringLiteral("900"));
        QCOMPARE(d.canceladaEm, QStringLiteral("02/04/2025"));
    }

    void falhasDeixamORegistroIntacto_data()
    {
        QTest::addColumn<QString>("armazenado");
        QTest::addColumn<QString>("erro");
        const QString abrir = QStringLiteral("Não foi possível abrir a nota guardada: ");
        // Undoing the Base64 gives the raw gzip bytes, so that the rows below can damage them and
        // encode them again.
        const QByteArray gz = QByteArray::fromBase64(guardado(xml()).toLatin1());
        QByteArray crc = gz;
        // A gzip file ends with four bytes of CRC followed by four of length, so the sixth byte
        // from the end belongs to the CRC. The XOR with a nonzero value always changes it, while
        // the compressed data and the length stay right, so only the CRC comparison can fail.
        crc[crc.size() - 6] = char(crc.at(crc.size() - 6) ^ 0x55);
        // A column with nothing but blanks counts as empty and gets a message of its own, without
        // the prefix used for contents that could not be opened.
        QTest::newRow("vazio") << QStringLiteral("  \n ")
                               << QStringLiteral("Esta nota não tem o arquivo da Sefin guardado no sistema (ex.: "
                                                 "emitida por outro programa ou recuperada sem ele).");
        // Broken Base64 has no message of its own: the failure is reported at the next step, where
        // the decoded bytes do not look like gzip.
        QTest::newRow("Base64 lixo") << QStringLiteral("%%%!!!***") << abrir + QStringLiteral("Não é um arquivo GZip.");
        QTest::newRow("não é gzip") << QString::fromLatin1(QByteArray("<NFSe>texto simples, não compactado</NFSe>")
                                                                .toBase64())
                                    << abrir + QStringLiteral("Não é um arquivo GZip.");
        QTest::newRow("truncado") << QString::fromLatin1(gz.left(gz.size() / 2).toBase64())
                                  << abrir + QStringLiteral("Conteúdo compactado estragado.");
        QTest::newRow("CRC") << QString::fromLatin1(crc.toBase64())
                             << abrir + QStringLiteral("Conteúdo compactado não confere (CRC).");
        // 65 MiB of spaces compress to very little, so the stored text is short and only the
        // expanded size is excessive. The reader gives up with the same message as for damaged
        // data.
        QTest::newRow("passa do limite do descompactador")
            << guardado(QByteArray(65 * 1024 * 1024, ' ')) << abrir + QStringLiteral("Conteúdo compactado estragado.");
        // The XML is well formed and even has an infNFSe, but it carries no note number. It is
        // refused as another kind of document, not as a damaged one.
        QTest::newRow("não é NFS-e") << guardado("<NFSe><infNFSe Id=\"X\"><outro>1</outro></infNFSe></NFSe>")
                                     << QStringLiteral("O arquivo guardado não parece ser uma NFS-e.");
        // A document that does not read to its end is no note to print with
        // fields missing.
        const QString danificado = abrir + QStringLiteral("o arquivo está incompleto ou danificado.");
        QTest::newRow("XML quebrado antes do número")
            << guardado("<NFSe><infNFSe><xLocEmi>A</xLocEmi><<nNFSe>1</nNFSe></infNFSe></NFSe>")
            << danificado;
        // Here the number has already been read when the parser meets the error. The note must
        // still be refused, so what was collected before the break cannot count as a result.
        QTest::newRow("XML quebrado depois do número")
            << guardado(trocado("<xTribNac>", "<xTribNac><<")) << danificado;
        QTest::newRow("XML cortado") << guardado(xml().left(xml().indexOf("<toma>"))) << danificado;
        // A second root element makes the XML invalid although the whole note comes before it, so
        // reading has to go on past the end of the first root.
        QTest::newRow("lixo depois da raiz") << guardado(xml() + "<NFSe/>") << danificado;
        // The entity points to a local file. The row expects the document to be refused with this
        // message, not a note number filled with the contents of that file.
        QTest::newRow("DOCTYPE com entidade externa")
            << guardado("<?xml version=\"1.0\"?><!DOCTYPE NFSe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                        "<NFSe><infNFSe><nNFSe>&x;</nNFSe></infNFSe></NFSe>")
            << QStringLiteral("O arquivo guardado não parece ser uma NFS-e.");
    }
    void falhasDeixamORegistroIntacto()
    {
        QFETCH(QString, armazenado);
        QFETCH(QString, erro);
        const int id = nota(paciente(QStringLiteral("Maria"), QString()), armazenado);
        Nfse::DadosDanfse d;
        // Marks the record before the call. A reader that filled the caller's record while it was
        // still parsing would overwrite these values on a late failure, so finding them intact
        // shows that the record is written only on success.
        d.emitenteNome = QStringLiteral("antes");
        d.idNota = 77;
        QString recebido;
        QVERIFY(!Nfse::carregarDanfse(id, &d, &recebido));
        QCOMPARE(recebido, erro);
        QCOMPARE(d.emitenteNome, QStringLiteral("antes"));
        QCOMPARE(d.idNota, 77);
        // An id without a row takes a different path from a bad document, and the message left by
        // the first call must be replaced by this one.
        QVERIFY(!Nfse::carregarDanfse(id + 1000, &d, &recebido));
        QCOMPARE(recebido, QStringLiteral("Nota não encontrada."));
    }

    // Texts from the document are cut for display, so a note of any size
    // prints like an ordinary one: 2000 characters of description, 255 of
    // any other field, then "…"; a text at the limit stays whole.
    void textosLongosSaoCortados_data()
    {
        QTest::addColumn<QByteArray>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        const QString x255(255, QLatin1Char('x'));
        const QString d2000(2000, QLatin1Char('d'));
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("descrição no limite")
            << QByteArray("Sessões de psicoterapia\nMarço") << d2000 << "descricao" << d2000;
        QTest::newRow("descrição longa") << QByteArray("Sessões de psicoterapia\nMarço") << d2000 + "d2001"
                                         << "descricao" << d2000 + QChar(0x2026);
        // 1 << 20 is 1048576 characters, and the result is the same as for a text only a few
        // characters past the limit.
        QTest::newRow("descrição de 1 MiB")
            << QByteArray("Sessões de psicoterapia\nMarço") << QString(1 << 20, QLatin1Char('d'))
            << "descricao" << d2000 + QChar(0x2026);
        // The text to replace is the name as the raw XML has it, with its entities, because the
        // replacement happens before any parsing.
        QTest::newRow("campo no limite")
            << QByteArray("Maria &amp; Filhos &lt;b&gt;") << x255 << "tomadorNome" << x255;
        QTest::newRow("campo longo") << QByteArray("Maria &amp; Filhos &lt;b&gt;") << x255 + "y"
                                     << "tomadorNome" << x255 + QChar(0x2026);
        // The emoji takes two UTF-16 units, so 254 letters and the emoji make 256 units and the
        // limit of 255 would fall between its halves. The whole emoji is dropped, leaving 254
        // letters and the "…".
        QTest::newRow("sem meio emoji")
            << QByteArray("Maria &amp; Filhos &lt;b&gt;") << QString(254, QLatin1Char('x')) + emoji
            << "tomadorNome" << QString(254, QLatin1Char('x')) + QChar(0x2026);
        // The limit applies to each part of the address and not to the joined line, so one long
        // part does not push out the district, the city or the postal code after it.
        QTest::newRow("parte do endereço")
            << QByteArray("Sala 2") << x255 + "y"
            << "emitenteEndereco"
            << "Rua das Flores, 100 — " + x255 + QChar(0x2026) + " — Centro — São Paulo/SP — CEP 01001-000";
        // The prefix is removed before the cut: the 255 characters kept are all from the key, and
        // NFS does not use up any of them.
        QTest::newRow("chave tirada do Id")
            << QByteArray("NFS35503082212345678000199000000000012325031234567890") << "NFS" + x255 + "y"
            << "chaveAcesso" << x255 + QChar(0x2026);
    }
    void textosLongosSaoCortados()
    {
        QFETCH(QByteArray, de);
        QFETCH(QString, para);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        Nfse::DadosDanfse d;
        QString erro;
        QVERIFY2(carregar(trocado(de, para.toUtf8()), &d, &erro), qPrintable(erro));
        const QHash<QString, QString> valores {
            { QStringLiteral("descricao"), d.descricao },
            { QStringLiteral("tomadorNome"), d.tomadorNome },
            { QStringLiteral("emitenteEndereco"), d.emitenteEndereco },
            { QStringLiteral("chaveAcesso"), d.chaveAcesso },
        };
        QCOMPARE(valores.value(campo), esperado);
    }

    void numeroDecodificaUmaVezEDepoisLeAColuna()
    {
        const int id = nota(paciente(QStringLiteral("Maria"), QString()), guardado(xml()));
        // The first call has no cached number, so it must decode the document, and it also writes
        // the result to the numero_nfse column that the next check reads.
        QCOMPARE(Nfse::numeroNfse(id), QStringLiteral("123"));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT numero_nfse FROM nfse_notas WHERE id = ?"), { id }).toString(),
            QStringLiteral("123"));
        // The document is gone: only the cached number can answer now.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE nfse_notas SET nfse_xml_gz_b64 = '' WHERE id = ?"), { id }));
        QCOMPARE(Nfse::numeroNfse(id), QStringLiteral("123"));
        QCOMPARE(Nfse::numeroNfse(0), QString());
        // A note without a document gives an empty number and leaves the column without one.
        // Failing to find a number is not an error for the caller.
        const int semDocumento = nota(paciente(QStringLiteral("João"), QString()), QString());
        QCOMPARE(Nfse::numeroNfse(semDocumento), QString());
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT numero_nfse FROM nfse_notas WHERE id = ?"), { semDocumento })
                     .toString(),
            QString());
    }

    void formatadores_data()
    {
        QTest::addColumn<QString>("funcao");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        QTest::newRow("data") << "data" << "2025-04-02 10:11:12" << "02/04/2025";
        // February 30 does not exist, so the text comes back unchanged and no date is made up from
        // it.
        QTest::newRow("data inválida") << "data" << "2025-02-30" << "2025-02-30";
        QTest::newRow("data vazia") << "data" << "" << "";
        QTest::newRow("CNPJ") << "doc" << "12345678000199" << "12.345.678/0001-99";
        // A document that already has its mask is not masked twice. Thirteen digits, two rows
        // below, fit neither a CPF nor a CNPJ and are returned as given.
        QTest::newRow("CPF formatado") << "doc" << "123.456.789-09" << "123.456.789-09";
        QTest::newRow("CNPJ alfanumérico") << "doc" << "12.abc.345/01de-35" << "12.ABC.345/01DE-35";
        QTest::newRow("13 dígitos") << "doc" << "1234567890123" << "1234567890123";
        QTest::newRow("reais") << "reais" << "1234.5" << "R$ 1.234,50";
        QTest::newRow("reais zero") << "reais" << "0" << "R$ 0,00";
    }
    void formatadores()
    {
        QFETCH(QString, funcao);
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        // Only "data" and "doc" are matched by name. Any other value goes to the currency
        // formatter, which takes the input as a number.
        if (funcao == QLatin1String("data"))
            QCOMPARE(Nfse::formatarData(entrada), saida);
        else if (funcao == QLatin1String("doc"))
            QCOMPARE(Nfse::formatarDocumento(entrada), saida);
        else
            QCOMPARE(Nfse::formatarReais(entrada.toDouble()), saida);
    }

    void layoutSegueOsDados()
    {
        // The record is filled by hand with edge values so that one page shows which lines appear
        // and which are left out. Fields not set here keep their defaults.
        Nfse::DadosDanfse d;
        d.chaveAcesso = QString();
        d.cancelada = true;
        d.teste = true;
        d.emitenteDocumento = QStringLiteral("123.456.789-09");
        d.tomadorNome = QStringLiteral("  ");
        d.aliquota = 0;
        // Less than half a cent would be printed as R$ 0,00, so the line for withholdings must be
        // left out, as checked below.
        d.valorRetencoes = 0.004;
        d.codigoTributacao = QStringLiteral("041601");
        d.descricaoTributacao = QStringLiteral("Psicologia");
        d.descricao = QStringLiteral("linha 1\n<i>linha 2</i>");
        // The blanks around the council number are removed when it is printed, but the one after
        // the slash stays, since it is part of what was typed.
        QVERIFY(BancoTeste::executar(QStringLiteral("UPDATE meu_cadastro SET crp = ' 06/ 12345 ' WHERE id = 1")));
        const QString html = Nfse::htmlDanfse(d);
        QVERIFY(html.startsWith(QStringLiteral("<html><body style=\"font-size:9pt;\">")));
        // A note can be both cancelled and a test one. Both notices are shown, the cancellation
        // first.
        QVERIFY(html.indexOf(QStringLiteral("NOTA CANCELADA</b>")) < html.indexOf(QStringLiteral("NOTA DE TESTE")));
        QVERIFY(html.contains(QStringLiteral("NFS-e nº <b>—</b>")));
        QVERIFY(html.contains(QStringLiteral("CPF 123.456.789-09 &nbsp;·&nbsp; CRP 06/ 12345")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        // Without a key there is no QR code: its cell starts directly with the line break, while
        // the text with the lookup address is still printed and ends in an empty chave.
        QVERIFY(html.contains(QStringLiteral("<td width=\"130\" align=\"center\"><br><span")));
        QVERIFY(html.contains(QStringLiteral("tpc=1&amp;chave=</p>")));
        // A name made only of blanks counts as no customer, so the table closes right after its
        // heading.
        QVERIFY(html.contains(QStringLiteral("<b>TOMADOR DO SERVIÇO</b></td></tr></table>")));
        QVERIFY(html.contains(QStringLiteral("<td>04.16.01 — Psicologia</td>")));
        // The text is escaped first and its line breaks become tags afterwards. In the opposite
        // order the <br> would be escaped too and show up as text.
        QVERIFY(html.contains(QStringLiteral("linha 1<br>&lt;i&gt;linha 2&lt;/i&gt;")));
        QVERIFY(html.contains(QStringLiteral("<td>0,00 %</td>")));
        QVERIFY(!html.contains(QStringLiteral("Valor do ISS")));
        QVERIFY(!html.contains(QStringLiteral("Retenções")));
        QVERIFY(html.contains(QStringLiteral("<td>R$ 0,00</td>")));
        // Both the label and the value are escaped, and the blanks around the value are kept:
        // trimming is not done by this function.
        QCOMPARE(Nfse::linhaTabela(QStringLiteral("<a>"), QStringLiteral(" \"x\" ")),
            QStringLiteral("<tr><td width=\"30%\"><span style=\"color:#555;\">&lt;a&gt;</span></td><td> &quot;x&quot; </td></tr>"));
    }

    void bannerDeSubstituicaoComData()
    {
        Nfse::DadosDanfse d;
        // With both flags set the notice speaks of substitution and not of cancellation, and it
        // includes the date when there is one.
        d.cancelada = d.substituida = true;
        d.canceladaEm = QStringLiteral("02/04/2025");
        QVERIFY(Nfse::htmlDanfse(d).contains(QStringLiteral("<b>NOTA SUBSTITUÍDA EM 02/04/2025</b>")));
    }

    void logoCabeNoCabecalho_data()
    {
        QTest::addColumn<int>("largura");
        QTest::addColumn<int>("altura");
        // The %1 is where the data URI of the logo goes. At a height of 66 the wide image of 400
        // by 100 would be 264 wide, more than the 200 expected, so its width rules and it becomes
        // 200 by 50. The cell is 12 wider than the image: 212.
        QTest::addColumn<QString>("celula");
        // 4 header lines: name, document, address, contacts.
        QTest::newRow("larga") << 400 << 100 << "<td width=\"212\" valign=\"middle\"><img src=\"%1\" width=\"200\" height=\"50\">";
        // A small logo is enlarged: 50 by 50 grows to 66 by 66, where the height is what limits
        // it, and the cell measures 66 + 12 = 78.
        QTest::newRow("quadrada") << 50 << 50 << "<td width=\"78\" valign=\"middle\"><img src=\"%1\" width=\"66\" height=\"66\">";
    }
    void logoCabeNoCabecalho()
    {
        QFETCH(int, largura);
        QFETCH(int, altura);
        QFETCH(QString, celula);
        QImage imagem(largura, altura, QImage::Format_RGB32);
        imagem.fill(Qt::red);
        const QString uri = ModelosDocumento::imagemParaDataUri(imagem);
        // The logo does not travel in the record. It is saved in the database, and htmlDanfse
        // takes it from there each time, so saving another one changes the next page built.
        QVERIFY(ModelosDocumento::salvarLogotipo(uri));
        Nfse::DadosDanfse d;
        // The address and the e-mail fill two of the four header lines that the expected sizes
        // count on.
        d.emitenteEndereco = QStringLiteral("Rua");
        d.emitenteEmail = QStringLiteral("a@b.c");
        QVERIFY(Nfse::htmlDanfse(d).contains(celula.arg(uri)));
        // A logo that does not decode is left out, never drawn broken.
        QVERIFY(ModelosDocumento::salvarLogotipo(QStringLiteral("data:image/png;base64,AAAAlixo")));
        QVERIFY(!Nfse::htmlDanfse(d).contains(QStringLiteral("<img")));
    }

    void pdfTemPaginaTituloETextoComAcentos()
    {
        Nfse::DadosDanfse d;
        QString erro;
        QVERIFY2(carregar(xml(), &d, &erro), qPrintable(erro));
        const QByteArray pdf = Nfse::pdfDanfse(d);
        QVERIFY(pdf.startsWith("%PDF"));
        const QString info = textoDoPdf(pdf, QStringLiteral("pdfinfo"));
        // The line break in the pattern pins the end of the title, so anything added after the
        // number makes the check fail.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+NFS-e 123\\n"))), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Orvela"))));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))),
            qPrintable(info));
        const QString texto = textoDoPdf(pdf);
        // Finding "<b>" as visible text shows that the customer's name was escaped in the HTML and
        // not taken as a tag.
        QVERIFY2(texto.contains(QStringLiteral("Maria & Filhos <b>")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("Sessões de psicoterapia")));
        QVERIFY(texto.contains(QStringLiteral("Clínica Exemplo Ltda")));

        QTemporaryDir pasta;
        // This closes the circle: the key read from the XML goes into the address, into the QR
        // code and onto the page, and must come back equal from the rendered image.
        QCOMPARE(qrDoPdf(pdf, pasta.path()), Nfse::urlConsultaPublica(kChave));
    }

    void pdfDeRegistroVazio()
    {
        // A record with nothing filled in must still give a valid page: the title has no number
        // after "NFS-e" and no QR code is drawn, because there is no key.
        const QByteArray pdf = Nfse::pdfDanfse(Nfse::DadosDanfse());
        const QString info = textoDoPdf(pdf, QStringLiteral("pdfinfo"));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+NFS-e\\s*\\n"))), qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        QTemporaryDir pasta;
        QVERIFY(qrDoPdf(pdf, pasta.path()).isNull());
    }

    void nomeDoArquivo_data()
    {
        QTest::addColumn<QString>("paciente");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<bool>("teste");
        QTest::addColumn<QString>("competencia");
        QTest::addColumn<QString>("nome");
        QTest::newRow("produção") << "  X  " << "123" << false << "2025-03" << "NFS-e 123 - X - março-2025.pdf";
        // Without an NFS-e number the file takes the number of the DPS, 45 in this test, and a
        // test note is marked as such in its name.
        QTest::newRow("teste, número da DPS") << "X" << "" << true << "2025-12" << "NFS-e 45 (teste) - X - dezembro-2025.pdf";
        // A null name, unlike an empty one, tells the test to use a patient id that does not
        // exist. The name then disappears together with its separator.
        QTest::newRow("paciente apagado") << QString() << "123" << false << "2025-03" << "NFS-e 123 - março-2025.pdf";
        QTest::newRow("competência vazia") << "X" << "123" << false << "" << "NFS-e 123 - X - .pdf";
        // A month that is not in year-month form is used as it is, with only the slash replaced,
        // since a slash would split the file name into a folder and a file.
        QTest::newRow("competência estranha") << "X" << "123" << false << "03/2025" << "NFS-e 123 - X - 03_2025.pdf";
        // The slash, the colon, the control character and the angle brackets each become one
        // underscore, while the blank stays: "Ana/Bia: \x01<b>" gives "Ana_Bia_ __b_".
        QTest::newRow("barras, dois-pontos e controle") << "Ana/Bia: \x01<b>" << "123" << false << "2025-03"
                                                        << "NFS-e 123 - Ana_Bia_ __b_ - março-2025.pdf";
        QTest::newRow("emoji") << "Léo 😀" << "1" << false << "2025-01" << "NFS-e 1 - Léo 😀 - janeiro-2025.pdf";
        // 255 bytes: "NFS-e 123 - " (12), the name cut to 220 and "…" (3),
        // " - setembro-2025.pdf" (20).
        const QString cortado = QString(220, 'A') + QChar(0x2026);
        QTest::newRow("nome longo") << QString(300, 'A') << "123" << false << "2025-09"
                                    << "NFS-e 123 - " + cortado + " - setembro-2025.pdf";
    }
    void nomeDoArquivo()
    {
        QFETCH(QString, paciente);
        QFETCH(QString, numero);
        QFETCH(bool, teste);
        QFETCH(QString, competencia);
        QFETCH(QString, nome);
        Nfse::DadosDanfse d;
        // The qualified name is needed because the local variable paciente hides the helper. Id
        // 999 has no row in the database opened for this case.
        d.idPaciente = paciente.isNull() ? 999 : NotaDanfseTeste::paciente(paciente, QString());
        d.numeroNfse = numero;
        d.nDps = QStringLiteral("45");
        d.teste = teste;
        d.competencia = competencia;
        QCOMPARE(Nfse::nomeArquivoPdf(d), nome);
    }
};

ORVELA_TESTE_MAIN(TesteDanfse)
#include "tst_danfse.moc"
