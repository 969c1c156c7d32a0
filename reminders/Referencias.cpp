/*
 * Keeps close and reopen requests in a table and posts them to the server in the order they were
 * queued. encerrar and reabrir insert rows and call reenviar, which reads a batch into groups and
 * starts a chain: enviarDesde posts one group through enviarGrupo, and the answer either deletes
 * its rows and moves on or ends the chain. The emEnvio flag keeps a second chain from starting, so
 * each way out of the chain has to clear it. Rows leave the table only after an answer, so those
 * still unsent when the program ends remain for a later drain.
 */
#include "reminders/Referencias.h"

#include "app/Relogio.h"
#include "notices/AvisoDados.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>

namespace Referencias {
namespace {

// Stored in the acao column and compared again in enviarGrupo, where any other text goes to the
// reopen path. Changing it would send close rows already queued as reopen requests.
const QString kEncerrar = QStringLiteral("encerrar");
constexpr int kLinhasPorDreno = 300;
// A full drain of 300 like rows makes three requests; alternating actions or reasons make more and
// smaller ones.
constexpr int kLinhasPorGrupo = 100;

// One request of a drain: rows of the same action and reason.
struct Grupo {
    // ids and referencias grow together, one entry each per row, so deleting by ids removes
    // exactly what was posted.
    QString acao;
    QString motivo;
    QList<int> ids; // the queue rows it carries
    QJsonArray referencias;
};

// Returns a reference, so callers both read and set the one flag through it. It has no lock and
// relies on all use being on one thread.
bool& emEnvio()
{
    static bool enviando = false;
    return enviando;
}

// The queue's own manager, so that its requests never wait behind another
// feature's and end with the program.
QNetworkAccessManager* rede()
{
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

void garantirTabela()
{
    // Once per connection: a connection opened anew (a restored database, a
    // test's fresh file) gets the table too.
    static QPointer<QSqlDriver> criadaEm;
    // The driver stands for the connection. QPointer becomes null when a driver is destroyed, so a
    // new driver that happens to get the same address is not mistaken for the old one.
    QSqlDriver* conexao = QSqlDatabase::database().driver();
    if (!conexao || criadaEm == conexao)
        return;
    QSqlQuery q;
    if (!q.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS referencias_fila ( id INTEGER PRIMARY KEY AUTOINCREMENT, acao "
            "VARCHAR(10) NOT NULL, motivo VARCHAR(20) DEFAULT '', id_paciente VARCHAR(40) NOT NULL, data "
            "VARCHAR(10) NOT NULL, horario VARCHAR(5) NOT NULL, criado_em DATETIME DEFAULT '')")))
        qWarning().noquote() << "[Referencias] não foi possível criar a fila:" << q.lastError().text();
    criadaEm = conexao;
}

void enfileirar(const QString& acao, const QList<Consulta>& lista, const QString& motivo)
{
    garantirTabela();
    const QString agora = Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const Consulta& c : lista) {
        // The converted time is what is stored, so lerGrupos can send the column as it is. An
        // empty result skips only this appointment; the rest of the list is still queued.
        const QString horario = ApiAvisos::horarioIso(c.horario);
        if (c.idPaciente <= 0 || !c.data.isValid() || horario.isEmpty())
            continue;
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO referencias_fila (acao, motivo, id_paciente, data, horario, "
                                 "criado_em) VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(acao);
        // A reopen has no reason and stores NULL. It reads back as an empty string, and Qt
        // compares null and empty strings as equal, so such rows still group together.
        q.addBindValue(motivo.isNull() ? QVariant() : QVariant(motivo));
        q.addBindValue(QString::number(c.idPaciente));
        q.addBindValue(c.data.toString(Qt::ISODate));
        q.addBindValue(horario);
        q.addBindValue(agora);
        // A lost close request would let the server remind a patient of a
        // cancelled appointment: say so where it can be found.
        if (!q.exec())
            qWarning().noquote() << "[Referencias] pedido não guardado na fila:" << acao << motivo
                                 << "paciente" << c.idPaciente << c.data.toString(Qt::ISODate) << horario
                                 << "-" << q.lastError().text();
    }
}

// Rows are deleted one at a time, so a failure on one does not keep the others. A row that stays
// is posted again, and the server may then receive the same reference twice.
void apagar(const QList<int>& ids)
{
    for (int id : ids) {
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM referencias_fila WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec())
            qWarning().noquote() << "[Referencias] não foi possível tirar da fila o pedido" << id << "-"
                                 << q.lastError().text() << "(vai de novo no próximo envio)";
    }
}

QList<Grupo> lerGrupos()
{
    QList<Grupo> grupos;
    QSqlQuery q;
    q.setForwardOnly(true);
    // The id order matters: an appointment closed and then reopened must reach the server in that
    // sequence, or it would end up closed.
    q.prepare(QStringLiteral(
        "SELECT id, acao, motivo, id_paciente, data, horario FROM referencias_fila ORDER BY id LIMIT ?"));
    q.addBindValue(kLinhasPorDreno);
    if (!q.exec()) {
        qWarning().noquote() << "[Referencias] não foi possível ler a fila:" << q.lastError().text();
        return grupos;
    }
    while (q.next()) {
        const QString acao = q.value(1).toString();
        const QString motivo = q.value(2).toString();
        // Compares with the last group only, because joining an earlier one would change the
        // order. Close, close, reopen, close gives groups of 2, 1 and 1 rows; 250 like rows give
        // 100, 100 and 50.
        if (grupos.isEmpty() || grupos.last().acao != acao || grupos.last().motivo != motivo
            || grupos.last().ids.size() >= kLinhasPorGrupo)
            grupos.append({ acao, motivo, {}, {} });
        // Taken after the append above, since appending can move the list's elements and leave an
        // older reference dangling.
        Grupo& g = grupos.last();
        g.ids.append(q.value(0).toInt());
        g.referencias.append(QJsonObject { { QStringLiteral("id_paciente"), q.value(3).toString() },
            { QStringLiteral("data"), q.value(4).toString() },
            { QStringLiteral("horario"), q.value(5).toString() } });
    }
    return grupos;
}

// Posts one group; `feito` gets whether the drain may go on (the server took
// or refused it for good).
void enviarGrupo(const Grupo& g, const std::function<void(bool)>& feito)
{
    const bool encerrar = g.acao == kEncerrar;
    QJsonObject corpo { { QStringLiteral("referencias"), g.referencias } };
    if (encerrar)
        corpo.insert(QStringLiteral("motivo"), g.motivo);
    const QList<int> ids = g.ids;
    ApiHttp::requisitar(rede(), "POST",
        encerrar ? QStringLiteral("/v1/avisos/referencias/encerrar")
                 : QStringLiteral("/v1/avisos/referencias/reabrir"),
        &corpo, [ids, feito](int status, const QJsonObject& resposta, const QString& erroRede) {
            // A 400 is removed as well: the oldest rows are read first, so a group that keeps
            // being refused would otherwise stop everything queued behind it.
            if (status == 200 || status == 400) {
                if (status == 400)
                    qWarning().noquote() << "[Referencias] recusado pelo servidor:"
                                         << resposta.value(QLatin1String("erro")).toString();
                // The rows are deleted before the chain goes on, so the drain cannot end with an
                // answered group not yet taken off the queue.
                apagar(ids);
                feito(true);
                return;
            }
            qInfo().noquote() << "[Referencias] envio interrompido (status" << status << erroRede
                              << "); a fila fica para o próximo envio";
            feito(false);
        });
}

// One step of the chain. Only the pending request's answer holds the groups,
// so nothing outlives the last answer.
void enviarDesde(const std::shared_ptr<const QList<Grupo>>& grupos, int i)
{
    if (i >= grupos->size()) {
        emEnvio() = false;
        return;
    }
    // The next group is posted only from this answer, which keeps one request in flight at a time.
    // The captured pointer keeps the groups alive until then.
    enviarGrupo(grupos->at(i), [grupos, i](bool seguir) {
        if (seguir)
            enviarDesde(grupos, i + 1);
        else
            emEnvio() = false;
    });
}

} // namespace

void encerrar(const QList<Consulta>& consultas, const QString& motivo)
{
    // The rows are stored before the drain is tried, so the request is kept even when reenviar
    // returns at once for lack of a token or because another drain is running.
    enfileirar(kEncerrar, consultas, motivo);
    reenviar();
}

void reabrir(const QList<Consulta>& consultas)
{
    enfileirar(QStringLiteral("reabrir"), consultas, QString());
    reenviar();
}

void reenviar()
{
    if (emEnvio() || tokenApi().isEmpty() || Sessao::somenteConsulta())
        return;
    garantirTabela();
    // A snapshot of the queue: rows added while the chain runs, and those beyond the first 300,
    // are not in it and need another call.
    auto grupos = std::make_shared<const QList<Grupo>>(lerGrupos());
    if (grupos->isEmpty())
        return;
    // Set before the first post: if the chain ended inside enviarDesde, setting it afterwards
    // would leave it true and block every later drain.
    emEnvio() = true;
    enviarDesde(grupos, 0);
}

bool enviando()
{
    return emEnvio();
}

} // namespace Referencias
