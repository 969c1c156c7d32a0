/*
 * Builds throwaway certificates by running openssl on files in one temporary folder, then loads
 * the results into Qt objects. `gerar` fills a `Par`, whose `servidor` turns it into a server
 * configuration. Clients connect to that server only after `confiar` has put the pair's CA into
 * the process default, so call it before the client connection starts.
 */
#include "support/TlsTeste.h"

#include "support/FerramentasTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace TlsTeste {
namespace {

QTemporaryDir& pasta()
{
    // Created on first use and removed at process exit. All calls share it, so `nome` keeps their
    // files apart and a repeated name overwrites the earlier ones.
    static QTemporaryDir d;
    return d;
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    // An unreadable file gives an empty array, which makes a null certificate or key that `gerar`
    // then reports.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QSslConfiguration Par::servidor() const
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(certificado);
    c.setPrivateKey(chave);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    return c;
}

bool gerar(const QString& nome, Par* par, QString* erro)
{
    const QString base = pasta().filePath(nome);
    const QString ca = base + QStringLiteral("-ca.pem");
    const QString caChave = base + QStringLiteral("-ca.chave.pem");
    const QString pedido = base + QStringLiteral(".csr");
    const QString cert = base + QStringLiteral(".pem");
    const QString chave = base + QStringLiteral(".chave.pem");
    const QString ext = base + QStringLiteral(".ext");
    const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes") };
    // The order matters: the CA and its key come first, then the server's key and request, and the
    // last step signs that request with the CA's files.
    const QList<QStringList> passos {
        QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ec
            + QStringList { QStringLiteral("-keyout"), caChave, QStringLiteral("-out"), ca,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=AC de teste ") + nome, QStringLiteral("-addext"),
                QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") },
        QStringList { QStringLiteral("req") } + ec
            + QStringList { QStringLiteral("-keyout"), chave, QStringLiteral("-out"), pedido,
                QStringLiteral("-subj"), QStringLiteral("/CN=localhost") },
        QStringList { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), pedido,
            QStringLiteral("-CA"), ca, QStringLiteral("-CAkey"), caChave, QStringLiteral("-set_serial"),
            QStringLiteral("2"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), ext,
            QStringLiteral("-out"), cert },
    };
    // Written before the loop because the signing step reads it through -extfile. The
    // subjectAltName entries are what a client matches against the host it connects to.
    if (!FerramentasTeste::gravar(ext,
            "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
            "subjectAltName=DNS:localhost,IP:127.0.0.1\n")) {
        *erro = QStringLiteral("não gravou ") + ext;
        return false;
    }
    for (const QStringList& args : passos) {
        QByteArray erros;
        // Stops at the first failing step, since later ones read its output. The message names the
        // subcommand, "req" or "x509", followed by openssl's own error text.
        if (FerramentasTeste::rodar(QStringLiteral("openssl"), args, {}, nullptr, &erros) != 0) {
            *erro = QStringLiteral("openssl %1: %2").arg(args.first(), QString::fromLocal8Bit(erros));
            return false;
        }
    }
    // The fields are assigned before they are checked, so after a false return `*par` may be
    // partly filled. QSsl::Ec has to agree with the key type requested in `ec`.
    par->ca = QSslCertificate(ler(ca), QSsl::Pem);
    par->certificado = QSslCertificate(ler(cert), QSsl::Pem);
    par->chave = QSslKey(ler(chave), QSsl::Ec, QSsl::Pem);
    if (par->ca.isNull() || par->certificado.isNull() || par->chave.isNull()) {
        *erro = QStringLiteral("os arquivos de ") + nome + QStringLiteral(" não foram lidos");
        return false;
    }
    return true;
}

void confiar(const QSslCertificate& ca)
{
    // Adds to a copy of the current default and puts it back, so CAs from earlier calls stay
    // trusted.
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificate(ca);
    QSslConfiguration::setDefaultConfiguration(c);
}

} // namespace TlsTeste
