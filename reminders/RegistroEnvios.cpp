/*
 * Keeps the database records that let a notice go out once, be retried and be remembered. A leg
 * takes its key from reservarChave(); its outcome goes to registrarLog(), then to concluirChave()
 * when accepted or agendarReenvio() when it may be retried, and anotarEnvio() closes the item
 * after its legs. An on-demand request closes through concluirPedidoConfirmacao() instead. Most
 * statements run through executar(), which turns a database error into a logged false. The
 * progress flags and finished keys sit in one process-wide record without a lock, so calls must
 * stay on one thread.
 */
#include "reminders/RegistroEnvios.h"

#include "app/Relogio.h"
#include "reminders/Confirmacoes.h"

#include <QDebug>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariant>

namespace AvisosAutomaticos {
namespace {

// Age up to which reservarChave() reuses a stored key.
constexpr qint64 kDiaS = 24 * 3600;
constexpr qint64 kMargemConsultaS = 2 * 3600; // a resend leaves at least this long before the appointment
constexpr qint64 kReenvioMinutosS = 600;
constexpr qint64 kReenvioHorasS = 7200;

// Lives in memory only: after a restart both flags are false, and what is left of an unfinished
// send is its row in avisos_enviando.
struct Andamento {
    bool envioAutomatico = false;
    bool pedidoConfirmacao = false;
    QStringList chavesConcluidas; // legs of the current item the server accepted
};

Andamento& andamento()
{
    static Andamento a;
    return a;
}

// Fixed width with the largest unit first, so comparing two of these texts in SQL is comparing the
// times: "2024-03-09 23:00:00" sorts before "2024-03-10 08:00:00". The criado_em test in
// reservarChave() depends on it.
QString momento(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString agora()
{
    return momento(Relogio::agora());
}

// An optional text of the log's reference row: SQL null when absent.
QVariant ouNulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

// Runs `sql` with `valores` bound in order; a failure is logged after `aviso`.
bool executar(
    const QString& sql, const QVariantList& valores, const char* aviso, QSqlQuery* consulta = nullptr)
{
    // Used when the caller needs only success or failure. A caller that reads rows or
    // lastInsertId() passes its own query, because this one ends with the call.
    QSqlQuery local;
    QSqlQuery& q = consulta ? *consulta : local;
    q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning().noquote() << aviso << q.lastError().text();
    return false;
}

// The identity of a notice in the send-key and resend tables, after its tipo
// and channel.
QVariantList identidade(const Item& item)
{
    return { item.idPaciente, dataConsultaDoItem(item), horarioDoItem(item) };
}

// The appointment of an item, as its marks are keyed.
QVariantList consultaDoItem(const Item& item)
{
    // Date and time come before the patient here, while identidade() starts with the patient.
    // Values are bound by position, so the two lists cannot be swapped.
    return { dataConsultaDoItem(item), horarioDoItem(item), item.idPaciente };
}

// Once the row is gone, reservarChave() makes a new key for the same notice, so this belongs after
// an accepted leg; a failed leg keeps its row.
void apagarChave(const QString& chave)
{
    executar(QStringLiteral("DELETE FROM avisos_enviando WHERE chave = ?"), { chave },
        "AvisosAutomaticos: não foi possível liberar a chave do envio:");
}

// The first message of an appointment, booked. `atualizar` is for the
// on-demand request: a later success dates the mark now and raises the
// confirmation, which a plain insert of an existing mark would leave as it was.
void marcarLembrete(const Item& item, bool comConfirmacao, bool atualizar)
{
    const char* aviso = "AvisosAutomaticos: não foi possível anotar o lembrete:";
    // Both forms keep a confirmation already recorded. The upsert takes MAX(1, 0) = 1 when a plain
    // reminder follows a confirmed one, and moves enviado_em to now; the other form leaves an
    // existing row and its time alone.
    const QString sql = atualizar
        ? QStringLiteral(
            "INSERT INTO avisos_lembrete (data, horario, id_paciente, enviado_em, com_confirmacao) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(data, horario, id_paciente) DO UPDATE SET "
            "enviado_em = excluded.enviado_em, "
            "com_confirmacao = MAX(com_confirmacao, excluded.com_confirmacao)")
        : QStringLiteral("INSERT OR IGNORE INTO avisos_lembrete (data, horario, id_paciente, enviado_em, "
                         "com_confirmacao) VALUES (?, ?, ?, ?, ?)");
    // The second statement is needed only after the plain insert and only with a confirmation:
    // that insert may have been ignored because of an older row holding 0. The upsert has already
    // merged the value.
    if (!executar(sql, consultaDoItem(item) << agora() << (comConfirmacao ? 1 : 0), aviso) || !comConfirmacao
        || atualizar)
        return;
    // A mark written earlier without confirmation gains it; it never loses it.
    executar(QStringLiteral("UPDATE avisos_lembrete SET com_confirmacao = 1 WHERE data = ? AND horario = ? "
                            "AND id_paciente = ?"),
        consultaDoItem(item), aviso);
}

// Kept apart from the first message's mark because lembreteJaEnviado() checks this table to decide
// whether a plain log row can still stand for the first message.
void marcarSegundo(const Item& item)
{
    executar(QStringLiteral("INSERT OR IGNORE INTO avisos_lembrete_segundo (data, horario, id_paciente, "
                            "enviado_em) VALUES (?, ?, ?, ?)"),
        consultaDoItem(item) << agora(), "AvisosAutomaticos: não foi possível anotar o lembrete:");
}

// Replaces the patient's row, so the stored time is that of the latest charge booked, unlike the
// other marks booked by a run, which keep their first time.
void marcarCobranca(const Item& item)
{
    executar(QStringLiteral(
                 "INSERT OR REPLACE INTO avisos_cobranca (id_paciente, data_ultimo_aviso) VALUES (?, ?)"),
        { item.idPaciente, agora() }, "AvisosAutomaticos: não foi possível anotar a cobrança:");
}

// The competencia column receives dataConsultaDoItem(), the same value identidade() puts in the
// key and resend tables for this item.
void marcarValorMes(const Item& item)
{
    executar(
        QStringLiteral(
            "INSERT OR IGNORE INTO avisos_valor_mes (id_paciente, competencia, enviado_em) VALUES (?, ?, ?)"),
        { item.idPaciente, dataConsultaDoItem(item), agora() },
        "AvisosAutomaticos: não foi possível anotar o valor do mês:");
}

} // namespace

QString reservarChave(const Item& item, const QString& canal)
{
    // Five values in the column order that both statements below share. The SELECT appends its
    // time limit to a copy, so the INSERT still finds five and adds the key in front and the time
    // behind, seven in all.
    const QVariantList notificacao = QVariantList { tipoDaChave(item), canal } + identidade(item);
    QSqlQuery q;
    if (executar(QStringLiteral(
                     "SELECT chave FROM avisos_enviando WHERE tipo = ? AND canal = ? AND id_paciente = ? "
                     "AND data_consulta = ? AND horario_consulta = ? AND criado_em >= ? LIMIT 1"),
            QVariantList(notificacao) << momento(Relogio::agora().addSecs(-kDiaS)),
            "AvisosAutomaticos: não foi possível ler a chave do envio:", &q)
        && q.next()) {
        // The stored criado_em is not renewed on reuse, so the day counts from the first
        // reservation: a key made at 10:00 is found until 10:00 the next day, and after that a new
        // one is made. A failed read also falls through to a new key.
        qInfo().noquote() << "AvisosAutomaticos: repetindo um envio interrompido, com a mesma chave";
        return q.value(0).toString();
    }
    // A row of the same notice older than a day gives way through the unique index.
    const QString chave = QUuid::createUuid().toString(QUuid::WithoutBraces);
    executar(QStringLiteral("INSERT OR REPLACE INTO avisos_enviando (chave, tipo, canal, id_paciente, "
                            "data_consulta, horario_consulta, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        QVariantList { chave } + notificacao << agora(),
        "AvisosAutomaticos: não foi possível gravar a chave do envio:");
    return chave;
}

// Only collects the key; anotarEnvio() deletes the row. If the process ends in between, the row
// survives and the next attempt within a day repeats the same key. An empty key is ignored.
void concluirChave(const QString& chave)
{
    if (!chave.isEmpty())
        andamento().chavesConcluidas << chave;
}

void registrarLog(const Item& item, const QString& tipo, const QString& canal, bool sucesso,
    const QString& detalhe, const QString& avisoId)
{
    // A null QString would be bound as SQL NULL, so the log's free texts are turned into empty
    // strings first. The reference row does the opposite through ouNulo().
    const auto texto = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; };
    QSqlQuery q;
    // The query is passed in because its lastInsertId() links the reference row to this one.
    // Without a log row there is nothing to refer to, so a failure ends here.
    if (!executar(
            QStringLiteral("INSERT INTO avisos_log (id_paciente, nome_paciente, tipo, canal, data_hora, "
                           "sucesso, detalhe, aviso_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { item.idPaciente, texto(item.nome), tipo, canal, agora(), sucesso ? 1 : 0, texto(detalhe),
                texto(avisoId) },
            "AvisosAutomaticos: falha ao gravar log:", &q))
        return;

    // Decided per leg: with canalConfirmacao "email", the e-mail leg is referenced as
    // "confirmacao" and the WhatsApp leg under its own tipo; with "ambos" both are "confirmacao".
    // The main log row keeps the tipo it was given, and lembreteJaEnviado() reads the two
    // together.
    const bool levouConfirmacao = item.tipo == TipoItem::Consulta
        && (item.canalConfirmacao == canal || item.canalConfirmacao == QLatin1String("ambos"));
    executar(
        QStringLiteral("INSERT OR REPLACE INTO avisos_log_ref (id_log, tipo_reenvio, data_consulta, horario, "
                       "competencia) VALUES (?, ?, ?, ?, ?)"),
        { q.lastInsertId(), levouConfirmacao ? QStringLiteral("confirmacao") : tipo,
            item.data.isValid() ? QVariant(item.data.toString(Qt::ISODate)) : QVariant(),
            ouNulo(item.horario), ouNulo(item.competencia) },
        "AvisosAutomaticos: falha ao gravar a referência do log:");
}

bool agendarReenvio(const Item& item, const QString& canal, const QString& tentarDeNovo)
{
    // An item that is itself a resend gets no further one, which limits a failing notice to a
    // single retry per channel.
    if (item.reenvio)
        return false;
    qint64 atraso = 0;
    if (tentarDeNovo == QLatin1String("minutos"))
        atraso = kReenvioMinutosS;
    else if (tentarDeNovo == QLatin1String("horas"))
        atraso = kReenvioHorasS;
    else
        return false;
    const QDateTime quando = Relogio::agora().addSecs(atraso);
    // Worked example: at 10:00 the hint "horas" gives 12:00, so an appointment at 14:00 is still
    // accepted and one at 13:59 is not. With "minutos" the resend is due at 10:10 and the earliest
    // appointment is 12:10. Other item types have no such limit.
    if (item.tipo == TipoItem::Consulta) {
        const QDateTime consulta = dataHoraDaConsulta(item);
        if (!consulta.isValid() || quando > consulta.addSecs(-kMargemConsultaS))
            return false;
    }
    return executar(
        QStringLiteral("INSERT OR REPLACE INTO avisos_reenvio (tipo, canal, id_paciente, data_consulta, "
                       "horario_consulta, reenviar_a_partir, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        QVariantList { tipoDeReenvio(item), canal } + identidade(item) << momento(quando) << agora(),
        "AvisosAutomaticos: não foi possível agendar o reenvio:");
}

void removerReenvio(const Item& item, const QString& canal)
{
    executar(QStringLiteral("DELETE FROM avisos_reenvio WHERE tipo = ? AND canal = ? AND id_paciente = ? AND "
                            "data_consulta = ? AND horario_consulta = ?"),
        QVariantList { tipoDeReenvio(item), canal } + identidade(item),
        "AvisosAutomaticos: não foi possível remover o reenvio:");
}

// The channel is left out of the condition on purpose of the question asked: one queued leg is
// enough. A failed read answers false, and anotarEnvio() then books the notice as if no resend
// were waiting.
bool temReenvio(const Item& item)
{
    QSqlQuery q;
    return executar(QStringLiteral("SELECT 1 FROM avisos_reenvio WHERE tipo = ? AND id_paciente = ? AND "
                                   "data_consulta = ? AND horario_consulta = ? LIMIT 1"),
               QVariantList { tipoDeReenvio(item) } + identidade(item),
               "AvisosAutomaticos: não foi possível ler a fila de reenvio:", &q)
        && q.next();
}

void removerReenvioPorId(int id)
{
    executar(QStringLiteral("DELETE FROM avisos_reenvio WHERE id = ?"), { id },
        "AvisosAutomaticos: não foi possível remover o reenvio:");
}

// Expects the item's legs to be finished, with their agendarReenvio() and concluirChave() calls
// made, since it reads the queue and empties the key list.
void anotarEnvio(Execucao& execucao, const Item& item, bool okEmail, bool okWhatsApp, bool comConfirmacao)
{
    // A resend item stands for one channel, told by porEmail. Its row goes whether the leg
    // succeeded or not, otherwise the same resend would stay queued.
    if (item.reenvio)
        removerReenvio(item, item.porEmail ? QStringLiteral("email") : QStringLiteral("whatsapp"));
    // The list holds keys of accepted legs only. The key of a failed leg stays stored, so a resend
    // within a day can pick it up again.
    for (const QString& chave : std::as_const(andamento().chavesConcluidas))
        apagarChave(chave);
    // The list is shared by the whole process, so it must be empty before the next item adds its
    // own keys.
    andamento().chavesConcluidas.clear();

    const bool ok = okEmail || okWhatsApp;
    const bool emailPossivel = item.porEmail && !item.email.isEmpty() && execucao.temToken;
    // A put-off statement is neither sent nor failed: it stays out of both counters and gets no
    // mark. If an e-mail was possible, the item is judged by its result like the others.
    const bool adiado = item.tipo == TipoItem::ValorMes && execucao.valorMesIndisponivel && !emailPossivel;
    if (ok)
        ++execucao.enviados;
    else if (!adiado)
        ++execucao.falhas;

    switch (item.tipo) {
    case TipoItem::Consulta:
        // Booked whatever the outcome: a failed message comes back only through
        // the resend queue or a manual resend, never by the scan on its own.
        if (item.segundo)
            marcarSegundo(item);
        else
            marcarLembrete(item, comConfirmacao, false);
        break;
    case TipoItem::ValorMes:
        // After a failure with a resend queued the mark waits; the resend arrives with
        // item.reenvio set and is booked whatever its result. After a failure with nothing queued
        // the mark is written at once.
        if (!adiado && (ok || item.reenvio || !temReenvio(item)))
            marcarValorMes(item);
        break;
    default:
        if (ok || item.reenvio || !temReenvio(item))
            marcarCobranca(item);
        break;
    }

    // Going through the event loop lets this call return before the next item begins, so a long
    // run does not nest calls. With the executor as context, the step is dropped if that object is
    // destroyed first.
    if (execucao.executor && execucao.proximo)
        QTimer::singleShot(0, execucao.executor, execucao.proximo);
}

bool lembreteJaEnviado(int idPaciente, const QDate& data, const QString& horario)
{
    // The log row of a first message: the one that carried the confirmation
    // request, or a plain reminder when no second message followed (the
    // second message is logged as a plain reminder too).
    QSqlQuery q;
    // Once a second-message mark exists, a plain successful row could belong to either message, so
    // only a "confirmacao" reference counts. Without that mark, a plain row is enough.
    q.prepare(QStringLiteral(
        "SELECT 1 FROM avisos_log l JOIN avisos_log_ref r ON r.id_log = l.id "
        "WHERE l.id_paciente = ? AND l.sucesso = 1 AND l.tipo = 'lembrete' AND r.data_consulta = ? "
        "AND r.horario = ? AND (r.tipo_reenvio = 'confirmacao' OR NOT EXISTS (SELECT 1 FROM "
        "avisos_lembrete_segundo s WHERE s.data = r.data_consulta AND s.horario = r.horario "
        "AND s.id_paciente = l.id_paciente)) LIMIT 1"));
    q.addBindValue(idPaciente);
    // Must be the same ISO text that registrarLog() stores in data_consulta, as the match is on
    // equal text.
    q.addBindValue(data.toString(Qt::ISODate));
    q.addBindValue(horario);
    return q.exec() && q.next();
}

void contatosDoPaciente(int idPaciente, bool* temEmail, bool* temCelular)
{
    *temEmail = false;
    *temCelular = false;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT email, celular FROM meus_pacientes WHERE id = ? LIMIT 1"));
    q.addBindValue(idPaciente);
    // Both outputs were set to false above, so a failed query or an unknown id needs no further
    // handling. The two pointers are written without a test and must not be null.
    if (!q.exec() || !q.next())
        return;
    *temEmail = !q.value(0).toString().trimmed().isEmpty();
    *temCelular = !normalizarCelular(q.value(1).toString()).isEmpty();
}

bool emAndamento()
{
    return andamento().envioAutomatico || andamento().pedidoConfirmacao;
}

void definirEnvioAutomatico(bool emCurso)
{
    andamento().envioAutomatico = emCurso;
}

// The flag is cleared only by concluirPedidoConfirmacao(), so a request has to reach it on failure
// too; otherwise emAndamento() stays true until the process ends.
void iniciarPedidoConfirmacao()
{
    andamento().pedidoConfirmacao = true;
}

void concluirPedidoConfirmacao(const Item& item, const QString& canal, bool porEmail, const QString& chave,
    const RespostaPedido& resposta, bool ok, const QString& mensagem, bool comConfirmacao,
    const QString& avisoId)
{
    // Cleared before anything else, so that screens and the answer callback, both reached further
    // down, no longer see this request as running.
    andamento().pedidoConfirmacao = false;
    QString detalhe = mensagem;
    if (ok) {
        // Deleted directly rather than through concluirChave(), whose list belongs to the item of
        // a run. On failure the key stays, and a new request within a day can reuse it.
        apagarChave(chave);
        detalhe = comConfirmacao ? QStringLiteral("com pedido de confirmação (pela Agenda do Dia)")
                                 : QStringLiteral("pela Agenda do Dia");
    }
    // Logged as "lembrete" on both outcomes, the tipo lembreteJaEnviado() searches for; the
    // server's message is kept as detail only on failure.
    registrarLog(item, QStringLiteral("lembrete"), canal, ok, detalhe, avisoId);
    if (!ok) {
        if (resposta)
            resposta(false,
                (porEmail ? QStringLiteral("O e-mail não saiu: ") : QStringLiteral("O WhatsApp não saiu: "))
                    + mensagem);
        return;
    }
    // The updating form is used because this appointment may already carry an older mark.
    marcarLembrete(item, comConfirmacao, true);
    removerReenvio(item, canal);
    // Emitted after the log, mark and queue are written, so a screen that reloads on it reads the
    // new state.
    Q_EMIT Confirmacoes::Notificador::instancia().atualizadas();
    if (!resposta)
        return;
    // Both values go in one arg() call, so a "%2" inside the patient's name is left as text and
    // not replaced by the channel.
    resposta(true,
        comConfirmacao ? QStringLiteral("Pedido de confirmação enviado a %1 por %2.")
                             .arg(item.nome, porEmail ? QStringLiteral("e-mail") : QStringLiteral("WhatsApp"))
                       : QStringLiteral("Lembrete enviado a %1, mas SEM os botões de confirmação (o servidor "
                                        "ainda não tem a mensagem de confirmação configurada).")
                             .arg(item.nome));
}

} // namespace AvisosAutomaticos
