/*
 * Holds invoice e-mails in an in-memory list and sends them one at a time from the event loop.
 * Queueing a note stores its state and schedules a tick; the tick picks a due item, loads the
 * invoice afresh, builds the PDF and starts the request. The reply handler then drops the item or
 * puts it back with a later attempt time, and schedules the next tick. The list drives the
 * sending, while the database copy feeds the screens and lets waiting notes be picked up again
 * after a restart. State is written before the change signal, so listeners that query it see the
 * new value.
 */
#include "nfse/NfseFilaEmail.h"

#include "app/Relogio.h"
#include "nfse/NfseDanfseDados.h"
#include "nfse/NfseDanfsePdf.h"
#include "notices/ApiAvisos.h"
#include "server/ApiHttp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace Nfse {

namespace {

// Bounds a stalled transfer. The queue stays busy until the reply handler runs, so one hanging
// request would hold back the other notes.
constexpr int kTempoLimiteRedeMs = 120000;
constexpr qint64 kEsperaMinutos = 300000;
constexpr qint64 kEsperaHoras = 7200000;
constexpr int kAposResultadoMs = 500;

// Used both to write the send time and to parse it back. If the two ever differ, textoSituacao
// gets an invalid date and leaves the time out.
const QString kFormatoMomento = QStringLiteral("yyyy-MM-dd HH:mm:ss");

qint64 agoraMs()
{
    return Relogio::agora().toMSecsSinceEpoch();
}

QString momentoLocal()
{
    return Relogio::agora().toString(kFormatoMomento);
}

// SQLite compares NULL with nothing: a null text goes in as an empty one.
QString naoNulo(const QString& texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

// Empty when the query fails, the row is missing or the name is blank; processar then falls back
// to the name on the invoice.
QString nomeDoPaciente(int idPaciente)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT nome FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(idPaciente);
    return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

FilaEmail* FilaEmail::instancia()
{
    static FilaEmail* fila = new FilaEmail(QCoreApplication::instance());
    return fila;
}

FilaEmail::FilaEmail(QObject* pai)
    : QObject(pai)
{
    rede_.setTransferTimeout(kTempoLimiteRedeMs);
    // Single shot: processar starts it again with a newly computed wait whenever nothing is due.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FilaEmail::processar);
}

void FilaEmail::enfileirar(int idNota, int minutos)
{
    // One item per note is an invariant: replies and failures find their item by note id through
    // indiceDe, which returns the first match.
    if (idNota <= 0 || contem(idNota))
        return;
    Item item;
    item.idNota = idNota;
    // Widened to 64 bits before multiplying, so large minute counts do not overflow; 60 minutes
    // adds 3600000 ms. A negative value counts as 0, which still gets its first attempt, because
    // the deadline is only compared after a failed one.
    item.prazo = agoraMs() + qint64(qMax(0, minutos)) * 60000;
    item.status = QStringLiteral("⏳ E-mail na fila");
    itens_ << item;
    gravarSituacao(idNota, QStringLiteral("fila"), QString(), QString());
    emit mudou();
    // Runs from the event loop, after the caller has finished, so queueing never sends from inside
    // the caller's own code.
    QTimer::singleShot(0, this, &FilaEmail::processar);
}

void FilaEmail::enfileirarAutomatico(int idNota, int prazoMinutos)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id_paciente, COALESCE(email_situacao, '') FROM nfse_notas "
                             "WHERE id = ? AND situacao = 'emitida'"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next())
        return;
    const int idPaciente = q.value(0).toInt();
    // Any stored state blocks the note, including a failure, so the automatic path does not retry
    // what was already decided.
    if (!q.value(1).toString().isEmpty() || !pacienteQuerNotaPorEmail(idPaciente))
        return;
    QString erro;
    if (emailDoPaciente(idPaciente, nullptr, &erro)) {
        // At least an hour, which leaves room for several five-minute retries: a requested 15
        // becomes 60, while 180 stays 180.
        enfileirar(idNota, qMax(60, prazoMinutos));
        return;
    }
    gravarSituacao(idNota, QStringLiteral("falhou"), erro, QString());
    registrarHistorico(idNota, false, erro, QString());
    emit mudou();
}

