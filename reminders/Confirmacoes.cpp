#include "reminders/Confirmacoes.h"

#include "app/Relogio.h"
#include "db/LeituraDireta.h"
#include "reminders/ConfirmacoesConferencia.h"

#include <QSqlQuery>
#include <QStringView>
#include <QVariant>

#include <climits>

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

namespace {

char16_t unidade(QChar c)
{
    return c.unicode();
}

char16_t unidade(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// Days from `de` to the date `texto` names when it is written exactly as
// "yyyy-MM-dd" (the only text of a date the tables match); -1 otherwise.
// `texto` is a QStringView or the stored UTF-8 bytes, which give the same.
template <typename Texto> int diasDesde(const QDate& de, Texto texto)
{
    if (texto.size() != 10 || unidade(texto[4]) != u'-' || unidade(texto[7]) != u'-')
        return -1;
    const auto numero = [texto](int de, int n) {
        int v = 0;
        for (int i = de; i < de + n; ++i) {
            const char16_t c = unidade(texto[i]);
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + int(c - u'0');
        }
        return v;
    };
    const int ano = numero(0, 4), mes = numero(5, 2), dia = numero(8, 2);
    if (ano < 0 || mes < 0 || dia < 0)
        return -1;
    const QDate data(ano, mes, dia);
    const qint64 dias = data.isValid() ? de.daysTo(data) : -1;
    return dias >= 0 && dias <= INT_MAX ? int(dias) : -1;
}

// How SQL orders two answer times: NULL first, then by text.
int ordemDosHorarios(const QString& a, const QString& b)
{
    if (a.isNull() != b.isNull())
        return a.isNull() ? -1 : 1;
    return a.compare(b);
}

} // namespace

EstadosDoPeriodo::EstadosDoPeriodo(const QDate& de, const QDate& ate)
    : m_de(de)
{
    const QString inicio = de.toString(Qt::ISODate);
    const QString fim = ate.toString(Qt::ISODate);
    // Each appointment keeps its latest answer: the latest time, then the
    // largest numeric id, as estadoDaConsulta orders them (kept here rather
    // than sorting every row of the period).
    DbLocal::LeituraDireta q(
        "SELECT id_paciente, data, horario, resposta, respondido_em, "
        "CAST(confirmacao_id AS INTEGER) FROM confirmacoes_consulta WHERE data BETWEEN ? AND ?");
    q.ligar(inicio).ligar(fim);
    while (q.proxima()) {
        const int dia = diasDesde(de, q.bytes(1));
        if (dia < 0)
            continue;
        Registro& r = m_consultas[{ q.inteiro(0), dia, q.texto(2) }];
        const QString respondidoEm = q.texto(4);
        const qint64 id = q.inteiroLongo(5);
        const int ordem = r.temResposta ? ordemDosHorarios(respondidoEm, r.respondidoEm) : 1;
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
    while (p.proxima()) {
        const int dia = diasDesde(de, p.bytes(1));
        if (dia >= 0)
            m_consultas[{ p.inteiro(0), dia, p.texto(2) }].pedido = true;
    }
}

int EstadosDoPeriodo::estado(int idPaciente, const QString& dia, const QString& horario) const
{
    const int dias = diasDesde(m_de, QStringView(dia));
    const auto achada = dias < 0 ? m_consultas.cend() : m_consultas.constFind({ idPaciente, dias, horario });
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
