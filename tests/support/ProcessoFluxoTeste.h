#pragma once

#include "ServidorFluxoTeste.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The streaming stand-in (ServidorFluxoTeste) in a process of its own
// (ajudante_fluxo), started by the test and ended with this object.
class ProcessoFluxoTeste {
public:
    ProcessoFluxoTeste() = default;
    ~ProcessoFluxoTeste();
    ProcessoFluxoTeste(const ProcessoFluxoTeste&) = delete;
    ProcessoFluxoTeste& operator=(const ProcessoFluxoTeste&) = delete;

    // Starts it with `rotas`; with `tls` over TLS, under a test authority
    // this process then trusts (TlsTeste::confiar). False with `erro` when
    // it did not come up.
    bool iniciar(const QList<ServidorFluxoTeste::Rota>& rotas, bool tls, QString* erro);
    // "http://127.0.0.1:<port>", or "https://127.0.0.1:<port>" over TLS.
    QString url() const;
    // The protocol of each connection so far ("h2", "http/1.1"), in order.
    QStringList protocolos();

private:
    void lerSaida();

    QProcess m_processo;
    QByteArray m_saida;
    QStringList m_protocolos;
    quint16 m_porta = 0;
    bool m_tls = false;
};
