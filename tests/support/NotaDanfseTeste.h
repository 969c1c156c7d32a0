#pragma once

#include <QByteArray>
#include <QString>

// Issued notes as the national system returns them, stored the way the
// issuer stores them, made with the system's gzip and base64 tools.
namespace NotaDanfseTeste {

// An authorised document with every field of the printable invoice, a
// signature inside the request document and another after the note.
// Key "35503082212345678000199000000000012325031234567890", number "123".
QByteArray xml();

// The stored column for `xml`: `gzip -c -n`, then `base64 -w0`.
QString guardado(const QByteArray& xml);

// A patient; `querEmail` sets nf_email.
int paciente(const QString& nome, const QString& email, bool querEmail = true);

// A note row of the patient holding `armazenado` in nfse_xml_gz_b64; the
// other columns as an issued production note of March 2025 without key.
int nota(int idPaciente, const QString& armazenado, const QString& situacao = QStringLiteral("emitida"),
    const QString& ambiente = QStringLiteral("1"));

} // namespace NotaDanfseTeste
