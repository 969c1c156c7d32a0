// The process-wide failure list: its state, the fetch with its limits, the
// reading of the server's reply and the WhatsApp line state.
#include "notices/AvisosFalhas.h"

#include "app/Relogio.h"
#include "notices/ApiAvisosPostar.h"
#include "notices/AvisoDados.h"
#include "server/ApiHttp.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace AvisosFalhas {
namespace {

constexpr qint64 kIntervaloMs = 600000;
constexpr int kAtrasoAtualizacaoMs = 3000;

// Held in a variable behind a function so that detalhe can shorten the delay; it is created on
// first use.
int& atrasoAtualizacao()
{
    static int ms = kAtrasoAtualizacaoMs;
    return ms;
}

// The one copy of the shared state, reached through estado(). It has no lock, so it must be used
// from a single thread.
struct Estado {
    QList<Falha> listaFalhas;
    // The line counts as up until someone reports otherwise.
    bool whatsDisponivel = true;
    // Stays true once the line has been down; only detalhe::reiniciar clears it.
    bool whatsCaiu = false;
    QString motivoWhats;
    // 0 means that no earlier fetch counts, which lets the next unforced one through.
    qint64 ultimaChecagemMs = 0;
    // Set by atualizar before the request and cleared by lerFalhas when the reply arrives.
    bool buscando = false;
};

Estado& estado()
{
    static Estado e;
    return e;
}

// The manager belongs to the application object. The QPointer turns null when its owner deletes
// it, so the static does not dangle; temporizador works the same way.
QPointer<QNetworkAccessManager>& rede()
{
    static QPointer<QNetworkAccessManager> r;
    return r;
}

QPointer<QTimer>& temporizador()
{
    static QPointer<QTimer> t;
    return t;
}

// A number or a text as text; a number gives its decimal digits.
QString textoOuNumero(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return v.toVariant().toString();
    return QString();
}

QString texto(const QJsonObject& o, const char* chave)
{
    return o.value(QLatin1String(chave)).toString();
}

Falha lerFalha(const QJsonObject& o)
{
    Falha f;
    f.avisoId = textoOuNumero(o.value(QLatin1String("aviso_id")));
    f.tipo = texto(o, "tipo");
    f.canal = texto(o, "canal");
    // Text that does not parse stays an invalid date; a readable one is converted to local time.
    f.enviadoEm = QDateTime::fromString(texto(o, "enviado_em"), Qt::ISODateWithMs).toLocalTime();
    f.destino = texto(o, "destino").trimmed();
    f.mensagem = texto(o, "mensagem").trimmed();
    f.tentarDeNovo = texto(o, "tentar_de_novo");
    const QJsonObject ref = o.value(QLatin1String("referencia")).toObject();
    if (!ref.isEmpty()) {
        bool ok = false;
        // Accepts the id as 12 or as "12"; text that is not an integer gives 0, meaning no
        // patient.
        const int id = textoOuNumero(ref.value(QLatin1String("id_paciente"))).toInt(&ok);
        f.idPaciente = ok ? id : 0;
        f.data = QDate::fromString(texto(ref, "data"), QStringLiteral("yyyy-MM-dd"));
        const QString horario = texto(ref, "horario");
        f.horario = horario.isEmpty() ? horario : ApiAvisos::horarioLocal(horario);
        f.competencia = texto(ref, "competencia");
    }
    return f;
}

// Sends the ids and ignores the reply. The local list does not depend on it, since lerFalhas has
// already left these notices out.
void descartarNoServidor(const QJsonArray& ids)
{
    QJsonObject corpo;
    corpo.insert(QStringLiteral("aviso_ids"), ids);
    ApiHttp::requisitar(gerenciadorDeRede(), "POST", QStringLiteral("/v1/avisos/falhas/descartar"), &corpo,
        [](int, const QJsonObject&, const QString&) {});
}

} // namespace

Notificador* Notificador::instancia()
{
    // The initialiser runs once, on the first call of instancia, and only then are the list's
    // count and refresh functions handed to ApiAvisos.
    static Notificador* n = [] {
        // From now on a finished notice post may ask the list to refresh.
        ApiAvisos::ligarListaFalhas(&quantidade, &agendarAtualizacao);
        return new Notificador;
    }();
    return n;
}

