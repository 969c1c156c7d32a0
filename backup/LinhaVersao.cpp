/*
 * Turns the JSON entry of one stored version into a line of display text; missing or malformed
 * fields become blanks or the smallest size instead of an error.
 */
#include "backup/LinhaVersao.h"

#include <QDateTime>
#include <QJsonObject>

namespace BackupNuvem {

qint64 kilobytes(qint64 bytes)
{
    // 3000 bytes give 2. Zero gives 1, so a size that linhaDaVersao refuses is still listed as 1
    // KB.
    return bytes < 2048 ? 1 : bytes >> 10;
}

QString linhaDaVersao(const QJsonObject& versao)
{
    const QDateTime criado
        = QDateTime::fromString(versao.value(QLatin1String("criado_em")).toString(), Qt::ISODateWithMs).toLocalTime();
    const double tamanho = versao.value(QLatin1String("tamanho")).toDouble();
    // NaN, negatives and what no file reaches are no size.
    const qint64 bytes = tamanho >= 0 && tamanho < 9e18 ? qint64(tamanho) : 0;
    const QString codigo = versao.value(QLatin1String("mantida_como")).toString();
    // A code with no translation below is shown as it came, and a missing one leaves the reason
    // blank.
    QString motivo = codigo;
    if (codigo == QLatin1String("diaria"))
        motivo = QStringLiteral("diária");
    else if (codigo == QLatin1String("mais_recente"))
        motivo = QStringLiteral("a mais recente");
    return QStringLiteral("%1 às %2  ·  %3 KB  ·  %4")
        .arg(criado.isValid() ? criado.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
            criado.isValid() ? criado.toString(QStringLiteral("HH'h'mm")) : QString(), QString::number(kilobytes(bytes)),
            motivo);
}

} // namespace BackupNuvem
