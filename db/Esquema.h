#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QSqlDatabase;

// The tables of the local database in their newest form.
namespace DbLocal {

// One table of the schema: its CREATE statement and its index statements.
struct TabelaEsquema {
    QString tabela;
    QString criar;
    QStringList indices;
};

// Every table of the schema, in the fixed order in which missing ones are
// created.
const QVector<TabelaEsquema>& esquema();

// The entry of one table of the schema (an empty entry for an unknown name).
TabelaEsquema tabelaEsquema(const QString& tabela);

// Creates every missing table with its indexes, in one transaction; a table
// that exists is left exactly as it is. On false `erro` says which table or
// index failed and why, and nothing of this call is kept.
bool criarTabelas(QSqlDatabase& db, QString* erro);

// Indexes that only make reads cheaper, kept apart from the table list: they
// are made on every opening once the file is at the current version, so new,
// upgraded and restored files all get them without a schema version of their
// own. On false `erro` says which one failed and why.
bool criarIndicesDeLeitura(QSqlDatabase& db, QString* erro);

// The table groups, each kept in a file of its own.
QVector<TabelaEsquema> tabelasCadastro(); // registration, patients, services, settings
QVector<TabelaEsquema> tabelasAgenda(); // agenda, clinical record, documents, payments
QVector<TabelaEsquema> tabelasAvisos(); // notices, receiving, phones

} // namespace DbLocal
