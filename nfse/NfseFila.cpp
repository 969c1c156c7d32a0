/*
 * Works through an in-memory list of invoice items one at a time, driven by the Qt event loop.
 * Each enqueue posts a call to processar, which picks the first item that is due, starts an
 * Emissor for it and returns. The Emissor's signals come back through emissorProgresso and
 * emissorTerminou; the latter removes the item or puts it back with a later attempt time, then
 * schedules processar again. The emissor pointer marks a run in progress, and the tallies last
 * until items are added to an empty queue.
 */
#include "nfse/NfseFila.h"

#include "nfse/NfseConfig.h"
#include "nfse/NfseEmissor.h"
#include "nfse/NfseFilaEmail.h"
#include "nfse/NfseResumo.h"
#include "nfse/NfseSefin.h"

#include "app/Preferencias.h"
#include "app/Relogio.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlQuery>

#include <algorithm>

namespace Nfse {
namespace {

const QString kChavePrazo = QStringLiteral("nfse/prazo_tentativas");

// Deadlines and attempt times are built from and compared with this one clock.
qint64 agoraMs()
{
    return Relogio::agora().toMSecsSinceEpoch();
}

} // namespace

Fila::Fila(QObject* parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &Fila::processar);
}

Fila* Fila::instancia()
{
    // The first call fixes the parent, so the application object must already exist by then.
    static Fila* fila = new Fila(QCoreApplication::instance());
    return fila;
}

void Fila::definirEntregaEmail(EntregaEmail entrega)
{
    entregaEmail = std::move(entrega);
}

// Patient, year and month together identify an item; enfileirar looks here before it appends,
// which keeps that key unique. Returns -1 when there is no match.
int Fila::localizar(int idPaciente, int ano, int mes) const
{
    for (int i = 0; i < itens.size(); ++i)
        if (itens[i].idPaciente == idPaciente && itens[i].ano == ano && itens[i].mes == mes)
            return i;
    return -1;
}

void Fila::enfileirar(const std::shared_ptr<NfseCore::Certificado>& certificado_, int ano, int mes,
    int competenciaAno, int competenciaMes, const QList<int>& idsPacientes, const QHash<int, double>& valores,
    int prazoMinutos)
{
    // A null certificate leaves the one already held in place.
    if (certificado_)
        certificado = certificado_;
    // An empty queue means a new batch, so the counts shown by textoBarra start over.
    if (itens.isEmpty()) {
        emitidas = 0;
        comProblema = 0;
        total = 0;
    }
    // Negative minutes count as zero, and the multiplication is done in 64 bits: 60 minutes add
    // 3,600,000 ms.
    const qint64 prazo = agoraMs() + qint64(std::max(prazoMinutos, 0)) * 60000;
    for (int id : idsPacientes) {
        const int i = localizar(id, ano, mes);
        // An id repeated within the same list also lands here, so it is counted once in the total.
        if (i >= 0) {
            Item& it = itens[i];
            it.valor = valores.value(id, 0);
            it.competenciaAno = competenciaAno;
            it.competenciaMes = competenciaMes;
            it.prazo = std::max(it.prazo, prazo);
            continue;
        }
        Item it;
        it.idPaciente = id;
        it.ano = ano;
        it.mes = mes;
        it.competenciaAno = competenciaAno;
        it.competenciaMes = competenciaMes;
        it.valor = valores.value(id, 0);
        it.prazo = prazo;
        it.status = QStringLiteral("⏳ Na fila");
        itens.append(it);
        ++total;
    }
    Q_EMIT mudou();
    // Posted rather than called directly, so enfileirarSessoes and enfileirarSubstituicao can fill
    // in the remaining fields before the item is sent.
    QTimer::singleShot(0, this, &Fila::processar);
}

void Fila::enfileirarSessoes(const std::shared_ptr<NfseCore::Certificado>& certificado_, int ano, int mes,
    int competenciaAno, int competenciaMes, double valor, int idPaciente, const QString& descricao,
    const QStringList& sessoes, int prazoMinutos)
{
    if (localizar(idPaciente, ano, mes) >= 0)
        return;
    enfileirar(certificado_, ano, mes, competenciaAno, competenciaMes, { idPaciente },
        { { idPaciente, valor } }, prazoMinutos);
    Item& it = itens[localizar(idPaciente, ano, mes)];
    it.sessoesEscolhidas = true;
    it.descricao = descricao;
    it.sessoes = sessoes;
}

