#include "backup/ImpressaoBanco.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace BackupNuvem {
namespace {

const QString kConexao = QStringLiteral("backup_impressao");

const QSet<QString>& tabelasFora()
{
    static const QSet<QString> t { QStringLiteral("avisos_situacao") };
    return t;
}

const QHash<QString, QSet<QString>>& colunasFora()
{
    static const QHash<QString, QSet<QString>> c {
        { QStringLiteral("meu_cadastro"),
            { QStringLiteral("backup_ultimo_hash"), QStringLiteral("backup_ultimo_envio"),
                QStringLiteral("confirmacoes_desde"), QStringLiteral("recebimento_pagamentos_desde"),
                QStringLiteral("recebimento_ambiente_tela"), QStringLiteral("cadastro_servidor_pendente") } },
        { QStringLiteral("cfg_app"),
            { QStringLiteral("janela_largura"), QStringLiteral("janela_altura"),
                QStringLiteral("janela_pos_x"), QStringLiteral("janela_pos_y") } },
    };
    return c;
}

// A name as an SQL identifier: in double quotes, inner quotes doubled.
QString identificador(const QString& nome)
{
    QString n = nome;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Feeds every kept column of `tabela` to `h`; false when the table can be
// read neither in rowid order nor in first-column order.
bool resumirTabela(QSqlDatabase& db, const QString& tabela, QCryptographicHash& h)
{
    const QSet<QString> fora = colunasFora().value(tabela);
    QStringList nomes;
    {
        QSqlQuery info(db);
        if (info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(identificador(tabela))))
            while (info.next()) {
                const QString coluna = info.value(1).toString();
                if (!fora.contains(coluna))
                    nomes << coluna;
            }
    }
    if (nomes.isEmpty())
        return true;

    // The stream keeps the names as they are, each in plain double quotes;
    // the statement quotes them as identifiers.
    QStringList noFluxo;
    QStringList naConsulta;
    for (const QString& n : std::as_const(nomes)) {
        noFluxo << QLatin1Char('"') + n + QLatin1Char('"');
        naConsulta << identificador(n);
    }
    h.addData("\x01");
    h.addData(tabela.toUtf8());
    h.addData("\x01");
    h.addData(noFluxo.join(QLatin1Char(',')).toUtf8());

    const QString base = QStringLiteral("SELECT %1 FROM %2 ORDER BY ")
                             .arg(naConsulta.join(QLatin1Char(',')), identificador(tabela));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(base + QStringLiteral("rowid"))) {
        q = QSqlQuery(db);
        q.setForwardOnly(true);
        if (!q.exec(base + QStringLiteral("1")))
            return false;
    }
    const int n = int(nomes.size());
    while (q.next()) {
        h.addData("\x02");
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            h.addData(QByteArray::number(v.metaType().id()));
            h.addData(":");
            if (!v.isNull())
                h.addData(v.toByteArray());
            h.addData("\x03");
        }
    }
    return true;
}

QString resumir(QSqlDatabase& db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    {
        QSqlQuery versao(db);
        if (versao.exec(QStringLiteral("PRAGMA user_version")) && versao.next()) {
            h.addData("v");
            h.addData(versao.value(0).toString().toUtf8());
        }
    }
    QStringList tabelas;
    {
        // The driver opens any file lazily: a schema that cannot be read is a
        // file that is not a database, and has no fingerprint.
        QSqlQuery lista(db);
        if (!lista.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name")))
            return QString();
        while (lista.next())
            tabelas << lista.value(0).toString();
    }
    for (const QString& tabela : std::as_const(tabelas))
        if (!tabelasFora().contains(tabela) && !resumirTabela(db, tabela, h))
            return QString();
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

QString impressaoDoBanco(const QString& caminhoArquivo)
{
    QString resultado;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        db.setDatabaseName(caminhoArquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            resultado = resumir(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return resultado;
}

} // namespace BackupNuvem
