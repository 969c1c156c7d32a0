/*
 * Turns the requests to send again into one run of the engine. reenviar checks that a run may
 * start and loads the registration, token and payment settings once; examinar then rebuilds each
 * request as an Item from what the database holds now, so amounts, due dates and contacts are
 * current rather than those of the earlier notice. Accepted items go together to iniciarExecucao,
 * and its counts reach the caller joined with the number dropped here.
 */
#include "reminders/ReenvioManual.h"

#include "agenda/Feriados.h"
#include "app/Relogio.h"
#include "notices/ApiAvisos.h"
#include "reminders/AvisosPendentes.h"
#include "reminders/ConfigAvisos.h"
#include "reminders/ExecutorAvisos.h"
#include "reminders/ItemAviso.h"
#include "reminders/RecusasEnvio.h"
#include "reminders/RegistroEnvios.h"
#include "server/ApiHttp.h"
#include "server/Sessao.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace AvisosAutomaticos {
namespace {

// Threshold in reais, a tenth of a centavo: an open amount of 0.01 passes, while the tiny residue
// that floating-point sums can leave counts as nothing to pay.
constexpr double kCentavo = 0.001;

// Filled once per call and shared by all its requests, so they are all judged under the same
// payment settings.
struct Contexto {
    QString token;
    QString telefone;
    QString whatsapp;
    ConfigPagamento pagamento;
};

bool lerCadastro(Contexto* c)
{
    QSqlQuery q;
    if (!q.exec(
            QStringLiteral("SELECT dia_vencimento, telefone, celular FROM meu_cadastro WHERE id = 1 LIMIT 1"))
        || !q.next())
        return false;
    c->telefone = ApiAvisos::primeiroPreenchido(q.value(1).toString(), q.value(2).toString());
    c->whatsapp = q.value(2).toString().trimmed();
    return true;
}

bool consultaDoPedido(const QString& tipo)
{
    return tipo == QLatin1String("lembrete") || tipo == QLatin1String("confirmacao");
}

bool cobrancaDoPedido(const QString& tipo)
{
    return tipo == QLatin1String("cobranca") || tipo == QLatin1String("inadimplencia");
}

// Identity of a request for spotting duplicates. Kinds that lead to the same notice share a
// letter: "cobranca" and "inadimplencia" for patient 12 by e-mail, with no date, time or month,
// both give "c|email|12|||" and only one goes. The channel is part of the key, so the same notice
// may still go once by each. The multi-argument arg fills all places in one pass, so a percent
// sign inside a text is not expanded.
QString chaveDoPedido(const PedidoReenvio& p)
{
    const QString grupo = consultaDoPedido(p.tipo) ? QStringLiteral("l")
        : p.tipo == QLatin1String("valor_mes")     ? QStringLiteral("m")
                                                   : QStringLiteral("c");
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(grupo, p.canal, QString::number(p.idPaciente),
            p.data.isValid() ? p.data.toString(Qt::ISODate) : QString(), p.horario, p.competencia);
}

// The patient, with the channel of the request opened only when the patient
// still accepts that kind of notice on it. False when the patient cannot be
// read or the channel is closed.
bool abrirPaciente(const PedidoReenvio& p, Item* item)
{
    // Both column pairs take the same aliases and positions, so the reading below serves either
    // kind. Only these fixed texts are formatted into the SQL; the id is bound.
    const QString colunas = consultaDoPedido(p.tipo)
        ? QStringLiteral("avisar_lembrete_email AS avisar_email, avisar_lembrete_whats AS avisar_whats")
        : QStringLiteral("avisar_cobranca_email AS avisar_email, avisar_cobranca_whats AS avisar_whats");
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT nome, email, celular, %1 FROM meus_pacientes WHERE id = ?").arg(colunas));
    q.addBindValue(p.idPaciente);
    if (!q.exec() || !q.next())
        return false;
    item->nome = q.value(0).toString();
    item->email = q.value(1).toString().trimmed();
    item->celular = q.value(2).toString();
    // A null preference reads as 0 and keeps the channel closed. A channel name other than these
    // two opens neither, which makes the function return false.
    item->porEmail = p.canal == QLatin1String("email") && q.value(3).toInt() == 1;
    item->porWhatsApp = p.canal == QLatin1String("whatsapp") && q.value(4).toInt() == 1;
    return item->porEmail || item->porWhatsApp;
}

// The appointment's first message asked for confirmation: a resent plain
// reminder is then the second message.
bool primeiraComConfirmacao(const Item& item)
{
    // Needs the item's date, time and patient already set. A failed query counts as no, and the
    // reminder then goes as a first message.
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT 1 FROM avisos_lembrete WHERE data = ? AND horario = ? AND id_paciente = ? "
                       "AND com_confirmacao = 1 LIMIT 1"));
    q.addBindValue(item.data.toString(Qt::ISODate));
    q.addBindValue(item.horario);
    q.addBindValue(item.idPaciente);
    return q.exec() && q.next();
}

