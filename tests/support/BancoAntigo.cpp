/*
 * Builds SQLite files with an older schema by creating the current schema and then applying
 * reverse steps until the wanted version is reached, stamping that number and running the caller's
 * extra statements. The functions that take a path reach the file through a Lateral, a short-lived
 * connection under its own name, so the default connection stays untouched. Statement lists run
 * through one helper that stops at the first failure and passes the reason up. Two more functions
 * make a copy with an unmerged log and a damaged file. A schema can also be written out as sorted
 * text, which lets two databases be compared.
 */
#include "BancoAntigo.h"

#include "db/DbLocal.h"
#include "db/Esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// What to undo to go back below `versao`: the statements that turn a file of
// version `versao` into one of version `versao` - 1.
struct Desfazer {
    int versao;
    QStringList sql;
};

const QVector<Desfazer>& desfazeres()
{
    // The order is part of the data, because criar applies the list from top to bottom. Entry 11
    // drops a column of contas_recebimento and entry 10 drops that whole table, so swapping them
    // would make entry 11 fail. A new schema version needs its entry at the top.
    static const QVector<Desfazer> lista = {
        { 19,
            { "ALTER TABLE meu_cadastro DROP COLUMN profissao",
                "ALTER TABLE meu_cadastro DROP COLUMN conselho" } },
        { 18,
            { "ALTER TABLE agenda_excecoes DROP COLUMN remarcar",
                "ALTER TABLE agenda_excecoes DROP COLUMN remarcada_para" } },
        { 17,
            { "ALTER TABLE meus_pacientes DROP COLUMN nf_tipo",
                "ALTER TABLE meus_pacientes DROP COLUMN nf_cnpj" } },
        { 16, { "ALTER TABLE meu_cadastro DROP COLUMN complemento" } },
        { 15, { "ALTER TABLE meu_cadastro DROP COLUMN logotipo" } },
        { 14, { "ALTER TABLE meus_pacientes DROP COLUMN nf_email" } },
        { 13,
            { "ALTER TABLE meus_pacientes DROP COLUMN emitir_nf",
                "ALTER TABLE meus_pacientes DROP COLUMN nf_nome",
                "ALTER TABLE meus_pacientes DROP COLUMN nf_cpf" } },
        { 12, { "ALTER TABLE mp_pagamentos DROP COLUMN id_conta_recebimento" } },
        { 11, { "ALTER TABLE contas_recebimento DROP COLUMN conta_id" } },
        { 10,
            { "DROP TABLE contas_recebimento",
                "ALTER TABLE meus_pacientes DROP COLUMN id_conta_recebimento" } },
        { 9,
            { "ALTER TABLE meus_pacientes DROP COLUMN avisar_lembrete_email",
                "ALTER TABLE meus_pacientes DROP COLUMN avisar_lembrete_whats",
                "ALTER TABLE meus_pacientes DROP COLUMN avisar_cobranca_email",
                "ALTER TABLE meus_pacientes DROP COLUMN avisar_cobranca_whats",
                "ALTER TABLE meus_pacientes ADD COLUMN avisar_email INT(1) DEFAULT 0",
                "ALTER TABLE meus_pacientes ADD COLUMN avisar_whats INT(1) DEFAULT 0" } },
        { 8,
            { "DROP INDEX as_dia_horario",
                "CREATE UNIQUE INDEX as_dia_horario ON agenda_semanal(dia_da_semana, inicio_atendimento, "
                "fim_atendimento)" } },
        { 7, { "ALTER TABLE meus_pacientes DROP COLUMN data_inicio_atendimento" } },
        { 6,
            { "DROP INDEX ma_descricao",
                "CREATE UNIQUE INDEX ma_descricao ON meus_atendimentos(descricao)" } },
        { 5, { "ALTER TABLE meus_pacientes ADD COLUMN avisar_sms INT(1) DEFAULT 0" } },
        // The former holiday table: one row per date, national or the
        // professional's own.
        { 4,
            { "DROP TABLE feriados",
                "CREATE TABLE feriados (id INTEGER PRIMARY KEY AUTOINCREMENT, data DATE NOT NULL, "
                "nome VARCHAR DEFAULT '', nacional INT(1) DEFAULT 0)",
                "CREATE INDEX data_mm_dd ON feriados(data)" } },
        { 3, { "ALTER TABLE agenda_excecoes DROP COLUMN valor_substituto" } },
        { 2, { "ALTER TABLE avisos_log DROP COLUMN aviso_id" } },
    };
    return lista;
}

