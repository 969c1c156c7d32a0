#pragma once

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

// Sending the practice database to the cloud backup: a consistent copy,
// compared by its content fingerprint with the last send, encrypted into a
// file and posted from it as it is read; it counts as sent only when the
// server answers 201.
namespace BackupNuvem {

enum class ResultadoEnvio {
    Enviado = 0, // the server stored it
    SemMudanca = 1, // not forced and nothing changed since the last send
    Falhou = 2, // refused, cancelled or failed
};

using AoTerminarEnvio = std::function<void(ResultadoEnvio resultado, const QString& mensagem)>;

// One send on `gerenciador`, after the badge has been made fresh. Returns at
// once; `aoTerminar` runs once on the GUI thread, possibly before this
// returns (refusals before any work), and never when the manager is
// destroyed while the request is in flight. The copy, the fingerprint and
// the encryption run on a worker thread while the event loop goes on; a
// manager destroyed meanwhile stops them ("Envio cancelado."). A send that
// comes while another one's work runs waits for it. `aoEnviar`, when set,
// runs once on the GUI thread when something is to go out (the fingerprint
// differs, or the send is forced): the backup file is being written, then
// posted. It never runs for an unchanged practice, nor once the manager is
// gone.
void enviar(QNetworkAccessManager* gerenciador, bool forcar, AoTerminarEnvio aoTerminar,
    std::function<void()> aoEnviar = {});

// Asks the work of the send under way (copy, fingerprint, encryption) to
// stop, and returns at once: the worker removes its working files and ends
// within a piece, and the outcome is then "Envio cancelado.", told through
// the event loop.
void pararPreparo();
// The same, waiting for the worker's thread to end, so that its files are
// never left half removed. Run when the program quits.
void esperarPreparo();

// How long the upload may go without a byte moving before it ends as status
// 0 (default: the envelope's deadline). Tests shorten it.
void definirPrazoParadoMs(int ms);

// The send while the program closes: nothing when the backup is off or this
// computer is consult-only; otherwise one unforced send, waited for in a
// local loop, never longer than 90 s. A notice with "Pular desta vez" shows
// once something is being sent and 700 ms have passed since the call began
// (never while an unchanged practice is only copied and compared); the
// skip returns at once, leaving the worker to stop and remove its files.
// Only a failure is logged.
void enviarAoFechar(QWidget* parent);

// The notice's delay and the longest wait of enviarAoFechar. Tests shorten them.
void definirPrazosAoFechar(int avisoMs, int limiteMs);

// Tests: runs on the worker thread as the backup file starts to be written,
// once the GUI thread has been told; a test holds the work there to see
// what the window does while the worker is surely busy. Empty: nothing.
void definirGanchoDoArquivo(std::function<void()> gancho);

} // namespace BackupNuvem
