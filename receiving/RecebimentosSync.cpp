/*
 * Polls the server for Pix payments and books each new one in the ledger. sincronizar checks that
 * a poll makes sense, reads the stored cursor and hands it to buscar, which asks for one page,
 * passes each item to darBaixa, stores the new cursor and asks for the next page or ends in
 * terminar. darBaixa decides by the row in recebimento_pagamentos whether a payment is known, and
 * liquidar writes a new one in a single transaction. The flag ocupado spans the whole chain of
 * pages. That table makes it harmless to receive the same item twice, so the cursor may step back
 * to retry one.
 */
#include "receiving/RecebimentosSync.h"

#include "app/Relogio.h"
#include "db/Transacao.h"
#include "finance/Pagamentos.h"
#include "receiving/RecebimentosApi.h"
#include "receiving/RecebimentosLocal.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"
#include "ui/Fmt.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace RecebimentosSync {
namespace {

// Where the search starts when no cursor is stored yet, in the same text form that is sent to the
// server.
const QString kInicio = QStringLiteral("2026-01-01T00:00:00.000Z");
// A full page: the server may hold more after it.
constexpr int kPagina = 500;
// Beyond this no Pix is real (ten billion reais): the item is not booked.
constexpr qint64 kMaximoCentavos = 1000000000000LL;

// Set by sincronizar just before the first request and cleared by terminar. Each way out of the
// reply handler must therefore reach terminar or another buscar, or later polls would return at
// once.
bool ocupado = false;

// What the poll has booked so far, over its pages; buscar carries it from one request to the next
// by value.
struct Contagem {
    int quantidade = 0;
    bool algumaDeTeste = false;
    QStringList detalhes;
};

// What a page's items share, read and prepared once per page rather than
// once per payment: a full page is 500 of them.
struct Contexto {
    // Both settings are read once, so all items of a page are judged by the same environment even
    // though each item runs its own transaction.
    RecebimentosLocal::Preferencia preferencia = RecebimentosLocal::preferencia();
    QString ambienteDaTela = RecebimentosLocal::ambienteDaTela();
    QSqlQuery procurar = preparar("SELECT devolvido_centavos, id_paciente, situacao FROM recebimento_pagamentos "
                                  "WHERE pagamento_id = ? LIMIT 1");
    QSqlQuery nome = preparar("SELECT nome FROM meus_pacientes WHERE id = ? LIMIT 1");
    QSqlQuery conta = preparar("SELECT id FROM contas_recebimento WHERE conta_id = ? LIMIT 1");
    QSqlQuery lancar = preparar("INSERT INTO mp_pagamentos (id_paciente, data, valor_pago, origem, "
                                "id_conta_recebimento) VALUES (?, ?, ?, ?, ?)");
    QSqlQuery concluir = RecebimentosLocal::prepararStatus();
    QSqlQuery anotar = preparar("INSERT OR REPLACE INTO recebimento_pagamentos (pagamento_id, cobranca_id, "
                                "id_paciente, valor_centavos, devolvido_centavos, ambiente, pago_em, "
                                "id_mp_pagamento, situacao, registrado_local_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

    static QSqlQuery preparar(const char* sql)
    {
        QSqlQuery q;
        q.prepare(QLatin1String(sql));
        return q;
    }
};

// Runs a prepared statement with `valores`; a SELECT's rows are then read
// with next() and released with finish().
bool rodar(QSqlQuery& q, const QVariantList& valores)
{
    // Positions count from 0 in the order of the question marks. The statements are reused from
    // item to item, so a caller passes a value for each place; one left out would keep the
    // previous item's value.
    for (int i = 0; i < valores.size(); ++i)
        q.bindValue(i, valores.at(i));
    return q.exec();
}

// Centavos as the server sends them: a JSON integer or a numeric text. False
// for anything else (a fraction, a word, an object).
bool lerCentavos(const QJsonValue& v, qint64* centavos)
{
    *centavos = 0;
    // A missing amount counts as read, with 0. That suits a refund that is not there; a payment
    // without an amount is still turned away by the "valor <= 0" test in darBaixa.
    if (v.isUndefined() || v.isNull())
        return true;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON numbers arrive as doubles, which hold whole numbers exactly up to about 9.007e15;
        // the limit stays under that. So 1050 gives 1050 centavos, while 10.5 is refused rather
        // than rounded.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return false;
        *centavos = qint64(d);
        return true;
    }
    if (v.isString()) {
        bool ok = false;
        *centavos = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            *centavos = 0;
        return ok;
    }
    return false;
}

// The patient id travels inside "referencia" as text: "42" gives 42, while a JSON number, "42a" or
// a missing object gives 0, which darBaixa handles as a patient not found.
int idDaReferencia(const QJsonObject& item)
{
    const QJsonValue v = item.value(QLatin1String("referencia")).toObject().value(QLatin1String("id_paciente"));
    if (!v.isString())
        return 0;
    bool ok = false;
    const int id = v.toString().toInt(&ok, 10);
    return ok ? id : 0;
}

// An empty name is how darBaixa learns that there is no such patient. finish() closes the read
// before the statement is run for the next item or liquidar opens its transaction.
QString nomeDoPaciente(Contexto& ctx, int id)
{
    const QString nome = rodar(ctx.nome, { id }) && ctx.nome.next() ? ctx.nome.value(0).toString() : QString();
    ctx.nome.finish();
    return nome;
}

// The local row id of the server's account, or 0 when the item names none or no row matches; the
// payment is then booked with 0 as its account.
int contaLocal(Contexto& ctx, const QString& contaId)
{
    if (contaId.isEmpty())
        return 0;
    const int id = rodar(ctx.conta, { contaId }) && ctx.conta.next() ? ctx.conta.value(0).toInt() : 0;
    ctx.conta.finish();
    return id;
}

// One payment item as read from the reply.
struct Item {
    QJsonObject json;
    QString pagamentoId;
    QString cobrancaId;
    qint64 valor = 0;
    qint64 devolvido = 0;
    bool valorLido = false;
    QString ambiente;
    bool teste = false;
    QDateTime pagoEm; // local time; invalid when unreadable
    int idPaciente = 0;

