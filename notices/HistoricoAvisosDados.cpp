/*
 * Turns the log of sent notices into the rows of a history and of a failure list, and keeps the
 * delivery states the server reports. Stored date texts go through ChavesDeMomento, which checks
 * their frame and converts them to instants with offsets cached by day. The history passes its
 * rows to a callback, while the failure list walks back from the newest row so that a later good
 * send hides earlier failures. For the states, avisosEmAberto picks the ids to ask about,
 * caminhoSituacao builds the request path and gravarSituacoes stores the answer, which both
 * readers join to the log.
 */
#include "notices/HistoricoAvisosDados.h"

#include "db/LeituraDireta.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace HistoricoAvisosDados {
namespace {

// Fixed width with the largest unit first, so comparing two such texts also compares their times.
// The date limits in the queries below rely on that.
const QString kFormatoBanco = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The code of the character at `i` of a text: a UTF-16 unit, or a byte as
// stored. A frame of ASCII digits and signs reads the same either way, and
// any other character fails it in both.
int codigo(const QString& texto, int i)
{
    return texto.at(i).unicode();
}

int codigo(QByteArrayView texto, int i)
{
    // Without the cast a byte above 127 could come out negative where char is signed.
    return uchar(texto.at(i));
}

// The number made of texto[pos, pos + n), or -1 when a character is not a digit.
template <typename Texto> int digitos(const Texto& texto, int pos, int n)
{
    // The range is not checked here: the caller must know that pos + n lies within the text, as
    // partes does by testing the length first.
    int v = 0;
    for (int i = pos; i < pos + n; ++i) {
        const int c = codigo(texto, i);
        if (c < '0' || c > '9')
            return -1;
        // "2024" grows as 2, 20, 202, 2024. With at most four digits asked for, the number cannot
        // overflow.
        v = v * 10 + (c - '0');
    }
    return v;
}

// Checks the frame "yyyy-MM-dd HH:mm:ss" and gives its six numbers.
template <typename Texto> bool partes(const Texto& t, int* p)
{
    // The length has to be tested first, because the character reads that follow do not check
    // their index.
    if (t.size() != 19 || codigo(t, 4) != '-' || codigo(t, 7) != '-' || codigo(t, 10) != ' '
        || codigo(t, 13) != ':' || codigo(t, 16) != ':')
        return false;
    // Start and length of year, month, day, hour, minute and second.
    static const int kPos[6][2] = { { 0, 4 }, { 5, 2 }, { 8, 2 }, { 11, 2 }, { 14, 2 }, { 17, 2 } };
    for (int i = 0; i < 6; ++i)
        if ((p[i] = digitos(t, kPos[i][0], kPos[i][1])) < 0)
            return false;
    // Digits in the right places are not enough: "2024-02-30 10:00:00" passes the frame and is
    // refused here.
    return QDate::isValid(p[0], p[1], p[2]) && QTime::isValid(p[3], p[4], p[5]);
}

// "dd/MM/yyyy HH:mm" of a text that partes read.
template <typename Texto> QString mostrado(const Texto& t)
{
    // For each place of the result, the index of the source character, or -1 to take the sign from
    // kSinal. "2024-03-09 14:05:00" becomes "09/03/2024 14:05"; its colon is copied from the
    // source.
    static const int kDe[16] = { 8, 9, -1, 5, 6, -1, 0, 1, 2, 3, -1, 11, 12, 13, 14, 15 };
    static const char kSinal[16] = { 0, 0, '/', 0, 0, '/', 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0 };
    // Left unfilled because the loop writes all 16 places.
    QString s(16, Qt::Uninitialized);
    QChar* d = s.data();
    for (int i = 0; i < 16; ++i)
        d[i] = QChar(char16_t(kDe[i] < 0 ? kSinal[i] : codigo(t, kDe[i])));
    return s;
}

QString texto(const QSqlQuery& q, int coluna)
{
    return q.value(coluna).toString();
}

// The texts of a column that holds a few values over and over (a kind, a
// channel, a delivery state): each value is made into a string once and that
// string handed out again, instead of one string made and freed per row.
class TextosRepetidos {
public:
    QString texto(QByteArrayView bytes)
    {
        // A linear search is enough for so few values, and comparing bytes avoids decoding the
        // text again.
        for (const Visto& v : m_vistos)
            if (v.bytes == bytes)
                return v.texto;
        QString texto = QString::fromUtf8(bytes);
        // Past 16 distinct values the text is still returned, just not remembered, which bounds
        // the search. The bytes are copied because the view belongs to the caller's row.
        if (m_vistos.size() < kMaximo)
            m_vistos.append({ bytes.toByteArray(), texto });
        return texto;
    }

private:
    static constexpr int kMaximo = 16;
    struct Visto {
        QByteArray bytes;
        QString texto;
    };
    QVarLengthArray<Visto, kMaximo> m_vistos;
};

const QString kTextoNaoEntregue
    = QStringLiteral("O WhatsApp não confirmou a entrega (celular desligado, sem WhatsApp ou bloqueio?).");

// What makes two log rows the same notice: a later send that did not fail
// resolves the earlier failures of it.
QString chaveReenvio(const LinhaFalha& l, qint64 idLog)
{
    // The log id makes a key no other row shares, so such a failure is neither resolved nor
    // merged. It serves invoices and reminders without an appointment date.
    const QString linha = QStringLiteral("linha-") + QString::number(idLog);
    QString referencia;
    if (l.tipo == QLatin1String("lembrete"))
        referencia = l.data.isValid()
            ? l.data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + l.horario
            : linha;
    else if (l.tipo == QLatin1String("valor_mes"))
        referencia = l.competencia;
    else if (l.tipo == QLatin1String("nota_fiscal"))
        referencia = linha;
    // An overdue notice shares the key of a charge, so a later good send of either resolves the
    // other. Neither has a reference: for patient 7 by e-mail both give "cobranca|7|email|".
    const QString tipo = l.tipo == QLatin1String("inadimplencia") ? QStringLiteral("cobranca") : l.tipo;
    return tipo + QLatin1Char('|') + QString::number(l.idPaciente) + QLatin1Char('|') + l.canal
        + QLatin1Char('|') + referencia;
}

// Sets podeReenviar and the reason shown for it. Reasons that will not pass come first, and
// waiting for WhatsApp is given just when nothing else stands in the way.
void julgar(LinhaFalha& l, const QDateTime& agora, bool whatsAppDisponivel)
{
    l.podeReenviar = false;
    if (l.tipo == QLatin1String("nota_fiscal")) {
        l.motivo = QStringLiteral("A nota fiscal é reenviada pela tela da Nota Fiscal.");
        return;
    }
    if (l.tipo == QLatin1String("lembrete")) {
        if (!l.data.isValid()) {
            l.motivo = QStringLiteral("Aviso antigo, sem a data da consulta: não dá para reenviar.");
            return;
        }
        QTime hora = QTime::fromString(l.horario, QStringLiteral("HH'h'mm"));
        // An unreadable time counts as midnight, so the appointment is past for the whole of its
        // day.
        if (!hora.isValid())
            hora = QTime(0, 0);
        // Built in local time while `agora` arrives in UTC; QDateTime compares the instants, so
        // the two can be mixed.
        const QDateTime consulta(l.data, hora);
        if (!consulta.isValid() || consulta <= agora) {
            l.motivo = QStringLiteral("A consulta já passou.");
            return;
        }
    }
    if (l.canal == QLatin1String("whatsapp") && !whatsAppDisponivel) {
        l.motivo = QStringLiteral("Esperando o WhatsApp voltar.");
        return;
    }
    l.podeReenviar = true;
    l.motivo = QStringLiteral("Pode reenviar.");
}

} // namespace

