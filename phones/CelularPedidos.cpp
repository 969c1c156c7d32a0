/*
 * Carries one run over the waiting change requests as a chain of network callbacks: processar
 * starts it, buscar fetches a batch, tratarLote decides each request and sends the outcomes, and
 * the last answer leads back to buscar or to concluir. Totals and the final callback travel by
 * value along that chain, while g_rodando marks the run as open until concluir clears it. The log
 * table links one run to the next: an outcome is written there before its answer goes out, so a
 * request listed again is answered from its row.
 */
#include "phones/CelularPedidos.h"

#include "app/Relogio.h"
#include "app/Segredos.h"
#include "phones/Celulares.h"
#include "phones/EnvioCelular.h"
#include "phones/PedidoCelular.h"
#include "reminders/Confirmacoes.h"
#include "reminders/Referencias.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <sodium.h>

#include <memory>

namespace CelularPedidos {
namespace {

// Shared by the log's writer and by formatarMomento, which parses it back; a change here would
// leave rows already stored unreadable to that fallback.
const QString kFormatoMomento = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kNaoAbre = QStringLiteral("Pedido que este computador não consegue abrir");
const QString kOutraIdentificacao = QStringLiteral("Pedido com identificação diferente");
// With libsodium's 24-byte nonce and 16-byte tag, the shortest sealed text abrir accepts is 24 +
// 16 + 1 = 41 bytes.
constexpr int kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int kTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The nonce, the tag and at least one byte of document.
constexpr int kMinimoSelado = kNonce + kTag + 1;

// Set in processar and cleared only in concluir, so each path of a run has to reach concluir; a
// path that did not would make later calls to processar return at once.
bool g_rodando = false;

// Counts only requests decided in this run; outcomes repeated from the log are left out.
struct Totais {
    int aplicados = 0;
    int recusados = 0;
};

// One answer waiting to go out.
struct Resposta {
    QString pedidoUuid;
    Resultado resultado;
};

// Accepts an id sent as a JSON number or as a string. The text must match exactly, because it
// selects the key and enters the associated data. Seventeen digits keep 1234567 as "1234567"; the
// default six would give "1.23457e+06".
QString textoDoId(const QJsonValue& v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// A server call whose `retorno` comes exactly once, also when the manager is
// destroyed with the request in flight: a run must always end.
void chamar(QNetworkAccessManager* nam, const QByteArray& metodo, const QString& caminho, const QJsonObject* corpo,
    ApiHttp::Retorno retorno)
{
    // Without a manager there is no destroyed signal to watch, so the call goes straight through.
    if (!nam) {
        ApiHttp::requisitar(nam, metodo, caminho, corpo, std::move(retorno));
        return;
    }
    // Both the reply and the destroyed handler hold copies of the same closure; this shared flag
    // lets whichever comes first through and silences the other.
    auto feito = std::make_shared<bool>(false);
    auto conexao = std::make_shared<QMetaObject::Connection>();
    auto uma = [feito, conexao, retorno](int status, const QJsonObject& resposta, const QString& erro) {
        if (*feito)
            return;
        *feito = true;
        // Drops the watch once the call is over; otherwise a long-lived manager would gather one
        // connection, with its captured callback, per request.
        QObject::disconnect(*conexao);
        retorno(status, resposta, erro);
    };
    *conexao = QObject::connect(nam, &QObject::destroyed, [uma] {
        // Waits for the next turn of the event loop, so the callback does not run inside the
        // manager's destructor. Status 0 matches none of the statuses the callers accept, so it
        // counts as a failed call.
        QTimer::singleShot(0, [uma] { uma(0, QJsonObject(), QStringLiteral("cancelado")); });
    });
    ApiHttp::requisitar(nam, metodo, caminho, corpo, uma);
}

// The single end of a run. With nothing decided it skips the agenda copy and both signals, but
// still calls fim.
void concluir(Totais totais, const Fim& fim)
{
    // Cleared before the signals and fim, so any of them may start a new run straight away.
    g_rodando = false;
    if (totais.aplicados + totais.recusados > 0) {
        AgendaCelular::enviarRetratos(true);
        Q_EMIT Confirmacoes::Notificador::instancia().atualizadas();
        Q_EMIT Notificador::instancia()->processados(totais.aplicados, totais.recusados);
    }
    if (fim)
        fim(totais.aplicados, totais.recusados);
}

// The opened document, or false when the request does not open with the
// key of the phone it names.
bool abrir(const QString& cifrado, const QByteArray& chave, const QString& celularId, const QString& pedidoUuid,
    QByteArray* claro)
{
    // Strict decoding: a malformed character rejects the text instead of being skipped.
    const auto decodificado
        = QByteArray::fromBase64Encoding(cifrado.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return false;
    const QByteArray& selado = *decodificado;
    // sodium_init may be called repeatedly and is negative only on failure. The length check has
    // to come before the buffer below, whose size would otherwise be zero or negative.
    if (sodium_init() < 0 || chave.size() != int(crypto_aead_xchacha20poly1305_ietf_KEYBYTES)
        || selado.size() < kMinimoSelado)
        return false;
    // Ties the sealed text to its phone and request: for phone "7" and request "ab" the prefix is
    // followed by "7:ab". The same bytes presented under another id fail to decrypt.
    const QByteArray adicionais
        = QByteArray(kPrefixoPedido) + celularId.toUtf8() + ':' + pedidoUuid.toUtf8();
    // Room for the document alone: 100 sealed bytes leave 100 - 24 - 16 = 60.
    QByteArray saida(selado.size() - kNonce - kTag, Qt::Uninitialized);
    unsigned long long tamanho = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(selado.constData());
    // The sealed text is the nonce followed by the ciphertext with its tag, so the nonce is read
    // at s and the rest starts at s + kNonce, tag included in the length.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(saida.data()), &tamanho,
            nullptr, s + kNonce, static_cast<unsigned long long>(selado.size() - kNonce),
            reinterpret_cast<const unsigned char*>(adicionais.constData()),
            static_cast<unsigned long long>(adicionais.size()), s,
            reinterpret_cast<const unsigned char*>(chave.constData()))
        != 0)
        return false;
    // The output is handed over only after authentication succeeds; on any failure the caller's
    // array keeps what it had.
    saida.resize(qsizetype(tamanho));
    *claro = saida;
    return true;
}

// A text bound as such: a null QString would be stored as NULL.
QString naoNulo(const QString& texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

// False (with a warning line) when the row was not written: an applied
// change is then taken back with it.
bool registrar(const QJsonObject& registro, const QString& tipo, const QByteArray& claro, const Resultado& r)
{
    // Read once, so the received and decided times of a row are identical.
    const QString agora = Relogio::agora().toString(kFormatoMomento);
    QSqlQuery q;
    // Replaces a row with the same request id. The new row starts as unsent, and observacao,
    // absent from the column list, falls back to its empty default.
    q.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO celular_pedidos_local (pedido_uuid, celular_id, celular_nome, criado_em, "
        "recebido_em, tipo, descricao, conteudo, resultado, motivo, resultado_em, resultado_enviado) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,0)"));
    q.addBindValue(registro.value(QStringLiteral("pedido_uuid")).toString());
    q.addBindValue(naoNulo(textoDoId(registro.value(QStringLiteral("celular_id")))));
    q.addBindValue(naoNulo(registro.value(QStringLiteral("celular_nome")).toString()));
    q.addBindValue(naoNulo(registro.value(QStringLiteral("criado_em")).toString()));
    q.addBindValue(agora);
    q.addBindValue(naoNulo(tipo));
    q.addBindValue(naoNulo(r.descricao));
    q.addBindValue(naoNulo(QString::fromUtf8(claro)));
    q.addBindValue(r.aplicado ? QStringLiteral("aplicado") : QStringLiteral("recusado"));
    q.addBindValue(naoNulo(r.aplicado ? QString() : r.motivo));
    q.addBindValue(agora);
    if (q.exec())
        return true;
    qWarning().noquote() << "[CelularPedidos] registrar:" << q.lastError().text();
    return false;
}

void marcarResultadoEnviado(const QString& pedidoUuid, const QString& observacao)
{
    QSqlQuery q;
    // An empty note keeps the one already stored. The text is bound twice because the placeholders
    // are positional.
    q.prepare(QStringLiteral("UPDATE celular_pedidos_local SET resultado_enviado = 1, "
                             "observacao = CASE WHEN ? = '' THEN observacao ELSE ? END WHERE pedido_uuid = ?"));
    q.addBindValue(naoNulo(observacao));
    q.addBindValue(naoNulo(observacao));
    q.addBindValue(pedidoUuid);
    q.exec();
}

// Calls feito once on each path, whatever the server says, because tratarLote counts these calls
// to know when the batch is over.
void enviarResultado(QNetworkAccessManager* nam, const QString& pedidoUuid, const Resultado& r,
    std::function<void()> feito)
{
    QJsonObject corpo { { QStringLiteral("resultado"), r.aplicado ? QStringLiteral("aplicado") : QStringLiteral("recusado") } };
    if (!r.aplicado)
        corpo.insert(QStringLiteral("motivo"), r.motivo.isEmpty() ? QString::fromLatin1(kOutro) : r.motivo);
    QString caminho;
    // No request goes out for an id that cannot form a path; the row stays unsent and feito runs
    // before this function returns.
    if (!ApiHttp::caminhoCom(QStringLiteral("/v1/celulares/pedidos/"), pedidoUuid, &caminho)) {
        feito();
        return;
    }
    const bool aplicado = r.aplicado;
    chamar(nam, "POST", caminho + QStringLiteral("/resultado"), &corpo,
        [pedidoUuid, aplicado, feito](int status, const QJsonObject& resposta, const QString&) {
            const QString erro = resposta.value(QStringLiteral("erro")).toString();
            // These replies settle the matter, so the row is marked as sent. Anything else, such
            // as status 0 or 500, leaves resultado_enviado at 0, and the answer is repeated when
            // the server lists the request again.
            if (status == 200 || status == 404
                || (status == 409
                    && (erro == QLatin1String("resultado_ja_registrado") || erro == QLatin1String("nao_entregue"))))
                marcarResultadoEnviado(pedidoUuid, QString());
            else if (status == 409 && erro == QLatin1String("pedido_encerrado"))
                marcarResultadoEnviado(pedidoUuid,
                    aplicado ? QStringLiteral("O celular desistiu (ou o pedido venceu) depois de aplicado aqui.")
                             : QString());
            feito();
        });
}

// The stored outcome of a request already handled, when there is one.
bool jaRegistrado(const QString& pedidoUuid, Resultado* r)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT resultado, motivo, descricao FROM celular_pedidos_local WHERE pedido_uuid = ?"));
    q.addBindValue(pedidoUuid);
    // A row whose resultado is still the column's empty default counts as not yet handled.
    if (!q.exec() || !q.next() || q.value(0).toString().isEmpty())
        return false;
    r->aplicado = q.value(0).toString() == QLatin1String("aplicado");
    r->motivo = q.value(1).toString();
    r->descricao = q.value(2).toString();
    return true;
}

// Declared ahead because buscar and tratarLote call each other.
void buscar(QNetworkAccessManager* nam, Totais totais, Fim fim);

// Works in two passes: first it decides and logs the whole batch, then it sends the answers, since
// the countdown needs their number before the first one leaves.
void tratarLote(QPointer<QNetworkAccessManager> nam, const QJsonArray& pedidos, Totais totais, const Fim& fim)
{
    // Keys are loaded once per batch; a request from a phone missing here is refused as one that
    // cannot be opened.
    QHash<QString, QByteArray> chaves;
    for (const AgendaCelular::Celular& c : AgendaCelular::listarCelulares())
        chaves.insert(c.celularId, c.chave);

    Totais lote;
    QList<Resposta> respostas;
    QSet<QString> vistos;
    for (const QJsonValue& v : pedidos) {
        const QJsonObject registro = v.toObject();
        const QString uuid = registro.value(QStringLiteral("pedido_uuid")).toString();
        // One request listed twice in a batch gets one answer.
        if (uuid.isEmpty() || vistos.contains(uuid))
            continue;
        vistos.insert(uuid);
        Resultado r;
        // Already decided in an earlier run: the stored outcome is sent again without applying or
        // counting anything.
        if (jaRegistrado(uuid, &r)) {
            respostas.append({ uuid, r });
            continue;
        }
        const QString celularId = textoDoId(registro.value(QStringLiteral("celular_id")));
        QByteArray claro;
        QString tipo;
        // Captures by reference, so it logs tipo and claro as they stand when called: both empty
        // for a request that does not open, which is why tipo is filled in before aplicar receives
        // this function.
        const auto registrarAqui = [&](const Resultado& x) { return registrar(registro, tipo, claro, x); };
        if (!chaves.contains(celularId)
            || !abrir(registro.value(QStringLiteral("cifrado")).toString(), chaves.value(celularId), celularId, uuid,
                &claro)) {
            r = Resultado { false, QString::fromLatin1(kInvalido), kNaoAbre };
            registrarAqui(r);
        } else {
            // Text that is not a JSON object becomes an empty object. Its id is then empty, never
            // equal to uuid, so the request ends in the refusal for a different identification.
            const QJsonObject documento = QJsonDocument::fromJson(claro).object();
            tipo = documento.value(QStringLiteral("tipo")).toString();
            if (documento.value(QStringLiteral("pedido_uuid")).toString() == uuid) {
                // The change and its log row are one commit: a request logged
                // is applied, and is answered from the log ever after.
                r = aplicar(documento, registrarAqui);
            } else {
                r = Resultado { false, QString::fromLatin1(kInvalido), kOutraIdentificacao };
                registrarAqui(r);
            }
        }
        // Has to follow the logging, which still reads the opened text.
        Segredos::apagar(claro);
        if (r.aplicado)
            ++lote.aplicados;
        else
            ++lote.recusados;
        respostas.append({ uuid, r });
    }
    for (QByteArray& chave : chaves)
        Segredos::apagar(chave);

    // A full batch leads to another fetch only if it brought something new. With 50 listed and 3
    // newly decided the run goes on; with all 50 answered from the log it stops, or a server
    // listing the same ones again would keep it going forever.
    const bool cheio = pedidos.size() >= kLoteCheio && lote.aplicados + lote.recusados > 0;
    const Totais novos { totais.aplicados + lote.aplicados, totais.recusados + lote.recusados };
    // Happens when no element carries an id. No answer would ever call feito, so the run is closed
    // here.
    if (respostas.isEmpty()) {
        concluir(novos, fim);
        return;
    }
    // Shared by the copies of feito and set before the first send, since an answer may finish at
    // once. With three answers it goes 2, 1, 0, and only the third moves the run on.
    auto faltam = std::make_shared<int>(int(respostas.size()));
    auto feito = [nam, faltam, cheio, novos, fim] {
        if (--*faltam > 0)
            return;
        if (cheio && nam)
            buscar(nam, novos, fim);
        else
            concluir(novos, fim);
    };
    for (const Resposta& resposta : respostas)
        enviarResultado(nam, resposta.pedidoUuid, resposta.resultado, feito);
}

void buscar(QNetworkAccessManager* nam, Totais totais, Fim fim)
{
    // Turns null when the manager is destroyed, so the callback can test it instead of using a
    // dangling pointer.
    QPointer<QNetworkAccessManager> guarda(nam);
    chamar(nam, "GET", QStringLiteral("/v1/celulares/pedidos"), nullptr,
        [guarda, totais, fim](int status, const QJsonObject& corpo, const QString&) {
            const QJsonArray pedidos = corpo.value(QStringLiteral("pedidos")).toArray();
            // A failed fetch ends the run like an empty list does, and the totals of earlier
            // batches are still reported.
            if (status != 200 || !guarda || pedidos.isEmpty()) {
                concluir(totais, fim);
                return;
            }
            tratarLote(guarda, pedidos, totais, fim);
        });
}

// Runs beside the batches: nothing waits for it, and its reply may arrive before or after theirs.
void sincronizarLista(QNetworkAccessManager* nam)
{
    chamar(nam, "GET", QStringLiteral("/v1/celulares"), nullptr,
        [](int status, const QJsonObject& corpo, const QString&) {
            // Only a real list speaks for the phones' permissions.
            const QJsonValue celulares = corpo.value(QStringLiteral("celulares"));
            // Without this test an error reply would be read as an empty list and wipe the
            // permissions held in memory.
            if (status != 200 || !celulares.isArray())
                return;
            if (AgendaCelular::sincronizarCelulares(celulares.toArray()))
                AgendaCelular::enviarRetratos(true);
        });
}

} // namespace

