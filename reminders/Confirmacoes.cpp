#include "reminders/Confirmacoes.h"

#include "app/Relogio.h"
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
    if (q.exec() && q.next()) {
        const QString resposta = q.value(0).toString();
        if (resposta == QLatin1String("confirmou"))
            return Confirmou;
        if (resposta == QLatin1String("nao_vai"))
            return NaoVai;
    }
    QSqlQuery p;
    p.prepare(
        QStringLiteral("SELECT 1 FROM avisos_lembrete WHERE id_paciente = ? AND data = ? AND horario = ? "
                       "AND com_confirmacao = 1 LIMIT 1"));
    p.addBindValue(idPaciente);
    p.addBindValue(dia);
    p.addBindValue(horario);
    return p.exec() && p.next() ? Aguardando : SemPedido;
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
