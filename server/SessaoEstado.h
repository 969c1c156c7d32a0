#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <functional>

// Inside the badge module: its process-wide state and the steps its files
// share. Not for the rest of the program.
namespace Sessao::detalhe {

struct Estado {
    bool titular = false; // this computer holds the badge, as far as it knows
    bool somenteConsulta = false; // the server reported another computer holding it
    QString outroComputador;
    QDateTime ultimaRenovacao; // UTC; invalid marks the badge stale
    int intervaloS = 120;
    QDateTime ultimoTique; // UTC, of the watchdog
    QList<std::function<void()>> esperas;
    bool tentativaEmCurso = false;
    QList<std::function<void()>> ouvintes;
    QPointer<QNetworkAccessManager> nam;
    QPointer<QWidget> pai;
    QPointer<QTimer> renovacao;
    QPointer<QTimer> relogio;
    QPointer<QMessageBox> caixaSoConsulta; // the one non-modal consult-only box
    QString idInstalacao;
};

Estado& estado();

// Waits of the module, in milliseconds. Tests shorten them.
struct Prazos {
    int esperaNovaTentativa = 3000; // times 1, 2, 3 between unanswered attempts
    int disputa = 1500; // quiet re-open after "sessao_em_disputa" at start-up
    int assumir = 10000; // take-over and password preparation
    int fechar = 3000; // release at exit
    int relogio = 15000; // watchdog tick
};
Prazos& prazos();

// For tests: back to the state of a program that just started (timers and the
// box are deleted, listeners forgotten, the identifier read again).
void zerar();

QDateTime agoraUtc();
bool fresco();
void avisarOuvintes();

bool erroE(const QJsonObject& corpo, const char* codigo);
QString nomeComputador(const QJsonObject& corpo);

// Protocol steps (SessaoCracha.cpp).
void crachaObtido(const QJsonObject& corpo);
void abrirEmSilencio();
void iniciarRenovacao(int segundos);
// Queues `aoTerminar` and starts a badge attempt unless one is running.
void iniciarTentativa(std::function<void()> aoTerminar);

// Messages (SessaoTextos.cpp).
QString mensagemAbertoEm(const QString& nome);
QString mensagemAssumida(const QString& nome, const QString& emIso);
extern const char* const kSemConexao;
QString textoNaoLiberou(int status);

// A badge call made with a manager of its own, waited for in a local loop for
// at most `prazoMs`; status 0 when no answer came in time (SessaoEspera.cpp).
struct Resultado {
    int status = 0;
    QJsonObject corpo;
};
Resultado postarEsperando(const QString& caminho, const QJsonObject* corpo, int prazoMs);
// The badge opening made that way, waited for at most prazos().assumir
// (SessaoCracha.cpp).
Resultado abrirEsperando(bool assumir);

} // namespace Sessao::detalhe