QNetworkAccessManager* gerenciadorDeRede()
{
    if (!rede())
        rede() = new QNetworkAccessManager(QCoreApplication::instance());
    return rede();
}

void atualizar(QNetworkAccessManager*, bool forcar)
{
    Estado& e = estado();
    QNetworkAccessManager* nam = gerenciadorDeRede();
    // These conditions hold for forced calls as well: forcar lifts the time limit alone.
    if (!nam || e.buscando || tokenApi().isEmpty())
        return;
    const qint64 agora = Relogio::agora().toMSecsSinceEpoch();
    // With the last fetch at 1,000,000 ms, an unforced call at 1,599,999 returns and one at
    // 1,600,000 goes through.
    if (!forcar && e.ultimaChecagemMs > 0 && agora - e.ultimaChecagemMs < kIntervaloMs)
        return;
    // Recorded before the reply is known, so a fetch that fails also uses up the interval.
    e.ultimaChecagemMs = agora;
    e.buscando = true;
    ApiHttp::requisitar(nam, "GET", QStringLiteral("/v1/avisos/falhas"), nullptr,
        [](int status, const QJsonObject& corpo, const QString&) { lerFalhas(status, corpo); });
}

void agendarAtualizacao()
{
    QPointer<QTimer>& t = temporizador();
    if (!t) {
        t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { atualizar(nullptr, true); });
    }
    // Starting a running timer restarts it: calls at 0, 1 and 2 s lead to one fetch at 5 s with
    // the default delay.
    t->start(atrasoAtualizacao());
}

void lerFalhas(int status, const QJsonObject& corpo)
{
    Estado& e = estado();
    // Cleared before the status is looked at; otherwise one failed fetch would block all later
    // ones.
    e.buscando = false;
    if (status != 200)
        return;
    QList<Falha> nova;
    QJsonArray descartar;
    const QJsonArray falhas = corpo.value(QLatin1String("falhas")).toArray();
    for (const QJsonValue& v : falhas) {
        const Falha f = lerFalha(v.toObject());
        // Discarding needs the id, so a failure without one stays in the list without being
        // matched.
        if (!f.avisoId.isEmpty() && conferir(f).descartar)
            descartar.append(f.avisoId);
        else
            nova.append(f);
    }
    // Replaces the whole list before the signal, because listeners read it back through lista()
    // and quantidade().
    e.listaFalhas = nova;
    emit Notificador::instancia()->mudou();
    if (!descartar.isEmpty())
        descartarNoServidor(descartar);
}

QList<Falha> lista()
{
    return estado().listaFalhas;
}

int quantidade()
{
    return int(estado().listaFalhas.size());
}

void definirWhatsAppDisponivel(bool disponivel, const QString& motivo)
{
    Estado& e = estado();
    // The same state with the same reason returns without a signal; a new reason alone counts as a
    // change.
    if (disponivel == e.whatsDisponivel && motivo == e.motivoWhats) {
        if (!disponivel)
            e.whatsCaiu = true;
        return;
    }
    e.whatsDisponivel = disponivel;
    if (!disponivel)
        e.whatsCaiu = true;
    e.motivoWhats = motivo;
    // Zero switches off the interval test in atualizar, so the next unforced call can fetch at
    // once.
    e.ultimaChecagemMs = 0;
    emit Notificador::instancia()->mudou();
}

bool whatsAppDisponivel()
{
    return estado().whatsDisponivel;
}

QString mensagemWhatsApp()
{
    const QString& m = estado().motivoWhats;
    return !m.isEmpty() ? m
                        : QStringLiteral("O WhatsApp do Orvela está fora do ar no momento. Os avisos que não "
                                         "saíram ficam na lista, para reenviar quando voltar.");
}

bool whatsAppVoltou()
{
    // This is a state, not an event: it stays true while the line is up, however often it is
    // asked.
    return estado().whatsCaiu && estado().whatsDisponivel;
}

namespace detalhe {
void reiniciar()
{
    estado() = Estado();
    atrasoAtualizacao() = kAtrasoAtualizacaoMs;
    // The timer is stopped as well, so that a refresh asked for before the reset does not fire
    // after it.
    if (temporizador())
        temporizador()->stop();
}

void definirAtrasoAtualizacaoMs(int ms)
{
    atrasoAtualizacao() = ms;
}
} // namespace detalhe

} // namespace AvisosFalhas
