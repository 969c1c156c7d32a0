// The badge protocol: start-up opening, renewals, quiet re-opens, the badge
// attempt with its retries, the watchdog and the release at exit.
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include "server/ApiHttp.h"
#include "ui/Caixa.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPushButton>

#include <climits>
#include <cmath>

namespace Sessao {

using namespace detalhe;

namespace {

const QString kAbrir = QStringLiteral("/v1/sessao/abrir");
const QString kRenovar = QStringLiteral("/v1/sessao/renovar");

void postar(const QString& caminho, const QJsonObject* corpo, ApiHttp::Retorno retorno)
{
    ApiHttp::requisitar(estado().nam, "POST", caminho, corpo, std::move(retorno));
}

// Sends "assumir" as false, so none of the quiet paths asks to take the badge from another
// computer. Within this module's steps only abrirEsperando can send true.
void postarAbertura(ApiHttp::Retorno retorno)
{
    const QJsonObject corpo = corpoAbertura(false);
    postar(kAbrir, &corpo, std::move(retorno));
}

// "renovar_a_cada_s" when it is a whole number of seconds the timer can hold;
// 0 (keep the interval) for anything else.
int intervaloDe(const QJsonObject& corpo)
{
    const QJsonValue v = corpo.value(QLatin1String("renovar_a_cada_s"));
    if (!v.isDouble())
        return 0;
    const double s = v.toDouble();
    // The timer takes int milliseconds. The cap of INT_MAX / 2000, or 1073741 s, becomes
    // 1073741000 ms, which still fits. A value such as 90.5 gives 0 and the current interval
    // stays.
    if (s <= 0 || s != std::floor(s) || s > INT_MAX / 2000)
        return 0;
    return int(s);
}

// Ends an attempt. The flag is cleared and the list emptied before any callback runs, because a
// callback may call garantir again; that call must start a new attempt with its own queue instead
// of joining one that is over. Null entries come from the watchdog, which waits for nothing.
void liberarEsperas()
{
    Estado& e = estado();
    e.tentativaEmCurso = false;
    const QList<std::function<void()>> esperas = std::exchange(e.esperas, {});
    for (const auto& f : esperas)
        if (f)
            f();
}

void entrarPorAssumida(const QJsonObject& c)
{
    const QString nome = nomeComputador(c);
    entrarSoConsulta(nome, mensagemAssumida(nome, c.value(QLatin1String("em")).toString()));
}

void tentarCracha(int n);

// Schedules the next attempt after silence and returns true, in which case the caller must leave
// the waiters queued. With the default wait, n = 0, 1 and 2 retry after 3, 6 and 9 s; n = 3
// returns false, so a server that never answers is asked four times.
bool tentarDeNovo(int n)
{
    Estado& e = estado();
    if (n >= 3 || !e.nam)
        return false;
    // Drops the kept connections, so that the retry does not go out on one that has died.
    e.nam->clearConnectionCache();
    qInfo().noquote() << "[Sessao] sem resposta ao pedir o crachá; tentando de novo (" << n + 1 << "/3)";
    // Not tied to the manager: when it is gone the attempt must still end.
    QTimer::singleShot(
        (n + 1) * prazos().esperaNovaTentativa, QCoreApplication::instance(), [n] { tentarCracha(n + 1); });
    return true;
}

// One opening inside an attempt. Unless a retry was scheduled, each answer ends in liberarEsperas,
// or the queued callers would hang. A status not handled here leaves the badge state as it was.
void abrirNaTentativa(int n)
{
    postarAbertura([n](int status, const QJsonObject& c, const QString&) {
        if (status == 200) {
            crachaObtido(c);
        } else if (status == 409 && erroE(c, "sessao_em_outro_computador")) {
            entrarSoConsulta(nomeComputador(c), mensagemAbertoEm(nomeComputador(c)));
        } else if (status == 0 && tentarDeNovo(n)) {
            return;
        }
        liberarEsperas();
    });
}

// One round of an attempt: renews when the badge is thought held, opens it otherwise. The manager
// is checked again each round because it may have been destroyed during the wait between retries.
void tentarCracha(int n)
{
    if (!estado().nam) {
        liberarEsperas();
        return;
    }
    if (!estado().titular) {
        abrirNaTentativa(n);
        return;
    }
    postar(kRenovar, nullptr, [n](int status, const QJsonObject& c, const QString&) {
        if (status == 200) {
            crachaObtido(c);
        } else if (status == 409 && erroE(c, "sessao_assumida")) {
            entrarPorAssumida(c);
        } else if (status == 409 && erroE(c, "sessao_nao_ativa")) {
            // The opening takes over the same n, so renewal and opening share one retry budget:
            // coming here with n = 1 leaves two retries. The waiters are now released by
            // abrirNaTentativa, hence the return.
            abrirNaTentativa(n);
            return;
        } else if (status == 0 && tentarDeNovo(n)) {
            return;
        }
        liberarEsperas();
    });
}

// Runs on the renewal timer, outside the attempt queue. Silence needs no retry here, since the
// timer keeps running and asks again at the next interval. It does not look at titular, so it also
// serves a computer whose opening at start-up failed.
void renovar()
{
    const Estado& e = estado();
    if (!e.nam || tokenApi().isEmpty() || e.somenteConsulta)
        return;
    postar(kRenovar, nullptr, [](int status, const QJsonObject& c, const QString&) {
        if (status == 200) {
            crachaObtido(c);
        } else if (status == 409 && erroE(c, "sessao_assumida")) {
            entrarPorAssumida(c);
        } else if (status == 409 && erroE(c, "sessao_nao_ativa")) {
            abrirEmSilencio();
        } else if (status == 404 && estado().renovacao) {
            // A 404 stops the periodic calls; a later crachaObtido starts the timer again.
            estado().renovacao->stop();
        }
    });
}

// Detects a suspension by the gap between two ticks: normally about 15 s, so more than 60 s means
// the program was not running. A clock set back gives a negative gap and is ignored. The tick time
// is stored before the checks, so one gap is acted on once.
void tiqueRelogio()
{
    Estado& e = estado();
    const QDateTime agora = agoraUtc();
    const qint64 salto = e.ultimoTique.secsTo(agora);
    e.ultimoTique = agora;
    if (salto <= 60 || !e.titular || e.somenteConsulta)
        return;
    // After a suspension the badge may have expired on the server.
    qInfo().noquote() << "[Sessao] o relógio pulou" << salto << "s (suspensão?): renovando o crachá";
    if (e.nam)
        e.nam->clearConnectionCache();
    // Makes fresco() false at once, so a garantir called meanwhile joins this attempt instead of
    // trusting a renewal made before the gap.
    e.ultimaRenovacao = QDateTime();
    iniciarTentativa(nullptr);
}

// Called after every renewal start, but creates the watchdog once; the window owns it.
void iniciarRelogio()
{
    Estado& e = estado();
    if (e.relogio || !e.pai)
        return;
    e.relogio = new QTimer(e.pai);
    e.relogio->setObjectName(QStringLiteral("sessaoRelogio"));
    e.ultimoTique = agoraUtc();
    QObject::connect(e.relogio, &QTimer::timeout, e.relogio, tiqueRelogio);
    e.relogio->start(prazos().relogio);
}

void perguntarNaInicializacao(const QJsonObject& c)
{
    Estado& e = estado();
    const QString nome = nomeComputador(c);
    const QString desde = textoHorario(c.value(QLatin1String("desde")).toString());
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Consultório aberto em outro computador"),
        QStringLiteral("O consultório está aberto no computador <b>%1</b>%2.")
            .arg(nome.toHtmlEscaped(), desde.isEmpty() ? QString() : QStringLiteral(" desde ") + desde),
        QMessageBox::NoButton, e.pai);
    caixa.setTextFormat(Qt::RichText);
    caixa.setInformativeText(QStringLiteral(
        "Abrir aqui? O outro computador ficará só para consulta.\n\nEm \"Só consultar\", este computador "
        "mostra pacientes, agenda e prontuários, mas não altera nada nem envia avisos."));
    QPushButton* abrir = caixa.addButton(QStringLiteral("Abrir aqui"), QMessageBox::AcceptRole);
    caixa.addButton(QStringLiteral("Só consultar"), QMessageBox::RejectRole);
    caixa.setDefaultButton(abrir);
    // A take-over that fails falls through to consult-only, just like the other button or closing
    // the box.
    if (Caixa::executar(caixa) == abrir && assumirAgora(e.pai))
        return;
    // The empty message shows no second box, as the user has just been told who holds the badge.
    entrarSoConsulta(nome, QString());
}

// The module's manager belongs to the main window. Replies pending on it die
// with it without an answer, so a running attempt must end here or every
// later garantir would wait behind it for ever.
void vigiar(QNetworkAccessManager* nam)
{
    if (!nam)
        return;
    // The application is the context because the manager is going away. The zero timer lets its
    // destructor finish before any waiter runs.
    QObject::connect(nam, &QObject::destroyed, QCoreApplication::instance(), [] {
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (!estado().nam && estado().tentativaEmCurso)
                liberarEsperas();
        });
    });
}

} // namespace