void Fila::enfileirarSubstituicao(const std::shared_ptr<NfseCore::Certificado>& certificado_, int ano,
    int mes, int competenciaAno, int competenciaMes, double valor, int idPaciente, const QString& descricao,
    const QStringList& sessoes, int idNotaSubstituida, const QString& motivo, const QString& xMotivo,
    int prazoMinutos)
{
    // Checked here as well because enfileirarSessoes returns silently for a queued patient, and
    // the lines below would then turn that existing item into a substitution.
    if (localizar(idPaciente, ano, mes) >= 0)
        return;
    enfileirarSessoes(certificado_, ano, mes, competenciaAno, competenciaMes, valor, idPaciente, descricao,
        sessoes, prazoMinutos);
    Item& it = itens[localizar(idPaciente, ano, mes)];
    it.substituiId = idNotaSubstituida;
    it.motivo = motivo;
    it.xMotivo = xMotivo;
}

bool Fila::contem(int idPaciente, int ano, int mes) const
{
    return localizar(idPaciente, ano, mes) >= 0;
}

QString Fila::status(int idPaciente, int ano, int mes) const
{
    const int i = localizar(idPaciente, ano, mes);
    return i < 0 ? QString() : itens[i].status;
}

bool Fila::primeiroMes(int* ano, int* mes) const
{
    if (itens.isEmpty())
        return false;
    if (ano)
        *ano = itens.first().ano;
    if (mes)
        *mes = itens.first().mes;
    return true;
}

QString Fila::textoBarra() const
{
    if (itens.isEmpty())
        return QString();
    QString texto = QStringLiteral("🧾 Notas fiscais: %1 de %2 emitida(s)").arg(emitidas).arg(total);
    if (emissor)
        return texto + QStringLiteral(" — enviando...");
    const qint64 agora = agoraMs();
    // Zero means that no future attempt has been found yet.
    qint64 proxima = 0;
    for (const Item& it : itens)
        if (it.proximaTentativa > agora && (proxima == 0 || it.proximaTentativa < proxima))
            proxima = it.proximaTentativa;
    if (proxima > 0)
        texto += QStringLiteral(" — nova tentativa às ") + formatarHora(proxima);
    return texto;
}

int Fila::prazoTentativas()
{
    return Preferencias::loja().value(kChavePrazo, 60).toInt();
}

void Fila::definirPrazoTentativas(int minutos)
{
    Preferencias::loja().setValue(kChavePrazo, minutos);
}