ChavesDeMomento::ChavesDeMomento()
    : m_fuso(QTimeZone::systemTimeZone())
{
}

// Gives the offset of a local day, computed once. Rows come in date order, so the last day answers
// most calls without a search in the map.
ChavesDeMomento::Dia ChavesDeMomento::dia(const QDate& d)
{
    const qint64 juliano = d.toJulianDay();
    // Zero stands for "no last day yet" and is never answered from here.
    if (juliano == m_ultimoDia && m_ultimoDia != 0)
        return m_ultimo;
    auto achado = m_dias.constFind(juliano);
    if (achado == m_dias.constEnd()) {
        Dia novo;
        if (m_fuso.isValid()) {
            // A day's local hours lie within 14 hours of its UTC hours: with
            // no change of offset from the day before to the day after, one
            // offset holds for every local time of the day.
            const QDateTime antes(d.addDays(-1), QTime(0, 0), Qt::UTC);
            const QDateTime depois(d.addDays(2), QTime(0, 0), Qt::UTC);
            novo.fixo = !m_fuso.hasTransitions() || m_fuso.transitions(antes, depois).isEmpty();
            // Taken at noon UTC and used just when the day is fixed; chave and momento ignore it
            // otherwise.
            novo.deslocamento = m_fuso.offsetFromUtc(QDateTime(d, QTime(12, 0), Qt::UTC));
        }
        achado = m_dias.insert(juliano, novo);
    }
    m_ultimoDia = juliano;
    m_ultimo = *achado;
    return m_ultimo;
}

