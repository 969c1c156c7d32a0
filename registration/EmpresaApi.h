#pragma once

#include "server/ApiHttp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QNetworkAccessManager;

// The client of the company endpoints of the maker's server. The company, its
// members and its invitations live only there; nothing of them is kept here.
// Every call hands back the status, the reply and one Portuguese sentence,
// empty on success, that a screen shows unchanged. Stateless; GUI thread only.
namespace EmpresaApi {

// Sends `metodo` to `caminho` through the server link's envelope with `corpo`
// (null for no body) and later calls `retorno` exactly once with the status,
// the body as the server sent it (an empty object when it is not a JSON
// object) and the message: empty for 200 to 299, the translation of the
// failure otherwise. An empty `retorno` is never called. No time-out or retry
// of its own.
void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho,
    const QJsonObject* corpo, ApiHttp::Retorno retorno);

// Upper-cased, every character outside 0-9 and A-Z removed.
QString normalizarCnpj(const QString& texto);
// The typing form: "12.345.678/9012-34" built as far as the characters go,
// never ending in a separator; at most 14 characters are kept.
QString mascararCnpj(const QString& texto);
// The display form "XX.XXX.XXX/XXXX-XX" of fourteen characters (letters too);
// any other length comes back normalised.
QString formatarCnpj(const QString& texto);
// The check digits of the numeric or alphanumeric CNPJ.
bool cnpjValido(const QString& texto);

// "Simples Nacional", "MEI", "Lucro Presumido" or "Lucro Real" for their exact
// codes; empty for any other.
QString rotuloRegime(const QString& codigo);
// "Ativo", "Convite pendente", "Recusou o convite" or "Removido" for their
// exact codes; any other code comes back unchanged.
QString rotuloSituacao(const QString& codigo);

} // namespace EmpresaApi
