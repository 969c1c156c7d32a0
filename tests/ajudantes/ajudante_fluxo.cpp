// The streaming stand-in server as a process of its own, so that a test
// measures only the client's memory and the server keeps sending while the
// test's GUI thread is busy:
//   ajudante_fluxo [--tls certificado.pem chave.pem] rota...
// Each route is a ServidorFluxoTeste::Rota in its one-argument form. It
// writes "porta <n>" once listening, then "protocolo <h2|http/1.1>" for
// each connection, and runs until it is ended.
#include "support/ServidorFluxoTeste.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

namespace {

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    QSslConfiguration tls;
    bool comTls = false;
    if (args.value(0) == QLatin1String("--tls")) {
        tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(ler(args.value(1)), QSsl::Pem));
        tls.setPrivateKey(QSslKey(ler(args.value(2)), QSsl::Ec, QSsl::Pem));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        comTls = true;
        args = args.mid(3);
    }
    QList<ServidorFluxoTeste::Rota> rotas;
    for (const QString& a : args) {
        ServidorFluxoTeste::Rota r;
        if (!ServidorFluxoTeste::Rota::decodificar(a.toUtf8(), &r)) {
            erros << "rota inválida: " << a << Qt::endl;
            return 2;
        }
        rotas << r;
    }
    ServidorFluxoTeste servidor;
    QObject::connect(&servidor, &ServidorFluxoTeste::protocoloNegociado, &app,
        [&saida](const QByteArray& p) { saida << "protocolo " << p << Qt::endl; });
    if (!servidor.iniciar(rotas, comTls ? &tls : nullptr)) {
        erros << "não escutou" << Qt::endl;
        return 1;
    }
    saida << "porta " << servidor.porta() << Qt::endl;
    return app.exec();
}
