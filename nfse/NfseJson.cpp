/*
 * Finds a JSON member by scanning the keys one by one, since QJsonObject's own lookup matches case
 * exactly.
 */
#include "nfse/NfseJson.h"

namespace Nfse {

QJsonValue campoJson(const QJsonObject& objeto, const QString& nome)
{
    for (auto it = objeto.constBegin(); it != objeto.constEnd(); ++it) {
        if (it.key().compare(nome, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace Nfse
