/*
 * Runs the helper program, giving it the routes as command-line arguments and reading the port and
 * the connections' protocols from lines on its standard output. iniciar blocks until the port line
 * arrives, and only then does url hold a usable address; protocolos picks up the lines that came
 * since. The reads wait on the process directly, so the caller needs no running event loop.
 */
#include "ProcessoFluxoTeste.h"

#include "TlsTeste.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One authority and certificate for every streaming server of the process,
// as PEM files the helper reads.
struct ArquivosTls {
    // Lives as long as the static object that holds it, since the helper is given paths into this
    // folder.
    QTemporaryDir pasta;
    QString certificado;
    QString chave;
    QString erro;

    ArquivosTls()
    {
        TlsTeste::Par par;
        if (!TlsTeste::gerar(QStringLiteral("fluxo"), &par, &erro))
            return;
        TlsTeste::confiar(par.ca);
        const auto gravar = [](const QString& caminho, const QByteArray& pem) {
            QFile f(caminho);
            return f.open(QIODevice::WriteOnly) && f.write(pem) == pem.size();
        };
        const QString c = pasta.filePath(QStringLiteral("certificado.pem"));
        const QString k = pasta.filePath(QStringLiteral("chave.pem"));
        // The paths are set only when both files were written, so an empty certificado is the sign
        // of failure that iniciar tests.
        if (gravar(c, par.certificado.toPem()) && gravar(k, par.chave.toPem())) {
            certificado = c;
            chave = k;
        } else {
            erro = QStringLiteral("os arquivos do certificado não foram gravados");
        }
    }
};

const ArquivosTls& arquivosTls()
{
    // Made on the first TLS start and shared after that; a failure is kept too, and later TLS
    // starts report it again.
    static const ArquivosTls a;
    return a;
}

} // namespace

ProcessoFluxoTeste::~ProcessoFluxoTeste()
{
    if (m_processo.state() != QProcess::NotRunning) {
        m_processo.kill();
        m_processo.waitForFinished(5000);
    }
}

bool ProcessoFluxoTeste::iniciar(const QList<ServidorFluxoTeste::Rota>& rotas, bool tls, QString* erro)
{
    QStringList args;
    m_tls = tls;
    if (tls) {
        const ArquivosTls& a = arquivosTls();
        if (a.certificado.isEmpty()) {
            *erro = a.erro;
            return false;
        }
        args << QStringLiteral("--tls") << a.certificado << a.chave;
    }
    for (const ServidorFluxoTeste::Rota& r : rotas)
        args << QString::fromUtf8(r.codificar());
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_processo.start(QStringLiteral(AJUDANTE_FLUXO), args);
    // The digests of large bodies are computed before it listens.
    const QDeadlineTimer prazo(60000);
    // Ends on the port line, on the helper's exit or after 60 seconds, whichever comes first.
    while (m_porta == 0 && !prazo.hasExpired() && m_processo.state() != QProcess::NotRunning) {
        m_processo.waitForReadyRead(200);
        lerSaida();
    }
    if (m_porta == 0)
        *erro = QStringLiteral("o servidor de fluxo não começou a escutar");
    return m_porta != 0;
}

QString ProcessoFluxoTeste::url() const
{
    return m_tls ? QStringLiteral("https://127.0.0.1:%1").arg(m_porta)
                 : QStringLiteral("http://127.0.0.1:%1").arg(m_porta);
}

QStringList ProcessoFluxoTeste::protocolos()
{
    // Gives lines under way up to 50 ms to arrive; one that comes later shows in a later call.
    m_processo.waitForReadyRead(50);
    lerSaida();
    return m_protocolos;
}

void ProcessoFluxoTeste::lerSaida()
{
    // Output arrives in arbitrary pieces: from "porta 40123\nproto" the port is taken, and "proto"
    // stays in m_saida until its line is complete.
    m_saida += m_processo.readAllStandardOutput();
    for (int fim = m_saida.indexOf('\n'); fim >= 0; fim = m_saida.indexOf('\n')) {
        const QByteArray linha = m_saida.left(fim).trimmed();
        m_saida.remove(0, fim + 1);
        if (linha.startsWith("porta "))
            m_porta = quint16(linha.mid(6).toUInt());
        else if (linha.startsWith("protocolo "))
            m_protocolos << QString::fromLatin1(linha.mid(10));
    }
}
