#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace Nfse {

// The value of the first member (in the object's key order) whose key equals
// `nome` ignoring case; a JSON null, never an undefined value, when none does.
// The national service's answers are read this way, whatever capitals their
// keys use.
QJsonValue campoJson(const QJsonObject& objeto, const QString& nome);

} // namespace Nfse