// Milliseconds since 1970 in UTC for a local date and time: plain arithmetic on a day with one
// offset, QDateTime on the others.
qint64 ChavesDeMomento::chave(const QDate& d, const QTime& hora)
{
    const Dia de = dia(d);
    if (!de.fixo) {
        // Near a change of offset one value cannot serve the whole day, so Qt resolves each time,
        // and a time it finds invalid has no key.
        const QDateTime local(d, hora);
        return local.isValid() ? local.toMSecsSinceEpoch() : kSemMomento;
    }
    constexpr qint64 kDiaMs = 86400000;
    static const qint64 epoca = QDate(1970, 1, 1).toJulianDay();
    // The offset is subtracted to go from local time to UTC. For 1970-01-02 00:00 at three hours
    // behind UTC: 86400000 + 0 + 10800000 = 97200000, which is 03:00 UTC of that day.
    return (d.toJulianDay() - epoca) * kDiaMs + hora.msecsSinceStartOfDay() - qint64(de.deslocamento) * 1000;
}

qint64 ChavesDeMomento::chave(const QString& texto)
{
    return chave(texto, nullptr);
}

qint64 ChavesDeMomento::chave(const QString& texto, QString* textoMostrado)
{
    return lerChave(texto, textoMostrado);
}

qint64 ChavesDeMomento::chave(QByteArrayView texto, QString* textoMostrado)
{
    return lerChave(texto, textoMostrado);
}

// Shared by the string and the byte versions, so both accept exactly the same texts.
template <typename Texto> qint64 ChavesDeMomento::lerChave(const Texto& texto, QString* textoMostrado)
{
    int p[6];
    const bool lido = partes(texto, p);
    // Written even when the text is not readable: lerHistorico reuses one row, which would
    // otherwise keep the date of the row before.
    if (textoMostrado)
        *textoMostrado = lido ? mostrado(texto) : QString();
    if (!lido)
        return kSemMomento;
    return chave(QDate(p[0], p[1], p[2]), QTime(p[3], p[4], p[5]));
}

// The date and time are taken as they read and treated as local, so the moment must be given in
// the system's zone.
qint64 ChavesDeMomento::chave(const QDateTime& momento)
{
    return momento.isValid() ? chave(momento.date(), momento.time()) : kSemMomento;
}

QDateTime ChavesDeMomento::momento(const QString& texto)
{
    int p[6];
    if (!partes(texto, p))
        return QDateTime();
    const QDate d(p[0], p[1], p[2]);
    const QTime hora(p[3], p[4], p[5]);
    const Dia de = dia(d);
    // On a fixed day the result carries its offset, which spares a zone lookup when it is
    // compared. Its date and time still read as local.
    return de.fixo ? QDateTime(d, hora, Qt::OffsetFromUTC, de.deslocamento) : QDateTime(d, hora);
}

QString rotuloTipo(const QString& tipo)
{
    if (tipo == QLatin1String("nota_fiscal"))
        return QStringLiteral("Nota fiscal");
    if (tipo == QLatin1String("valor_mes"))
        return QStringLiteral("Valor do mês");
    if (tipo == QLatin1String("inadimplencia"))
        return QStringLiteral("Atraso");
    if (tipo == QLatin1String("lembrete"))
        return QStringLiteral("Lembrete");
    if (tipo == QLatin1String("cobranca"))
        return QStringLiteral("Cobrança");
    // A kind without a label is shown as stored, so a new one stays visible.
    return tipo;
}

