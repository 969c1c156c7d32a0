#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

// Sending the practice database to the cloud backup: a consistent copy,
// compared by its content fingerprint with the last send, encrypted and
// posted whole; it counts as sent only when the server answers 201.
namespace BackupNuvem {

enum class ResultadoEnvio {
    Enviado = 0, // the server stored it
    SemMudanca = 1, // not forced and nothing changed since the last send
    Falhou = 2, // refused, cancelled or failed
};

using AoTerminarEnvio = std::function<void(ResultadoEnvio resultado, const QString& mensagem)>;

// One send on `gerenciador`, after the badge has been made fresh. Returns at
// once; `aoTerminar` runs once, possibly before this returns (refusals,
// SemMudanca, failures before the request leaves), and never when the
// manager is destroyed while the request is in flight. The copy, the
// fingerprint and the encryption run on the GUI thread.
void enviar(QNetworkAccessManager* gerenciador, bool forcar, AoTerminarEnvio aoTerminar);

// How long the upload may go without a byte moving before it ends as status
// 0 (default: the envelope's deadline). Tests shorten it.
void definirPrazoParadoMs(int ms);

// The send while the program closes: nothing when the backup is off or this
// computer is consult-only; otherwise one unforced send, waited for in a
// local loop, with a notice and "Pular desta vez" once it takes longer than
// 700 ms, and never longer than 90 s. Only a failure is logged.
void enviarAoFechar(QWidget* parent);

// The notice's delay and the longest wait of enviarAoFechar. Tests shorten them.
void definirPrazosAoFechar(int avisoMs, int limiteMs);

} // namespace BackupNuvem