// A side connection on `caminho`, closed and removed when it goes out of scope.
class Lateral {
public:
    // The counter gives each object its own connection name, since adding a connection under a
    // name in use replaces the earlier one. A failed open is not reported here, so criar, executar
    // and copiarComDiarioPendente test isOpen themselves.
    explicit Lateral(const QString& caminho)
        : nome_(QStringLiteral("banco-antigo-%1").arg(++contador_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome_);
        db.setDatabaseName(caminho);
        db.open();
    }
    ~Lateral()
    {
        {
            // The handle lives in an inner block because removeDatabase expects that no
            // QSqlDatabase or query still uses the connection. For the same reason callers declare
            // their own handle after the Lateral, so that it is destroyed first. The false
            // argument avoids reopening the connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(nome_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(nome_, false); }

private:
    static inline int contador_ = 0;
    QString nome_;
};

// No transaction is opened here, so statements that ran before a failing one keep their effect. An
// empty list succeeds, which is what lets criar be called without extras.
bool rodar(QSqlDatabase& db, const QStringList& sql, QString* erro)
{
    QSqlQuery q(db);
    for (const QString& s : sql) {
        if (!q.exec(s)) {
            if (erro)
                *erro = s + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

namespace BancoAntigo {

bool criar(const QString& caminho, int versao, const QStringList& extras, QString* erro)
{
    if (QFileInfo::exists(caminho)) {
        if (erro)
            *erro = QStringLiteral("o arquivo já existe");
        return false;
    }
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    Lateral lateral(caminho);
    QSqlDatabase db = lateral.db();
    if (!db.isOpen()) {
        if (erro)
            *erro = db.lastError().text();
        return false;
    }
    if (!DbLocal::criarTabelas(db, erro))
        return false;
    // With versao 17, entries 19 and 18 run and the rest are skipped; with 19 nothing is undone.
    // Versions 0 and 1 get the same tables, as the lowest entry is 2, and differ only in the
    // stamped number.
    for (const Desfazer& d : desfazeres())
        if (d.versao > versao && !rodar(db, d.sql, erro))
            return false;
    return rodar(db, { QStringLiteral("PRAGMA user_version = %1").arg(versao) }, erro)
        && rodar(db, extras, erro);
}

bool executar(const QString& caminho, const QStringList& sql, QString* erro)
{
    Lateral lateral(caminho);
    QSqlDatabase db = lateral.db();
    return db.isOpen() && rodar(db, sql, erro);
}

bool copiarComDiarioPendente(
    const QString& origem, const QString& destino, const QStringList& sql, QString* erro)
{
    // This connection has to stay open until both copies are done. Closing the last connection
    // merges the log into the main file and deletes it, which would leave no "-wal" to copy.
    // Automatic checkpoints are switched off so that a long list of statements does not trigger
    // the merge either.
    Lateral lateral(origem);
    QSqlDatabase db = lateral.db();
    QDir().mkpath(QFileInfo(destino).absolutePath());
    // Taken while the writer is still open: the log is not merged yet.
    return db.isOpen()
        && rodar(db, QStringList { "PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0" } + sql, erro)
        && QFile::copy(origem, destino)
        && QFile::copy(origem + QStringLiteral("-wal"), destino + QStringLiteral("-wal"));
}

bool criarDanificado(const QString& caminho, QString* erro)
{
    // The 3000 rows, each name padded with 60 letters, spread the table over many pages, so the
    // middle of the file holds content worth damaging.
    if (!criar(caminho, DbLocal::kVersaoEsquema,
            { "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
              "INSERT INTO meus_pacientes (nome) SELECT printf('paciente %d %.60c', i, 'x') FROM n" },
            erro))
        return false;
    // By now criar has closed its connection, so the bytes on disk are complete. ReadWrite keeps
    // the content, whereas WriteOnly alone would truncate it. The offset is rounded down to a
    // 4096-byte page and moved 100 bytes into it: a file of 400 pages is overwritten from byte 200
    // * 4096 + 100 = 819300, for 200 bytes. The header at the start stays intact.
    QFile f(caminho);
    const bool ok = f.open(QIODevice::ReadWrite) && f.seek((f.size() / 4096 / 2) * 4096 + 100)
        && f.write(QByteArray(200, '\xff')) == 200;
    if (!ok && erro)
        *erro = f.errorString();
    return ok;
}

QStringList descreverEsquema(QSqlDatabase& db)
{
    QStringList linhas;
    QSqlQuery tabelas(db);
    tabelas.exec(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'"));
    while (tabelas.next()) {
        const QString t = tabelas.value(0).toString();
        QSqlQuery q(db);
        // Column 0, the position of the column, is left out on purpose: a column that was dropped
        // and added again sits at the end of its table, and that must not count as a difference.
        // Name, type, not-null flag, default and key position are kept.
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t));
        while (q.next())
            linhas << QStringLiteral("%1.%2|%3|%4|%5|%6")
                          .arg(t, q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString(), q.value(5).toString());
        q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(t));
        while (q.next()) {
            // Indexes that SQLite makes for a primary key are skipped, since the key already shows
            // in the column lines. Those made for UNIQUE constraints stay in.
            if (q.value(3).toString() == QLatin1String("pk"))
                continue;
            const QString indice = q.value(1).toString();
            QStringList cols;
            QSqlQuery c(db);
            c.exec(QStringLiteral("PRAGMA index_info(%1)").arg(indice));
            // Unlike table columns, index columns keep their order, because it is part of what the
            // index means.
            while (c.next())
                cols << c.value(2).toString();
            linhas << QStringLiteral("%1 índice %2 único=%3 origem=%4 parcial=%5 (%6)")
                          .arg(t, indice, q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                              cols.join(QLatin1Char(',')));
        }
    }
    linhas.sort();
    return linhas;
}

QStringList descreverEsquema(const QString& caminho)
{
    // A file that cannot be opened gives an empty list, not an error.
    Lateral lateral(caminho);
    QSqlDatabase db = lateral.db();
    return descreverEsquema(db);
}

} // namespace BancoAntigo
