#include "support/AmbienteTeste.h"
#include "support/CertificadosTeste.h"
#include "support/FerramentasTeste.h"

#include "nfse/NfseCertificado.h"

#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSslCertificate>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

using CertificadosTeste::Opcoes;

namespace {

const QString kNaoAbriu
    = QStringLiteral("Não foi possível abrir o certificado. Confira a senha e se o arquivo é o .pfx (A1).");
const QString kSemChave = QStringLiteral(
    "O certificado foi aberto, mas não foi possível ler a chave (precisa ser RSA, como os A1 ICP-Brasil). ");
const QByteArray kSenha = QByteArrayLiteral("senha-çã 123");

struct Modelo {
    const char* nome;
    Opcoes opcoes;
};

Opcoes opcoes(
    const QString& nomeComum, const QString& alternativos = {}, bool vencido = false, bool ec = false)
{
    Opcoes o;
    o.nomeComum = nomeComum;
    o.nomesAlternativos = alternativos;
    o.vencido = vencido;
    o.chaveEc = ec;
    return o;
}

QByteArray arquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool abrirArquivo(const QByteArray& pfx, const QByteArray& senha, NfseCore::Certificado& c, QString* erro)
{
    std::string e;
    const bool ok = NfseCore::abrirPfx(pfx.toStdString(), senha.toStdString(), c, e);
    *erro = QString::fromStdString(e);
    return ok;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The key text reads as a key, and it is the certificate's.
bool chaveDoCertificado(const NfseCore::Certificado& c)
{
    BIO* bioChave = BIO_new_mem_buf(c.chavePem.data(), int(c.chavePem.size()));
    BIO* bioCert = BIO_new_mem_buf(c.certificadoPem.data(), int(c.certificadoPem.size()));
    EVP_PKEY* chave = PEM_read_bio_PrivateKey(bioChave, nullptr, nullptr, nullptr);
    X509* cert = PEM_read_bio_X509(bioCert, nullptr, nullptr, nullptr);
    const bool ok = chave && cert && X509_check_private_key(cert, chave) == 1;
    EVP_PKEY_free(chave);
    X509_free(cert);
    BIO_free(bioChave);
    BIO_free(bioCert);
    return ok;
}

} // namespace

class TesteCertificado : public QObject {
    Q_OBJECT
    // A file that opens, which the refusals below spoil.
    QByteArray m_bom;

private Q_SLOTS:
    void initTestCase()
    {
        const Modelo modelos[] = {
            { "ecnpj",
                opcoes("CLINICA EXEMPLO LTDA:99999999999999",
                    "otherName:2.16.76.1.3.3;OCTETSTRING:11222333000181") },
            { "ecnpj_longo",
                opcoes("CLINICA EXEMPLO LTDA", "otherName:2.16.76.1.3.3;UTF8:0011222333000181") },
            { "ecpf",
                opcoes("FULANA DE TAL:11111111111",
                    "otherName:2.16.76.1.3.1;PRINTABLESTRING:01011980529982247250000000000000") },
            { "ecpf_curto",
                opcoes("FULANA DE TAL:01234567890", "otherName:2.16.76.1.3.1;UTF8:010119805299822472") },
            { "ordem",
                opcoes("EMPRESA",
                    "email:a@b.com,otherName:2.16.76.1.3.1;IA5STRING:123,"
                    "otherName:2.16.76.1.3.3;UTF8:11.222.333/0001-81") },
            { "tipo_inteiro", opcoes("SEM DOCUMENTO", "otherName:2.16.76.1.3.3;INTEGER:11222333000181") },
            { "cn14", opcoes("EMPRESA:11.222.333/0001-81") },
            { "cn12", opcoes("NOME:123456789012") },
            { "cn_dois_pontos", opcoes("A:B:52998224725") },
            { "acentos", opcoes("José da Conceição:52998224725") },
            { "vencido", opcoes("VENCIDA:52998224725", {}, true) },
            { "ec", opcoes("CHAVE EC:52998224725", {}, false, true) },
        };
        for (const Modelo& m : modelos) {
            QString erro;
            QVERIFY2(
                CertificadosTeste::gerar(QString::fromLatin1(m.nome), m.opcoes, &erro), qPrintable(erro));
        }
        m_bom = CertificadosTeste::pkcs12(QStringLiteral("ecnpj"), kSenha);
        QVERIFY2(!m_bom.isEmpty(), "o comando openssl não fez o arquivo PKCS#12 de teste");
    }

