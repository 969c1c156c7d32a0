/*
 * Tells from a conversation's JSON whether a reply was stored: one function finds the newest time
 * that parses, the other looks for a matching message written after a given time.
 */
#include "community/RespostaCortada.h"

#include "community/ForumApi.h"

#include <QJsonValue>

namespace RespostaCortada {
namespace {

QDateTime escritaEm(const QJsonObject& mensagem)
{
    return ForumApi::dataHora(mensagem.value(QLatin1String("criado_em")).toString());
}

} // namespace

QDateTime maisRecente(const QJsonArray& mensagens)
{
    QDateTime r;
    for (const QJsonValue& v : mensagens) {
        const QDateTime quando = escritaEm(v.toObject());
        if (quando.isValid() && (!r.isValid() || quando > r))
            r = quando;
    }
    return r;
}

bool publicada(const QJsonArray& mensagens, const std::function<bool(const QJsonObject&)>& minha,
    const QString& texto, const QDateTime& depoisDe)
{
    for (const QJsonValue& v : mensagens) {
        const QJsonObject m = v.toObject();
        const QDateTime quando = escritaEm(m);
        // The comparison is strict: a message written exactly at `depoisDe` does not count, so an
        // older reply with the same text is not taken for the new one.
        if (quando.isValid() && (!depoisDe.isValid() || quando > depoisDe) && minha(m)
            && m.value(QLatin1String("texto")).toString().trimmed() == texto.trimmed())
            return true;
    }
    return false;
}

} // namespace RespostaCortada
