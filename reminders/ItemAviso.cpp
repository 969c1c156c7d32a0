/*
 * Turns a due item into the values the rest of the engine needs: the type names, the identity
 * texts for the tables, the reference and data sent to the server, the amount of a month and the
 * usable channels. The functions keep no state, and the outcome mostly depends on the item's tipo,
 * with cobrancaSimples and segundo as finer distinctions. Three similar type names exist on
 * purpose, for sending, for resending and for the key, and they must not be swapped.
 */
#include "reminders/ItemAviso.h"

#include "app/Relogio.h"
#include "receiving/RecebimentosApi.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace AvisosAutomaticos {
namespace {

// Hours and minutes around a literal h, as in 14h05.
const QString kFormatoHorario = QStringLiteral("HH'h'mm");

// An identity text is bound as it is: a null text would be bound as SQL null
// and never match the tables' equality lookups and unique keys.
QString naoNulo(const QString& texto)
{
    return texto.isNull() ? QStringLiteral("") : texto;
}

} // namespace

QString tipoDoServidor(const Item& item)
{
    if (item.tipo == TipoItem::Consulta)
        return QStringLiteral("lembrete");
    if (item.tipo == TipoItem::ValorMes)
        return QStringLiteral("valor_mes");
    return item.cobrancaSimples ? QStringLiteral("cobranca") : QStringLiteral("inadimplencia");
}

// Both kinds of charge share "cobranca" here, unlike in tipoDoServidor, while the second reminder
// is kept apart from the first.
QString tipoDeReenvio(const Item& item)
{
    if (item.tipo == TipoItem::Consulta)
        return item.segundo ? QStringLiteral("lembrete2") : QStringLiteral("lembrete");
    if (item.tipo == TipoItem::ValorMes)
        return QStringLiteral("valor_mes");
    return QStringLiteral("cobranca");
}

// The second reminder needs a name of its own, or it would share the key type of the first for the
// same appointment.
QString tipoDaChave(const Item& item)
{
    return item.tipo == TipoItem::Consulta && item.segundo ? QStringLiteral("lembrete2")
                                                           : tipoDoServidor(item);
}

// The meaning follows the type: an ISO date for an appointment, the month for a statement, and an
// empty text, not null, for a charge.
QString dataConsultaDoItem(const Item& item)
{
    if (item.tipo == TipoItem::Consulta)
        return naoNulo(item.data.toString(Qt::ISODate));
    return naoNulo(item.tipo == TipoItem::ValorMes ? item.competencia : QString());
}

QString horarioDoItem(const Item& item)
{
    return naoNulo(item.tipo == TipoItem::Consulta ? item.horario : QString());
}

// An invalid date gives an invalid result, while a time that cannot be read gives midnight of that
// day, as QDateTime does with an invalid time.
QDateTime dataHoraDaConsulta(const Item& item)
{
    if (!item.data.isValid())
        return QDateTime();
    return QDateTime(item.data, QTime::fromString(item.horario, kFormatoHorario));
}

ApiAvisos::ReferenciaConsulta referenciaDoItem(const Item& item)
{
    ApiAvisos::ReferenciaConsulta r;
    r.idPaciente = item.idPaciente;
    if (item.tipo == TipoItem::Consulta) {
        r.data = item.data;
        r.horario = item.horario;
    } else if (item.tipo == TipoItem::ValorMes) {
        r.competencia = item.competencia;
    } else {
        // A charge has no month of its own, so it refers to the current one.
        r.competencia = Relogio::hoje().toString(QStringLiteral("yyyy-MM"));
    }
    return r;
}

ApiAvisos::DadosAviso dadosDoItem(const Item& item)
{
    ApiAvisos::DadosAviso d;
    d.paciente = item.nome;
    if (item.tipo == TipoItem::Consulta) {
        d.data = item.data;
        d.horario = item.horario;
        return d;
    }
    d.valorCentavos = ApiAvisos::centavos(item.valor);
    if (item.tipo == TipoItem::ValorMes)
        d.competencia = item.competencia;
    // A simple charge carries no due date, the same rule the executor applies when it turns an
    // overdue notice into one.
    if (!item.cobrancaSimples)
        d.vencimento = item.vencimento;
    return d;
}

// Fills in one of the two ways to pay: the bank's charge id on success, or the static code on
// failure. With no codigoEstatico the notice goes on without a code.
void aplicarCobrancaNoBanco(ApiAvisos::DadosAviso& dados, const RecebimentosApi::Resultado& resultado,
    const std::function<QString()>& codigoEstatico)
{
    if (resultado.ok) {
        dados.recebimentoCobrancaId = resultado.dados.value(QLatin1String("cobranca_id")).toString();
        return;
    }
    qWarning().noquote() << "AvisosAutomaticos: cobrança no banco falhou, usando o PIX simples -"
                         << resultado.mensagem;
    if (codigoEstatico)
        dados.pixCopiaCola = codigoEstatico();
}

// Sums what is still owed on closed, billable sessions of the month that contains mes: 15 February
// 2024 covers 2024-02-01 to 2024-02-29. A month without sessions makes SUM null and gives 0, as
// does a failed query.
double valorDoMes(int idPaciente, const QDate& mes)
{
    if (!mes.isValid())
        return 0;
    const QDate primeiro(mes.year(), mes.month(), 1);
    QSqlQuery q;
    q.prepare(
        QStringLiteral("SELECT SUM(valor_cobrado - valor_pago) FROM agenda_realizada WHERE id_paciente = ? "
                       "AND cobrar = 1 AND fechamento_dia = 1 AND data BETWEEN ? AND ?"));
    q.addBindValue(idPaciente);
    q.addBindValue(primeiro.toString(Qt::ISODate));
    q.addBindValue(primeiro.addMonths(1).addDays(-1).toString(Qt::ISODate));
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return 0;
    return q.value(0).toDouble();
}

// An empty result means the number cannot be used. With a leading + it needs 8 to 15 digits and
// keeps the sign; 10 or 11 digits get 55 in front, so 11 become 13; 12 or more are taken as
// already complete, and fewer than 10 are refused.
QString normalizarCelular(const QString& texto)
{
    static const QRegularExpression naoDigito(QStringLiteral("[^0-9]"));
    const QString digitos = QString(texto).remove(naoDigito);
    if (texto.trimmed().startsWith(QLatin1Char('+')))
        return digitos.size() >= 8 && digitos.size() <= 15 ? QLatin1Char('+') + digitos : QString();
    if (digitos.size() == 10 || digitos.size() == 11)
        return QStringLiteral("55") + digitos;
    return digitos.size() >= 12 ? digitos : QString();
}

// Only a channel that is both chosen and reachable counts: with both chosen but an unusable phone
// number the answer is "email", not "ambos". An empty result means no confirmation is asked.
QString canalDeConfirmacao(
    bool pedirConfirmacao, bool porEmail, const QString& email, bool porWhatsApp, const QString& celular)
{
    if (!pedirConfirmacao)
        return QString();
    const bool emailServe = porEmail && !email.trimmed().isEmpty();
    if (porWhatsApp && !normalizarCelular(celular).isEmpty())
        return emailServe ? QStringLiteral("ambos") : QStringLiteral("whatsapp");
    return emailServe ? QStringLiteral("email") : QString();
}

} // namespace AvisosAutomaticos