// Created on first use and never deleted, so connections to it last as long as the process.
Notificador* Notificador::instancia()
{
    static Notificador* unico = new Notificador;
    return unico;
}

// The primary key is what lets registrar replace a row, and the empty default of resultado is what
// jaRegistrado reads as undecided. An existing table is left as it is.
void criarTabelaLog()
{
    QSqlQuery q;
    q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS celular_pedidos_local ( pedido_uuid VARCHAR(36) PRIMARY KEY, "
        "celular_id VARCHAR(20) DEFAULT '', celular_nome VARCHAR(60) DEFAULT '', criado_em VARCHAR(30) DEFAULT '', "
        "recebido_em DATETIME DEFAULT '', tipo VARCHAR(10) DEFAULT '', descricao TEXT DEFAULT '', "
        "conteudo TEXT DEFAULT '', resultado VARCHAR(10) DEFAULT '', motivo VARCHAR(30) DEFAULT '', "
        "resultado_em DATETIME DEFAULT '', resultado_enviado INT(1) DEFAULT 0, observacao TEXT DEFAULT '')"));
}

void processar(QNetworkAccessManager* nam, Fim fim)
{
    // A refused call leaves g_rodando alone, so it does not disturb the run in progress. Here fim
    // runs before processar returns.
    if (!nam || g_rodando || tokenApi().isEmpty() || Sessao::somenteConsulta()) {
        if (fim)
            fim(0, 0);
        return;
    }
    // Every run, not once per process: a database restored from a backup
    // meanwhile may lack the log.
    criarTabelaLog();
    // Raised before any request leaves, so that a callback cannot find the run unmarked.
    g_rodando = true;
    sincronizarLista(nam);
    Referencias::reenviar();
    buscar(nam, Totais {}, std::move(fim));
}

// Text with an offset is converted: on a computer three hours behind UTC, "2024-03-05T14:07:00Z"
// gives "05/03/2024 11h07". Without an offset the time is taken as local, so "2024-03-05 14:07:00"
// gives "05/03/2024 14h07".
QString formatarMomento(const QString& texto)
{
    QDateTime momento = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (momento.isValid())
        momento = momento.toLocalTime();
    else
        momento = QDateTime::fromString(texto, kFormatoMomento);
    if (!momento.isValid())
        return texto;
    // The quotes make the middle h a literal letter; bare, it would be read as another hour field.
    return momento.toString(QStringLiteral("dd/MM/yyyy HH'h'mm"));
}

} // namespace CelularPedidos
