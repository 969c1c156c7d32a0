#include "db/LeituraDireta.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>
#include <unordered_map>

namespace DbLocal {

// A statement kept prepared between reads, through a QSqlQuery that prepared
// it and is never run: the driver finalizes every statement of its queries
// when the connection closes, so a kept one never stops a close, and one
// found finalized (or of another connection) is prepared again.
struct detalhe::LeituraGuardada {
    QSqlQuery consulta;
    bool emUso = false; // a read holds it; a read of the same text meanwhile prepares its own
};

namespace {

using detalhe::LeituraGuardada;

// The kept statements of this thread's reads, by their text. The texts are
// the program's own, a few dozen at most.
std::unordered_map<QByteArray, LeituraGuardada>& guardados()
{
    thread_local std::unordered_map<QByteArray, LeituraGuardada> porTexto;
    return porTexto;
}

sqlite3_stmt* comandoDe(const QSqlQuery& q)
{
    const QVariant v = q.result() ? q.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

} // namespace

sqlite3* conexaoSqlite()
{
    return conexaoSqlite(QSqlDatabase::database());
}

sqlite3* conexaoSqlite(const QSqlDatabase& db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

LeituraDireta::LeituraDireta(const QByteArray& sql)
{
    const QSqlDatabase banco = QSqlDatabase::database();
    sqlite3* db = conexaoSqlite(banco);
    if (!db) {
        m_erro = QStringLiteral("sem conexão com o banco");
        return;
    }
    LeituraGuardada& g = guardados()[sql];
    if (!g.emUso) {
        sqlite3_stmt* comando = comandoDe(g.consulta);
        if (!comando || sqlite3_db_handle(comando) != db) {
            g.consulta = QSqlQuery(banco);
            comando = g.consulta.prepare(QString::fromUtf8(sql)) ? comandoDe(g.consulta) : nullptr;
        }
        if (comando) {
            g.emUso = true;
            m_guardado = &g;
            m_comando = comando;
            return;
        }
    }
    // A text that does not prepare comes here too, for SQLite's own reason.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_comando, nullptr) != SQLITE_OK)
        falhou("preparo");
}

LeituraDireta::~LeituraDireta()
{
    if (!m_guardado) {
        sqlite3_finalize(m_comando);
        return;
    }
    // Left ready for the next read, holding no lock and no value; unless the
    // connection closed meanwhile and the driver finalized it.
    if (comandoDe(m_guardado->consulta) == m_comando) {
        sqlite3_reset(m_comando);
        sqlite3_clear_bindings(m_comando);
    }
    m_guardado->emUso = false;
}

LeituraDireta& LeituraDireta::ligar(const QString& texto)
{
    if (m_comando) {
        const QByteArray utf8 = texto.toUtf8();
        if (sqlite3_bind_text(m_comando, ++m_parametro, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            falhou("parâmetro");
    }
    return *this;
}

LeituraDireta& LeituraDireta::ligar(qint64 numero)
{
    if (m_comando && sqlite3_bind_int64(m_comando, ++m_parametro, numero) != SQLITE_OK)
        falhou("parâmetro");
    return *this;
}

bool LeituraDireta::proxima()
{
    if (!m_comando || !ok())
        return false;
    const int passo = sqlite3_step(m_comando);
    if (passo == SQLITE_ROW)
        return true;
    if (passo != SQLITE_DONE)
        falhou("leitura");
    return false;
}

int LeituraDireta::inteiro(int coluna) const
{
    return sqlite3_column_int(m_comando, coluna);
}

qint64 LeituraDireta::inteiroLongo(int coluna) const
{
    return sqlite3_column_int64(m_comando, coluna);
}

double LeituraDireta::real(int coluna) const
{
    return sqlite3_column_double(m_comando, coluna);
}

QString LeituraDireta::texto(int coluna) const
{
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_comando, coluna));
    if (!utf8)
        return {};
    const int tamanho = sqlite3_column_bytes(m_comando, coluna);
    if (coluna < 0 || tamanho > int(sizeof(UltimoTexto::bytes)))
        return QString::fromUtf8(utf8, tamanho);
    if (coluna >= m_ultimos.size())
        m_ultimos.resize(coluna + 1);
    UltimoTexto& m = m_ultimos[coluna];
    if (m.tamanho != tamanho || std::memcmp(m.bytes, utf8, size_t(tamanho)) != 0) {
        std::memcpy(m.bytes, utf8, size_t(tamanho));
        m.tamanho = tamanho;
        m.texto = QString::fromUtf8(utf8, tamanho);
    }
    return m.texto;
}

QByteArrayView LeituraDireta::bytes(int coluna) const
{
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_comando, coluna));
    return utf8 ? QByteArrayView(utf8, sqlite3_column_bytes(m_comando, coluna)) : QByteArrayView();
}

void LeituraDireta::falhou(const char* etapa)
{
    sqlite3* db = m_comando ? sqlite3_db_handle(m_comando) : conexaoSqlite();
    m_erro = QString::fromUtf8(etapa) + QStringLiteral(": ")
        + QString::fromUtf8(db ? sqlite3_errmsg(db) : "sem conexão com o banco");
}

} // namespace DbLocal