QString Fila::formatarHora(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

void Fila::processar()
{
    // Several posted calls may overlap; this guard keeps a second Emissor from starting.
    if (emissor)
        return;
    if (itens.isEmpty()) {
        certificado.reset();
        return;
    }
    // Nothing can be signed without a private key, so the whole queue is counted as problems and
    // dropped instead of being retried.
    if (!certificado || certificado->chavePem.empty()) {
        comProblema += itens.size();
        itens.clear();
        Q_EMIT mudou();
        Q_EMIT terminou(emitidas, comProblema);
        return;
    }
    const qint64 agora = agoraMs();
    int escolhido = -1;
    qint64 maisCedo = 0;
    // List order decides among due items. The earliest future time is gathered on the way, for use
    // when none is due.
    for (int i = 0; i < itens.size(); ++i) {
        if (itens[i].proximaTentativa <= agora) {
            escolhido = i;
            break;
        }
        if (maisCedo == 0 || itens[i].proximaTentativa < maisCedo)
            maisCedo = itens[i].proximaTentativa;
    }
    if (escolhido < 0) {
        // Waits at least one second: an item due in 200 ms is looked at after 1000 ms.
        timer.start(static_cast<int>(std::max<qint64>(maisCedo - agora, 1000)));
        Q_EMIT mudou();
        return;
    }
    Item& it = itens[escolhido];
    it.status = QStringLiteral("⏳ Enviando...");
    QHash<int, double> valores;
    // A value of zero is left out, so the Emissor uses the month's total.
    if (it.valor > 0.004)
        valores.insert(it.idPaciente, it.valor);
    // Lower bound for finding the note this run emits, with five seconds of slack: a start at
    // 14:00:03 gives 13:59:58. emissorTerminou reads it later.
    inicioEmissao = Relogio::agora().addSecs(-5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    auto* e = new Emissor(certificado, it.ano, it.mes, this);
    emissor = e;
    if (it.competenciaAno > 0 && it.competenciaMes >= 1 && it.competenciaMes <= 12)
        e->definirCompetencia(it.competenciaAno, it.competenciaMes);
    if (it.sessoesEscolhidas)
        e->definirSessoesEscolhidas(it.idPaciente, it.descricao, it.sessoes);
    if (it.substituiId > 0)
        e->definirSubstituicao(it.idPaciente, it.substituiId, it.motivo, it.xMotivo);
    // Copies, because slots and later enqueues can change the list and invalidate the reference
    // while the Emissor works.
    const int id = it.idPaciente;
    const int ano = it.ano;
    const int mes = it.mes;
    connect(e, &Emissor::progresso, this,
        [this, id, ano, mes](int, const QString& situacao, const QString& mensagem) {
            emissorProgresso(id, ano, mes, situacao, mensagem);
        });
    connect(e, &Emissor::terminou, this, [this, e, id, ano, mes](int, int) {
        // The Emissor is still emitting this signal, so its deletion is deferred. The pointer is
        // cleared at once so that processar can go on.
        e->deleteLater();
        emissor = nullptr;
        emissorTerminou(id, ano, mes);
    });
    Q_EMIT mudou();
    e->emitir({ id }, valores);
}

void Fila::emissorProgresso(
    int idPaciente, int ano, int mes, const QString& situacao, const QString& mensagem)
{
    const int i = localizar(idPaciente, ano, mes);
    if (i < 0)
        return;
    Item& it = itens[i];
    // Only the two interim situations change the visible text, and a waiting message is cut to its
    // first line. A final situation is stored for emissorTerminou to act on.
    if (situacao == QLatin1String("enviando"))
        it.status = QStringLiteral("⏳ Enviando...");
    else if (situacao == QLatin1String("aguardando"))
        it.status = QStringLiteral("⏳ ") + mensagem.section(QLatin1Char('\n'), 0, 0);
    else
        it.ultimaSituacao = situacao;
    Q_EMIT mudou();
}

void Fila::emissorTerminou(int idPaciente, int ano, int mes)
{
    const int i = localizar(idPaciente, ano, mes);
    if (i < 0) {
        QTimer::singleShot(0, this, &Fila::processar);
        return;
    }
    const QString competencia = textoCompetencia(ano, mes);
    const QString ambiente = carregarConfig().ambiente;
    QString resultado = itens[i].ultimaSituacao;
    // With no final situation reported, the newest row for this patient, month and environment
    // decides. If the query fails or finds nothing, the result stays empty and counts as a problem
    // below.
    if (resultado.isEmpty()) {
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT situacao, mensagens FROM nfse_notas WHERE id_paciente = ? AND competencia = ? "
            "AND ambiente = ? ORDER BY id DESC LIMIT 1"));
        q.addBindValue(idPaciente);
        q.addBindValue(competencia);
        q.addBindValue(ambiente);
        if (q.exec() && q.next())
            resultado = q.value(0).toString();
    }
    // Cleared so that a retry can't inherit the result of this attempt.
    itens[i].ultimaSituacao.clear();

    const qint64 agora = agoraMs();
    const qint64 espera = esperas().filaNovaTentativaMs;
    if (resultado == QLatin1String("emitida")) {
        ++emitidas;
        itens.removeAt(i);
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT id FROM nfse_notas WHERE id_paciente = ? AND competencia = ? AND ambiente = ? "
            "AND situacao = 'emitida' AND emitida_em >= ? ORDER BY emitida_em DESC, id DESC "
            "LIMIT 1"));
        q.addBindValue(idPaciente);
        q.addBindValue(competencia);
        q.addBindValue(ambiente);
        q.addBindValue(inicioEmissao);
        // Zero when no matching row is found; the note still counts as emitted, but no e-mail is
        // queued.
        const int idNota = q.exec() && q.next() ? q.value(0).toInt() : 0;
        if (idNota > 0) {
            if (entregaEmail)
                entregaEmail(idNota, prazoTentativas());
            else
                FilaEmail::instancia()->enfileirarAutomatico(idNota, prazoTentativas());
        }
    } else if (resultado == QLatin1String("pendente") && agora + espera - 1 < itens[i].prazo) {
        // Reached when the next attempt falls no later than the deadline: with a wait of 300,000
        // ms at time 1,000,000, a deadline of 1,300,000 still qualifies and 1,299,999 does not.
        // Moving the item to the end lets the others go first; its deadline is unchanged.
        Item it = itens.takeAt(i);
        it.proximaTentativa = agora + espera;
        it.status
            = QStringLiteral("⏳ Sefin sem resposta; nova tentativa às ") + formatarHora(it.proximaTentativa);
        itens.append(it);
    } else {
        // Takes rejections, pending items out of time and missing or unknown results.
        ++comProblema;
        itens.removeAt(i);
    }
    Q_EMIT mudou();
    if (itens.isEmpty()) {
        // Released before the signal, so a slot that enqueues again keeps the certificate it
        // passes in.
        certificado.reset();
        Q_EMIT terminou(emitidas, comProblema);
    }
    QTimer::singleShot(esperas().filaEntreItensMs, this, &Fila::processar);
}

} // namespace Nfse