void FilaEmail::retomar()
{
    QSqlQuery q;
    QList<int> ids;
    if (!q.exec(QStringLiteral(
            "SELECT id FROM nfse_notas WHERE email_situacao = 'fila' AND situacao = 'emitida' ORDER BY id")))
        qWarning().noquote() << "[Nfse] retomar e-mails:" << q.lastError().text();
    // The ids are collected first because enfileirar updates the same table this query is reading.
    while (q.next())
        ids << q.value(0).toInt();
    // The earlier deadline is not stored, so each note gets a fresh 1440 minutes. Notes already in
    // the list are skipped by enfileirar.
    for (const int id : ids)
        enfileirar(id, 1440);
}

bool FilaEmail::contem(int idNota) const
{
    return indiceDe(idNota) >= 0;
}

int FilaEmail::indiceDe(int idNota) const
{
    for (int i = 0; i < itens_.size(); ++i)
        if (itens_.at(i).idNota == idNota)
            return i;
    return -1;
}

QString FilaEmail::textoSituacao(int idNota) const
{
    // The live item wins over the database, since its text also covers states that are never
    // stored, such as a send in progress.
    const int i = indiceDe(idNota);
    if (i >= 0)
        return itens_.at(i).status;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COALESCE(email_situacao, ''), COALESCE(email_mensagem, ''), "
                             "COALESCE(email_enviado_em, '') FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next())
        return QString();
    const QString situacao = q.value(0).toString();
    if (situacao == QLatin1String("enviado")) {
        QString texto = QStringLiteral("📧 Enviada por e-mail");
        const QDateTime em = QDateTime::fromString(q.value(2).toString(), kFormatoMomento);
        if (em.isValid())
            texto += QStringLiteral(" em ") + em.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return texto;
    }
    if (situacao == QLatin1String("falhou"))
        return QStringLiteral("❌ E-mail não enviado: ") + q.value(1).toString();
    // Reached only when the row says queued but the list has no such item, hence the text about
    // opening the system again.
    if (situacao == QLatin1String("fila"))
        return QStringLiteral("⏳ E-mail na fila (sai quando o sistema for aberto de novo)");
    return QString();
}

void FilaEmail::processar()
{
    if (ocupado_ || itens_.isEmpty())
        return;
    const qint64 agora = agoraMs();
    int escolhido = -1;
    qint64 menor = 0;
    // Takes the first due item in list order, not the most overdue. If none is due, the loop has
    // visited them all and `menor` holds the earliest attempt time.
    for (int i = 0; i < itens_.size(); ++i) {
        const qint64 proxima = itens_.at(i).proximaTentativa;
        if (proxima <= agora) {
            escolhido = i;
            break;
        }
        if (i == 0 || proxima < menor)
            menor = proxima;
    }
    if (escolhido < 0) {
        // Clamped between one second and two hours: an item due in 300 ms waits 1000. The upper
        // bound also keeps the value within int.
        timer_.start(int(qMin<qint64>(qMax<qint64>(1000, menor - agora), kEsperaHoras)));
        return;
    }
    const int idNota = itens_.at(escolhido).idNota;

    DadosDanfse dados;
    QString erro;
    // Loaded at send time, not when queued, so a cancellation made while the note waited is
    // noticed. Failures found before the request are final and are not retried.
    if (!carregarDanfse(idNota, &dados, &erro))
        return falhar(idNota, erro);
    if (dados.cancelada)
        return falhar(idNota, QStringLiteral("a nota foi cancelada."));
    QString destino;
    if (!emailDoPaciente(dados.idPaciente, &destino, &erro))
        return falhar(idNota, erro);
    ApiAvisos::NotaFiscalEmail nota;
    nota.pdf = pdfDanfse(dados);
    if (nota.pdf.isEmpty())
        return falhar(idNota, QStringLiteral("não foi possível gerar o PDF."));
    nota.paciente = nomeDoPaciente(dados.idPaciente);
    if (nota.paciente.isEmpty())
        nota.paciente = dados.tomadorNome;
    nota.competencia = dados.competencia;
    nota.valorCentavos = ApiAvisos::centavos(dados.valorServico);
    nota.numeroNfse = dados.numeroNfse;
    nota.chaveAcesso = dados.chaveAcesso;
    nota.notaTeste = dados.teste;
    nota.nomeArquivo = nomeArquivoPdf(dados);

    // Set before the request starts, so a tick arriving meanwhile returns at once; tratarResposta
    // clears it.
    ocupado_ = true;
    itens_[escolhido].status = QStringLiteral("⏳ Enviando a nota por e-mail...");
    emit mudou();
    // The reply may arrive after the queue is destroyed; the guarded pointer is then null and the
    // reply is ignored.
    QPointer<FilaEmail> fila(this);
    const QString numero = dados.numeroNfse;
    ApiAvisos::enviarEmailNotaFiscal(&rede_, tokenApi(), destino, nota,
        [fila, idNota, numero](bool ok, const QString& mensagem, const QString& avisoId, const QString& dica) {
            if (fila)
                fila->tratarResposta(idNota, numero, ok, mensagem, avisoId, dica);
        });
}

