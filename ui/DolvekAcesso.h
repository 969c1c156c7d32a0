#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

// The access module: the inactivity lock and the desktop-password reset. It
// reaches neither the database nor the server by itself; the host hands it,
// once at start-up, every text and callback it needs. Each callback may be
// absent; the module tests it before use and falls back as noted.
namespace DolvekAcesso {

struct Configuracao {
    // ---- Texts ----
    QString nomePrograma; // in the titles, buttons and messages
    QString contatoSuporte; // sentence appended where the user is sent to support
    QString emailDoCadastro; // which e-mail gets the reset code
    QString nomeDoAberto; // what must be open here for the reset (else nomePrograma)
    QString avisoRedefinicao; // rich-text warning on the reset's pages
    QString notaAposRedefinir; // added to the reset's success message
    QString dicaEsqueciSenha; // tooltip of the lock's "Esqueci minha senha"
    QString dicaFechar; // tooltip of the lock's close button

    // ---- Callbacks ----
    // Absent (or empty result): no lock happens.
    std::function<QString()> loginAtual;
    // Absent: no lock happens.
    std::function<bool(const QString& login, const QString& senha, QString* erro)> verificarSenha;
    // Absent: the reset does not open.
    std::function<bool(const QString& login, const QString& senha, QString* erro)> gravarSenha;
    // Absent or empty: this computer has no server account; the reset does not open.
    std::function<QString()> tokenServidor;
    // Gets this computer ready for a reset; false means it must not open.
    std::function<bool(QWidget* pai)> prepararRedefinicao;
    using Pronto = std::function<void(int status, const QJsonObject& resposta)>;
    // One POST to the server; status 0 when no answer came. Absent: no reset.
    std::function<void(
        QNetworkAccessManager* nam, const QString& caminho, const QJsonObject& corpo, Pronto pronto)>
        chamarServidor;
    // Absent: 10 minutes.
    std::function<int()> minutosInatividade;
    // Absent: the automatic lock is always on.
    std::function<bool()> bloqueioAtivo;
    // Runs right before every lock.
    std::function<void()> antesDeBloquear;
};

// Replaces the module's record with a copy of `c`.
void configurar(const Configuracao& c);
// The module's record (empty until configured); read at each use.
const Configuracao& configuracao();
// `nomeDoAberto`, or `nomePrograma` when it is empty.
QString nomeDoAberto();

} // namespace DolvekAcesso
