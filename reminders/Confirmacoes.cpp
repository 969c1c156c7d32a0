#include "reminders/Confirmacoes.h"

#include "app/Relogio.h"
#include "db/LeituraDireta.h"
#include "reminders/ConfirmacoesConferencia.h"

#include <QSqlQuery>
#include <QVariant>

namespace Confirmacoes {
namespace {

const QString kFormatoHora = QStringLiteral("HH'h'mm");

struct Conferencias {
    QDateTime ultima; // the server last answered a page with 200
    QDateTime proxima; // set by the main window
};

Conferencias& conferencias()
{
    static Conferencias c;
    return c;
}

} // namespace

Notificador& Notificador::instancia()
{
    static Notificador n;
    return n;
}

namespace {

// The one rule of a state: the latest answer decides when it is one of the
// two known ones; otherwise a confirmation request makes it "waiting".
int estadoDe(const QString& ultimaResposta, bool pedido)
{
    if (ultimaResposta == QLatin1String("confirmou"))
        return Confirmou;
    if (ultimaResposta == QLatin1String("nao_vai"))
        return NaoVai;
    return pedido ? Aguardando : SemPedido;
}

} // namespace

int estadoDaConsulta(int idPaciente, const QDate& data, const QString& horario)
{
    const QString dia = data.toString(Qt::ISODate);
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT resposta FROM confirmacoes_consulta WHERE id_paciente = ? AND data = ? AND "
                       "horario = ? ORDER BY respondido_em DESC, CAST(confirmacao_id AS INTEGER) DESC "
                       "LIMIT 1"));
    q.addBindValue(idPaciente);
    q.addBindValue(dia);
    q.addBindValue(horario);
    const QString resposta = q.exec() && q.next() ? q.value(0).toString() : QString();
    QSqlQuery p;
    p.prepare(
        QStringLiteral("SELECT 1 FROM avisos_lembrete WHERE id_paciente = ? AND data = ? AND horario = ? "
                       "AND com_confirmacao = 1 LIMIT 1"));
    p.addBindValue(idPaciente);
    p.addBindValue(dia);
    p.addBindValue(horario);
    return estadoDe(resposta, p.exec() && p.next());
}

EstadosDoPeriodo::EstadosDoPeriodo(const QDate& de, const QDate& ate)
{
    const QString inicio = de.toString(Qt::ISODate);
    const QString fim = ate.toString(Qt::ISODate);
    // Each appointment keeps its latest answer: the latest time, then the
    // largest numeric id, as estadoDaConsulta orders them (kept here rather
    // than sorting every row of the period).
    DbLocal::LeituraDireta q("SELECT id_paciente, data, horario, resposta, respondido_em, "
                             "CAST(confirmacao_id AS INTEGER) FROM confirmacoes_consulta WHERE data BETWEEN ? AND ?");
    q.ligar(inicio).ligar(fim);
    while (q.proxima()) {
        Registro& r = m_consultas[{ q.inteiro(0), q.texto(1), q.texto(2) }];
        const QString respondidoEm = q.texto(4);
        const qint64 id = q.inteiroLongo(5);
        const int ordem = r.temResposta ? respondidoEm.compare(r.respondidoEm) : 1;
        if (ordem > 0 || (ordem == 0 && id >= r.idResposta)) {
            r.temResposta = true;
            r.ultimaResposta = q.texto(3);
            r.respondidoEm = respondidoEm;
            r.idResposta = id;
        }
    }
    DbLocal::LeituraDireta p("SELECT id_paciente, data, horario FROM avisos_lembrete "
                             "WHERE data BETWEEN ? AND ? AND com_confirmacao = 1");
    p.ligar(inicio).ligar(fim);
    while (p.proxima())
        m_consultas[{ p.inteiro(0), p.texto(1), p.texto(2) }].pedido = true;
}

int EstadosDoPeriodo::estado(int idPaciente, const QString& dia, const QString& horario) const
{
    const auto achada = m_consultas.constFind({ idPaciente, dia, horario });
    if (achada == m_consultas.cend())
        return estadoDe(QString(), false);
    return estadoDe(achada->ultimaResposta, achada->pedido);
}

size_t qHash(const EstadosDoPeriodo::Consulta& c, size_t seed)
{
    return qHashMulti(seed, c.idPaciente, c.dia, c.horario);
}

QString rotuloEstado(int estado)
{
    switch (estado) {
    case Aguardando:
        return QStringLiteral("⏳ Aguardando");
    case Confirmou:
        return QStringLiteral("✅ Confirmou");
    case NaoVai:
        return QStringLiteral("❌ Não vai");
    default:
        return QStringLiteral("-");
    }
}

QString textoConferencia()
{
    const Conferencias& c = conferencias();
    QString texto = c.ultima.isValid()
        ? QStringLiteral("Última conferência: ") + c.ultima.toString(kFormatoHora)
        : QStringLiteral("Ainda não houve conferência desde que o Orvela foi aberto");
    if (c.proxima.isValid() && c.proxima > Relogio::agora())
        texto += QStringLiteral(" · Próxima: ") + c.proxima.toString(kFormatoHora);
    return texto;
}

void definirProximaConferencia(const QDateTime& quando)
{
    conferencias().proxima = quando;
}

void esquecerConferencias()
{
    conferencias() = Conferencias();
}

namespace detalhe {

void anotarConferencia()
{
    conferencias().ultima = Relogio::agora();
}

} // namespace detalhe

} // namespace Confirmacoes
