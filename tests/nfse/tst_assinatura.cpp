/*
 * Signs DPS documents and cancellation requests, has the external program xmlsec1 judge them, then
 * changes one character and expects the judgement to turn. initTestCase generates a test
 * certificate and opens it into certificado_, which the signing tests share, so no test may wipe
 * the key of that object. Data functions hand their test a small function that alters a valid
 * starting object, so a row states just how it differs. Other tests cover input and keys from
 * which no document or signature may come, and the digest.
 */
#include "support/AmbienteTeste.h"
#include "support/CertificadosTeste.h"
#include "support/DpsTeste.h"
#include "support/FerramentasTeste.h"

#include "nfse/NfseAssinatura.h"
#include "nfse/NfseValidacao.h"

#include <QApplication>
#include <QTemporaryDir>

#include <openssl/err.h>

#include <memory>

using namespace NfseCore;

using AjustePedido = void (*)(PedidoCancelamento&);
// Rows carry functions, and QTest can hold a column type only if it has a metatype; the macro must
// stand at global scope. Being plain function pointers, these accept lambdas without captures,
// which can still use kTextos because it is not a local variable.
Q_DECLARE_METATYPE(AjustePedido)

namespace {

const QByteArray kSenha = QByteArrayLiteral("segredo");
const QString kNs = QStringLiteral("http://www.sped.fazenda.gov.br/nfse");
const std::string kSemCertificado = "O certificado não está carregado.";
// Joins characters that need care in XML: markup, both quotes, accented letters, a tab and a CR LF
// pair. An XML parser turns a literal CR LF into a lone LF, so a CR not written as a character
// reference would be lost before the verifier computes its digest.
const std::string kTextos = "Sessão & avaliação <inicial> \"Conceição\" d'Ávila\r\nsegunda linha\ttab";

// Accepted as it stands: the first row of cancelamentoVerificado_data changes nothing in it. The
// author keeps its punctuation so that the expected <CNPJAutor>11222333000181</CNPJAutor> shows
// the separators being dropped.
PedidoCancelamento pedidoValido()
{
    PedidoCancelamento p;
    p.dhEvento = "2026-01-16T09:30:00-03:00";
    p.verAplic = "Orvela 0.3.0";
    p.autor = "11.222.333/0001-81";
    p.chNFSe = std::string(50, '7');
    p.cMotivo = "1";
    p.xMotivo = "Nota emitida com valor errado";
    return p;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

class TesteAssinatura : public QObject {
    Q_OBJECT

    std::shared_ptr<Certificado> certificado_;
    // Holds the one file that verificar overwrites on every call; the folder is deleted together
    // with the test object.
    QTemporaryDir pasta_;

    // What the system's XML-DSig verifier says of the document, trusting
    // only the test CA and finding the signed element by its Id.
    bool verificar(const std::string& documento, const QString& elemento, QByteArray* relato = nullptr)
    {
        const QString arquivo = pasta_.filePath(QStringLiteral("assinado.xml"));
        if (!FerramentasTeste::gravar(arquivo, QByteArray::fromStdString(documento)))
            return false;
        QByteArray erros;
        // Exit code 0 means that the signature and its certificate chain hold. Without a DTD the
        // parser does not know that Id is an ID attribute, so it is declared here for one
        // namespace and element; otherwise the signature's reference could not be resolved.
        // Callers therefore name the signed element, infDPS or infPedReg.
        const int codigo = FerramentasTeste::rodar(QStringLiteral("xmlsec1"),
            { QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosTeste::caminhoCa(),
                QStringLiteral("--id-attr:Id"), kNs + ':' + elemento, arquivo },
            {}, nullptr, &erros);
        if (relato)
            *relato = erros;
        return codigo == 0;
    }

    // Returns a new object on each call, so a caller may wipe its key without touching
    // certificado_. A failure to open is just logged here; initTestCase notices it by the empty
    // chavePem.
    std::shared_ptr<Certificado> abrir(const QString& nome)
    {
        auto c = std::make_shared<Certificado>();
        std::string erro;
        if (!abrirPfx(CertificadosTeste::pkcs12(nome, kSenha).toStdString(), kSenha.toStdString(), *c, erro))
            qWarning("%s", erro.c_str());
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString erro;
        QVERIFY2(CertificadosTeste::gerar(QStringLiteral("assinante"), CertificadosTeste::Opcoes(), &erro),
            qPrintable(erro));
        certificado_ = abrir(QStringLiteral("assinante"));
        QVERIFY(!certificado_->chavePem.empty());
    }

    void dpsVerificada_data()
    {
        QTest::addColumn<AjusteDps>("ajuste");
        QTest::newRow("patient with CPF") << AjusteDps([](Dps&) {});
        QTest::newRow("CPF provider, no holder") << AjusteDps([](Dps& d) {
            d.tipoDocPrestador = "CPF";
            d.docPrestador = "529.982.247-25";
            d.docTomador.clear();
        });
        QTest::newRow("ME/EPP, company holder, every optional field") << AjusteDps([](Dps& d) {
            d.opSimpNac = "3";
            d.regApTribSN = "1";
            d.pTotTribSN = "8.87";
            d.tipoDocTomador = "CNPJ";
            d.docTomador = "12.ABC.345/01DE-35";
            d.nomeTomador = "Clínica & Filhos <Ltda>";
            d.IM = "123";
            d.fone = "(11) 3333-4444";
            d.email = "consultorio@example.com";
            d.pAliq = "2.00";
        });
        QTest::newRow("markup, quotes, CR and accents in texts") << AjusteDps([](Dps& d) {
            d.xDescServ = kTextos;
            d.nomeTomador = "João \"Jota\" & <Filhos>\r";
        });
        QTest::newRow("control bytes pasted into the description")
            << AjusteDps([](Dps& d) { d.xDescServ = std::string("Sess\x01\x02o\x1b de terapia\x0c", 23); });
        QTest::newRow("replacement with IBS/CBS") << AjusteDps([](Dps& d) {
            d.chSubstda = std::string(50, '3');
            d.cMotivo = "99";
            d.xMotivo = "Troca do tomador & do valor";
            d.ibsCbs = true;
            d.cIndOp = "030101";
        });
    }
    // The verifier accepts every signed DPS with the embedded certificate,
    // and rejects it after one byte inside the signed element changes.
    void dpsVerificada()
    {
        QFETCH(AjusteDps, ajuste);
        Dps d = DpsTeste::valida();
        ajuste(d);
        std::string erro;
        const std::string xml = dpsAssinada(d, *certificado_, erro);
        QVERIFY2(!xml.empty(), erro.c_str());
        QByteArray relato;
        QVERIFY2(verificar(xml, QStringLiteral("infDPS"), &relato), relato.constData());

        // The expected text is built by calling idDps and infDps again, so both must give the same
        // bytes for the same Dps as they did while signing. The exact start also fixes that
        // nothing, not even white space, stands between the elements.
        const std::string inicio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DPS xmlns=\""
            + kNs.toStdString() + "\" versao=\"1.01\"><infDPS Id=\"" + idDps(d) + "\">" + infDps(d)
            + "</infDPS><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>";
        QCOMPARE(q(xml.substr(0, inicio.size())), q(inicio));
        const std::string fim = "<KeyInfo><X509Data><X509Certificate>" + certificado_->certificadoBase64
            + "</X509Certificate></X509Data></KeyInfo></Signature></DPS>";
        QVERIFY(xml.size() > fim.size() && xml.compare(xml.size() - fim.size(), fim.size(), fim) == 0);
        // Canonical XML writes an empty element as a start and end tag pair. Keeping the short
        // form out of the document keeps its text in line with what is digested.
        QVERIFY(xml.find("/>") == std::string::npos);
        // A line feed may come only from the typed texts, so the check is left out for the row
        // whose description is kTextos.
        if (d.xDescServ.find('\n') == std::string::npos && d.nomeTomador.find('\n') == std::string::npos)
            QVERIFY(xml.find('\n') == std::string::npos);

        std::string alterado = xml;
        // "<vServ>" has 7 characters, so this is the first digit of the amount. The valid DPS must
        // not have an amount starting with 2, or the document would stay unchanged and still
        // verify.
        const std::size_t valor = alterado.find("<vServ>") + 7;
        alterado[valor] = '2';
        QVERIFY(!verificar(alterado, QStringLiteral("infDPS")));
    }

    void cancelamentoVerificado_data()
    {
        QTest::addColumn<AjustePedido>("ajuste");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<int>("tamanhoId");
        // The Id length is "PRE" (3) plus the key (50) plus "101101" (6), which makes 59; under
        // layout 1.00 the Id is three characters longer.
        QTest::newRow("layout 1.01, CNPJ author") << AjustePedido([](PedidoCancelamento&) {}) << "1.01" << 59;
        QTest::newRow("layout 1.00") << AjustePedido([](PedidoCancelamento& p) { p.versao100 = true; })
                                     << "1.00" << 62;
        QTest::newRow("CPF author, key with separators, reason with markup") << AjustePedido(
            [](PedidoCancelamento& p) {
                p.tipoAutor = "CPF";
                p.autor = "529.982.247-25";
                // Eight digits with two separators plus 42 fives: 50 digits once soDigitos has
                // dropped the rest, as both the Id and chNFSe require.
                p.chNFSe = "1234.5678-" + std::string(42, '5');
                p.cMotivo = "9";
                p.xMotivo = "  " + kTextos + "  ";
            }) << "1.01" << 59;
    }
    void cancelamentoVerificado()
    {
        QFETCH(AjustePedido, ajuste);
        QFETCH(QString, versao);
        QFETCH(int, tamanhoId);
        PedidoCancelamento p = pedidoValido();
        ajuste(p);
        std::string erro;
        const std::string xml = eventoCancelamento(p, *certificado_, erro);
        QVERIFY2(!xml.empty(), erro.c_str());
        QByteArray relato;
        QVERIFY2(verificar(xml, QStringLiteral("infPedReg"), &relato), relato.constData());

        const std::string id = idEvento(p);
        QCOMPARE(int(id.size()), tamanhoId);
        QVERIFY(id.rfind("PRE" + soDigitos(p.chNFSe) + "101101", 0) == 0);
        const QString texto = q(xml);
        QVERIFY(texto.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedRegEvento xmlns=\"") + kNs
            + QStringLiteral("\" versao=\"") + versao + QStringLiteral("\"><infPedReg Id=\"") + q(id)
            + QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>")));
        const QString autor = p.tipoAutor == "CPF" ? QStringLiteral("<CPFAutor>52998224725</CPFAutor>")
                                                   : QStringLiteral("<CNPJAutor>11222333000181</CNPJAutor>");
        const QString chave
            = QStringLiteral("<chNFSe>") + q(soDigitos(p.chNFSe)) + QStringLiteral("</chNFSe>");
        const QString numero = p.versao100 ? QStringLiteral("<nPedRegEvento>1</nPedRegEvento>") : QString();
        // One contiguous string is searched, so the order of the elements is checked along with
        // their content. For the reason, elemento wraps the text in <m> and </m>; mid(3) and
        // chopped(4) remove those tags and leave the text as elemento writes it.
        QVERIFY2(texto.contains(QStringLiteral("</dhEvento>") + autor + chave + numero
                     + QStringLiteral("<e101101><xDesc>Cancelamento de NFS-e</xDesc><cMotivo>") + q(p.cMotivo)
                     + QStringLiteral("</cMotivo><xMotivo>") + q(elemento("m", p.xMotivo)).mid(3).chopped(4)
                     + QStringLiteral("</xMotivo></e101101></infPedReg><Signature")),
            qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("/>")));

        std::string alterado = xml;
        // "<cMotivo>" has 9 characters, so this replaces the one-digit code. The rows use 1 and 9;
        // a row with code 2 would leave the document as signed and make the next check fail.
        alterado[alterado.find("<cMotivo>") + 9] = '2';
        QVERIFY(!verificar(alterado, QStringLiteral("infPedReg")));
    }

    // An empty expected message marks a request that must be accepted, which puts both sides of
    // the length limits, 14 and 15, 255 and 256, in one table.
    void cancelamentoRecusado_data()
    {
        QTest::addColumn<AjustePedido>("ajuste");
        QTest::addColumn<std::string>("erro");
        const std::string chave = "A chave de acesso da nota está incompleta (precisa de 50 dígitos).";
        const std::string motivo = "Motivo do cancelamento inválido.";
        const std::string texto = "Explique o motivo do cancelamento com 15 a 255 letras.";
        QTest::newRow("49 digits") << AjustePedido([](PedidoCancelamento& p) {
            // The text is 50 characters long but has 49 digits, so a check of the length alone
            // would let it through.
            p.chNFSe = std::string(49, '7') + "x";
        }) << chave;
        QTest::newRow("two-digit reason code")
            << AjustePedido([](PedidoCancelamento& p) { p.cMotivo = "01"; }) << motivo;
        QTest::newRow("reason code 3")
            << AjustePedido([](PedidoCancelamento& p) { p.cMotivo = "3"; }) << motivo;
        QTest::newRow("14 bytes after trimming")
            << AjustePedido([](PedidoCancelamento& p) { p.xMotivo = "   abcdefghijklmn   "; }) << texto;
        QTest::newRow("15 bytes") << AjustePedido([](PedidoCancelamento& p) {
            p.xMotivo = "abcdefghijklmno";
        }) << std::string();
        // An ã takes two bytes in UTF-8, so this text reaches the minimum of 15 with fewer than 15
        // letters: the limit counts bytes, although the message speaks of letters.
        QTest::newRow("accented letters count two bytes")
            << AjustePedido([](PedidoCancelamento& p) { p.xMotivo = "ãããããããã"; }) << std::string();
        QTest::newRow("255 bytes") << AjustePedido([](PedidoCancelamento& p) {
            p.xMotivo = std::string(255, 'm');
        }) << std::string();
        QTest::newRow("256 bytes") << AjustePedido([](PedidoCancelamento& p) {
            p.xMotivo = std::string(256, 'm');
        }) << texto;
        // Both fields are wrong, but the message is that of the key alone: the checks stop at the
        // first problem and the key comes before the reason.
        QTest::newRow("first problem only") << AjustePedido([](PedidoCancelamento& p) {
            p.chNFSe.clear();
            p.cMotivo.clear();
        }) << chave;
    }
    void cancelamentoRecusado()
    {
        QFETCH(AjustePedido, ajuste);
        QFETCH(std::string, erro);
        PedidoCancelamento p = pedidoValido();
        ajuste(p);
        std::string obtido;
        const std::string xml = eventoCancelamento(p, *certificado_, obtido);
        QCOMPARE(q(obtido), q(erro));
        // A document comes back exactly when there is no message, never both and never neither.
        QCOMPARE(xml.empty(), !erro.empty());
    }

    void dpsInvalidaSemDocumento()
    {
        Dps d = DpsTeste::valida();
        d.vServ = "0";
        d.nDPS = "01";
        std::string erro;
        QVERIFY(dpsAssinada(d, *certificado_, erro).empty());
        // The signer must pass on the text of validarDps unchanged, here for a DPS with two
        // altered fields.
        QCOMPARE(q(erro), q(validarDps(d)));
    }

    void semChaveNaoAssina()
    {
        // A certificate of its own, because wiping the key of certificado_ would break the tests
        // that sign with it later.
        const std::shared_ptr<Certificado> c = abrir(QStringLiteral("assinante"));
        c->apagarChave();
        std::string erro;
        QVERIFY(dpsAssinada(DpsTeste::valida(), *c, erro).empty());
        QCOMPARE(erro, kSemCertificado);
        // Cleared so that the message of the previous call cannot satisfy the next comparison.
        erro.clear();
        QVERIFY(eventoCancelamento(pedidoValido(), *c, erro).empty());
        QCOMPARE(erro, kSemCertificado);
        erro.clear();
        QVERIFY(eventoCancelamento(pedidoValido(), Certificado(), erro).empty());
        QCOMPARE(erro, kSemCertificado);
    }

    void assinadorRecusa_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("erro");
        QTest::newRow("not a key") << "echo" << QStringList { "isto não é uma chave" }
                                   << "Não foi possível ler a chave do certificado. ";
        // X25519 serves key agreement and has no signature operation, so the key is read well and
        // the failure comes at the signing step, after the point where the row above stops.
        QTest::newRow("key that cannot sign")
            << "openssl" << QStringList { "genpkey", "-algorithm", "X25519" } << "Falha ao assinar. ";
    }
    // Either failure names its cause and leaves no OpenSSL error queued.
    void assinadorRecusa()
    {
        QFETCH(QString, programa);
        QFETCH(QStringList, argumentos);
        QFETCH(QString, erro);
        QByteArray pem;
        QCOMPARE(FerramentasTeste::rodar(programa, argumentos, {}, &pem), 0);
        std::string assinatura = "antes";
        std::string obtido;
        QVERIFY(!assinarRsaSha256(pem.constData(), std::size_t(pem.size()), "dados", assinatura, obtido));
        // The message must be longer than its fixed opening, which shows that a cause follows it.
        QVERIFY2(q(obtido).startsWith(erro) && q(obtido).size() > erro.size(), obtido.c_str());
        // A failed call leaves the caller's output string as it was.
        QCOMPARE(assinatura, std::string("antes"));
        // OpenSSL keeps its error queue per thread; an entry left behind could be taken by a
        // later, unrelated call for its own failure.
        QCOMPARE(ERR_peek_error(), 0ul);
    }

    void resumo()
    {
        const std::string r = sha256("abc");
        // The digest comes back as raw bytes, hence toHex; the value is the well-known SHA-256
        // test vector for "abc".
        QCOMPARE(QByteArray::fromStdString(r).toHex(),
            QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    }
};

ORVELA_TESTE_MAIN(TesteAssinatura)
#include "tst_assinatura.moc"