QString rotuloCanal(const QString& canal)
{
    if (canal == QLatin1String("email"))
        return QStringLiteral("E-mail");
    if (canal == QLatin1String("whatsapp"))
        return QStringLiteral("WhatsApp");
    return canal;
}

QString textoDataHora(const QString& t)
{
    int p[6];
    return partes(t, p) ? mostrado(t) : QString();
}

Desfecho desfecho(const QString& situacao, bool sucesso, const QString& mensagem, const QString& detalhe)
{
    static const QString kFalhou = QStringLiteral("❌ Falhou");
    static const QString kEnviado = QStringLiteral("✅ Enviado");
    static const QString kLido = QStringLiteral("✅ Lido");
    static const QString kEntregue = QStringLiteral("✅ Entregue");
    static const QString kDoServidor = QStringLiteral("Situação informada pelo servidor");
    static const QString kDoEnvio = QStringLiteral("Situação do envio");
    Desfecho d;
    // The server's state outranks the result of the send, which decides just when there is no
    // state. With "aceito" and sucesso false the row is still good and reads "Enviado".
    d.ok = situacao != QLatin1String("falhou") && (!situacao.isEmpty() || sucesso);
    if (!d.ok)
        d.status = kFalhou;
    else if (situacao == QLatin1String("lido"))
        d.status = kLido;
    else if (situacao == QLatin1String("entregue"))
        d.status = kEntregue;
    else
        d.status = kEnviado;
    d.dica = situacao.isEmpty() ? kDoEnvio : kDoServidor;
    // The server's message is preferred to the log's own detail, and a good row carries no detail.
    if (!d.ok)
        d.detalhe = mensagem.isEmpty() ? detalhe : mensagem;
    return d;
}

// Sorts a send into failed, not delivered or neither. The failure test is the exact opposite of
// `ok` in desfecho, and the two must change together.
Classe classificar(const QString& situacao, bool sucesso, const QString& canal, const QDateTime& enviadoEm,
    const QDateTime& agora)
{
    if (situacao == QLatin1String("falhou") || (situacao.isEmpty() && !sucesso))
        return Classe::Falhou;
    // More than 86399 whole seconds means 24 hours or more. Until then an unconfirmed WhatsApp
    // send is in neither class, and so is one whose time could not be read.
    if (canal == QLatin1String("whatsapp") && situacao != QLatin1String("entregue")
        && situacao != QLatin1String("lido") && enviadoEm.isValid() && enviadoEm.secsTo(agora) > 86399)
        return Classe::NaoEntregue;
    return Classe::Nenhuma;
}

// The callback gets a reference to one row that is overwritten on each turn, so it must copy what
// it keeps. On false it may already have received some rows.
bool lerHistorico(int idPaciente, const std::function<void(const LinhaHistorico&)>& linha)
{
    // The test for an empty id keeps rows without one from joining a stored state; their state
    // columns come back null.
    QByteArray sql
        = "SELECT l.data_hora, l.nome_paciente, l.tipo, l.canal, l.sucesso, l.detalhe, l.aviso_id, "
          "s.situacao, s.mensagem FROM avisos_log l LEFT JOIN avisos_situacao s ON s.aviso_id = "
          "l.aviso_id AND l.aviso_id != ''";
    if (idPaciente >= 1)
        sql += " WHERE l.id_paciente = ?";
    sql += " ORDER BY l.data_hora DESC";
    // The whole log may be tens of thousands of rows: its stored text is read
    // as it is, with no value made for each column on the way.
    DbLocal::LeituraDireta q(sql);
    // Must follow the same condition as the WHERE above, so that a value is bound exactly when its
    // placeholder exists.
    if (idPaciente >= 1)
        q.ligar(idPaciente);
    TextosRepetidos tipos;
    TextosRepetidos canais;
    TextosRepetidos situacoes;
    ChavesDeMomento momentos;
    LinhaHistorico l;
    while (q.proxima()) {
        l.momento = momentos.chave(q.bytes(0), &l.quando);
        l.nomePaciente = q.texto(1);
        l.tipo = tipos.texto(q.bytes(2));
        l.canal = canais.texto(q.bytes(3));
        l.sucesso = q.inteiro(4) == 1;
        l.detalhe = q.texto(5);
        l.avisoId = q.texto(6);
        l.situacao = situacoes.texto(q.bytes(7));
        l.mensagem = q.texto(8);
        linha(l);
    }
    // The loop also ends when a read fails, so the end of the data and an error are told apart
    // here.
    if (!q.ok())
        qWarning().noquote() << "[HistoricoAvisos] histórico:" << q.erro();
    return q.ok();
}

