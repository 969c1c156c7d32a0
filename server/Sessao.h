#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QWidget;

// The practice's single-writer badge. One computer of a practice holds it and
// may change data and send messages; a computer the server reports as not
// holding it is consult-only until it takes the badge over ("Abrir aqui").
// A computer without a server token, or without an answer, is never
// consult-only. Everything runs on the GUI thread.
namespace Sessao {

// ---- Installation -----------------------------------------------------------

// This installation's random identifier ("instalacao/id"), made and stored on
// first use.
QString idInstalacao();
// Sets the header "X-Instalacao" that every request to the server carries.
void identificarInstalacao(QNetworkRequest& pedido);
// Body of a badge opening: computer name, system, version and "assumir".
QJsonObject corpoAbertura(bool assumir);

// ---- Life of the badge (main window) ------------------------------------------

// Asks for the badge once at start-up with the window's manager; `pai` owns the
// renewal timers and the boxes. When another computer holds it, asks whether
// to open here. `pronto` runs when this is over (at once without manager or
// token).
void abrirNaInicializacao(QNetworkAccessManager* nam, QWidget* pai, std::function<void()> pronto);
// At exit: stops the renewal and releases the badge on the server, waiting at
// most 3 s. Tells no listener.
void fechar();
// `ouvinte` runs each time the holder or consult-only state changes.
void aoMudar(std::function<void()> ouvinte);

// ---- Questions ----------------------------------------------------------------

// True while the server reports that another computer holds the badge.
bool somenteConsulta();
// That other computer's name as the server gave it; empty when unknown.
QString outroComputador();
// False while consult-only. Shows and sends nothing.
bool podeAlterar();
// Asked before any change of data: true at once unless consult-only; then the
// "Somente consulta" box offers "Abrir aqui" (take the badge, then true) or
// "Fechar" (false).
bool confirmarAlteracao(QWidget* pai);
// Makes sure the badge is held and fresh, renewing or opening it when needed,
// then calls `continuacao` once: false only when this computer is (or has just
// become) consult-only; true when it holds the badge, has no token or got no
// answer.
void garantir(std::function<void(bool)> continuacao);
// After a call was refused for want of a badge: renews or re-opens it and
// answers whether it is now held and fresh.
void recuperar(std::function<void(bool)> continuacao);
// Acts on the "motivo" of a refusal 409 "sessao_nao_ativa".
void tratarRecusa(const QJsonObject& recusa);

// ---- Consult-only mode ----------------------------------------------------------

// Becomes consult-only, the badge being with `nome`. A non-empty `mensagem`
// (rich text, names already escaped) is shown in one non-modal box offering
// "Abrir aqui".
void entrarSoConsulta(const QString& nome, const QString& mensagem);
// The take-over: asks the server for the badge at once (at most 10 s). True
// when this computer now holds it (or has no token); otherwise a warning box
// says why and nothing changes.
bool assumirAgora(QWidget* pai);
// Before a desktop-password reset, which needs the badge here: takes it, asking
// first when another computer holds it. False when the reset must not go on.
bool prepararParaSenha(QWidget* pai);

// A server time (ISO 8601) in local time: "HHhmm" when today, "dd/MM às HHhmm"
// otherwise, empty when it does not read.
QString textoHorario(const QString& iso);

} // namespace Sessao
