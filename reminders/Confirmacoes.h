#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The patients' answers to the confirmation requests. They reach the maker's
// server, not this program: the sync brings them home page by page into
// `confirmacoes_consulta`, keeping its cursor in the registration row, and the
// screens ask here what state an appointment is in.
namespace Confirmacoes {

// The confirmation state of one appointment.
enum Estado {
    SemPedido = 0, // no confirmation was asked
    Aguardando = 1, // asked, and no answer counts yet
    Confirmou = 2, // the latest answer is "confirmou"
    NaoVai = 3, // the latest answer is "nao_vai"
};

// Tells the screens that answers were stored (`atualizadas`: states may have
// changed) and that a sync ended with every page answered (`conferidas`).
class Notificador : public QObject {
    Q_OBJECT
public:
    static Notificador& instancia();

Q_SIGNALS:
    void atualizadas();
    void conferidas();

private:
    Notificador() = default;
};

// Starts one sync and returns at once. Nothing happens without a manager or a
// server token, on a consult-only computer, or when the badge's answer is no.
// A page's answers and the cursor after it are stored together: when the
// database refuses an answer the cursor stays and the page comes again at
// the next sync. A page that fails (any status but 200, no reply, a body too
// large) ends the sync quietly; the next one starts from the stored cursor.
void sincronizar(QNetworkAccessManager* manager);

// The state of the appointment of `idPaciente` on `data` at `horario` (agenda
// form): the latest answer first (latest `respondido_em`, then the larger
// numeric id), then whether a reminder asked for confirmation. Never fails:
// what cannot be read counts as no answer, no request.
int estadoDaConsulta(int idPaciente, const QDate& data, const QString& horario);

// The same states for every appointment from `de` to `ate`, read with two
// queries for the whole period, for readers that go through many days (the
// phone agenda copy). `estado` answers exactly what estadoDaConsulta would,
// for the date written "yyyy-MM-dd" as the tables keep it.
class EstadosDoPeriodo {
public:
    EstadosDoPeriodo(const QDate& de, const QDate& ate);
    int estado(int idPaciente, const QString& dia, const QString& horario) const;

    // An appointment as the tables name it, its date as days from `de`.
    struct Consulta {
        int idPaciente = 0;
        int dia = 0;
        QString horario;
        bool operator==(const Consulta& outra) const
        {
            return idPaciente == outra.idPaciente && dia == outra.dia && horario == outra.horario;
        }
    };

private:
    struct Registro {
        QString ultimaResposta;
        QString respondidoEm; // of the latest answer
        qint64 idResposta = 0; // its numeric id
        bool temResposta = false;
        bool pedido = false; // a reminder asked for confirmation
    };
    QDate m_de;
    QHash<Consulta, Registro> m_consultas;
};

size_t qHash(const EstadosDoPeriodo::Consulta& c, size_t seed = 0);

// "-", "⏳ Aguardando", "✅ Confirmou", "❌ Não vai" ("-" for any other value).
QString rotuloEstado(int estado);

// When this run last heard from the server and, when it lies ahead, when it
// will ask next: "Última conferência: 14h05 · Próxima: 14h10".
QString textoConferencia();

// The time of the next sync, for textoConferencia.
void definirProximaConferencia(const QDateTime& quando);

// For tests: forgets both conference times, as at the program's start.
void esquecerConferencias();

// Answers of a full page; a full page asks for the next one.
constexpr int kRespostasPorPagina = 500;
// Pages read by one sync at most; the rest waits for the next sync.
constexpr int kMaxPaginas = 10;

} // namespace Confirmacoes