QList<LinhaFalha> listarFalhas(int idPaciente, const QDateTime& agora, bool whatsAppDisponivel)
{
    QByteArray sql = "SELECT l.id, l.data_hora, l.nome_paciente, l.tipo, l.canal, l.sucesso, l.detalhe, "
                     "l.aviso_id, s.situacao, s.mensagem, l.id_paciente, r.tipo_reenvio, r.data_consulta, "
                     "r.horario, r.competencia FROM avisos_log l LEFT JOIN avisos_situacao s ON "
                     "s.aviso_id = l.aviso_id AND l.aviso_id != '' LEFT JOIN avisos_log_ref r ON r.id_log "
                     "= l.id WHERE l.data_hora >= ?";
    if (idPaciente >= 1)
        sql += " AND l.id_paciente = ?";
    // Newest first is what the loop relies on. The id settles sends of the same second, taking the
    // higher one as the later.
    sql += " ORDER BY l.data_hora DESC, l.id DESC";
    // A month of a busy practice's sends, read as stored with no value made
    // per column.
    DbLocal::LeituraDireta q(sql);
    q.ligar(agora.addDays(-30).toString(kFormatoBanco));
    if (idPaciente >= 1)
        q.ligar(idPaciente);
    QList<LinhaFalha> lista;
    // Keys that already had a good send, and below it keys already listed. As the rows run
    // backwards, both speak of later sends than the current row.
    QSet<QString> resolvidas;
    QSet<QString> listadas;
    // Each row is compared with the same instant, converted once.
    const QDateTime agoraUtc = agora.toUTC();
    ChavesDeMomento momentos;
    while (q.proxima()) {
        const qint64 idLog = q.inteiroLongo(0);
        LinhaFalha l;
        l.dataHora = momentos.momento(q.texto(1));
        l.nomePaciente = q.texto(2);
        l.tipo = q.texto(3);
        l.canal = q.texto(4);
        const bool sucesso = q.inteiro(5) == 1;
        l.detalhe = q.texto(6);
        l.avisoId = q.texto(7);
        l.situacao = q.texto(8);
        const QString mensagem = q.texto(9);
        // What the server said about the delivery replaces the detail logged at the time of the
        // send.
        if (!mensagem.isEmpty())
            l.detalhe = mensagem;
        l.idPaciente = q.inteiro(10);
        l.tipoReenvio = q.texto(11);
        // Rows without a reference, or with an empty kind in it, are resent under the kind they
        // were logged with.
        if (l.tipoReenvio.isEmpty())
            l.tipoReenvio = l.tipo;
        l.data = QDate::fromString(q.texto(12), QStringLiteral("yyyy-MM-dd"));
        l.horario = q.texto(13);
        l.competencia = q.texto(14);
        // Without a stored month it is taken as the one before the send: a notice of 2024-01-05
        // gets "2023-12". This has to happen before the key is made, since the month is part of
        // it.
        if (l.tipo == QLatin1String("valor_mes") && l.competencia.isEmpty() && l.dataHora.isValid())
            l.competencia = l.dataHora.date().addMonths(-1).toString(QStringLiteral("yyyy-MM"));

        const Classe classe = classificar(l.situacao, sucesso, l.canal, l.dataHora, agoraUtc);
        const QString chave = chaveReenvio(l, idLog);
        // Failed at 10:00 and sent at 11:00: the 11:00 row comes first and marks the key, so the
        // 10:00 row is skipped. A new failure at 12:00 would come before both and be listed.
        if (classe == Classe::Nenhuma) {
            resolvidas.insert(chave);
            continue;
        }
        // Repeated failures of one notice show once, as the newest of them.
        if (resolvidas.contains(chave) || listadas.contains(chave))
            continue;
        listadas.insert(chave);
        l.falhou = classe == Classe::Falhou;
        if (!l.falhou && l.detalhe.isEmpty())
            l.detalhe = kTextoNaoEntregue;
        julgar(l, agoraUtc, whatsAppDisponivel);
        lista.append(std::move(l));
    }
    if (!q.ok()) {
        qWarning().noquote() << "[HistoricoAvisos] falhas:" << q.erro();
        // A read that broke off gives an empty list, not a partial one. The caller sees the same
        // as when there are no failures, and the log has the reason.
        lista.clear();
    }
    return lista;
}