void FilaEmail::tratarResposta(int idNota, const QString& numero, bool ok, const QString& mensagem,
    const QString& avisoId, const QString& tentarDeNovo)
{
    ocupado_ = false;
    const int i = indiceDe(idNota);
    if (ok) {
        if (i >= 0)
            itens_.removeAt(i);
        gravarSituacao(idNota, QStringLiteral("enviado"), QString(), avisoId);
        registrarHistorico(idNota, true, QStringLiteral("Nota fiscal nº ") + numero, avisoId);
        emit mudou();
        emit aviso(QStringLiteral("📧 Nota fiscal nº %1 enviada por e-mail.").arg(numero));
    } else if (i >= 0) {
        // "horas" waits two hours; other values wait five minutes, though "nao" ends the retries
        // just below.
        const qint64 proxima
            = agoraMs() + (tentarDeNovo == QLatin1String("horas") ? kEsperaHoras : kEsperaMinutos);
        Item item = itens_.takeAt(i);
        // Gives up when the next attempt would fall past the deadline. With 60 minutes left, a
        // "horas" reply fails at once, while a five-minute wait is still accepted.
        if (tentarDeNovo == QLatin1String("nao") || item.prazo < proxima) {
            gravarSituacao(idNota, QStringLiteral("falhou"), mensagem, avisoId);
            registrarHistorico(idNota, false, mensagem, avisoId);
            emit mudou();
            emit aviso(QStringLiteral("📧 Nota fiscal nº ") + numero + QStringLiteral(" não enviada por e-mail: ")
                + mensagem);
        } else {
            const QString hora = horaMinuto(proxima);
            item.proximaTentativa = proxima;
            item.status = QStringLiteral("⏳ E-mail não foi (") + mensagem + QStringLiteral("). Nova tentativa às ")
                + hora;
            // Goes back at the end, so other due notes get their turn first.
            itens_ << item;
            // Stored as queued together with the reason, so retomar still finds it after a
            // restart.
            gravarSituacao(idNota, QStringLiteral("fila"), mensagem, avisoId);
            registrarHistorico(
                idNota, false, mensagem + QStringLiteral(" (nova tentativa às ") + hora + QLatin1Char(')'), avisoId);
            emit mudou();
        }
    }
    QTimer::singleShot(kAposResultadoMs, this, &FilaEmail::processar);
}

// Final failure before any request was started, which is why the busy flag is left alone.
void FilaEmail::falhar(int idNota, const QString& mensagem)
{
    const int i = indiceDe(idNota);
    if (i >= 0)
        itens_.removeAt(i);
    gravarSituacao(idNota, QStringLiteral("falhou"), mensagem, QString());
    registrarHistorico(idNota, false, mensagem, QString());
    emit mudou();
    emit aviso(QStringLiteral("📧 Nota fiscal não enviada por e-mail: ") + mensagem);
    QTimer::singleShot(kAposResultadoMs, this, &FilaEmail::processar);
}

