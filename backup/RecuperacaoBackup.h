#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;

// Taking a practice whose cloud backup was activated to this computer: the
// server hands out a new server token to whoever proves the backup password
// or the recovery key for the practice's ID Sistema. Neither call needs a
// server token; both answer once, on the GUI thread.
namespace BackupNuvem {

// The proof for `idSistema` (trimmed, upper-cased) with the password
// (`porSenha`) or the recovery key text as typed. Nothing local changes; on
// success the caller gets the new token and the practice's name.
void recuperar(QNetworkAccessManager* nam, const QString& idSistema, bool porSenha, const QString& segredo,
    std::function<void(bool ok, const QString& erro, const QString& token, const QString& nomeConsultorio)> cb);

// The same for this computer's own ID Sistema; the new token replaces this
// computer's at once. Success only once the token vault gives back the new
// token.
void reconectar(QNetworkAccessManager* nam, bool porSenha, const QString& segredo,
    std::function<void(bool ok, const QString& erro)> cb);

} // namespace BackupNuvem
