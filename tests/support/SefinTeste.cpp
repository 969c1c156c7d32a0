#include "support/SefinTeste.h"

#include "support/BancoTeste.h"
#include "support/CertificadosTeste.h"
#include "support/FerramentasTeste.h"

#include "app/Preferencias.h"
#include "nfse/NfseBase64.h"
#include "nfse/NfseCompactar.h"
#include "nfse/NfseConfig.h"
#include "nfse/NfseInflar.h"
#include "nfse/NfseSefin.h"
#include "nfse/NfseTabelas.h"

#include <QFile>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

namespace SefinTeste {
namespace {

const QByteArray kSenha = QByteArrayLiteral("senha-teste");
const QString kNs = QStringLiteral("http://www.sped.fazenda.gov.br/nfse");

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QTemporaryDir& pasta()
{
    static QTemporaryDir d;
    return d;
}

} // namespace

bool iniciar(ServidorHttpTeste& servidor, std::shared_ptr<NfseCore::Certificado>* certificado_, QString* erro)
{
    CertificadosTeste::Opcoes o;
    o.nomeComum = QStringLiteral("localhost");
    // Both forms of loopback, so that the host name check passes whichever one the URL uses.
    o.nomesAlternativos = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    if (!CertificadosTeste::gerar(QStringLiteral("sefin-servidor"), o, erro))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(
        QSslCertificate(lerArquivo(CertificadosTeste::caminhoCertificado(QStringLiteral("sefin-servidor")))));
    tls.setPrivateKey(
        QSslKey(lerArquivo(CertificadosTeste::caminhoChave(QStringLiteral("sefin-servidor"))), QSsl::Rsa));
    tls.setCaCertificates(QSslCertificate::fromPath(CertificadosTeste::caminhoCa()));
    // Makes the handshake fail for a client that shows no certificate; by default a server socket
    // only asks for one.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Every connection shows its certificate: no session is resumed.
    tls.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    if (!servidor.iniciarTls(tls)) {
        *erro = QStringLiteral("o servidor TLS não abriu");
        return false;
    }
    QSettings& loja = Preferencias::loja();
    loja.setValue(QStringLiteral("rede/ca_extra"), CertificadosTeste::caminhoCa());
    loja.setValue(QStringLiteral("nfse/url_teste"), servidor.url());
    loja.setValue(QStringLiteral("nfse/url_producao"), servidor.url());
    *certificado_ = certificado();
    if (!*certificado_) {
        *erro = QStringLiteral("o certificado do profissional não abriu");
        return false;
    }
    return true;
}

bool recomecar(ServidorHttpTeste& servidor)
{
    servidor.limparRotas();
    servidor.limparPedidos();
    // Undoes any waits that an earlier test changed.
    Nfse::esperas() = Nfse::Esperas();
    // Opened before garantirTabelas, so that the tables are made in the new database.
    if (!BancoTeste::abrirNovo())
        return false;
    Nfse::garantirTabelas();
    Nfse::Config c = Nfse::carregarConfig();
    c.cod_municipio = QStringLiteral("3550308");
    c.c_nbs = QStringLiteral("123019800");
    return c.salvar();
}

std::shared_ptr<NfseCore::Certificado> certificado(const QString& nomeComum)
{
    // A common name may hold spaces and a colon; its hash gives a plain file name, the same for
    // the same name within the process. arquivoCertificado builds it in the same way to find these
    // files, so the two must change together.
    const QString nome = QStringLiteral("profissional-%1").arg(qHash(nomeComum));
    CertificadosTeste::Opcoes o;
    o.nomeComum = nomeComum;
    QString erro;
    if (!CertificadosTeste::gerar(nome, o, &erro))
        return nullptr;
    QFile::copy(CertificadosTeste::caminhoCertificado(nome), caminhoCertificadoProfissional());
    auto c = std::make_shared<NfseCore::Certificado>();
    std::string e;
    if (!NfseCore::abrirPfx(
            CertificadosTeste::pkcs12(nome, kSenha).toStdString(), kSenha.toStdString(), *c, e))
        return nullptr;
    return c;
}

QString arquivoCertificado(const QString& nomeComum)
{
    const QString nome = QStringLiteral("profissional-%1").arg(qHash(nomeComum));
    // Called for its effect: it generates the files that pkcs12 packs below and shows that the
    // result opens.
    if (!certificado(nomeComum))
        return QString();
    const QString caminho = pasta().filePath(nome + QStringLiteral(".pfx"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(CertificadosTeste::pkcs12(nome, kSenha)) <= 0)
        return QString();
    return caminho;
}

QString senhaCertificado()
{
    return QString::fromUtf8(kSenha);
}

QString caminhoCertificadoProfissional()
{
    return pasta().filePath(QStringLiteral("profissional.pem"));
}

QByteArray documentoEnviado(const ServidorHttpTeste::Pedido& pedido, const QString& membro)
{
    // Undoes the packing from the outside in: JSON member, Base64, then gzip.
    const QByteArray gz = QByteArray::fromBase64(pedido.json().value(membro).toString().toLatin1());
    std::string saida;
    if (!NfseCore::descompactarGzip(gz.toStdString(), saida))
        return QByteArray();
    return QByteArray::fromStdString(saida);
}

QString gzipBase64(const QByteArray& dados)
{
    return QString::fromLatin1(Nfse::compactarGzip(dados).toBase64());
}

bool assinaturaConfere(const QByteArray& documento, const QString& elemento, QString* saida)
{
    const QString arquivo = pasta().filePath(QStringLiteral("enviado.xml"));
    if (!FerramentasTeste::gravar(arquivo, documento))
        return false;
    QByteArray erros;
    // xmlsec1 does not know by itself that Id is an ID attribute; --id-attr declares it for the
    // given element, or the signature's reference would not resolve. Only the authority is passed
    // as trusted, so the signer's certificate has to come from the document itself.
    const int codigo = FerramentasTeste::rodar(QStringLiteral("xmlsec1"),
        { QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosTeste::caminhoCa(),
            QStringLiteral("--id-attr:Id"), kNs + QLatin1Char(':') + elemento, arquivo },
        {}, nullptr, &erros);
    // Filled on success as well; left untouched when the file could not be written.
    if (saida)
        *saida = QString::fromUtf8(erros);
    return codigo == 0;
}

QString chaveAcesso(int final)
{
    // 35 + 15 = 50 digits: for `final` 7, "3550308", twenty-eight ones, then "000000000000007".
    return QStringLiteral("3550308").leftJustified(35, QLatin1Char('1'))
        + QStringLiteral("%1").arg(final, 15, 10, QLatin1Char('0'));
}

} // namespace SefinTeste
