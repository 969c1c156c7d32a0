/*
 * Turns what the server sends into the Portuguese sentences shown to the user. Times pass through
 * lerHorario, which gives local time or an invalid value, and an unreadable time is left out of
 * its sentence instead of spoiling it.
 */
#include "server/Sessao.h"
#include "server/SessaoEstado.h"

#include "app/Relogio.h"

namespace Sessao {
namespace {

QDateTime lerHorario(const QString& iso)
{
    // Converted before any comparison with today: 01:30 UTC on 10 May is still 22h30 of 9 May at
    // UTC-3.
    QDateTime t = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime() : QDateTime();
}

} // namespace

QString textoHorario(const QString& iso)
{
    const QDateTime t = lerHorario(iso);
    if (!t.isValid())
        return QString();
    const QString hora = t.toString(QStringLiteral("HH'h'mm"));
    if (t.date() == Relogio::hoje())
        return hora;
    return t.toString(QStringLiteral("dd/MM")) + QStringLiteral(" às ") + hora;
}

namespace detalhe {

const char* const kSemConexao
    = "Sem conexão com o servidor do Orvela da Dolvek. Confira a internet e tente de novo.";

QString textoNaoLiberou(int status)
{
    return QStringLiteral("O servidor não liberou (código %1). Tente de novo em instantes.").arg(status);
}

// The names come from the server and go into rich text: always escaped.
QString mensagemAbertoEm(const QString& nome)
{
    return QStringLiteral("O consultório está aberto no computador <b>%1</b>. Este computador ficou só para "
                          "consulta.")
        .arg(nome.toHtmlEscaped());
}

QString mensagemAssumida(const QString& nome, const QString& emIso)
{
    const QString quando = textoHorario(emIso);
    QString complemento;
    // For today this gives " às 14h05", for another day " em 09/05 às 14h05".
    if (!quando.isEmpty())
        complemento
            = (lerHorario(emIso).date() == Relogio::hoje() ? QStringLiteral(" às ") : QStringLiteral(" em "))
            + quando;
    // Both values go in by a single arg call, so a "%2" inside a computer's name is not taken for
    // the second place marker.
    return QStringLiteral("O consultório foi aberto no computador <b>%1</b>%2. Este computador ficou só "
                          "para consulta.")
        .arg(nome.toHtmlEscaped(), complemento);
}

} // namespace detalhe
} // namespace Sessao
