#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// Postal-code (CEP) lookup in a public web service, for forms that fill an
// address from the code the user typed. The service's base address is the
// setting "servidor/url_cep".
namespace Cep {

// Looks up the code, typed in any layout ("01001-000", "01.001-000",
// "01001000"), and later, on the GUI thread, hands `aoEncontrar` the
// service's address object ("logradouro", "bairro", "localidade", "uf",
// "ibge"; callers must tolerate a missing key). The callback runs at most
// once and only for a found code: a code without exactly eight digits sends
// nothing, and an unknown code, a network or HTTP error, or an answer that is
// not a JSON object ends with a diagnostic line only. The lookup belongs to
// `rede`: deleting the manager drops it, and its callback never runs.
void buscar(
    QNetworkAccessManager* rede, const QString& cep, std::function<void(const QJsonObject&)> aoEncontrar);

// How long a lookup may take in all, from its sending (10 s); a slower one
// ends as a network error. Tests shorten it.
int prazoMs();
void definirPrazoMs(int ms);

// An address object is a few hundred bytes; a larger reply is dropped unread.
constexpr qint64 kMaxResposta = 64 * 1024;

} // namespace Cep
