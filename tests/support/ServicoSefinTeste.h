#pragma once

#include "support/ServidorHttpTeste.h"

#include <QList>
#include <QString>

#include <functional>

// The national service as issuing meets it, with a memory: on a server that
// SefinTeste::iniciar started, it accepts each declaration once under the Id
// its signed document carries, answers another one with that Id with 409,
// and answers a look-up by Id with the access key of what it accepted, or
// with 404. Its routes go with it.
class ServicoSefinTeste {
public:
    struct Nota {
        QString idDps;
        QString chave;
        QString tomador; // the holder's CPF or CNPJ as the declaration gives it
        QString competencia; // "yyyy-MM" of the declaration's dCompet
    };
    using Pedido = ServidorHttpTeste::Pedido;
    using Resposta = ServidorHttpTeste::Resposta;
    // Decides what a request that the service has just handled gets: the
    // note it accepted or found (null when none) and the answer a sound
    // service gives, to be returned unchanged or replaced. What was accepted
    // stays accepted whatever the answer.
    using Desvio = std::function<Resposta(const Pedido&, const Nota*, const Resposta&)>;

    explicit ServicoSefinTeste(ServidorHttpTeste& servidor);
    ~ServicoSefinTeste();
    ServicoSefinTeste(const ServicoSefinTeste&) = delete;
    ServicoSefinTeste& operator=(const ServicoSefinTeste&) = delete;

    void desviar(Desvio desvio) { m_desvio = std::move(desvio); }
    QList<Nota> aceitas() const { return m_aceitas; }

private:
    Resposta emitir(const Pedido& p);
    Resposta consultar(const Pedido& p);
    const Nota* nota(const QString& idDps) const;

    ServidorHttpTeste& m_servidor;
    QList<Nota> m_aceitas;
    Desvio m_desvio;
};
