#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What the support page reads from and sends to the maker's server, without
// widgets: the state labels, the error texts of every support request, the
// lines of a topic row and the report of the program and system that goes
// with a new topic.
namespace SuporteDados {

// The label of a topic state; `equipe` picks the staff wording.
QString rotuloSituacao(const QString& situacao, bool equipe);

// The Portuguese text of a failed support request (no answer, the server's
// codes with their limits, or the generic server error with the status).
QString textoDeErro(int status, const QJsonObject& corpo, const QString& erroRede);

// "há N min / h / dias" from `desde` (ISO 8601, milliseconds allowed) to
// `agoraUtc`; empty when `desde` does not parse. A start ahead counts as
// 1 min.
QString textoEspera(const QString& desde, const QDateTime& agoraUtc);

// The text of one row of the topic list (lines separated by "\n"), as a
// request made in staff mode or not shows it; `agoraUtc` dates the wait.
QString textoLinha(const QJsonObject& assunto, bool equipe, const QDateTime& agoraUtc);

// The "ambiente" object of a new topic: program version (40 characters at
// most), the local schema version as text and the system's product name
// (120 at most).
QJsonObject ambiente(const QString& versaoPrograma, int versaoBanco, const QString& sistema);

} // namespace SuporteDados