// The appointment is still ahead, on a day with attendance, and the day's
// agenda still keeps this patient at this time.
bool consultaDevida(const Item& item)
{
    // Evaluated left to right, so the holiday and agenda lookups run only for a valid appointment
    // that is strictly in the future.
    const QDateTime quando = dataHoraDaConsulta(item);
    return quando.isValid() && quando > Relogio::agora() && !Feriados::semAtendimento(item.data).sim
        && agendaMantem(item.data, item.horario, item.idPaciente);
}

// The request as the item to send, or false when it no longer makes sense.
bool examinar(const PedidoReenvio& p, const Contexto& c, Item* item)
{
    if (p.idPaciente <= 0)
        return false;
    // A kind it does not know is not guessed into a charge.
    if (!consultaDoPedido(p.tipo) && !cobrancaDoPedido(p.tipo) && p.tipo != QLatin1String("valor_mes"))
        return false;
    *item = Item(TipoItem::Consulta, p.idPaciente);
    item->reenvio = true;
    if (!abrirPaciente(p, item))
        return false;
    if (consultaDoPedido(p.tipo)) {
        item->data = p.data;
        item->horario = p.horario;
        // A resent confirmation asks again on the request's own channel. A plain reminder instead
        // looks up whether it is the first or the second message, since the two have different
        // tipos in the key and the resend queue.
        if (p.tipo == QLatin1String("confirmacao"))
            item->canalConfirmacao = p.canal;
        else
            item->segundo = primeiraComConfirmacao(*item);
        return consultaDevida(*item);
    }
    if (p.tipo == QLatin1String("valor_mes")) {
        item->tipo = TipoItem::ValorMes;
        item->competencia = p.competencia;
        // "2024-03" becomes 1 March 2024. An unreadable month leaves valor at 0, so the return
        // below drops the request.
        const QDate mes
            = QDate::fromString(p.competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (mes.isValid()) {
            item->valor = valorDoMes(p.idPaciente, mes);
            item->vencimento = vencimentoDoMes(mes, c.pagamento);
        }
        // After the due date the overdue notice takes over.
        return item->valor > kCentavo && Relogio::hoje() <= item->vencimento;
    }
    // Whichever charge failed, what goes is today's overdue notice.
    item->tipo = TipoItem::Cobranca;
    // cobrancaSimples keeps its default false, which is what makes tipoDoServidor name this item
    // "inadimplencia".
    const Divida divida = dividaEmAtraso(p.idPaciente, c.pagamento);
    item->valor = divida.total;
    item->vencimento = divida.vencimentoAntigo;
    return item->valor > kCentavo;
}

} // namespace

void reenviar(const QList<PedidoReenvio>& pedidos, RetornoReenvio retorno)
{
    // Holds its own copy of retorno, because the run may end after this function has returned, and
    // accepts an empty one.
    const RetornoReenvio responder
        = [retorno](int reenviados, int falhas, int descartados, const QString& erro) {
              if (retorno)
                  retorno(reenviados, falhas, descartados, erro);
          };
    if (emAndamento() || fechando())
        return responder(0, 0, 0, recusas::emAndamento());
    if (Sessao::somenteConsulta())
        return responder(0, 0, 0, recusas::somenteConsulta());
    Contexto c;
    if (!lerCadastro(&c))
        return responder(0, 0, 0, recusas::semCadastro());
    c.token = tokenApi();
    if (c.token.isEmpty())
        return responder(0, 0, 0, ApiAvisos::textoSemToken());
    c.pagamento = lerConfigPagamento();

    QSet<QString> aceitos;
    QList<Item> itens;
    int descartados = 0;
    for (const PedidoReenvio& p : pedidos) {
        const QString chave = chaveDoPedido(p);
        Item item;
        // The duplicate test comes first and spares the queries of examinar. A key is kept only
        // once its request is accepted: for A, A again and a past B, one item goes and descartados
        // is 2.
        if (aceitos.contains(chave) || !examinar(p, c, &item)) {
            ++descartados;
            continue;
        }
        aceitos.insert(chave);
        itens.append(item);
    }
    // An empty erro tells the caller that nothing was refused as a whole; the requests were
    // examined and none was left.
    if (itens.isEmpty())
        return responder(0, 0, descartados, QString());
    // itens is moved into the run and must not be read afterwards; descartados is copied into the
    // callback because it is a local.
    iniciarExecucao(c.token, c.telefone, c.whatsapp, std::move(itens), nullptr, true,
        [responder, descartados](
            int enviados, int falhas) { responder(enviados, falhas, descartados, QString()); });
}

} // namespace AvisosAutomaticos