void FilaEmail::gravarSituacao(int idNota, const QString& situacao, const QString& mensagem, const QString& avisoId)
{
    QSqlQuery q;
    // The send time changes only on 'enviado', and an empty notice id keeps the stored one. The
    // state and the id are therefore bound twice, once for the test and once for the value, and
    // the binding order must follow the placeholders.
    const bool preparada = q.prepare(QStringLiteral(
        "UPDATE nfse_notas SET email_situacao = ?, email_mensagem = ?, email_enviado_em = CASE WHEN ? = 'enviado' "
        "THEN ? ELSE email_enviado_em END, email_aviso_id = CASE WHEN ? = '' THEN email_aviso_id ELSE ? END "
        "WHERE id = ?"));
    // A null id would fail the `= ''` test and overwrite the stored id with NULL.
    const QString id = naoNulo(avisoId);
    for (const QVariant& v : QVariantList { situacao, naoNulo(mensagem), situacao, momentoLocal(), id, id, idNota })
        q.addBindValue(v);
    if (!preparada || !q.exec())
        qWarning().noquote() << "[Nfse] gravar situação do e-mail:" << q.lastError().text();
}

void FilaEmail::registrarHistorico(int idNota, bool sucesso, const QString& detalhe, const QString& avisoId)
{
    QSqlQuery q;
    // The left join keeps a note whose patient row is gone; it is logged with an empty name.
    q.prepare(QStringLiteral("SELECT n.id_paciente, COALESCE(p.nome, '') FROM nfse_notas n "
                             "LEFT JOIN meus_pacientes p ON p.id = n.id_paciente WHERE n.id = ?"));
    q.addBindValue(idNota);
    if (!q.exec()) {
        qWarning().noquote() << "[Nfse] histórico do e-mail:" << q.lastError().text();
        return;
    }
    if (!q.next())
        return;
    QSqlQuery inserir;
    // A statement that does not prepare would only report a parameter
    // mismatch on exec: its own error is the one worth logging.
    if (!inserir.prepare(QStringLiteral(
            "INSERT INTO avisos_log (id_paciente, nome_paciente, tipo, canal, data_hora, sucesso, detalhe, aviso_id) "
            "VALUES (?, ?, 'nota_fiscal', 'email', ?, ?, ?, ?)"))) {
        qWarning().noquote() << "[Nfse] histórico do e-mail:" << inserir.lastError().text();
        return;
    }
    for (const QVariant& v :
        QVariantList { q.value(0).toInt(), q.value(1).toString(), momentoLocal(), sucesso ? 1 : 0, naoNulo(detalhe),
            naoNulo(avisoId) })
        inserir.addBindValue(v);
    if (!inserir.exec())
        qWarning().noquote() << "[Nfse] histórico do e-mail:" << inserir.lastError().text();
}

QString FilaEmail::horaMinuto(qint64 ms)
{
    // Local time without a date: five minutes after 23:58 shows as 00:03.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

bool emailDoPaciente(int idPaciente, QString* email, QString* erro)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COALESCE(email, '') FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(idPaciente);
    if (!q.exec() || !q.next()) {
        if (erro)
            *erro = QStringLiteral("Paciente não encontrado.");
        return false;
    }
    const QString e = q.value(0).toString().trimmed();
    const int arroba = e.indexOf(QLatin1Char('@'));
    const int ponto = arroba >= 0 ? e.indexOf(QLatin1Char('.'), arroba) : -1;
    const bool aceito = !e.isEmpty() && arroba >= 1 && ponto > arroba + 1 && !e.contains(QLatin1Char(' '))
        && !e.endsWith(QLatin1Char('.'));
    if (aceito) {
        if (email)
            *email = e;
        return true;
    }
    if (erro)
        *erro = e.isEmpty() ? QStringLiteral("O paciente não tem e-mail no cadastro (campo Email).")
                            : QStringLiteral("O e-mail do paciente no cadastro não parece válido: ") + e;
    return false;
}

bool pacienteQuerNotaPorEmail(int idPaciente)
{
    QSqlQuery q;
    // Unset columns have opposite defaults: no e-mail preference means no, no issuing preference
    // means yes. A failed query or unknown patient also gives false.
    q.prepare(QStringLiteral("SELECT COALESCE(nf_email, 0), COALESCE(emitir_nf, 1) FROM meus_pacientes WHERE id = ?"));
    q.addBindValue(idPaciente);
    return q.exec() && q.next() && q.value(0).toInt() == 1 && q.value(1).toInt() == 1;
}

} // namespace Nfse
