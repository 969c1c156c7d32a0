/*
 * Keeps the local record of bank Pix charges and of the account chosen to receive them, and drives
 * the server calls from that record. cobrar picks the account and passes an intent to
 * cobrarIntencao, which stores a row with an idempotency key before it sends the request.
 * tratarResposta then writes the reply into that row, cancels the patient's other open charges or
 * tries once more. The database rows are the shared state: their status decides whether a key is
 * reused, what can be cancelled and whether there is anything to synchronise. Queries run on Qt's
 * default database connection.
 */
#include "receiving/RecebimentosLocal.h"

#include "app/Relogio.h"
#include "db/Esquema.h"
#include "ui/Caixa.h"
#include "ui/Fmt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace RecebimentosLocal {
namespace {

const QString kFormatoLocal = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString agoraLocal()
{
    return Relogio::agora().toString(kFormatoLocal);
}

// Must keep the same layout as expiracaoUtc: the two are compared as text in cobrarIntencao, which
// follows time only while both are UTC with equal width.
QString agoraUtc()
{
    return Relogio::agora().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// Gives an empty text both when the query fails and when no row is found; callers can't tell the
// two apart.
QString lerTexto(const QString& sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toString() : QString();
}

bool achaLinha(const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec() && q.next();
}

// Cancellations outlive the window that asked for them.
QNetworkAccessManager* gerenteDoProcesso()
{
    // The application object owns the manager. The QPointer turns null when that object deletes
    // it, so a later call under a new application object creates another one instead of using a
    // dead pointer.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

// Turns a reply into a failure but keeps its status and dados, so the caller can still read the
// charge; the result may therefore have status 200 with ok false.
RecebimentosApi::Resultado recusa(const RecebimentosApi::Resultado& original, const QString& erro,
    const QString& mensagem)
{
    RecebimentosApi::Resultado r = original;
    r.ok = false;
    r.erro = erro;
    r.mensagem = mensagem;
    return r;
}

// What is being charged, copied whole into the reply's callback so that a second attempt asks for
// exactly the same thing.
struct Intencao {
    int idPaciente = 0;
    qint64 valorCentavos = 0;
    QString competencia;
    Preferencia preferencia;
    // True when the caller named the account, false when it came from the saved preference. Only
    // then is the account sent, and only a saved preference is cleared on "conta_nao_escolhida".
    bool explicita = false;
};

// Declared early because the two functions call each other: the reply handler may start the
// request again, with repeticao true.
void cobrarIntencao(
    QNetworkAccessManager* nam, const Intencao& in, bool repeticao, const RecebimentosApi::Callback& callback);

void tratarResposta(QNetworkAccessManager* nam, const Intencao& in, bool repeticao, const QString& chave,
    const RecebimentosApi::Callback& callback, const RecebimentosApi::Resultado& r)
{
    if (!r.ok) {
        // The server has no account chosen, so the local copy of the choice is dropped and the
        // next cobrar without an account stops before any request.
        if (r.erro == QLatin1String("conta_nao_escolhida") && !in.explicita)
            limparPreferencia();
        if (callback)
            callback(r);
        return;
    }
    const QString cobrancaId = idComoTexto(r.dados.value(QLatin1String("cobranca_id")));
    const QString status = r.dados.value(QLatin1String("status")).toString();
    QSqlQuery q;
    // Found by key, since the row has no cobranca_id until this reply. On other failures the row
    // is left as it was, so the same key can be sent again.
    q.prepare(QStringLiteral("UPDATE recebimento_cobrancas SET cobranca_id = ?, status = ?, link = ?, "
                             "link_expira_em = ?, atualizado_em = ? WHERE idempotencia = ?"));
    q.addBindValue(semNulo(cobrancaId));
    q.addBindValue(semNulo(status));
    q.addBindValue(semNulo(r.dados.value(QLatin1String("link")).toString()));
    q.addBindValue(semNulo(expiracaoUtc(r.dados.value(QLatin1String("link_expira_em")).toString())));
    q.addBindValue(agoraLocal());
    q.addBindValue(chave);
    if (!q.exec())
        qWarning().noquote() << "RecebimentosLocal: erro ao gravar a resposta da cobrança"
                             << q.lastError().text();

    // A reply without status counts as active, in line with the lookup in cobrarIntencao, which
    // accepts both '' and 'ATIVA'.
    if (status.isEmpty() || status == QLatin1String("ATIVA")) {
        // With an empty id nothing would be spared, and every open charge of the patient would be
        // cancelled.
        if (!cobrancaId.isEmpty())
            cancelarAbertasDoPaciente(in.idPaciente, cobrancaId);
        if (callback)
            callback(r);
        return;
    }
    // A paid charge is reported as a failure so that the caller does not offer it for payment
    // again.
    if (status == QLatin1String("CONCLUIDA") || r.dados.value(QLatin1String("paga")).toBool()) {
        if (callback)
            callback(recusa(r, QStringLiteral("cobranca_paga"),
                QStringLiteral("Esta cobrança já foi PAGA pelo paciente. A baixa aparece no Financeiro na "
                               "próxima sincronização dos pagamentos (até 5 minutos).")));
        return;
    }
    // The update above stored a status that the lookup skips, so the second attempt doesn't pick
    // this row and takes another key. repeticao limits this to one repeat, even if that update
    // failed.
    if (!repeticao) {
        cobrarIntencao(nam, in, true, callback);
        return;
    }
    if (callback)
        callback(recusa(r, QStringLiteral("cobranca_nao_ativa"),
            QStringLiteral("Não foi possível criar uma cobrança ativa no banco (situação: ") + status
                + QStringLiteral(").")));
}

void cobrarIntencao(
    QNetworkAccessManager* nam, const Intencao& in, bool repeticao, const RecebimentosApi::Callback& callback)
{
    QString chave;
    {
        // Looks for an unexpired intent with the same data, to send its key again. Charging
        // patient 7 15000 centavos for "2025-03" twice in a row reuses one key, while 15001
        // centavos gets a new one. An empty link_expira_em counts as not expired.
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT idempotencia FROM recebimento_cobrancas WHERE id_paciente = ? AND valor_centavos = ? "
            "AND competencia = ? AND conta = ? AND ambiente = ? AND status IN ('', 'ATIVA') "
            "AND (link_expira_em = '' OR link_expira_em > ?) ORDER BY id DESC LIMIT 1"));
        q.addBindValue(in.idPaciente);
        q.addBindValue(in.valorCentavos);
        q.addBindValue(in.competencia);
        q.addBindValue(in.preferencia.conta);
        q.addBindValue(semNulo(in.preferencia.ambiente));
        q.addBindValue(agoraUtc());
        if (q.exec() && q.next())
            chave = q.value(0).toString();
    }
    if (chave.isEmpty()) {
        chave = RecebimentosApi::novaIdempotencia();
        QSqlQuery q;
        // status, cobranca_id and link_expira_em are left to the column defaults; the lookup above
        // finds the row again only if status and link_expira_em start as ''.
        q.prepare(QStringLiteral("INSERT INTO recebimento_cobrancas (id_paciente, valor_centavos, competencia, "
                                 "conta, ambiente, idempotencia, criado_em, atualizado_em) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        const QString agora = agoraLocal();
        for (const QVariant& v : QVariantList { in.idPaciente, in.valorCentavos, in.competencia,
                 in.preferencia.conta, semNulo(in.preferencia.ambiente), chave, agora, agora })
            q.addBindValue(v);
        if (!q.exec()) {
            // A charge the program does not know of could be paid without
            // ever being matched or cancelled: it is not sent.
            const QString erro = q.lastError().text();
            qWarning().noquote() << "RecebimentosLocal: erro ao gravar a intenção de cobrança" << erro;
            RecebimentosApi::Resultado r;
            r.erro = QStringLiteral("intencao_nao_gravada");
            r.mensagem = QStringLiteral("Não foi possível anotar a cobrança neste computador, por isso ela "
                                        "não foi enviada ao banco: ")
                + erro;
            if (callback)
                callback(r);
            return;
        }
    }
    // The manager may be deleted before the reply comes. A second attempt then gets a null one,
    // which criarCobranca refuses through the callback without sending.
    QPointer<QNetworkAccessManager> guarda(nam);
    RecebimentosApi::criarCobranca(nam, in.valorCentavos, QString::number(in.idPaciente), in.competencia, chave,
        [guarda, in, repeticao, chave, callback](const RecebimentosApi::Resultado& r) {
            tratarResposta(guarda.data(), in, repeticao, chave, callback, r);
        },
        in.explicita ? in.preferencia.conta : QString());
}

} // namespace

// Qt binds a null QString as SQL NULL, which neither = '' nor IN ('', 'ATIVA') matches; an empty
// text keeps such rows within reach of the queries here.
QString semNulo(const QString& texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

// Accepts an id sent as a number or as a string; other JSON types give an empty text.
QString idComoTexto(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Up to this bound, just under 2^53, a double holds each whole number exactly. A larger
        // one could already be rounded to another charge's id, so it is dropped.
        if (d >= -9.0e15 && d <= 9.0e15)
            return QString::number(qint64(d));
        return QString();
    }
    return v.toString();
}

// Brings the server's time to the stored layout: "2025-03-10T09:00:00-03:00" becomes
// "2025-03-10T12:00:00Z". An unreadable time gives an empty text, which the lookup treats as not
// expired.
QString expiracaoUtc(const QString& iso)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")) : QString();
}

// Runs again on each call, the table before its indexes because they depend on it. It covers these
// two tables only; meu_cadastro and contas_recebimento must already exist.
void garantirTabelas()
{
    for (const char* tabela : { "recebimento_cobrancas", "recebimento_pagamentos" }) {
        const DbLocal::TabelaEsquema t = DbLocal::tabelaEsquema(QLatin1String(tabela));
        for (const QString& sql : QStringList { t.criar } + t.indices) {
            QSqlQuery q;
            q.exec(sql);
        }
    }
}

Preferencia preferencia()
{
    garantirTabelas();
    Preferencia p;
    QSqlQuery q;
    if (q.exec(QStringLiteral(
            "SELECT recebimento_conta, recebimento_ambiente FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next()) {
        p.conta = q.value(0).toString();
        p.ambiente = q.value(1).toString();
    }
    return p;
}

// Only updates, so row 1 must exist: an UPDATE that matches no row succeeds and stores nothing.
// Without an account the environment is cleared too.
void salvarPreferencia(const Preferencia& p)
{
    garantirTabelas();
    QSqlQuery q;
    q.prepare(
        QStringLiteral("UPDATE meu_cadastro SET recebimento_conta = ?, recebimento_ambiente = ? WHERE id = 1"));
    q.addBindValue(semNulo(p.conta));
    q.addBindValue(semNulo(p.conta.isEmpty() ? QString() : p.ambiente));
    if (!q.exec())
        qWarning().noquote() << "RecebimentosLocal: erro ao gravar a preferência" << q.lastError().text();
}

void limparPreferencia()
{
    salvarPreferencia(Preferencia());
}

QString ambienteDaTela()
{
    garantirTabelas();
    return lerTexto(QStringLiteral("SELECT recebimento_ambiente_tela FROM meu_cadastro WHERE id = 1 LIMIT 1"));
}

void salvarAmbienteDaTela(const QString& ambiente)
{
    garantirTabelas();
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE meu_cadastro SET recebimento_ambiente_tela = ? WHERE id = 1"));
    q.addBindValue(semNulo(ambiente));
    if (!q.exec())
        qWarning().noquote() << "RecebimentosLocal: erro ao gravar o ambiente" << q.lastError().text();
}

// Anything other than "sandbox", including an empty or unreadable setting, counts as production.
QString ambienteAtual()
{
    return ambienteDaTela() == QLatin1String("sandbox") ? QStringLiteral("sandbox")
                                                        : QStringLiteral("producao");
}

// One hit is enough, so the checks stop at the first. Charges with status '' count as well: their
// request may have reached the server although no reply was stored.
bool haAlgoParaSincronizar()
{
    garantirTabelas();
    if (!preferencia().conta.isEmpty())
        return true;
    if (achaLinha(QStringLiteral("SELECT 1 FROM contas_recebimento WHERE conta_id <> '' AND ativo = 1 LIMIT 1")))
        return true;
    if (achaLinha(QStringLiteral("SELECT 1 FROM recebimento_cobrancas WHERE status IN ('', 'ATIVA') LIMIT 1")))
        return true;
    // Run on 2025-04-01, this reaches back to 2025-01-01.
    const QString limite = Relogio::agora().toUTC().addDays(-90).toString(Qt::ISODateWithMs);
    return achaLinha(QStringLiteral("SELECT 1 FROM recebimento_pagamentos WHERE situacao = 'baixado' AND "
                                    "pago_em >= ? LIMIT 1"),
        { limite });
}

bool atualizarStatus(const QString& cobrancaId, const QString& status, QString* erro)
{
    QSqlQuery q = prepararStatus();
    return atualizarStatus(q, cobrancaId, status, erro);
}

// Prepared apart from its use, so that a caller with many charges can prepare once and pass the
// query to atualizarStatus for each.
QSqlQuery prepararStatus()
{
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "UPDATE recebimento_cobrancas SET status = ?, atualizado_em = ? WHERE cobranca_id = ?"));
    return q;
}

// The positions follow the order of the placeholders in prepararStatus, and each call replaces the
// values of the last. True means the statement ran, even if no row has that cobranca_id; erro is
// written only on failure.
bool atualizarStatus(QSqlQuery& q, const QString& cobrancaId, const QString& status, QString* erro)
{
    q.bindValue(0, semNulo(status));
    q.bindValue(1, agoraLocal());
    q.bindValue(2, cobrancaId);
    if (q.exec())
        return true;
    qWarning().noquote() << "RecebimentosLocal: erro ao gravar a situação da cobrança" << cobrancaId
                         << q.lastError().text();
    if (erro)
        *erro = q.lastError().text();
    return false;
}

// Oldest first, and only charges with a server id, since cancelling needs one. A failed query
// gives an empty list, the same as no open charges.
QList<CobrancaAberta> cobrancasAbertas(int idPaciente)
{
    garantirTabelas();
    QList<CobrancaAberta> r;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT cobranca_id, valor_centavos, criado_em FROM recebimento_cobrancas "
                             "WHERE id_paciente = ? AND status = 'ATIVA' AND cobranca_id <> '' "
                             "ORDER BY criado_em"));
    q.addBindValue(idPaciente);
    if (!q.exec())
        return r;
    while (q.next())
        r << CobrancaAberta { q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString() };
    return r;
}

