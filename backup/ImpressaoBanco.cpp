#include "backup/ImpressaoBanco.h"

#include "app/Resumo.h"
#include "db/LeituraDireta.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <charconv>
#include <memory>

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

// The byte stream of the fingerprint, digested in large pieces: a database
// of a hundred megabytes is millions of values of a few bytes each.
class Fluxo {
public:
    Fluxo() { m_pendente.reserve(2 * kPedaco); }
    void adicionar(QByteArrayView bytes)
    {
        m_pendente.append(bytes);
        if (m_pendente.size() >= kPedaco) {
            m_resumo.adicionar(m_pendente);
            m_pendente.resize(0);
        }
    }
    QByteArray resultado()
    {
        m_resumo.adicionar(m_pendente);
        return m_resumo.resultado();
    }

private:
    static constexpr qsizetype kPedaco = 1 << 16;
    Resumo::Sha256 m_resumo;
    QByteArray m_pendente;
};

// One value as the stream has it: the type id and the bytes that the
// toolkit's SQLite driver gives the value, read straight from SQLite (the
// driver makes a UTF-16 copy and a variant of every value, which the bytes
// need not).
void adicionarValor(sqlite3_stmt* st, int coluna, Fluxo& fluxo)
{
    char numero[32];
    switch (sqlite3_column_type(st, coluna)) {
    case SQLITE_INTEGER: {
        fluxo.adicionar("4:");
        const auto [fim, erro]
            = std::to_chars(numero, numero + sizeof numero, sqlite3_column_int64(st, coluna));
        fluxo.adicionar(QByteArrayView(numero, fim - numero));
        break;
    }
    case SQLITE_FLOAT:
        fluxo.adicionar("6:");
        fluxo.adicionar(
            QByteArray::number(sqlite3_column_double(st, coluna), 'g', QLocale::FloatingPointShortest));
        break;
    case SQLITE_BLOB:
        fluxo.adicionar("12:");
        fluxo.adicionar(QByteArrayView(
            static_cast<const char*>(sqlite3_column_blob(st, coluna)), sqlite3_column_bytes(st, coluna)));
        break;
    case SQLITE_NULL:
        fluxo.adicionar("10:");
        break;
    default: {
        fluxo.adicionar("10:");
        const QByteArrayView texto(
            reinterpret_cast<const char*>(sqlite3_column_text(st, coluna)), sqlite3_column_bytes(st, coluna));
        // Well-formed UTF-8 comes back from the driver's UTF-16 as it was
        // stored; anything else takes the driver's own way.
        if (texto.isValidUtf8())
            fluxo.adicionar(texto);
        else
            fluxo.adicionar(QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, coluna)),
                sqlite3_column_bytes16(st, coluna) / qsizetype(sizeof(QChar)))
                                .toUtf8());
        break;
    }
    }
    fluxo.adicionar("\x03");
}

// A statement that runs the way a query of the driver runs: prepared and its
// first row fetched, or failed.
struct Comando {
    sqlite3_stmt* st = nullptr;
    int passo = SQLITE_DONE;

    Comando(sqlite3* db, const QByteArray& sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK)
            passo = sqlite3_step(st);
        else
            passo = SQLITE_ERROR;
    }
    ~Comando() { sqlite3_finalize(st); }
    bool ok() const { return passo == SQLITE_ROW || passo == SQLITE_DONE; }
};

// Feeds every kept column of `tabela` to `fluxo`; false when the table can
// be read neither in rowid order nor in first-column order.
bool resumirTabela(
    QSqlDatabase& db, sqlite3* conexao, const QString& tabela, Fluxo& fluxo, const std::atomic<bool>* parar)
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
    fluxo.adicionar("\x01");
    fluxo.adicionar(tabela.toUtf8());
    fluxo.adicionar("\x01");
    fluxo.adicionar(noFluxo.join(QLatin1Char(',')).toUtf8());

    const QByteArray base = QStringLiteral("SELECT %1 FROM %2 ORDER BY ")
                                .arg(naConsulta.join(QLatin1Char(',')), identificador(tabela))
                                .toUtf8();
    auto q = std::make_unique<Comando>(conexao, base + "rowid");
    if (!q->ok()) {
        q = std::make_unique<Comando>(conexao, base + "1");
        if (!q->ok())
            return false;
    }
    // A row that cannot be read ends the table there, as the driver's own
    // reading would.
    const int n = int(nomes.size());
    for (; q->passo == SQLITE_ROW; q->passo = sqlite3_step(q->st)) {
        if (parar && parar->load(std::memory_order_relaxed))
            return false;
        fluxo.adicionar("\x02");
        for (int i = 0; i < n; ++i)
            adicionarValor(q->st, i, fluxo);
    }
    return true;
}

QString resumir(QSqlDatabase& db, const std::atomic<bool>* parar)
{
    Fluxo fluxo;
    {
        QSqlQuery versao(db);
        if (versao.exec(QStringLiteral("PRAGMA user_version")) && versao.next()) {
            fluxo.adicionar("v");
            fluxo.adicionar(versao.value(0).toString().toUtf8());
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
    sqlite3* conexao = DbLocal::conexaoSqlite(db);
    if (!conexao)
        return QString();
    for (const QString& tabela : std::as_const(tabelas))
        if (!tabelasFora().contains(tabela) && !resumirTabela(db, conexao, tabela, fluxo, parar))
            return QString();
    const QByteArray resumo = fluxo.resultado();
    return resumo.isEmpty() ? QString() : QString::fromLatin1(resumo.toHex());
}

} // namespace

QString impressaoDoBanco(const QString& caminhoArquivo, const std::atomic<bool>* parar)
{
    QString resultado;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexao);
        db.setDatabaseName(caminhoArquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            resultado = resumir(db, parar);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return resultado;
}

} // namespace BackupNuvem