    // Older encryptions need OpenSSL's legacy provider: it is loaded when the
    // first attempt fails, not before, and later legacy files open as well.
    void arquivoLegado()
    {
        QVERIFY(!OSSL_PROVIDER_available(nullptr, "legacy"));
        NfseCore::Certificado moderno;
        QString erro;
        QVERIFY2(
            abrirArquivo(CertificadosTeste::pkcs12(QStringLiteral("ecnpj"), kSenha), kSenha, moderno, &erro),
            qPrintable(erro));
        QVERIFY(!OSSL_PROVIDER_available(nullptr, "legacy"));

        for (const QString& nome : { QStringLiteral("ecpf"), QStringLiteral("cn14") }) {
            const QByteArray pfx = CertificadosTeste::pkcs12(nome, kSenha, true);
            QVERIFY(!pfx.isEmpty());
            NfseCore::Certificado c;
            QVERIFY2(abrirArquivo(pfx, kSenha, c, &erro), qPrintable(erro));
            QVERIFY(OSSL_PROVIDER_available(nullptr, "legacy"));
            QVERIFY(chaveDoCertificado(c));
            QCOMPARE(ERR_peek_error(), 0ul);
        }
    }

    void abrir_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("legado");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QString>("titular");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<bool>("vencido");
        QTest::newRow("e-CNPJ, octet string") << "ecnpj" << false << kSenha << "CLINICA EXEMPLO LTDA"
                                              << "11222333000181" << false;
        QTest::newRow("e-CNPJ, more digits give the last 14")
            << "ecnpj_longo" << true << kSenha << "CLINICA EXEMPLO LTDA"
            << "11222333000181" << false;
        QTest::newRow("e-CPF after the birth date") << "ecpf" << false << kSenha << "FULANA DE TAL"
                                                    << "52998224725" << false;
        QTest::newRow("e-CPF of 18 digits falls back to the name")
            << "ecpf_curto" << false << kSenha << "FULANA DE TAL"
            << "01234567890" << false;
        QTest::newRow("first alternative name with a document") << "ordem" << false << kSenha << "EMPRESA"
                                                                << "11222333000181" << false;
        QTest::newRow("value of another type is not read")
            << "tipo_inteiro" << false << kSenha << "SEM DOCUMENTO"
            << "" << false;
        QTest::newRow("common name with 14 digits") << "cn14" << false << kSenha << "EMPRESA"
                                                    << "11222333000181" << false;
        QTest::newRow("common name with 12 digits") << "cn12" << false << kSenha << "NOME"
                                                    << "" << false;
        QTest::newRow("name up to the first colon, digits after the last")
            << "cn_dois_pontos" << false << kSenha << "A"
            << "52998224725" << false;
        QTest::newRow("accented holder") << "acentos" << false << kSenha
                                         << QString::fromUtf8("José da Conceição") << "52998224725" << false;
        QTest::newRow("expired still opens") << "vencido" << false << kSenha << "VENCIDA"
                                             << "52998224725" << true;
        QTest::newRow("empty password") << "cn14" << false << QByteArray() << "EMPRESA"
                                        << "11222333000181" << false;
    }
    void abrir()
    {
        QFETCH(QString, nome);
        QFETCH(bool, legado);
        QFETCH(QByteArray, senha);
        QFETCH(QString, titular);
        QFETCH(QString, documento);
        QFETCH(bool, vencido);
        const QByteArray pfx = CertificadosTeste::pkcs12(nome, senha, legado);
        QVERIFY(!pfx.isEmpty());

        NfseCore::Certificado c;
        QString erro;
        QVERIFY2(abrirArquivo(pfx, senha, c, &erro), qPrintable(erro));
        QCOMPARE(ERR_peek_error(), 0ul);
        QCOMPARE(q(c.titular), titular);
        QCOMPARE(q(c.documento), documento);
        QCOMPARE(c.vencido, vencido);

        const QByteArray pem = arquivo(CertificadosTeste::caminhoCertificado(nome));
        QCOMPARE(QByteArray::fromStdString(c.certificadoPem), pem);
        QCOMPARE(QByteArray::fromStdString(c.cadeiaPem), arquivo(CertificadosTeste::caminhoCa()));
        const QSslCertificate qt(pem);
        QCOMPARE(q(c.validade), qt.expiryDate().toUTC().date().toString(Qt::ISODate));
        QVERIFY(c.chavePem.rfind("-----BEGIN RSA PRIVATE KEY-----", 0) == 0);
        QVERIFY(chaveDoCertificado(c));

        QByteArray base64;
        QCOMPARE(FerramentasTeste::rodar(QStringLiteral("sh"),
                     { QStringLiteral("-c"), QStringLiteral("openssl x509 -outform DER | base64 -w0") }, pem,
                     &base64),
            0);
        QCOMPARE(QByteArray::fromStdString(c.certificadoBase64), base64);
    }

