#pragma once

#include <QByteArray>
#include <QString>

// The program's side of the document-template engine: which fields a
// patient's document may use, where their values come from, the letterhead,
// and where an issued PDF is kept.
namespace DocumentosOrvela {

// Configures the engine once at start-up (after the database is open and the
// access module is configured, before the login) and makes sure its template
// table exists.
void configurar();

// Stores an issued PDF among the patient's documents, not enciphered. False,
// with the database's text in `erro`, when the row was not inserted.
bool guardarPdfDoPaciente(
    int idPaciente, const QString& nomeArquivo, const QByteArray& pdf, QString* erro = nullptr);

} // namespace DocumentosOrvela
