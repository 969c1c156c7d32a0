/*
 * Holds the badge module's single state and its waits, and answers the questions that need no
 * server. The protocol steps write the state through estado(), and the questions here only read
 * it. There is no locking, so all of it must stay on the GUI thread.
 */
#include "server/SessaoEstado.h"

#include "app/Relogio.h"
#include "server/Sessao.h"

namespace Sessao {

using namespace detalhe;

namespace detalhe {

Estado& estado()
{
    static Estado e;
    return e;
}

Prazos& prazos()
{
    static Prazos p;
    return p;
}

// The timers and the box are deleted first, because the assignment clears the pointers to them.
void zerar()
{
    Estado& e = estado();
    delete e.renovacao.data();
    delete e.relogio.data();
    delete e.caixaSoConsulta.data();
    e = Estado();
}

QDateTime agoraUtc()
{
    return Relogio::agora().toUTC();
}

// Tolerates one missed renewal: with an interval of 120 s the badge is fresh up to 239 s after the
// last success and stale at 240 s.
bool fresco()
{
    const Estado& e = estado();
    return e.titular && e.ultimaRenovacao.isValid()
        && e.ultimaRenovacao.secsTo(agoraUtc()) < 2 * qint64(e.intervaloS);
}

void avisarOuvintes()
{
    // A listener may register another one; run the ones known now.
    const QList<std::function<void()>> ouvintes = estado().ouvintes;
    for (const auto& o : ouvintes)
        o();
}

bool erroE(const QJsonObject& corpo, const char* codigo)
{
    return corpo.value(QLatin1String("erro")).toString() == QLatin1String(codigo);
}

QString nomeComputador(const QJsonObject& corpo)
{
    return corpo.value(QLatin1String("nome_computador")).toString();
}

} // namespace detalhe

void aoMudar(std::function<void()> ouvinte)
{
    if (ouvinte)
        estado().ouvintes << std::move(ouvinte);
}

bool somenteConsulta()
{
    return estado().somenteConsulta;
}

QString outroComputador()
{
    return estado().outroComputador;
}

bool podeAlterar()
{
    return !estado().somenteConsulta;
}

} // namespace Sessao
