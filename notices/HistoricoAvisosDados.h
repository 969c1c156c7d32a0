#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <limits>

// What the reminder history page reads and writes: the log of every send
// attempt with the delivery state the server last reported for it, the list
// of notices that failed or did not arrive, and the delivery states asked of
// the server (kept in avisos_situacao, which nothing else writes). Everything
// runs on the default connection; a query that cannot run yields no rows.
namespace HistoricoAvisosDados {

// A log date-time "yyyy-MM-dd HH:mm:ss" (local time) as "dd/MM/yyyy HH:mm";
// empty when the text is not exactly in that form or names no day and time.
QString textoDataHora(const QString& texto);

// The sort keys of the log's date-times for one showing of the page, with the
// system time zone read once: a key orders as the moment the local text
// names (milliseconds since the epoch, as a local QDateTime gives them), and
// a text that names no moment (unreadable, or inside a daylight-saving gap)
// keys below every other. Only the days around a change of offset are left
// to the C library, text by text, as a local QDateTime does.
class ChavesDeMomento {
public:
    ChavesDeMomento();
    // The key of a stored "yyyy-MM-dd HH:mm:ss" text.
    qint64 chave(const QString& texto);
    // The same key, and, when `textoMostrado` is not null, the text as
    // textoDataHora shows it, from one reading; of the text as stored, too.
    qint64 chave(const QString& texto, QString* textoMostrado);
    qint64 chave(QByteArrayView texto, QString* textoMostrado);
    // The key of a date-time read by `momento` (invalid keys lowest).
    qint64 chave(const QDateTime& momento);
    // The moment a stored text names, its date and time those of the text:
    // invalid when the text is not exactly in that form or names no real
    // moment (a daylight-saving gap).
    QDateTime momento(const QString& texto);

    static constexpr qint64 kSemMomento = std::numeric_limits<qint64>::min();

private:
    qint64 chave(const QDate& dia, const QTime& hora);
    template <typename Texto> qint64 lerChave(const Texto& texto, QString* textoMostrado);

    // A day's offset from UTC in seconds, or none when the offset changes
    // within a day of it.
    struct Dia {
        bool fixo = false;
        int deslocamento = 0;
    };
    Dia dia(const QDate& d);

    QTimeZone m_fuso;
    QHash<qint64, Dia> m_dias;
    qint64 m_ultimoDia = 0;
    Dia m_ultimo;
};

// The label of a notice kind ("Lembrete", "Cobrança"...); an unknown kind as it is.
QString rotuloTipo(const QString& tipo);
// "E-mail" and "WhatsApp"; any other channel as stored.
QString rotuloCanal(const QString& canal);

// How a row of the full history shows.
struct Desfecho {
    bool ok = false; // the send went well
    QString status; // "✅ Lido", "❌ Falhou"...
    QString dica; // the status cell's tool tip
    QString detalhe; // empty when ok
};
Desfecho desfecho(const QString& situacao, bool sucesso, const QString& mensagem, const QString& detalhe);

// Where a row stands in the failures list.
enum class Classe { Nenhuma, Falhou, NaoEntregue };
// Failed: the state "falhou", or no state and a post that did not succeed.
// Not delivered: a WhatsApp notice neither failed, delivered nor read, sent
// at a readable moment 24 hours or more before `agora`.
Classe classificar(const QString& situacao, bool sucesso, const QString& canal, const QDateTime& enviadoEm,
    const QDateTime& agora);

// One row of the full history, as the log and the stored state give it.
struct LinhaHistorico {
    QString quando; // the date-time as textoDataHora shows it
    qint64 momento = ChavesDeMomento::kSemMomento; // its key, as ChavesDeMomento gives it
    QString nomePaciente;
    QString tipo;
    QString canal;
    bool sucesso = false;
    QString detalhe;
    QString avisoId;
    QString situacao;
    QString mensagem;
};

// The whole log, or one patient's when `idPaciente` is 1 or more, newest
// first, each row handed to `linha` as it is read: a long log is tens of
// thousands of rows, on their way to a table's cells. False when the log
// could not be read whole (what was handed out is then no history).
bool lerHistorico(int idPaciente, const std::function<void(const LinhaHistorico&)>& linha);

// One entry of the failures list.
struct LinhaFalha {
    QDateTime dataHora;
    QString nomePaciente;
    QString tipo; // as logged
    QString canal;
    QString situacao;
    QString avisoId;
    QString detalhe; // the server's text when it gave one
    int idPaciente = 0;
    QString tipoReenvio; // the kind handed to a resend
    QDate data; // the appointment's; invalid when the log has none
    QString horario; // "HH'h'mm"
    QString competencia; // "yyyy-MM"
    bool falhou = false; // false: a WhatsApp notice not delivered in 24 hours
    bool podeReenviar = false;
    QString motivo; // why it can or cannot be resent
};
// The notices of the 30 days before `agora` (all patients when `idPaciente`
// is below 1) that failed or were not delivered, each notice once with its
// newest failure and none that a later send resolved. `whatsAppDisponivel`
// says whether the relay's WhatsApp line is up.
QList<LinhaFalha> listarFalhas(int idPaciente, const QDateTime& agora, bool whatsAppDisponivel);

// The notice numbers logged in the 7 days before `agora` whose state is
// missing or not final; at most 100.
QStringList avisosEmAberto(const QDateTime& agora);
// The state request's path for `ids`, each percent-encoded as a query value.
QString caminhoSituacao(const QStringList& ids);
// Stores the states of a reply about `perguntados`; a notice that was not
// asked about, or a state without number or value, is left out, and a state
// and text already stored are not written again. True when anything was
// written.
bool gravarSituacoes(const QJsonObject& corpo, const QStringList& perguntados);

} // namespace HistoricoAvisosDados