namespace detalhe {

// The one place that records a badge as held, for openings and renewals alike. The change is
// worked out before the fields are overwritten, and listeners run last, so they see the finished
// state. A plain renewal tells them nothing.
void crachaObtido(const QJsonObject& corpo)
{
    Estado& e = estado();
    const bool mudou = e.somenteConsulta || !e.titular;
    e.titular = true;
    e.somenteConsulta = false;
    e.outroComputador.clear();
    e.ultimaRenovacao = agoraUtc();
    iniciarRenovacao(intervaloDe(corpo));
    if (mudou)
        avisarOuvintes();
}

// Zero keeps the interval in use. Starting a running timer restarts its count, so each success
// puts the next renewal a full interval away.
void iniciarRenovacao(int segundos)
{
    Estado& e = estado();
    if (segundos > 0)
        e.intervaloS = segundos;
    if (!e.renovacao && e.pai) {
        e.renovacao = new QTimer(e.pai);
        e.renovacao->setObjectName(QStringLiteral("sessaoRenovacao"));
        QObject::connect(e.renovacao, &QTimer::timeout, e.renovacao, renovar);
    }
    if (e.renovacao)
        e.renovacao->start(e.intervaloS * 1000);
    iniciarRelogio();
}

// A single opening without retries or waiters. Any answer other than the two handled leaves the
// state unchanged.
void abrirEmSilencio()
{
    if (!estado().nam || tokenApi().isEmpty())
        return;
    postarAbertura([](int status, const QJsonObject& c, const QString&) {
        if (status == 200)
            crachaObtido(c);
        else if (status == 409 && erroE(c, "sessao_em_outro_computador"))
            entrarSoConsulta(nomeComputador(c), mensagemAbertoEm(nomeComputador(c)));
    });
}

// The caller is queued before the check, so one that arrives during an attempt is answered when
// that attempt ends. The flag is set before tentarCracha because, without a manager, that ends at
// once and clears it.
void iniciarTentativa(std::function<void()> aoTerminar)
{
    Estado& e = estado();
    e.esperas << std::move(aoTerminar);
    if (e.tentativaEmCurso)
        return;
    e.tentativaEmCurso = true;
    tentarCracha(0);
}

// Changes no state: on a 200 the caller must pass the body to crachaObtido.
Resultado abrirEsperando(bool assumir)
{
    const QJsonObject corpo = corpoAbertura(assumir);
    return postarEsperando(kAbrir, &corpo, prazos().assumir);
}

} // namespace detalhe

