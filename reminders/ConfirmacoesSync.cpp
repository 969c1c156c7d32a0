/*
 * Fetches the patients' answers from the server page by page and stores them with the cursor that
 * follows. One sync is a chain of callbacks: buscarPagina sends a request, gravarRespostas takes
 * the reply, gravarPagina writes it in one transaction, and then either the next page is requested
 * or terminar signals the end. The state of the sync travels in a Pagina copied from step to step.
 * The cursor has to be stored with its page, because the next sync starts from it.
 */
#include "reminders/Confirmacoes.h"

#include "app/Relogio.h"
#include "db/Transacao.h"
#include "notices/AvisoDados.h"
#include "reminders/ConfirmacoesConferencia.h"
#include "server/ApiHttp.h"
#include "server/PedidoHttp.h"
#include "server/Sessao.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>

namespace Confirmacoes {
namespace {

const QString kCaminho = QStringLiteral("/v1/confirmacoes");

struct Pagina {
    // Weak pointer: the manager may be destroyed between two pages, so buscarPagina checks it
    // before each request.
    QPointer<QNetworkAccessManager> manager;
    QString token;
    QString desde;
    // Counts from 0, so the last page one sync may read has number kMaxPaginas - 1, that is 9.
    int numero = 0;
    bool houveMudanca = false; // answers were stored by earlier pages of this sync
};

void buscarPagina(const Pagina& p);

// A value of the reply as text: anything but a JSON string reads as empty,
// never as null, so a malformed answer is stored like the others and cannot
// hold the cursor back.
QString texto(const QJsonObject& o, const char* chave)
{
    const QJsonValue v = o.value(QLatin1String(chave));
    return v.isString() ? v.toString() : QStringLiteral("");
}

// Falls back to seven days ago, in UTC, when the row is absent, the cursor is blank or the query
// fails, so a first sync asks for a bounded period.
QString cursorGuardado()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT confirmacoes_desde FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next()) {
        const QString c = q.value(0).toString().trimmed();
        if (!c.isEmpty())
            return c;
    }
    return Relogio::agora().toUTC().addDays(-7).toString(Qt::ISODateWithMs);
}

// The answer's id decides between insert and update: one that comes again replaces resposta and
// respondido_em, while the patient, date and time stored first stay. A page received twice thus
// leaves one row per answer.
bool gravarResposta(const QJsonObject& r, QString* erro)
{
    const QJsonObject ref = r.value(QLatin1String("referencia")).toObject();
    bool ok = false;
    const int idPaciente = texto(ref, "id_paciente").toInt(&ok);
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "INSERT INTO confirmacoes_consulta (confirmacao_id, id_paciente, data, horario, resposta, "
        "respondido_em) "
        "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(confirmacao_id) DO UPDATE SET resposta = excluded.resposta, "
        "respondido_em = excluded.respondido_em"));
    q.addBindValue(texto(r, "confirmacao_id"));
    // An id that is not a number is stored as 0 instead of being refused, since a refusal would
    // hold back the whole page and its cursor.
    q.addBindValue(ok ? idPaciente : 0);
    q.addBindValue(texto(ref, "data"));
    q.addBindValue(ApiAvisos::horarioLocal(texto(ref, "horario")));
    q.addBindValue(texto(r, "resposta"));
    q.addBindValue(texto(r, "respondido_em"));
    if (q.exec())
        return true;
    *erro = q.lastError().text();
    return false;
}

bool gravarCursor(const QString& cursor, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET confirmacoes_desde = ? WHERE id = 1"));
    q.addBindValue(cursor);
    if (q.exec())
        return true;
    *erro = q.lastError().text();
    return false;
}

// The page's answers and the cursor that follows them, all or nothing: the
// cursor never moves past an answer that was not stored.
bool gravarPagina(const QJsonArray& respostas, const QString& proximo, QString* erro)
{
    Transacao t;
    if (!t.ativa()) {
        *erro = t.erro();
        return false;
    }
    for (const QJsonValue& v : respostas)
        if (!gravarResposta(v.toObject(), erro))
            return false;
    // An empty proximo leaves the stored cursor where it was.
    if (!proximo.isEmpty() && !gravarCursor(proximo, erro))
        return false;
    return t.confirmar(erro);
}

// The two signals are independent: a sync that fails on its third page still emits atualizadas if
// the first two stored answers, but not conferidas.
void terminar(bool houveMudanca, bool conferida)
{
    if (houveMudanca)
        Q_EMIT Notificador::instancia().atualizadas();
    if (conferida)
        Q_EMIT Notificador::instancia().conferidas();
}

void gravarRespostas(const Pagina& p, const PedidoHttp::Resposta& x)
{
    if (x.status != 200 || !x.erro.isEmpty()) {
        terminar(p.houveMudanca, false);
        return;
    }
    const QJsonObject corpo = QJsonDocument::fromJson(x.corpo).object();
    // Noted before the page is stored: the server has answered even if the database then refuses
    // the answers.
    detalhe::anotarConferencia();

    const QJsonArray respostas = corpo.value(QLatin1String("respostas")).toArray();
    const QString proximo = texto(corpo, "proximo_desde");
    QString erro;
    if (!gravarPagina(respostas, proximo, &erro)) {
        qWarning().noquote() << "[Confirmacoes] respostas não gravadas; a página vem de novo na próxima "
                                "conferência:"
                             << erro;
        terminar(p.houveMudanca, false);
        return;
    }
    const bool houveMudanca = p.houveMudanca || !respostas.isEmpty();
    // With 500 answers on page number 8 the sync goes on to number 9; there 9 < 9 fails and it
    // ends as complete, and the stored cursor lets the next sync go on from that point.
    if (respostas.size() >= kRespostasPorPagina && !proximo.isEmpty() && p.numero < kMaxPaginas - 1) {
        Pagina seguinte = p;
        seguinte.desde = proximo;
        ++seguinte.numero;
        seguinte.houveMudanca = houveMudanca;
        buscarPagina(seguinte);
        return;
    }
    terminar(houveMudanca, true);
}

void buscarPagina(const Pagina& p)
{
    QNetworkRequest pedido;
    QString erro;
    if (!p.manager || !ApiHttp::montarPedido(kCaminho, &pedido, &erro)) {
        terminar(p.houveMudanca, false);
        return;
    }
    QUrl url = pedido.url();
    QUrlQuery consulta;
    // Encoded in full: a '+' of a time zone must not reach the server as a space.
    consulta.addQueryItem(QStringLiteral("desde"), QString::fromLatin1(QUrl::toPercentEncoding(p.desde)));
    url.setQuery(consulta);
    pedido.setUrl(url);
    pedido.setRawHeader("Authorization", "Bearer " + p.token.toUtf8());
    // The lambda holds its own copy of p, since the caller's Pagina is gone by the time the reply
    // arrives.
    PedidoHttp::enviar(p.manager, pedido, "GET", QByteArray(), ApiHttp::limites(),
        [p](const PedidoHttp::Resposta& x) { gravarRespostas(p, x); });
}

} // namespace

void sincronizar(QNetworkAccessManager* manager)
{
    const QString token = tokenApi();
    if (!manager || token.isEmpty() || Sessao::somenteConsulta())
        return;
    QPointer<QNetworkAccessManager> guardado(manager);
    Sessao::garantir([guardado, token](bool pode) {
        if (!pode || !guardado)
            return;
        Pagina p;
        p.manager = guardado;
        p.token = token;
        // Read once the badge has answered, so the sync starts from the cursor as it stands at
        // that moment.
        p.desde = cursorGuardado();
        buscarPagina(p);
    });
}

} // namespace Confirmacoes