    void naoAbre_data()
    {
        QTest::addColumn<QByteArray>("pfx");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QString>("motivo");
        QByteArray estragado = m_bom;
        estragado[estragado.size() / 2] = char(estragado[estragado.size() / 2] ^ 0x20);
        QByteArray grande(8 * 1024 * 1024, '\0');
        for (char& c : grande)
            c = char(QRandomGenerator::global()->bounded(256));
        grande[0] = '\x30';
        grande[1] = '\x84';
        QTest::newRow("wrong password") << m_bom << QByteArray("outra") << "mac verify failure";
        QTest::newRow("empty password for a protected file") << m_bom << QByteArray() << "mac verify failure";
        QTest::newRow("password with a different accent")
            << m_bom << QByteArray("senha-ca 123") << "mac verify failure";
        QTest::newRow("empty bytes") << QByteArray() << kSenha << "";
        QTest::newRow("truncated") << m_bom.left(m_bom.size() / 2) << kSenha << "";
        QTest::newRow("not PKCS#12") << QByteArray("isto não é um certificado") << kSenha << "";
        QTest::newRow("damaged") << estragado << kSenha << "";
        QTest::newRow("large, with a huge length") << grande << kSenha << "";
    }
    // Every refusal has the same opening text, OpenSSL's reason in brackets
    // when it gave one, and leaves no error queued.
    void naoAbre()
    {
        QFETCH(QByteArray, pfx);
        QFETCH(QByteArray, senha);
        QFETCH(QString, motivo);
        NfseCore::Certificado c;
        QString erro;
        QVERIFY(!abrirArquivo(pfx, senha, c, &erro));
        QVERIFY2(
            erro == kNaoAbriu || (erro.startsWith(kNaoAbriu + QStringLiteral(" [")) && erro.endsWith(']')),
            qPrintable(erro));
        QVERIFY2(erro.contains(motivo), qPrintable(erro));
        QVERIFY(c.chavePem.empty());
        QCOMPARE(ERR_peek_error(), 0ul);
    }

    // A key that is not RSA is refused after the rest was read.
    void chaveNaoRsa()
    {
        NfseCore::Certificado c;
        QString erro;
        QVERIFY(!abrirArquivo(CertificadosTeste::pkcs12(QStringLiteral("ec"), kSenha), kSenha, c, &erro));
        QVERIFY2(erro.startsWith(kSemChave), qPrintable(erro));
        QCOMPARE(q(c.titular), QStringLiteral("CHAVE EC"));
        QCOMPARE(q(c.documento), QStringLiteral("52998224725"));
        QVERIFY(!c.validade.empty());
        QVERIFY(!c.certificadoPem.empty());
        QVERIFY(!c.certificadoBase64.empty());
        QVERIFY(c.chavePem.empty());
        QCOMPARE(ERR_peek_error(), 0ul);
    }

    void apagarChave()
    {
        NfseCore::Certificado c;
        QString erro;
        QVERIFY(abrirArquivo(CertificadosTeste::pkcs12(QStringLiteral("cn14"), kSenha), kSenha, c, &erro));
        QVERIFY(!c.chavePem.empty());
        c.apagarChave();
        QVERIFY(c.chavePem.empty());
        QVERIFY(!c.certificadoPem.empty());
        c.apagarChave();
        QVERIFY(c.chavePem.empty());
    }

    void erroOpenSsl()
    {
        QCOMPARE(q(NfseCore::erroOpenSsl()), QString());
        ERR_put_error(ERR_LIB_PEM, 0, PEM_R_NO_START_LINE, __FILE__, __LINE__);
        ERR_put_error(ERR_LIB_X509, 0, X509_R_KEY_VALUES_MISMATCH, __FILE__, __LINE__);
        const QString texto = q(NfseCore::erroOpenSsl());
        QVERIFY2(texto.contains(QStringLiteral("no start line")), qPrintable(texto));
        QCOMPARE(ERR_peek_error(), 0ul);
    }
};

ORVELA_TESTE_MAIN(TesteCertificado)
#include "tst_certificado.moc"