void abrirNaInicializacao(QNetworkAccessManager* nam, QWidget* pai, std::function<void()> pronto)
{
    // The manager and window are kept even without a token, since later calls look at the token
    // anew.
    Estado& e = estado();
    e.nam = nam;
    e.pai = pai;
    vigiar(nam);
    if (!nam || tokenApi().isEmpty()) {
        if (pronto)
            pronto();
        return;
    }
    postarAbertura([pronto](int status, const QJsonObject& c, const QString& erroRede) {
        if (status == 200) {
            crachaObtido(c);
        } else if (status == 409 && erroE(c, "sessao_em_outro_computador")) {
            perguntarNaInicializacao(c);
        } else if (status == 409 && erroE(c, "sessao_em_disputa")) {
            // The second opening comes later and on its own; `pronto` does not wait for it.
            QTimer::singleShot(prazos().disputa, QCoreApplication::instance(), abrirEmSilencio);
        } else if (status != 404) {
            // Covers silence and unexpected answers. The timer is started without a badge so that
            // renovar keeps asking; a "sessao_nao_ativa" answer then leads to a quiet opening.
            QDebug linha = qInfo().noquote();
            linha << "[Sessao] não foi possível pedir o crachá agora:" << status;
            linha.quote() << c.value(QLatin1String("erro")).toString() << erroRede;
            iniciarRenovacao(estado().intervaloS);
        }
        if (pronto)
            pronto();
    });
}

void fechar()
{
    Estado& e = estado();
    if (e.renovacao)
        e.renovacao->stop();
    if (!e.titular || tokenApi().isEmpty())
        return;
    // Cleared before the wait, whose local event loop still runs timers: a watchdog tick then
    // finds no badge to renew. The answer is ignored, so a failed release does not hold up the
    // exit.
    e.titular = false;
    postarEsperando(QStringLiteral("/v1/sessao/fechar"), nullptr, prazos().fechar);
}

} // namespace Sessao