void cobrar(QNetworkAccessManager* nam, int idPaciente, qint64 valorCentavos, const QString& competencia,
    RecebimentosApi::Callback callback, const QString& contaId)
{
    Intencao in;
    in.idPaciente = idPaciente;
    in.valorCentavos = valorCentavos;
    // Read even when contaId replaces it: this call also creates the tables, which cobrarIntencao
    // uses without checking.
    in.preferencia = preferencia();
    if (!contaId.isEmpty())
        in.preferencia = Preferencia { contaId, ambienteAtual() };
    if (in.preferencia.conta.isEmpty()) {
        RecebimentosApi::Resultado r;
        // Uses the code the server has for this case, so callers handle both alike. The callback
        // runs before cobrar returns.
        r.status = 409;
        r.erro = QStringLiteral("conta_nao_escolhida");
        r.mensagem = QStringLiteral("Nenhuma conta escolhida para receber: será usado o PIX simples.");
        if (callback)
            callback(r);
        return;
    }
    // The month is part of the reuse lookup: without a competencia, a charge on 31 March and one
    // on 1 April are two intents, "2025-03" and "2025-04".
    in.competencia = competencia.isEmpty() ? Relogio::agora().toString(QStringLiteral("yyyy-MM")) : competencia;
    in.explicita = !contaId.isEmpty();
    cobrarIntencao(nam, in, false, callback);
}

