#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;

// Keeps the maker's server copy of the professional's registration in step
// with this computer: the name, e-mail, WhatsApp and landline numbers and the
// cancellation-notice preference go up; the profession, council and
// registration number come down. A registration the server has not yet taken
// stays marked pending in the registration row (it survives restarts) and is
// sent again by reenviarSePendente. Runs on the GUI thread, on the default
// database connection; every call goes through ApiHttp::requisitar.
namespace CadastroServidor {

// The professional's wish to be told by the server when a patient cancels
// (and confirms again) after a confirmation request.
struct AvisoProfissional {
    bool ativo = false;
    QString canal = QStringLiteral("email"); // or "whatsapp"
};

// Outcome of a send: `enviado` when the server took the registration;
// `pendente` when it stays owed and the next resend will try again;
// `mensagem` the Portuguese text to show (empty on success).
using RetornoEnvio = std::function<void(bool enviado, bool pendente, const QString& mensagem)>;

// The stored preference; the defaults when there is none or it cannot be read.
AvisoProfissional lerAvisoProfissional();
// Replaces the stored preference; false (logged) when the database refused,
// and then nothing changed.
bool gravarAvisoProfissional(const AvisoProfissional& aviso);

// Sets or clears the pending flag of the registration row. A database
// failure changes nothing.
void definirPendente(bool pendente);
void marcarPendente();
// True only when the registration row says a send is owed.
bool estaPendente();

// The digits of a phone field, without the country code 55 when the result
// has 12 or 13 digits and begins with it.
QString normalizarTelefone(const QString& texto);

// PUTs the registration to the server and applies the reply to the pending
// flag; `retorno` (may be empty) gets the outcome once. Without a
// registration row nothing is sent; without a server token (or manager)
// nothing is sent and the flag stays as it was.
void enviar(QNetworkAccessManager* nam, RetornoEnvio retorno);

// Sends the registration again when it is pending and there is a server
// token; the outcome only goes to the log. For the main window, 1.5 s after
// it is built and at every day rollover.
void reenviarSePendente(QNetworkAccessManager* nam);

// Reads the profession, council and registration number from the server and
// writes them into the registration row when they differ. `retorno` (may be
// empty) gets true when the row was changed, false otherwise (nothing to
// change, no token, any failure).
void buscarProfissao(QNetworkAccessManager* nam, std::function<void(bool)> retorno);

} // namespace CadastroServidor