// Ids from the last seven days whose state can still change, at most 100 a call. Read and failed
// are final, and so is "aceito" for e-mail; "entregue" stays open because it may become read. An
// error gives an empty list.
QStringList avisosEmAberto(const QDateTime& agora)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT DISTINCT l.aviso_id FROM avisos_log l LEFT JOIN avisos_situacao s ON "
                             "s.aviso_id = l.aviso_id WHERE l.aviso_id != '' AND l.data_hora >= ? AND "
                             "(s.situacao IS NULL OR (s.situacao NOT IN ('lido', 'falhou')      AND NOT "
                             "(s.situacao = 'aceito' AND l.canal = 'email'))) LIMIT 100"));
    q.addBindValue(agora.addDays(-7).toString(kFormatoBanco));
    QStringList ids;
    if (!q.exec()) {
        qWarning().noquote() << "[HistoricoAvisos] avisos em aberto:" << q.lastError().text();
        return ids;
    }
    while (q.next())
        ids << texto(q, 0);
    return ids;
}

QString caminhoSituacao(const QStringList& ids)
{
    QStringList partes;
    partes.reserve(ids.size());
    // Encoding each id before joining keeps the commas as separators: an id "a,b" goes out as
    // "a%2Cb".
    for (const QString& id : ids)
        partes << QString::fromLatin1(QUrl::toPercentEncoding(id));
    return QStringLiteral("/v1/avisos/situacao?ids=") + partes.join(QLatin1Char(','));
}

// Stores the states of one answer and returns true when at least one row was written, so the
// caller can tell whether anything changed.
bool gravarSituacoes(const QJsonObject& corpo, const QStringList& perguntados)
{
    const QSet<QString> esperados(perguntados.cbegin(), perguntados.cend());
    bool mudou = false;
    // A body without this array, or with something else in its place, gives no turns and the
    // result false.
    for (const QJsonValue& v : corpo.value(QLatin1String("avisos")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QLatin1String("aviso_id")).toString();
        const QString situacao = o.value(QLatin1String("situacao")).toString();
        const QString mensagem = o.value(QLatin1String("mensagem")).toString();
        // Ids that were not asked about are ignored, as are entries without an id or a state.
        if (id.isEmpty() || situacao.isEmpty() || !esperados.contains(id))
            continue;
        QSqlQuery atual;
        atual.prepare(QStringLiteral("SELECT situacao, mensagem FROM avisos_situacao WHERE aviso_id = ?"));
        atual.addBindValue(id);
        // The same state and message are not written again, even if atualizado_em differs, so a
        // repeated answer does not count as a change. When this read fails the write below goes
        // ahead.
        if (atual.exec() && atual.next() && texto(atual, 0) == situacao && texto(atual, 1) == mensagem)
            continue;
        QSqlQuery gravar;
        // One statement both inserts and updates. It needs aviso_id to be unique in the table, or
        // SQLite refuses the conflict clause.
        gravar.prepare(QStringLiteral(
            "INSERT INTO avisos_situacao (aviso_id, situacao, mensagem, atualizado_em) VALUES (?, ?, ?, ?) "
            "ON "
            "CONFLICT(aviso_id) DO UPDATE SET situacao = excluded.situacao, mensagem = excluded.mensagem, "
            "atualizado_em = excluded.atualizado_em"));
        gravar.addBindValue(id);
        gravar.addBindValue(situacao);
        gravar.addBindValue(mensagem);
        gravar.addBindValue(o.value(QLatin1String("atualizado_em")).toString());
        // A failed write is logged and the remaining entries are still tried.
        if (gravar.exec())
            mudou = true;
        else
            qWarning().noquote() << "[HistoricoAvisos] gravar situação:" << gravar.lastError().text();
    }
    return mudou;
}

} // namespace HistoricoAvisosDados