// Returns how many cancellations were requested, not how many succeeded; the replies update the
// rows afterwards.
int cancelarAbertasDoPaciente(int idPaciente, const QString& exceto)
{
    QList<CobrancaAberta> abertas = cobrancasAbertas(idPaciente);
    abertas.erase(std::remove_if(abertas.begin(), abertas.end(),
                      [&exceto](const CobrancaAberta& c) { return c.cobrancaId == exceto; }),
        abertas.end());
    for (const CobrancaAberta& c : std::as_const(abertas)) {
        const QString id = c.cobrancaId;
        RecebimentosApi::cancelarCobranca(gerenteDoProcesso(), id, [id](const RecebimentosApi::Resultado& r) {
            if (r.ok) {
                // An accepted cancellation can still come back as "CONCLUIDA", when the patient
                // paid first; the user is warned because a newer charge may be paid as well.
                const QString status = r.dados.value(QLatin1String("status")).toString();
                atualizarStatus(id, status);
                if (status == QLatin1String("CONCLUIDA"))
                    Caixa::aviso(nullptr, QStringLiteral("Atenção: PIX já pago"),
                        QStringLiteral("A cobrança por PIX nº %1 já tinha sido PAGA pelo paciente.\n\nA baixa "
                                       "automática vai registrar esse pagamento também. Confira o Financeiro "
                                       "deste paciente para não ficar pagamento em dobro.")
                            .arg(id));
            } else if (r.erro == QLatin1String("cobranca_paga")) {
                atualizarStatus(id, QStringLiteral("CONCLUIDA"));
            } else {
                // The row keeps its status, so the next call for this patient tries to cancel it
                // again.
                qWarning().noquote() << QStringLiteral(
                    "RecebimentosLocal: não foi possível cancelar a cobrança PIX %1: %2")
                                            .arg(id, r.mensagem);
            }
        });
    }
    return int(abertas.size());
}

// Any account other than "empresa" is described as the user's own: "empresa" with "sandbox" gives
// "conta da empresa (TESTE)".
QString descreverPreferencia(const Preferencia& p)
{
    if (p.conta.isEmpty())
        return QStringLiteral("PIX simples (sem baixa automática)");
    return QStringLiteral("conta %1%2")
        .arg(p.conta == QLatin1String("empresa") ? QStringLiteral("da empresa") : QStringLiteral("própria"),
            p.ambiente == QLatin1String("sandbox") ? QStringLiteral(" (TESTE)") : QString());
}

} // namespace RecebimentosLocal

namespace RecebimentosApi {

// A random UUID of 36 lowercase characters with hyphens. Each call gives a new one, so a repeat of
// the same charge must take its key from the stored row.
QString novaIdempotencia()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

} // namespace RecebimentosApi
