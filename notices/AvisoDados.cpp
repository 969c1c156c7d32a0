/*
 * Turns the plain notice records into JSON objects and normalises the times, amounts and dates
 * that go into them. dadosJsonDoTipo builds the object with dadosJson and then hands it to
 * acrescentarCancelamentoHoras, which may add one key. Times pass through horarioIso, whose empty
 * result means the text did not read; horarioLocal builds on the same reading. Nothing is kept
 * between calls except one compiled expression.
 */
#include "notices/AvisoDados.h"

#include "notices/RegraCancelamento.h"

#include <QRegularExpression>

#include <cmath>

namespace ApiAvisos {
namespace {

const QString kIsoData = QStringLiteral("yyyy-MM-dd");

} // namespace

QJsonObject dadosJson(const DadosAviso& d, bool comTelefone)
{
    QJsonObject o;
    o.insert(QStringLiteral("paciente"), d.paciente);
    if (d.data.isValid())
        o.insert(QStringLiteral("data_iso"), d.data.toString(kIsoData));
    const QString hora = horarioIso(d.horario);
    if (!hora.isEmpty())
        o.insert(QStringLiteral("horario_iso"), hora);
    // Zero counts as an amount and is written as 0.
    if (d.valorCentavos >= 0)
        o.insert(QStringLiteral("valor_centavos"), d.valorCentavos);
    if (!d.competencia.isEmpty())
        o.insert(QStringLiteral("competencia"), d.competencia);
    if (d.vencimento.isValid())
        o.insert(QStringLiteral("vencimento_iso"), d.vencimento.toString(kIsoData));
    if (comTelefone && !d.telefone.isEmpty())
        o.insert(QStringLiteral("telefone"), d.telefone);
    if (!comTelefone && !d.whatsapp.isEmpty())
        o.insert(QStringLiteral("whatsapp"), d.whatsapp);
    // At most one Pix source is written: with a charge id present, the copy-and-paste code stays
    // out even when it is filled in.
    if (!d.recebimentoCobrancaId.isEmpty())
        o.insert(QStringLiteral("recebimento_cobranca_id"), d.recebimentoCobrancaId);
    else if (!d.pixCopiaCola.isEmpty())
        o.insert(QStringLiteral("pix_copia_cola"), d.pixCopiaCola);
    return o;
}

void acrescentarCancelamentoHoras(const QString& tipo, QJsonObject& dados)
{
    if (tipo != QLatin1String("confirmacao"))
        return;
    // Only the hours travel: the server's confirmation model carries the text.
    const int horas = lerCancelamentoHoras();
    if (horas > 0)
        dados.insert(QStringLiteral("cancelamento_horas"), horas);
}

QJsonObject dadosJsonDoTipo(const QString& tipo, const DadosAviso& d, bool comTelefone)
{
    QJsonObject o = dadosJson(d, comTelefone);
    acrescentarCancelamentoHoras(tipo, o);
    return o;
}

QJsonObject referenciaJson(const ReferenciaConsulta& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("id_paciente"), QString::number(r.idPaciente));
    if (r.data.isValid()) {
        o.insert(QStringLiteral("data"), r.data.toString(kIsoData));
        o.insert(QStringLiteral("horario"), horarioIso(r.horario));
    } else if (!r.competencia.isEmpty()) {
        o.insert(QStringLiteral("competencia"), r.competencia);
    }
    return o;
}

QString horarioIso(const QString& texto)
{
    // The stored form ("09h30", or "09:30"), read without the expression.
    if (texto.size() == 5 && (texto.at(2) == u'h' || texto.at(2) == u'H' || texto.at(2) == u':')) {
        // Gives -1 for anything but an ASCII digit, so one sign test per position is enough below.
        const auto digito = [&texto](int i) {
            const char16_t c = texto.at(i).unicode();
            return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
        };
        const int d[] = { digito(0), digito(1), digito(3), digito(4) };
        // A non-digit is not a refusal yet: " 9h05" also has five characters with the "h" in third
        // place, and goes on to the expression, which gives "09:05".
        if (d[0] >= 0 && d[1] >= 0 && d[2] >= 0 && d[3] >= 0) {
            // Checking the tens digit of the minutes is enough: up to 5, no units digit can take
            // them past 59.
            if (d[0] * 10 + d[1] > 23 || d[2] > 5)
                return QString();
            const QChar iso[] = { texto.at(0), texto.at(1), u':', texto.at(3), texto.at(4) };
            return QString(iso, 5);
        }
    }
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\s*[hH:]\\s*(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return QString();
    const int hora = m.captured(1).toInt();
    const int minuto = m.captured(2).toInt();
    if (hora > 23 || minuto > 59)
        return QString();
    // Both parts are padded to two digits: "9h05" is read as 9 and 5 and comes out as "09:05".
    return QStringLiteral("%1:%2").arg(hora, 2, 10, QLatin1Char('0')).arg(minuto, 2, 10, QLatin1Char('0'));
}

QString horarioLocal(const QString& texto)
{
    QString iso = horarioIso(texto);
    if (iso.isEmpty())
        return texto;
    return iso.replace(QLatin1Char(':'), QLatin1Char('h'));
}

qint64 centavos(double reais)
{
    const double x = reais * 100.0;
    // The bound sits just under the largest qint64 (about 9.22e18), since converting a double that
    // does not fit is undefined behaviour.
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18) // would not fit: no amount rather than garbage
        return 0;
    // The cast drops the fraction, so half a unit is added first, with the sign of x: -0.125 gives
    // -12.5, then -13. It also absorbs binary error: 19.99 * 100 lands just under 1999 and still
    // gives 1999.
    return static_cast<qint64>(x + std::copysign(0.5, x));
}

QString primeiroPreenchido(const QString& primeiro, const QString& segundo)
{
    const QString a = primeiro.trimmed();
    return a.isEmpty() ? segundo.trimmed() : a;
}

QString dataPorExtenso(const QDate& data)
{
    // Fixed names: the weekday must not depend on the locale data installed.
    static const char* const kDias[] = { "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
        "sexta-feira", "sábado", "domingo" };
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday) and is 0 for an invalid date, which would index
    // before the table; hence the validity test first.
    const QString dia = data.isValid() ? QString::fromUtf8(kDias[data.dayOfWeek() - 1]) : QString();
    return QStringLiteral("%1, %2").arg(dia, data.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace ApiAvisos