    QString data() const { return pagoEm.isValid() ? pagoEm.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
    QString sufixo() const { return teste ? QStringLiteral(" (TESTE)") : QString(); }
};

Item lerItem(const QJsonObject& o)
{
    Item it;
    it.json = o;
    it.pagamentoId = RecebimentosLocal::idComoTexto(o.value(QLatin1String("pagamento_id")));
    it.cobrancaId = RecebimentosLocal::idComoTexto(o.value(QLatin1String("cobranca_id")));
    it.valorLido = lerCentavos(o.value(QLatin1String("valor_centavos")), &it.valor);
    // An unreadable or negative refund becomes 0, so it does not keep a readable payment from
    // being booked.
    if (!lerCentavos(o.value(QLatin1String("devolvido_centavos")), &it.devolvido) || it.devolvido < 0)
        it.devolvido = 0;
    it.ambiente = o.value(QLatin1String("ambiente")).toString();
    it.teste = it.ambiente == QLatin1String("sandbox");
    // The ledger date is the local day, not the UTC one: "2026-03-01T01:30:00Z" on a computer at
    // UTC-3 is 22:30 of 28/02/2026 and is booked on that day.
    const QDateTime t = QDateTime::fromString(o.value(QLatin1String("pago_em")).toString(), Qt::ISODateWithMs);
    if (t.isValid())
        it.pagoEm = t.toLocalTime();
    it.idPaciente = idDaReferencia(o);
    return it;
}

// Writes the row by which later polls recognise the payment. idMpPagamento is the ledger row, or 0
// for an item kept out of the ledger; "pago_em" is kept as the server sent it, even when it could
// not be read as a date.
bool anotarPagamento(Contexto& ctx, const Item& it, int idMpPagamento, const QString& situacao, QString* erro)
{
    using RecebimentosLocal::semNulo;
    if (rodar(ctx.anotar,
            { it.pagamentoId, semNulo(it.cobrancaId), qMax(it.idPaciente, 0), it.valor, it.devolvido,
                semNulo(it.ambiente), semNulo(it.json.value(QLatin1String("pago_em")).toString()), idMpPagamento,
                situacao, Relogio::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) }))
        return true;
    *erro = ctx.anotar.lastError().text();
    return false;
}

// Records an item that is kept out of the ledger; a failed write is logged.
void anotarFora(Contexto& ctx, const Item& it, const QString& situacao)
{
    // Once this row exists, darBaixa takes the known-payment path when the item comes again, so
    // the user is not told twice and the payment is not booked later.
    QString erro;
    if (!anotarPagamento(ctx, it, 0, situacao, &erro))
        qWarning().noquote() << "RecebimentosSync: erro ao anotar o pagamento" << erro;
}

void avisarSemBaixa(const Item& it, const QString& motivo)
{
    // The amount is shown under the same limits that darBaixa demands for booking, so a figure
    // that was refused is not presented to the user as real.
    const QString valor = it.valorLido && it.valor > 0 && it.valor <= kMaximoCentavos
        ? QStringLiteral("R$ ") + Fmt::centavosParaValor(it.valor)
        : QStringLiteral("valor ilegível");
    const QString data = it.pagoEm.isValid() ? it.data() : QStringLiteral("data ilegível");
    const QString cobranca = it.cobrancaId.isEmpty() ? QStringLiteral("sem número") : it.cobrancaId;
    emit Notificador::instancia()->pagamentoSemBaixa(
        QStringLiteral("Chegou no banco um PIX de %1, pago em %2%3 (cobrança nº %4), que não foi baixado "
                       "sozinho: %5.\n\nRegistre esse pagamento à mão no Financeiro, no paciente certo.")
            .arg(valor, data, it.sufixo(), cobranca, motivo));
}

// The settlement of a new payment, all or nothing: the ledger payment, its
// applications, the payment's record and the charge's "CONCLUIDA" commit
// together, so a payment is never booked without the record that keeps it
// from being booked again.
bool liquidar(Contexto& ctx, const Item& it, int idConta, int* idMp, QString* erro)
{
    // The steps depend on each other: the ledger row must exist before the patient's credits are
    // applied, and its id goes into the payment's record. Each early return leaves the transaction
    // unconfirmed.
    Transacao t;
    if (!t.ativa()) {
        *erro = t.erro();
        return false;
    }
    // The ledger holds reais, the server sends centavos: 12345 is written as 123.45. The new id is
    // read right after the insert, because in SQLite the last row id belongs to the connection and
    // another insert would replace it.
    if (!rodar(ctx.lancar,
            { it.idPaciente, it.pagoEm.date().toString(Qt::ISODate), double(it.valor) / 100.0,
                it.teste ? QStringLiteral("pix_teste") : QStringLiteral("pix"), idConta })) {
        *erro = ctx.lancar.lastError().text();
        return false;
    }
    *idMp = ctx.lancar.lastInsertId().toInt();
    if (!Pagamentos::aplicarCreditos(it.idPaciente, erro))
        return false;
    if (!anotarPagamento(ctx, it, *idMp, QStringLiteral("baixado"), erro))
        return false;
    // A payment without a charge number has no charge to close; the rest of the settlement is
    // still confirmed.
    if (!it.cobrancaId.isEmpty() && !RecebimentosLocal::atualizarStatus(ctx.concluir, it.cobrancaId, QStringLiteral("CONCLUIDA"), erro))
        return false;
    return t.confirmar(erro);
}

// Applies one item; false only when a payment that may be new could not be
// settled (then it comes again from the restart point).
bool darBaixa(const QJsonObject& json, Contexto& ctx, Contagem* contagem)
{
    const Item it = lerItem(json);

    if (!it.pagamentoId.isEmpty()) {
        QSqlQuery& q = ctx.procurar;
        if (!rodar(q, { it.pagamentoId })) {
            // Not knowing whether it was booked is no reason to book it again.
            qWarning().noquote() << "RecebimentosSync: falha ao procurar o pagamento" << it.pagamentoId << "-"
                                 << q.lastError().text();
            return false;
        }
        // The row's values are copied out before finish(), since they cannot be read from the
        // statement afterwards.
        const bool conhecido = q.next();
        const qint64 antes = conhecido ? q.value(0).toLongLong() : 0;
        const int idGravado = conhecido ? q.value(1).toInt() : 0;
        const bool baixado = conhecido && q.value(2).toString() == QLatin1String("baixado");
        q.finish();
        if (conhecido) {
            // Only growth of the refund on a payment booked here is announced. With 3000 centavos
            // stored and 5000 in the item, the message speaks of 2000 and 5000 is stored; if the
            // item comes again with 5000, nothing is said.
            if (antes < it.devolvido && baixado) {
                emit Notificador::instancia()->devolucao(
                    QStringLiteral("O PIX de R$ %1 recebido de %2 em %3 teve R$ %4 DEVOLVIDOS pelo app do "
                                   "banco%5.\n\nO Financeiro não foi alterado sozinho: confira e corrija o "
                                   "pagamento desse paciente (por exemplo, estornando e registrando o valor "
                                   "que ficou).")
                        .arg(Fmt::centavosParaValor(it.valor), nomeDoPaciente(ctx, idGravado), it.data(),
                            Fmt::centavosParaValor(it.devolvido - antes), it.sufixo()));
                QSqlQuery u;
                u.prepare(QStringLiteral(
                    "UPDATE recebimento_pagamentos SET devolvido_centavos = ? WHERE pagamento_id = ?"));
                u.addBindValue(it.devolvido);
                u.addBindValue(it.pagamentoId);
                if (!u.exec())
                    qWarning().noquote() << "RecebimentosSync: erro ao anotar o pagamento" << u.lastError().text();
            }
            return true;
        }
    }

    // These items return true although nothing was booked: reading them again would give the same
    // result, and holding the cursor for them would stop the payments behind them.
    if (it.pagamentoId.isEmpty() || !it.valorLido || it.valor <= 0 || it.valor > kMaximoCentavos
        || !it.pagoEm.isValid()) {
        qWarning().noquote() << "RecebimentosSync: pagamento ilegível" << it.pagamentoId << "- não baixado";
        if (!it.pagamentoId.isEmpty())
            anotarFora(ctx, it, QStringLiteral("dados_invalidos"));
        avisarSemBaixa(it, QStringLiteral("os dados do pagamento vieram incompletos ou ilegíveis"));
        return true;
    }

    // A test payment is booked when either the stored preference or the receiving-accounts screen
    // is set to sandbox. Otherwise it is recorded without a message to the user, and changing the
    // environment later does not book it.
    if (it.teste && ctx.preferencia.ambiente != QLatin1String("sandbox")
        && ctx.ambienteDaTela != QLatin1String("sandbox")) {
        anotarFora(ctx, it, QStringLiteral("ignorado_teste"));
        return true;
    }

    const QString nome = it.idPaciente > 0 ? nomeDoPaciente(ctx, it.idPaciente) : QString();
    if (nome.isEmpty()) {
        qWarning().noquote() << "RecebimentosSync: paciente" << it.idPaciente << "não encontrado para o pagamento"
                             << it.pagamentoId;
        anotarFora(ctx, it, QStringLiteral("paciente_nao_encontrado"));
        avisarSemBaixa(it, QStringLiteral("o paciente desta cobrança não foi encontrado neste computador"));
        return true;
    }

    int idMp = 0;
    QString erro;
    if (!liquidar(ctx, it, contaLocal(ctx, RecebimentosLocal::idComoTexto(json.value(QLatin1String("conta_id")))), &idMp,
            &erro)) {
        qWarning().noquote() << "RecebimentosSync: falha ao dar baixa no pagamento" << it.pagamentoId << "-"
                             << erro;
        return false;
    }
    // Counted after the commit, so the closing signal lists no payment that was rolled back.
    ++contagem->quantidade;
    contagem->algumaDeTeste = contagem->algumaDeTeste || it.teste;
    // The arg() overload with several texts fills all places in one pass, so a "%2" inside a
    // patient's name is left as it is.
    contagem->detalhes << QStringLiteral("%1 — R$ %2, pago em %3%4")
                              .arg(nome, Fmt::centavosParaValor(it.valor), it.data(), it.sufixo());
    // The ledger gets the full amount paid. The refund was stored with the payment's record, so
    // later polls announce only what is returned beyond it.
    if (it.devolvido > 0)
        emit Notificador::instancia()->devolucao(
            QStringLiteral("O PIX de R$ %1 recebido de %2 em %3 já veio com R$ %4 DEVOLVIDOS pelo app do "
                           "banco%5.\n\nA baixa foi feita pelo valor pago. Confira e corrija o pagamento desse "
                           "paciente.")
                .arg(Fmt::centavosParaValor(it.valor), nome, it.data(), Fmt::centavosParaValor(it.devolvido),
                    it.sufixo()));
    return true;
}

void terminar(const Contagem& contagem)
{
    // Cleared before the signal, so a directly connected slot may start a new poll.
    ocupado = false;
    if (contagem.quantidade > 0)
        emit Notificador::instancia()->baixasFeitas(
            contagem.quantidade, contagem.algumaDeTeste, contagem.detalhes);
}

void buscar(QNetworkAccessManager* nam, const QString& desde, const Contagem& contagem)
{
    // The reply may come after the manager is gone; the guarded pointer then reads as null and no
    // further page is requested.
    QPointer<QNetworkAccessManager> guarda(nam);
    RecebimentosApi::listarPagamentos(nam, desde, [guarda, desde, contagem](const RecebimentosApi::Resultado& r) {
        Contagem total = contagem;
        // A failed request ends the poll but leaves the stored cursor alone, and the payments
        // booked from earlier pages are still reported.
        if (!r.ok) {
            if (r.status != 0)
                qWarning().noquote() << "RecebimentosSync: falha ao buscar pagamentos -" << r.mensagem;
            terminar(total);
            return;
        }
        Contexto ctx;
        const QJsonArray pagamentos = r.dados.value(QLatin1String("pagamentos")).toArray();
        QString reinicio;
        bool falhou = false;
        for (const QJsonValue& v : pagamentos) {
            // The items after a failed one are still applied. Only the first failure sets the
            // restart point, so that no later failure moves it forward past an unbooked payment.
            if (!darBaixa(v.toObject(), ctx, &total) && !falhou) {
                falhou = true;
                reinicio = v.toObject().value(QLatin1String("registrado_em")).toString();
            }
        }
        // If the second of three items fails, the cursor goes back to its "registrado_em". The
        // next poll tries it again and finds the third already recorded.
        const QString novo = !reinicio.isEmpty() ? reinicio : r.dados.value(QLatin1String("proximo_desde")).toString();
        // A cursor that did not move would bring the same page again without end, so it neither
        // gets stored nor leads to another request.
        const bool andou = !novo.isEmpty() && novo != desde;
        if (andou) {
            QSqlQuery q;
            q.prepare(QStringLiteral("UPDATE meu_cadastro SET recebimento_pagamentos_desde = ? WHERE id = 1"));
            q.addBindValue(novo);
            if (!q.exec())
                qWarning().noquote() << "RecebimentosSync: erro ao gravar o cursor" << q.lastError().text();
        }
        // 500 items ask for another page, 499 end the poll. After a failure the poll ends too,
        // leaving the retry to a later poll instead of repeating it at once.
        if (!falhou && pagamentos.size() >= kPagina && andou && guarda) {
            buscar(guarda.data(), novo, total);
            return;
        }
        terminar(total);
    });
}

} // namespace

Notificador* Notificador::instancia()
{
    // Built on first use and kept until the program ends, so receivers can connect before any poll
    // has run.
    static Notificador n;
    return &n;
}

void sincronizar(QNetworkAccessManager* nam)
{
    if (!nam || ocupado)
        return;
    if (tokenApi().isEmpty())
        return;
    if (Sessao::somenteConsulta())
        return;
    // The tables must exist before the next check, which looks for charges and payments in them.
    RecebimentosLocal::garantirTabelas();
    if (!RecebimentosLocal::haAlgoParaSincronizar())
        return;
    ocupado = true;
    // A missing row, a failed query and a NULL column all leave this empty, and the search then
    // starts from kInicio.
    QString desde;
    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT recebimento_pagamentos_desde FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        && q.next())
        desde = q.value(0).toString();
    buscar(nam, desde.isEmpty() ? kInicio : desde, Contagem());
}

} // namespace RecebimentosSync
