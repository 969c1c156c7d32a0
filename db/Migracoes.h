#pragma once

#include <QSet>
#include <QString>
#include <QVector>

class QSqlDatabase;
class QSqlQuery;

// The numbered steps that bring a database of an older schema version to the
// current one. Each step changes tables in place and expects that the schema
// creation has just made every missing table in its newest form.
namespace DbLocal {

// One step: the version it brings the file to, its description (for the log
// line and the failure message), and the function that does it. A step
// returns false with the database's error text of the statement that failed.
struct Migracao {
    int versao;
    const char* descricao;
    bool (*aplicar)(QSqlDatabase& db, QString* erro);
};

// The 18 steps, versions 2 to 19, in ascending order.
const QVector<Migracao>& migracoes();

// Runs statements on one query and keeps the error text of the first failure.
struct executarComErro {
    QSqlQuery& q;
    QString* erro;
    bool operator()(const QString& sql) const;
};

// The column names of `tabela` ("PRAGMA table_info"); empty when they cannot
// be read.
QSet<QString> colunas(QSqlDatabase& db, const QString& tabela);

// Adds `coluna` to `tabela` with "ALTER TABLE ... ADD COLUMN coluna definicao"
// unless the table has it already.
bool adicionarColunaSeFaltar(
    QSqlDatabase& db, const QString& tabela, const QString& coluna, const QString& definicao, QString* erro);

// The first receiving accounts of a practice without any: "Minha chave PIX"
// from the registration's Pix key when there is one (the default account),
// then always the 'Caixa do consultório' cash box (the default when no key
// made an account). A table that holds accounts is left alone. Step 10 runs
// it on an upgraded file, the opening on a file it has just created.
bool semearContasRecebimento(QSqlDatabase& db, QString* erro);

bool migrarV2(QSqlDatabase& db, QString* erro);
bool migrarV3(QSqlDatabase& db, QString* erro);
bool migrarV4(QSqlDatabase& db, QString* erro);
bool migrarV5(QSqlDatabase& db, QString* erro);
bool migrarV6(QSqlDatabase& db, QString* erro);
bool migrarV7(QSqlDatabase& db, QString* erro);
bool migrarV8(QSqlDatabase& db, QString* erro);
bool migrarV9(QSqlDatabase& db, QString* erro);
bool migrarV10(QSqlDatabase& db, QString* erro);
bool migrarV11(QSqlDatabase& db, QString* erro);
bool migrarV12(QSqlDatabase& db, QString* erro);
bool migrarV13(QSqlDatabase& db, QString* erro);
bool migrarV14(QSqlDatabase& db, QString* erro);
bool migrarV15(QSqlDatabase& db, QString* erro);
bool migrarV16(QSqlDatabase& db, QString* erro);
bool migrarV17(QSqlDatabase& db, QString* erro);
bool migrarV18(QSqlDatabase& db, QString* erro);
bool migrarV19(QSqlDatabase& db, QString* erro);

} // namespace DbLocal
