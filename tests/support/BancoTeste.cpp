#include "BancoTeste.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace BancoTeste {
namespace {

const QString kConexao = QStringLiteral("banco_teste");

} // namespace

bool criar(const QString& caminho, int versao, const QStringList& comandos)
{
    QFile::remove(caminho);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        db.setDatabaseName(caminho);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& c : comandos)
            ok = ok && q.exec(c);
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(versao));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return ok;
}

QVariant ler(const QString& caminho, const QString& consulta)
{
    QVariant valor;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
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

bool escreverLixo(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace BancoTeste
