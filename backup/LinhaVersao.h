#pragma once

#include <QString>

class QJsonObject;

namespace BackupNuvem {

// The line of one stored version as both restore screens list it:
// "dd/MM/yyyy às HH'h'mm  ·  N KB  ·  reason", in local time; the date is
// empty when "criado_em" does not parse, and a size that is no sensible
// byte count counts as none.
QString linhaDaVersao(const QJsonObject& versao);

// Sizes in KB: 1 below 2048 bytes, else the bytes divided by 1024, rounded down.
qint64 kilobytes(qint64 bytes);

} // namespace BackupNuvem
