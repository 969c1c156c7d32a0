/*
 * Gives tests two ways into a database. Reading or checking a file by path uses a separate
 * read-only connection that is added and removed within the call, while the statement helpers work
 * on the default connection that abrirNovo opens. Those helpers share one routine that prepares,
 * binds, runs and logs failures, so abrirNovo has to succeed before they are of use.
 */
#include "BancoTeste.h"

#include "AmbienteTeste.h"
#include "db/DbLocal.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace BancoTeste {
namespace {

// One fixed name is enough because ler and problema each remove the connection before they return.
const QString kConexao = QStringLiteral("banco_teste");

// Prepares, binds and runs `sql` on `q`; a failure is logged with the
// statement, so the test that checks the result shows why.
bool rodar(QSqlQuery& q, const QString& sql, const QVariantList& valores)
{
    if (q.prepare(sql)) {
        for (const QVariant& v : valores)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    qWarning().noquote() << "[BancoTeste]" << q.lastError().text() << "|" << sql;
    return false;
}

} // namespace

QVariant ler(const QString& caminho, const QString& consulta)
{
    QVariant valor;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        // Connect options take effect only when set before open. Read only also means that a
        // missing file is not created, so a wrong path shows up as a failure.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(caminho);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(consulta) && q.next())
                valor = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return valor;
}

QString problema(const QString& caminho)
{
    QString r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(caminho);
        QSqlQuery q(db);
        if (!db.open())
            r = QStringLiteral("não abre");
        else if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
            r = QStringLiteral("não lê");
        else if (q.value(0).toString() != QLatin1String("ok"))
            r = q.value(0).toString();
        // The query was declared outside the branches and still holds the connection, so it is
        // emptied before the close and the removal.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return r;
}

bool escreverLixo(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool abrirNovo()
{
    AmbienteTeste::limparDados();
    QString erro;
    if (DbLocal::abrir(&erro))
        return true;
    qWarning().noquote() << "[BancoTeste]" << erro;
    return false;
}

bool executar(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    return rodar(q, sql, valores);
}

int inserir(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    // The id is read from the same query object that ran the INSERT.
    return rodar(q, sql, valores) ? q.lastInsertId().toInt() : -1;
}

QVariant valor(const QString& sql, const QVariantList& valores)
{
    QSqlQuery q;
    return rodar(q, sql, valores) && q.next() ? q.value(0) : QVariant();
}

} // namespace BancoTeste
